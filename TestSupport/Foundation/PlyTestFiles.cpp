/*
 * Builds PLY files as strings and parses them back into a record of what the parser reported. A
 * Builder gathers header lines and body bytes in two separate strings, so calls for the two parts
 * may be mixed, while the order within each part is the order in the file. Both parse functions
 * open their source with an Outcome as user data and leave the rest to readAll, which registers
 * recordCall for each property. The two callbacks are plain functions, so that user data is their
 * one way back to the Outcome.
 */
#include "PlyTestFiles.h"

#include "PlyMemory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace PlyTest {

const char* formatName(Format format)
{
    switch (format) {
    case Format::Ascii:
        return "ascii";
    case Format::BinaryLittleEndian:
        return "binary_little_endian";
    default:
        return "binary_big_endian";
    }
}

const std::vector<e_ply_type> everyScalarType = {PLY_INT8,    PLY_UINT8,   PLY_INT16, PLY_UINT16, PLY_INT32, PLY_UINT32,
                                                 PLY_FLOAT32, PLY_FLOAT64, PLY_CHAR,  PLY_UCHAR,  PLY_SHORT, PLY_USHORT,
                                                 PLY_INT,     PLY_UINT,    PLY_FLOAT, PLY_DOUBLE};

const char* typeName(e_ply_type type)
{
    // Indexed by the enum's value, so the order here must match that of e_ply_type; a value beyond
    // "list" would read past the table.
    static const char* const names[] = {"int8",    "uint8",   "int16", "uint16", "int32", "uint32",
                                        "float32", "float64", "char",  "uchar",  "short", "ushort",
                                        "int",     "uint",    "float", "double", "list"};
    return names[type];
}

Builder& Builder::comment(const std::string& text)
{
    return headerLine("comment " + text);
}

Builder& Builder::objInfo(const std::string& text)
{
    return headerLine("obj_info " + text);
}

Builder& Builder::element(const std::string& name, long count)
{
    return headerLine("element " + name + " " + std::to_string(count));
}

Builder& Builder::property(e_ply_type type, const std::string& name)
{
    return headerLine(std::string("property ") + typeName(type) + " " + name);
}

Builder& Builder::listProperty(e_ply_type lengthType, e_ply_type valueType, const std::string& name)
{
    return headerLine(std::string("property list ") + typeName(lengthType) + " " + typeName(valueType) + " " + name);
}

Builder& Builder::headerLine(const std::string& line)
{
    // The first header call of any kind puts the magic and format lines in front, so a test never
    // adds them itself; a Builder without header calls has neither line.
    if (header.empty())
        header = std::string("ply\nformat ") + formatName(format) + " 1.0\n";
    header += line + "\n";
    return *this;
}

namespace {

// The copy has the host's byte order, so the reversal yields big-endian on a little-endian host:
// the 16-bit value 258 is stored as 02 01 and becomes 01 02.
template <typename T>
std::string packed(T value, bool bigEndian)
{
    std::string bytes(sizeof(T), '\0');
    std::memcpy(&bytes[0], &value, sizeof(T));
    if (bigEndian)
        bytes.assign(bytes.rbegin(), bytes.rend());
    return bytes;
}

bool isFloat(e_ply_type type)
{
    return type == PLY_FLOAT32 || type == PLY_FLOAT || type == PLY_FLOAT64 || type == PLY_DOUBLE;
}

// The cast fixes how many bytes are written and drops a fraction; the value must fit the type,
// since an out-of-range conversion from double is undefined. A double holds every 32-bit integer
// exactly, so none loses digits on the way here.
std::string binaryValue(e_ply_type type, double value, bool bigEndian)
{
    switch (type) {
    case PLY_INT8:
    case PLY_CHAR:
        return packed(static_cast<std::int8_t>(value), bigEndian);
    case PLY_UINT8:
    case PLY_UCHAR:
        return packed(static_cast<std::uint8_t>(value), bigEndian);
    case PLY_INT16:
    case PLY_SHORT:
        return packed(static_cast<std::int16_t>(value), bigEndian);
    case PLY_UINT16:
    case PLY_USHORT:
        return packed(static_cast<std::uint16_t>(value), bigEndian);
    case PLY_INT32:
    case PLY_INT:
        return packed(static_cast<std::int32_t>(value), bigEndian);
    case PLY_UINT32:
    case PLY_UINT:
        return packed(static_cast<std::uint32_t>(value), bigEndian);
    case PLY_FLOAT32:
    case PLY_FLOAT:
        return packed(static_cast<float>(value), bigEndian);
    default:
        return packed(value, bigEndian);
    }
}

} // namespace

Builder& Builder::value(e_ply_type type, double value)
{
    if (format != Format::Ascii)
        return raw(binaryValue(type, value, format == Format::BinaryBigEndian));
    char text[64];
    // Seventeen significant digits are enough to read the same finite double back. Integer types
    // go through long long, which cuts 3.7 to 3 as the binary casts do.
    if (isFloat(type))
        std::snprintf(text, sizeof text, "%.17g", value);
    else
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    // Only the first value of an instance goes without a blank: 1, 2 and endInstance() give "1 2"
    // and a line end.
    return raw((lineStart ? "" : " ") + std::string(text));
}

Builder& Builder::endInstance()
{
    if (format == Format::Ascii)
        body += "\n";
    lineStart = true;
    return *this;
}

Builder& Builder::raw(const std::string& bytes)
{
    body += bytes;
    // Cleared for hand-written bytes too, so an ASCII value that follows them in the same instance
    // is set apart by a blank.
    lineStart = false;
    return *this;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Call::operator==(const Call& other) const
{
    return element == other.element && property == other.property && instance == other.instance
           && length == other.length && index == other.index && idata == other.idata && sameBits(value, other.value);
}

void collectError(p_ply ply, const char* message)
{
    void* pdata = nullptr;
    ply_get_ply_user_data(ply, &pdata, nullptr);
    static_cast<Outcome*>(pdata)->errors.emplace_back(message);
}

int recordCall(p_ply_argument argument)
{
    void* pdata = nullptr;
    Call call;
    ply_get_argument_user_data(argument, &pdata, &call.idata);
    p_ply_element element = nullptr;
    p_ply_property property = nullptr;
    ply_get_argument_element(argument, &element, &call.instance);
    ply_get_argument_property(argument, &property, &call.length, &call.index);
    const char* name = nullptr;
    ply_get_element_info(element, &name, nullptr);
    // Copied into the record at once, because the same pointer is reused for the property's name
    // below.
    call.element = name;
    ply_get_property_info(property, &name, nullptr, nullptr, nullptr);
    call.property = name;
    call.value = ply_get_argument_value(argument);
    static_cast<Outcome*>(pdata)->calls.push_back(call);
    // A result of 0 would make the parser stop reading.
    return 1;
}

namespace {

// Each stage runs only if the one before it succeeded, so the flag of a stage that was not reached
// stays false. Callbacks can be registered only between the header, which makes the elements
// known, and the body, which triggers them.
void readAll(p_ply ply, Outcome& outcome)
{
    outcome.opened = ply != nullptr;
    if (!ply)
        return;
    outcome.header = ply_read_header(ply) == 1;
    if (outcome.header) {
        // Runs on across elements: two properties in the first element and one in the second get
        // 0, 1 and 2.
        long idata = 0;
        for (p_ply_element element = ply_get_next_element(ply, nullptr); element;
             element = ply_get_next_element(ply, element)) {
            const char* elementName = nullptr;
            ply_get_element_info(element, &elementName, nullptr);
            for (p_ply_property property = ply_get_next_property(element, nullptr); property;
                 property = ply_get_next_property(element, property)) {
                const char* propertyName = nullptr;
                ply_get_property_info(property, &propertyName, nullptr, nullptr, nullptr);
                ply_set_read_cb(ply, elementName, propertyName, recordCall, &outcome, idata++);
            }
        }
        outcome.body = ply_read(ply) == 1;
    }
    // Also reached after a failed header, so every handle that was opened is closed.
    ply_close(ply);
}

} // namespace

Outcome parseFile(const std::filesystem::path& path)
{
    Outcome outcome;
    // The handle keeps the address of this local, which is sound because readAll closes it before
    // the Outcome is returned.
    readAll(ply_open(path.c_str(), collectError, 0, &outcome), outcome);
    return outcome;
}

Outcome parseMemory(const std::string& bytes, std::size_t blockSize)
{
    Outcome outcome;
    readAll(ply_open_memory(bytes.data(), bytes.size(), collectError, 0, &outcome, blockSize), outcome);
    return outcome;
}

} // namespace PlyTest
