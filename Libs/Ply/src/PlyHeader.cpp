// Reads and checks the header: format, comments, obj_info lines, elements and properties.
#include "PlyHandle.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace Ply {

namespace {

// Header lines longer than this are taken as garbage rather than buffered on.
constexpr std::size_t maxLineLength = 64 * 1024;

// '\n' is absent because nextLine has already split on it. '\r' counts as a blank, so stray
// carriage returns beyond the one nextLine strips never end up in a word.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Splits off the next blank-separated word of a line.
std::string_view nextWord(std::string_view& rest)
{
    // The word is a view into the same text, and rest keeps the blank after it: " list uchar int"
    // gives "list" and leaves " uchar int". When only blanks are left the word is empty, which
    // callers use to detect a missing field.
    std::size_t begin = 0;
    while (begin < rest.size() && isBlank(rest[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    std::string_view word = rest.substr(begin, end - begin);
    rest.remove_prefix(end);
    return word;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

class HeaderReader
{
public:
    explicit HeaderReader(t_ply_& ply)
        : ply(ply)
        , source(ply.source)
    {}

    bool read()
    {
        std::string_view line;
        if (!checkMagic() || !nextLine(line))
            return false;
        bool formatSeen = false;
        for (;;) {
            if (!nextLine(line))
                return false;
            std::string_view rest = line;
            std::string_view keyword = nextWord(rest);
            if (keyword.empty())
                continue;
            if (keyword == "end_header") {
                if (!trimmed(rest).empty())
                    return fail("unexpected text after end_header");
                break;
            }
            bool ok = true;
            if (keyword == "format") {
                // The format line may stand anywhere before end_header, as nothing in this loop
                // depends on the format; only checkCounts does.
                ok = formatSeen ? fail("a second format line") : readFormat(rest);
                formatSeen = true;
            } else if (keyword == "comment") {
                ply.comments.emplace_back(trimmed(rest));
            } else if (keyword == "obj_info") {
                ply.objInfos.emplace_back(trimmed(rest));
            } else if (keyword == "element") {
                ok = readElement(rest);
            } else if (keyword == "property") {
                ok = readProperty(rest);
            } else {
                ok = fail("unknown header keyword " + quoted(keyword));
            }
            if (!ok)
                return false;
        }
        // Without this check a header lacking the line would pass as ASCII, the default of
        // ply.format.
        if (!formatSeen)
            return fail("the header has no format line");
        return checkCounts();
    }

private:
    // Always returns false, so callers can report and leave in one statement.
    bool fail(const std::string& message)
    {
        ply.error("header line " + std::to_string(lineNumber) + ": " + message);
        return false;
    }

    bool checkMagic()
    {
        // Five bytes are enough for either line ending. The result of fill is not needed: with
        // fewer bytes the view is shorter and the comparisons decide.
        source.fill(5);
        std::string_view start(source.cur, source.available() < 5 ? source.available() : 5);
        if (start.substr(0, 4) != "ply\n" && start != "ply\r\n") {
            ply.error("not a PLY file");
            return false;
        }
        return true;
    }

    // The next line without its line end; the source moves past it.
    bool nextLine(std::string_view& line)
    {
        ++lineNumber;
        // A line has to lie whole in the buffer to be returned as a view, so the buffer's capacity
        // bounds it too. The newline counts towards the limit.
        const std::size_t limit = std::min(maxLineLength, source.capacity());
        for (;;) {
            const void* newline = std::memchr(source.cur, '\n', std::min(source.available(), limit));
            if (newline) {
                const char* lineEnd = static_cast<const char*>(newline);
                line = std::string_view(source.cur, static_cast<std::size_t>(lineEnd - source.cur));
                source.cur = lineEnd + 1;
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                return true;
            }
            // Checked before asking for more, so the request below never exceeds the buffer's
            // capacity and the loop must end.
            if (source.available() >= limit)
                return fail("line too long");
            // Asking for one byte more than is there forces a read: with 100 bytes available it
            // asks for 101. The search then starts again from source.cur.
            if (!source.fill(source.available() + 1)) {
                if (!source.readError().empty())
                    return fail("cannot read the file: " + source.readError());
                return fail("the file ends inside the header");
            }
        }
    }

    bool readFormat(std::string_view rest)
    {
        std::string_view format = nextWord(rest);
        std::string_view version = nextWord(rest);
        if (version.empty() || !trimmed(rest).empty())
            return fail("a format line needs a format and a version");
        if (format == "ascii")
            ply.format = PLY_FORMAT_ASCII;
        else if (format == "binary_little_endian")
            ply.format = PLY_FORMAT_BINARY_LITTLE_ENDIAN;
        else if (format == "binary_big_endian")
            ply.format = PLY_FORMAT_BINARY_BIG_ENDIAN;
        else
            return fail("unknown format " + quoted(format));
        return true;
    }

    bool readElement(std::string_view rest)
    {
        std::string_view name = nextWord(rest);
        std::string_view count = nextWord(rest);
        // The name is taken first, so an empty count also covers a line with no name.
        if (count.empty() || !trimmed(rest).empty())
            return fail("an element line needs a name and an instance count");
        long ninstances = 0;
        // The whole word must be a number: "12x" stops early, "+5" does not parse and a value too
        // large for long sets ec. Zero instances are allowed.
        auto parsed = std::from_chars(count.data(), count.data() + count.size(), ninstances);
        if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() || ninstances < 0)
            return fail("bad instance count " + quoted(count) + " of element " + quoted(name));
        t_ply_element_ element;
        element.name = std::string(name);
        element.ninstances = ninstances;
        ply.elements.push_back(std::move(element));
        return true;
    }

    bool readType(std::string_view name, e_ply_type& type)
    {
        if (scalarTypeFromName(name, type))
            return true;
        return fail("unknown property type " + quoted(name));
    }

    bool readProperty(std::string_view rest)
    {
        // Properties attach to the latest element, and back() on an empty vector would be
        // undefined.
        if (ply.elements.empty())
            return fail("a property before the first element");
        t_ply_property_ property;
        std::string_view type = nextWord(rest);
        if (type == "list") {
            std::string_view lengthType = nextWord(rest);
            std::string_view valueType = nextWord(rest);
            if (!readType(lengthType, property.lengthType) || !readType(valueType, property.valueType))
                return false;
            // The length is used as a count of values, so a floating-point type is refused here,
            // before the body is read.
            if (!isInteger(kindOf(property.lengthType)))
                return fail("the length type of a list must be an integer type, not " + quoted(lengthType));
            property.type = PLY_LIST;
        } else {
            if (!readType(type, property.type))
                return false;
            // The body reader looks up the kind of lengthType for scalars as well, so all three
            // fields are kept consistent.
            property.lengthType = property.valueType = property.type;
        }
        std::string_view name = nextWord(rest);
        if (name.empty() || !trimmed(rest).empty())
            return fail("a property line needs a type and a name");
        property.name = std::string(name);
        ply.elements.back().properties.push_back(std::move(property));
        return true;
    }

    // The fewest bytes one instance takes in the body: every scalar and every list length in
    // binary, one character per value in ASCII.
    std::uint64_t minimumInstanceSize(const t_ply_element_& element) const
    {
        // A list counts as one here, for its length, since it may be empty.
        if (ply.format == PLY_FORMAT_ASCII)
            return element.properties.size();
        // Three floats and a list with a uchar length give 3 * 4 + 1 = 13 bytes, whatever the type
        // of the list's values.
        std::uint64_t size = 0;
        for (const t_ply_property_& property : element.properties)
            size += sizeOf(kindOf(property.type == PLY_LIST ? property.lengthType : property.type));
        return size;
    }

    // Counts are checked against the bytes after the header before anyone sizes memory by them.
    bool checkCounts()
    {
        // Right only after end_header has been consumed, when what remains is the body.
        std::uint64_t left = source.remaining();
        for (const t_ply_element_& element : ply.elements) {
            std::uint64_t each = minimumInstanceSize(element);
            // An element without properties takes no bytes, and the division below would be by
            // zero. The body reader skips such elements too.
            if (each == 0)
                continue;
            std::uint64_t count = static_cast<std::uint64_t>(element.ninstances);
            // Dividing avoids the overflow count * each could have. With 100 bytes left and 12
            // each, 8 instances pass and 9 are refused.
            if (count > left / each) {
                ply.error("element " + quoted(element.name) + " declares " + std::to_string(count)
                          + " instances, more than the " + std::to_string(left) + " bytes after the header can hold");
                return false;
            }
            // Cannot wrap below zero after the check above; in that example 4 bytes are left for
            // later elements. This is a lower bound only: actual list lengths are checked as the
            // body is read.
            left -= count * each;
        }
        return true;
    }

    t_ply_& ply;
    Source& source;
    long lineNumber = 0;
};

} // namespace

// On failure ply keeps the comments and elements read up to the bad line.
bool readHeader(t_ply_& ply)
{
    return HeaderReader(ply).read();
}

} // namespace Ply
