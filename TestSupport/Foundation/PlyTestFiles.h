// Test helpers: build PLY files in any format, write them to a temporary folder, and parse them
// while recording every callback and error.
#pragma once

#include "PlyParser.h"
#include "TempDir.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace PlyTest {

enum class Format
{
    Ascii,
    BinaryLittleEndian,
    BinaryBigEndian
};
const char* formatName(Format format);
const char* typeName(e_ply_type type);
// Every scalar type, by each of its names (int8 and char, ...).
extern const std::vector<e_ply_type> everyScalarType;

// Writes a header and a body value by value; ASCII values are separated by blanks, instances by line ends.
class Builder
{
public:
    explicit Builder(Format format)
        : format(format)
    {}

    Builder& comment(const std::string& text);
    Builder& objInfo(const std::string& text);
    Builder& element(const std::string& name, long count);
    Builder& property(e_ply_type type, const std::string& name);
    Builder& listProperty(e_ply_type lengthType, e_ply_type valueType, const std::string& name);
    Builder& headerLine(const std::string& line);

    Builder& value(e_ply_type type, double value);
    Builder& endInstance();
    Builder& raw(const std::string& bytes);

    std::string bytes() const { return header + "end_header\n" + body; }

private:
    Format format;
    std::string header;
    std::string body;
    bool lineStart = true;
};

// Whether two values have the same bits (so that NaN equals itself and -0 differs from 0).
bool sameBits(double a, double b);

// One read callback as the parser reported it.
struct Call
{
    std::string element;
    std::string property;
    long instance;
    long length;
    long index;
    double value;
    long idata;
    bool operator==(const Call& other) const;
};

// The outcome of opening, reading the header and reading the body.
struct Outcome
{
    bool opened = false;
    bool header = false;
    bool body = false;
    std::vector<Call> calls;
    std::vector<std::string> errors;
    bool ok() const { return opened && header && body; }
};

// Parses with a recording callback on every property (idata counts the registrations from 0).
Outcome parseFile(const std::filesystem::path& path);
// The same over memory; a block size copies it through a buffer of that size.
Outcome parseMemory(const std::string& bytes, std::size_t blockSize = 0);

// Error callback that collects the messages into the Outcome given to ply_open as pdata.
void collectError(p_ply ply, const char* message);
// Records a call into the Outcome passed as pdata.
int recordCall(p_ply_argument argument);

using VyrTest::TempDir;

} // namespace PlyTest
