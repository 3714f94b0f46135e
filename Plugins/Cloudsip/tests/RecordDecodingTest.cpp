// The vertices of a binary file read whole records at a time hold, value for value, what the read
// callbacks store value by value: every type name in both byte orders, positions, normals, colours
// as bytes and as fractions, alpha, mapped custom properties and properties that land nowhere; the
// faces after them and the progress line come out the same as well.

#include "PlyBodyReader.h"
#include "PlyFiles.h"
#include "PlyTestFiles.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>

namespace {

using PlyTest::Builder;
using PlyTest::Format;

// The values a property of the type takes in turn: the extremes of its range and, for colours,
// values around the byte range; for floats also NaN, infinities, -0, tiny values, values beyond
// float's range and fractions.
std::vector<double> samplesOf(e_ply_type type)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    switch (type) {
    case PLY_INT8:
    case PLY_CHAR:
        return {-128, 127, 0, -1, 17};
    case PLY_UINT8:
    case PLY_UCHAR:
        return {0, 255, 17, 128, 1};
    case PLY_INT16:
    case PLY_SHORT:
        return {-32768, 32767, 256, -1, 255};
    case PLY_UINT16:
    case PLY_USHORT:
        return {0, 65535, 256, 255, 511};
    case PLY_INT32:
    case PLY_INT:
        return {-2147483648.0, 2147483647.0, 256, -1, 255, 16777217};
    case PLY_UINT32:
    case PLY_UINT:
        return {0, 4294967295.0, 256, 255, 16777217};
    case PLY_FLOAT32:
    case PLY_FLOAT:
        return {0.5, -0.0, 1, 1.5, -1, nan, inf, -inf, double(FLT_MAX), double(1e-40f), 255, double(0.1f)};
    default:
        return {0.5, -0.0, 1e300, -1e300, nan, -inf, 4.9e-324, 255, 1.0000001, 300.7, 0.1};
    }
}

// A vertex property: its type and name.
struct VertexProperty
{
    e_ply_type type;
    std::string name;
};

// A binary file whose vertex i holds, in property k, value i * 7 + k of the property type's values;
// faces (lists of vertex indices, face j of j % 5 + 1 of them) follow the vertices.
std::string cloud(Format format, const std::vector<VertexProperty>& properties, long vertices, long faces = 0)
{
    Builder file(format);
    file.element("vertex", vertices);
    for (const VertexProperty& p : properties)
        file.property(p.type, p.name);
    if (faces > 0)
        file.element("face", faces).listProperty(PLY_UCHAR, PLY_INT, "vertex_indices");
    for (long i = 0; i < vertices; ++i) {
        for (std::size_t k = 0; k < properties.size(); ++k) {
            const std::vector<double> values = samplesOf(properties[k].type);
            file.value(properties[k].type,
                       values[static_cast<std::size_t>(i * 7 + static_cast<long>(k)) % values.size()]);
        }
        file.endInstance();
    }
    for (long j = 0; j < faces; ++j) {
        const long length = j % 5 + 1;
        file.value(PLY_UCHAR, static_cast<double>(length));
        for (long k = 0; k < length; ++k)
            file.value(PLY_INT, static_cast<double>((j + k) % vertices));
        file.endInstance();
    }
    return file.bytes();
}

// Reads the body of a file as the reader does after the header; what it prints goes to shown.
bool readBody(const std::string& path, const PlyPropertyMapping& mapping, PlyBodyReader::Decoding decoding,
              PlyParseRecords& records, bool& wholeRecords, std::string& shown)
{
    std::ostringstream out;
    std::streambuf* standardOutput = std::cout.rdbuf(out.rdbuf());
    p_ply ply = ply_open(path.c_str(), nullptr, 0, nullptr);
    bool ok = ply && ply_read_header(ply);
    if (ok) {
        const PlyHeader header = scanPlyHeader(ply, plyStandardPropertyNames());
        PlyBodyReader body(ply, header, mapping, records, decoding);
        wholeRecords = body.readsWholeRecords();
        ok = body.read();
    }
    ply_close(ply);
    std::cout.rdbuf(standardOutput);
    shown = out.str();
    return ok;
}

// The faces as plain values: for each its index list (as its length and values) and its texture
// coordinate count.
std::vector<std::uint32_t> faceValues(const PlyFaceStore& faces)
{
    std::vector<std::uint32_t> values;
    faces.forEach([&values](const PlyFace& face, const std::uint32_t* indices, const float*) {
        values.push_back(face.indexCount);
        values.insert(values.end(), indices, indices + face.indexCount);
        values.push_back(face.texCoordCount);
    });
    return values;
}

template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    // An empty vector's data() may be null, which memcmp must not be given.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

class PlyRecordDecoding : public PlyFiles::ReaderTest
{
protected:
    // Reads the file both ways and expects the same records, bit for bit, and the same progress line.
    void expectSameRecords(const std::string& bytes, const PlyPropertyMapping& mapping)
    {
        const std::string path = write("cloud.ply", bytes);
        PlyParseRecords byRecords;
        PlyParseRecords byValue;
        bool wholeRecords = false;
        bool valueByValue = true;
        std::string shownByRecords;
        std::string shownByValue;
        ASSERT_TRUE(
            readBody(path, mapping, PlyBodyReader::Decoding::WholeRecords, byRecords, wholeRecords, shownByRecords));
        ASSERT_TRUE(
            readBody(path, mapping, PlyBodyReader::Decoding::ValueByValue, byValue, valueByValue, shownByValue));
        EXPECT_TRUE(wholeRecords);
        EXPECT_FALSE(valueByValue);
        EXPECT_EQ(shownByRecords, shownByValue);
        EXPECT_EQ(byRecords.faceCount, byValue.faceCount);
        EXPECT_EQ(faceValues(byRecords.faces), faceValues(byValue.faces));
        const PlyVertexArrays& a = byRecords.vertices;
        const PlyVertexArrays& b = byValue.vertices;
        EXPECT_EQ(a.positions.size(), static_cast<std::size_t>(byValue.vertexCount));
        EXPECT_TRUE(sameBytes(a.positions, b.positions));
        EXPECT_TRUE(sameBytes(a.normals, b.normals));
        EXPECT_TRUE(sameBytes(a.colours, b.colours));
        EXPECT_TRUE(sameBytes(a.coloursWithAlpha, b.coloursWithAlpha));
        ASSERT_EQ(byRecords.customValues.entryCount(), byValue.customValues.entryCount());
        for (std::size_t v = 0; v < a.positions.size(); ++v) {
            for (std::size_t k = 0; k < byValue.customValues.entryCount(); ++k) {
                const double x = byRecords.customValues.get(v, k);
                const double y = byValue.customValues.get(v, k);
                ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "vertex " << v << ", entry " << k;
            }
        }
    }
};

TEST_F(PlyRecordDecoding, EveryTypeInBothByteOrdersGivesWhatTheCallbacksStore)
{
    const PlyPropertyMapping intensity = {{"intensity", "TexCoordsIndex", "X"}};
    for (Format format : {Format::BinaryLittleEndian, Format::BinaryBigEndian}) {
        for (e_ply_type type : PlyTest::everyScalarType) {
            SCOPED_TRACE(std::string(PlyTest::formatName(format)) + " " + PlyTest::typeName(type));
            // Every standard property, a mapped custom property and one that lands nowhere.
            std::vector<VertexProperty> properties;
            for (const char* name :
                 {"x", "y", "z", "nx", "ny", "nz", "red", "green", "blue", "alpha", "intensity", "unused"})
                properties.push_back({type, name});
            expectSameRecords(cloud(format, properties, 100), intensity);
        }
    }
}

TEST_F(PlyRecordDecoding, LayoutsGiveWhatTheCallbacksStore)
{
    struct Case
    {
        const char* what;
        std::vector<VertexProperty> properties;
        PlyPropertyMapping mapping;
        long vertices;
        long faces = 0;
    };
    const std::vector<VertexProperty> common = {{PLY_FLOAT, "x"},   {PLY_FLOAT, "y"},     {PLY_FLOAT, "z"},
                                                {PLY_FLOAT, "nx"},  {PLY_FLOAT, "ny"},    {PLY_FLOAT, "nz"},
                                                {PLY_UCHAR, "red"}, {PLY_UCHAR, "green"}, {PLY_UCHAR, "blue"}};
    const Case cases[] = {
        // More than a read buffer and many chunks of records, and many steps of the progress line.
        {"the common layout of a large cloud", common, {}, 50000, 0},
        {"a mesh: faces of lists after the vertices", common, {}, 3000, 4000},
        {"colours as doubles, no alpha",
         {{PLY_FLOAT, "x"}, {PLY_DOUBLE, "red"}, {PLY_DOUBLE, "green"}, {PLY_DOUBLE, "blue"}},
         {},
         50},
        {"alpha alone", {{PLY_FLOAT, "x"}, {PLY_FLOAT, "y"}, {PLY_FLOAT, "z"}, {PLY_UCHAR, "alpha"}}, {}, 50},
        {"properties before x, no y",
         {{PLY_UCHAR, "red"}, {PLY_SHORT, "nz"}, {PLY_DOUBLE, "z"}, {PLY_FLOAT, "x"}},
         {},
         50},
        {"long and short normal names: the later wins",
         {{PLY_FLOAT, "x"}, {PLY_FLOAT, "nx"}, {PLY_DOUBLE, "normalx"}, {PLY_INT, "normaly"}, {PLY_CHAR, "ny"}},
         {},
         50},
        {"custom properties mapped in another order, one twice",
         {{PLY_FLOAT, "x"}, {PLY_UINT, "a"}, {PLY_DOUBLE, "b"}, {PLY_CHAR, "c"}, {PLY_FLOAT, "y"}},
         {{"c", "TexCoordsIndex", "X"},
          {"a", "NormalsIndex", "Y"},
          {"c", "TexCoords1Index", "Z"},
          {"b", "ColorsIndex", "Z"}},
         50},
        {"custom positions, no standard property",
         {{PLY_DOUBLE, "px"}, {PLY_DOUBLE, "py"}},
         {{"py", "PositionsIndex", "Y"}},
         50},
    };
    for (Format format : {Format::BinaryLittleEndian, Format::BinaryBigEndian}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(PlyTest::formatName(format)) + " " + c.what);
            expectSameRecords(cloud(format, c.properties, c.vertices, c.faces), c.mapping);
        }
    }
}

// ASCII files and vertex elements with a list keep the value-by-value read.
TEST_F(PlyRecordDecoding, AsciiAndListsAreReadValueByValue)
{
    const std::string files[] = {
        Builder(Format::Ascii).element("vertex", 1).property(PLY_FLOAT, "x").bytes() + "1\n",
        Builder(Format::BinaryLittleEndian)
                .element("vertex", 1)
                .property(PLY_FLOAT, "x")
                .listProperty(PLY_UCHAR, PLY_FLOAT, "l")
                .bytes()
            + std::string(5, '\0'),
    };
    for (const std::string& bytes : files) {
        PlyParseRecords records;
        bool wholeRecords = true;
        std::string shown;
        EXPECT_TRUE(
            readBody(write("one.ply", bytes), {}, PlyBodyReader::Decoding::WholeRecords, records, wholeRecords, shown));
        EXPECT_FALSE(wholeRecords);
        EXPECT_EQ(records.vertices.positions.size(), 1u);
    }
}

} // namespace
