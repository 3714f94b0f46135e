#pragma once
// Test helpers of the PLY reader: PLY files written byte by byte, a reader fixture with a temporary
// folder and a log capture, and the geometry of a read node as plain values.

#include "Cloudsip.h"
#include "LogCapture.h"
#include "OSGGeometry.h"
#include "OSGNode.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace PlyFiles {

// Little-endian bytes of one value (binary_little_endian bodies).
std::string f32(float value);
std::string f64(double value);
std::string i32(std::int32_t value);
std::string u32(std::uint32_t value);
std::string u8(std::uint8_t value);
// Big-endian bytes (binary_big_endian bodies).
std::string f32be(float value);

// "ply\nformat <format> 1.0\n" + lines + "end_header\n" + body.
std::string ply(const std::string& format, const std::string& headerLines, const std::string& body);
inline std::string ascii(const std::string& headerLines, const std::string& body)
{
    return ply("ascii", headerLines, body);
}

// Header lines the tests use again and again.
inline const std::string xyz = "property float x\nproperty float y\nproperty float z\n";
inline const std::string indexList = "property list uchar int vertex_indices\n";

// The geometry of a node read by the PLY reader, as plain values.
struct GeometryValues
{
    std::vector<unsigned> types, lengths, indices, texIndices;
    std::vector<OSG::Vec3f> positions, normals, colours;
    std::vector<float> alphas; // empty unless the colours have four components
    std::vector<OSG::Vec4f> texCoords;
    bool multiIndexed = false;
};
GeometryValues valuesOf(OSG::Node* node);
OSG::Geometry* geometryOf(OSG::Node* node);

// Every value of a three-component property slot.
std::vector<OSG::Vec3f> vec3Values(OSG::GeoVectorProperty* property);

// A PLY reader created the way the host creates it (without a host), a folder for the files and
// the log of the read. Custom properties are refused unless a test answers the dialog itself.
class ReaderTest : public ::testing::Test
{
protected:
    ReaderTest();
    std::string write(const std::string& name, const std::string& bytes) const { return files.write(name, bytes); }
    OSG::NodeRecPtr read(const std::string& bytes, const std::string& name = "file.ply");
    // The value the last log line with this beginning carries after it.
    std::string logged(const std::string& start) const;

    VyrTest::TempDir files;
    VyrTest::LogCapture log;
    Cloudsip reader;
    int dialogsShown = 0;
};

} // namespace PlyFiles
