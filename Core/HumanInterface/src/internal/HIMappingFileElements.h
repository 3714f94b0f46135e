#pragma once
// The element names of a mapping file, checked by the reader itself: the archive's own check of
// closing tags compares a tag as long as the file has it against the name it expects, and so
// reads past the end of that name when the tag is longer. The text is scanned first (each
// closing tag must name the element it closes), and reading then takes the file's elements in
// document order, each against the name the layout expects.

#include <cstddef>
#include <string>
#include <vector>

namespace HI {

struct MappingFileElements
{
    // The names of the elements inside the root element, in document order.
    std::vector<std::string> names;
    std::size_t next = 0;

    // Fills `names` from the text; false with `error` when a closing tag names another element
    // than the one it closes or closes none. A text that breaks off is left to the reading.
    bool scan(const std::string& text, std::string& error);

    // Takes the file's next element; throws std::runtime_error when it has another name than
    // `name` or the file has no more elements.
    void expect(const char* name);
};

} // namespace HI
