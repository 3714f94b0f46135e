// The bounds of the numeric fields (and the kinds of the text fields) of every container type
// registered by the scene graph and the stage library: the table that FieldBoundsGLTest.cpp
// walks. A type added later without an entry fails that test, as does an entry naming a field
// the type does not have.
//
// A numeric field that drives a loop, an allocation, a texture or target size, a font size or
// a format has a bound (low..high): the code that uses it clamps it there and warns once per
// container and field, naming both (OSGFieldBounds.h). Every other numeric field is free: any
// value is drawn (the entry says why that is safe). Text fields say what their text is (a
// format, a path, shader text) and so which hostile texts the test gives them.
#pragma once

#include <limits>
#include <string>
#include <vector>

namespace FieldBoundsTest
{

enum class Kind
{
    Bounded, // low..high; outside, the use clamps and warns
    Choice,  // one of a set; another value is replaced, and warned
    Free,    // any value is used as it is
    Text,    // a plain text (names, attribute names)
    Format,  // a printf-like format
    Path,    // a file or folder path
    Shader   // shader source text
};

struct FieldBound
{
    std::string field;
    Kind        kind;
    double      low;
    double      high;
    std::string why;
    // Whether the small scene of the test reaches the use, so a value outside the bound must
    // give the warning there (false: the use lies on a path the scene does not take).
    bool warnsInTest;
};

struct TypeEntry
{
    std::string type;
    // Empty for the types the test draws; else why no scene draws the type's fields.
    std::string             notDrawn;
    std::vector<FieldBound> fields;
};

const std::vector<TypeEntry>& fieldBoundsTable();

// The entry of a type, or null.
const TypeEntry* findTypeEntry(const std::string& type);

} // namespace FieldBoundsTest
