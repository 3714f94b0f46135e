/*
 * Builds PLY files as byte strings and turns the geometry that comes back from a read into plain
 * vectors that tests can compare. The number helpers supply pieces of binary bodies, ply() puts a
 * header in front of them, and the fixture writes the result to its temporary folder and reads it
 * from there. valuesOf then copies the geometry's properties, with empty vectors for those that
 * are absent. The fixture clears its log before each read made through its own read(), so later
 * log checks refer to that read.
 */
#include "PlyFiles.h"

#include "OSGGeoProperties.h"

#include <QDialog>

#include <cstring>

namespace PlyFiles {

namespace {

// Copies the value's bytes as they lie in memory, so the result is little-endian on a
// little-endian machine such as x86. The string is sized beforehand and keeps zero bytes.
template <class T>
std::string littleEndian(T value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(&bytes[0], &value, sizeof value);
    return bytes;
}

} // namespace

std::string f32(float value)
{
    return littleEndian(value);
}
std::string f64(double value)
{
    return littleEndian(value);
}
std::string i32(std::int32_t value)
{
    return littleEndian(value);
}
std::string u32(std::uint32_t value)
{
    return littleEndian(value);
}
std::string u8(std::uint8_t value)
{
    return littleEndian(value);
}
// Reverses the little-endian bytes: 1.0f is 00 00 80 3f there and becomes 3f 80 00 00.
std::string f32be(float value)
{
    std::string bytes = littleEndian(value);
    return std::string(bytes.rbegin(), bytes.rend());
}

// Each header line must bring its own line break, because end_header is appended directly. The
// body is added unchanged and may hold zero bytes.
std::string ply(const std::string& format, const std::string& headerLines, const std::string& body)
{
    return "ply\nformat " + format + " 1.0\n" + headerLines + "end_header\n" + body;
}

// Null for a null node and for a node whose core is not a geometry.
OSG::Geometry* geometryOf(OSG::Node* node)
{
    return node ? dynamic_cast<OSG::Geometry*>(node->getCore()) : nullptr;
}

std::vector<OSG::Vec3f> vec3Values(OSG::GeoVectorProperty* property)
{
    std::vector<OSG::Vec3f> values;
    for (OSG::SizeT i = 0; property && i < property->size(); ++i)
        values.push_back(property->getValue<OSG::Vec3f>(i));
    return values;
}

// A node without geometry gives the default values: empty vectors and multiIndexed false.
GeometryValues valuesOf(OSG::Node* node)
{
    GeometryValues v;
    OSG::Geometry* geometry = geometryOf(node);
    if (!geometry)
        return v;
    auto integers = [](OSG::GeoIntegralProperty* property) {
        std::vector<unsigned> values;
        for (OSG::SizeT i = 0; property && i < property->size(); ++i)
            values.push_back(property->getValue<OSG::UInt32>(i));
        return values;
    };
    v.types = integers(geometry->getTypes());
    v.lengths = integers(geometry->getLengths());
    v.indices = integers(geometry->getIndices());
    v.texIndices = integers(geometry->getIndex(OSG::Geometry::TexCoordsIndex));
    // Needed beside texIndices, whose emptiness alone does not tell a missing index from an empty
    // one.
    v.multiIndexed = geometry->getIndex(OSG::Geometry::TexCoordsIndex) != nullptr;
    v.positions = vec3Values(geometry->getPositions());
    v.normals = vec3Values(geometry->getNormals());
    v.colours = vec3Values(geometry->getColors());
    if (auto* rgba = dynamic_cast<OSG::GeoColor4fProperty*>(geometry->getColors()))
        for (OSG::SizeT i = 0; i < rgba->size(); ++i)
            v.alphas.push_back(rgba->getValue(i)[3]);
    OSG::GeoVectorProperty* texCoords = geometry->getTexCoords();
    for (OSG::SizeT i = 0; texCoords && i < texCoords->size(); ++i)
        v.texCoords.push_back(texCoords->getValue<OSG::Vec4f>(i));
    return v;
}

ReaderTest::ReaderTest()
    : reader(nullptr, nullptr, nullptr)
{
    // Stands in for the dialog, so no test waits for a user; every request is counted and answered
    // with a refusal.
    reader.setDialogRunner([this](LoadPLYDialog&) {
        ++dialogsShown;
        return static_cast<int>(QDialog::Rejected);
    });
}

OSG::NodeRecPtr ReaderTest::read(const std::string& bytes, const std::string& name)
{
    log.clear();
    return reader.read(write(name, bytes));
}

// Later matches overwrite earlier ones, so the last line counts. Line ends are cut off to let the
// value compare equal to plain text such as [X]. No match and a match with nothing after it both
// give an empty string.
std::string ReaderTest::logged(const std::string& start) const
{
    std::string value;
    for (const std::string& line : log.lines()) {
        const std::size_t at = line.find(start);
        if (at != std::string::npos) {
            value = line.substr(at + start.size());
            while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
                value.pop_back();
        }
    }
    return value;
}

} // namespace PlyFiles
