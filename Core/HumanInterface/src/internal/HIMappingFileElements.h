#pragma once
// The element names of a mapping file, checked by the reader itself: the archive's own check of
// closing tags compares a tag as long as the file has it against the name it expects, and so
// reads past the end of that name when the tag is longer. The text is scanned first; reading then
// takes the file's elements in document order, each against the name the layout expects, and
// meets the first closing tag that does not close its element where the file has it: after the
// content of that element. So a fault in the closing part of "map" comes after its entries were
// applied, as a fault anywhere before comes before.

#include <cstddef>
#include <string>
#include <vector>

namespace HI {

struct MappingFileElements
{
    // Where the first faulty closing tag lies: after the content of the element at this index of
    // `names`, at the level of the archive's root element (AtRoot), or nowhere (None).
    static constexpr std::size_t None = static_cast<std::size_t>(-1);
    static constexpr std::size_t AtRoot = static_cast<std::size_t>(-2);

    // The names of the elements inside the root element, in document order, up to the first
    // faulty closing tag.
    std::vector<std::string> names;
    std::size_t next = 0;
    std::size_t faultyClosing = None;
    std::string fault;

    // Fills `names` from the text and notes the first closing tag that names another element than
    // the one it closes, or closes none. A text that breaks off is left to the reading.
    void scan(const std::string& text);

    // Takes the file's next element and returns its index; throws std::runtime_error when it has
    // another name than `name` or the file has no more elements.
    std::size_t expect(const char* name);
    // The element at `index` has been read: throws std::runtime_error when its closing tag is
    // the faulty one.
    void closed(std::size_t index) const;
    // Everything inside the root element has been read: throws std::runtime_error when a closing
    // tag at the root's level is faulty.
    void finished() const;
};

} // namespace HI
