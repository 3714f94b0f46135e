// Models whose faces share corners, as the tests and the fuzzing's seeds write them: indexed
// meshes (cubes, prisms, spheres, curved grids) in the formats whose readers keep the sharing (OFF,
// glTF with indices) and in OBJ, and their twins, the same faces with corners of their own (each
// face corner a copy of the corner it lists, in face order).
#pragma once

#include "MeshFileText.h"

#include "OSGColor.h"
#include "OSGVector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace OSGTest
{

struct IndexedMesh
{
    std::vector<OSG::Pnt3f>               corners;
    std::vector<OSG::Color4f>             colours;   // none, or one per corner
    std::vector<OSG::Vec2f>               texCoords; // none, or one per corner
    std::vector<std::vector<OSG::UInt32>> faces;     // wound counter-clockwise seen from outside
};

inline IndexedMesh withOwnCorners(const IndexedMesh& shared)
{
    IndexedMesh own;
    for(const std::vector<OSG::UInt32>& face : shared.faces)
    {
        std::vector<OSG::UInt32> corners;
        for(OSG::UInt32 corner : face)
        {
            corners.push_back(static_cast<OSG::UInt32>(own.corners.size()));
            own.corners.push_back(shared.corners[corner]);
            if(!shared.colours.empty())
                own.colours.push_back(shared.colours[corner]);
            if(!shared.texCoords.empty())
                own.texCoords.push_back(shared.texCoords[corner]);
        }
        own.faces.push_back(corners);
    }
    return own;
}

// A cube of side 2 about the origin laid out as the public test models' "Cube.off": 8 corners
// and 6 quads listing them. `channels`: each corner with a colour of its own (red where x is
// positive, green where y is, blue where z is) and texture coordinates of its own.
inline IndexedMesh sharedCornerCube(bool channels = false)
{
    IndexedMesh cube;
    cube.corners = {{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
    cube.faces   = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6}, {6, 7, 1, 0}, {1, 7, 5, 3}, {6, 0, 2, 4}};
    for(OSG::UInt32 i = 0; channels && i < cube.corners.size(); ++i)
    {
        const OSG::Pnt3f& p = cube.corners[i];
        cube.colours.emplace_back(p[0] > 0 ? 1.f : 0.f, p[1] > 0 ? 1.f : 0.f, p[2] > 0 ? 1.f : 0.f, 1.f);
        cube.texCoords.emplace_back(0.125f * float(i), 1.f - 0.0625f * float(i));
    }
    return cube;
}

// side x side quads over a gently curved surface, lowest at (side / 2, side / 2, 0), its corners
// shared by up to four quads.
inline IndexedMesh curvedGrid(int side)
{
    IndexedMesh grid;
    const float middle = float(side) / 2.f;
    for(int i = 0; i <= side; ++i)
        for(int j = 0; j <= side; ++j)
            grid.corners.emplace_back(
                float(i), float(j),
                0.02f * ((float(i) - middle) * (float(i) - middle) + (float(j) - middle) * (float(j) - middle)));
    for(int i = 0; i < side; ++i)
        for(int j = 0; j < side; ++j)
        {
            const OSG::UInt32 c = OSG::UInt32(i * (side + 1) + j);
            grid.faces.push_back({c, c + OSG::UInt32(side) + 1, c + OSG::UInt32(side) + 2, c + 1});
        }
    return grid;
}

// An open prism about the z axis of `sides` quads, of radius 1 from z = 0 to 1: each quad shares
// its side corners with its neighbours, the last closing on the first's corners.
inline IndexedMesh openPrism(int sides)
{
    IndexedMesh prism;
    for(int i = 0; i < sides; ++i)
    {
        const double angle = 2.0 * M_PI * i / sides;
        prism.corners.emplace_back(float(std::cos(angle)), float(std::sin(angle)), 0.f);
        prism.corners.emplace_back(float(std::cos(angle)), float(std::sin(angle)), 1.f);
    }
    for(int i = 0; i < sides; ++i)
    {
        const auto bottom = OSG::UInt32(2 * i), next = OSG::UInt32(2 * ((i + 1) % sides));
        prism.faces.push_back({bottom, next, next + 1, bottom + 1});
    }
    return prism;
}

// A sphere of radius 1 about the origin in `segments` around and `rings` from pole to pole, as
// modelling programs make one: a corner at each pole shared by the triangles around it, quads
// between, each corner shared by the faces around it.
inline IndexedMesh uvSphere(int segments, int rings)
{
    IndexedMesh sphere;
    sphere.corners.emplace_back(0.f, 0.f, 1.f);
    for(int r = 1; r < rings; ++r)
        for(int s = 0; s < segments; ++s)
        {
            const double polar = M_PI * r / rings, azimuth = 2.0 * M_PI * s / segments;
            sphere.corners.emplace_back(float(std::sin(polar) * std::cos(azimuth)),
                                        float(std::sin(polar) * std::sin(azimuth)), float(std::cos(polar)));
        }
    sphere.corners.emplace_back(0.f, 0.f, -1.f);
    const auto south = OSG::UInt32(sphere.corners.size() - 1);
    const auto at    = [segments](int r, int s) { return OSG::UInt32(1 + (r - 1) * segments + s % segments); };
    for(int s = 0; s < segments; ++s)
    {
        sphere.faces.push_back({0, at(1, s), at(1, s + 1)});
        for(int r = 1; r + 1 < rings; ++r)
            sphere.faces.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1)});
        sphere.faces.push_back({south, at(rings - 1, s + 1), at(rings - 1, s)});
    }
    return sphere;
}

// A prism of `outline` (a polygon in the plane z = 0, counter-clockwise seen from above, convex or
// not) from z = 0 to 1, closed by two caps of its shape.
inline IndexedMesh closedPrism(const std::vector<OSG::Vec2f>& outline)
{
    IndexedMesh              prism;
    const auto               n = OSG::UInt32(outline.size());
    std::vector<OSG::UInt32> bottom, top;
    for(OSG::UInt32 i = 0; i < n; ++i)
    {
        prism.corners.emplace_back(outline[i][0], outline[i][1], 0.f);
        prism.corners.emplace_back(outline[i][0], outline[i][1], 1.f);
        prism.faces.push_back({2 * i, 2 * ((i + 1) % n), 2 * ((i + 1) % n) + 1, 2 * i + 1});
        bottom.insert(bottom.begin(), 2 * i);
        top.push_back(2 * i + 1);
    }
    prism.faces.push_back(bottom);
    prism.faces.push_back(top);
    return prism;
}

inline std::string spacedNumbers(std::initializer_list<float> values, const char* separator = " ")
{
    std::string text;
    for(float value : values)
        text += (text.empty() ? "" : separator) + std::to_string(value);
    return text;
}

// OFF, or COFF with the corners' colours (0 to 255).
inline std::string offText(const IndexedMesh& mesh)
{
    std::string text = std::string(mesh.colours.empty() ? "OFF\n" : "COFF\n") + std::to_string(mesh.corners.size()) +
                       " " + std::to_string(mesh.faces.size()) + " 0\n";
    for(std::size_t i = 0; i < mesh.corners.size(); ++i)
    {
        const OSG::Pnt3f& p = mesh.corners[i];
        text += spacedNumbers({p[0], p[1], p[2]});
        for(int c = 0; c < 4 && !mesh.colours.empty(); ++c)
            text += " " + std::to_string(int(mesh.colours[i][c] * 255.f + 0.5f));
        text += "\n";
    }
    for(const std::vector<OSG::UInt32>& face : mesh.faces)
    {
        text += std::to_string(face.size());
        for(OSG::UInt32 corner : face)
            text += " " + std::to_string(corner);
        text += "\n";
    }
    return text;
}

inline std::string objText(const IndexedMesh& mesh)
{
    std::string text;
    for(const OSG::Pnt3f& p : mesh.corners)
        text += "v " + spacedNumbers({p[0], p[1], p[2]}) + "\n";
    for(const std::vector<OSG::UInt32>& face : mesh.faces)
    {
        text += "f";
        for(OSG::UInt32 corner : face)
            text += " " + std::to_string(corner + 1);
        text += "\n";
    }
    return text;
}

// A glTF of one mesh without normals: the corners' positions and the colours and texture
// coordinates it has, and each face as a fan of triangles listing them by index.
inline std::string gltfText(const IndexedMesh& mesh)
{
    std::vector<OSG::UInt8> buffer;
    OSG::Pnt3f              low = mesh.corners.at(0), high = mesh.corners.at(0);
    for(const OSG::Pnt3f& p : mesh.corners)
    {
        appendBytes<float>(buffer, {p[0], p[1], p[2]});
        for(int axis = 0; axis < 3; ++axis)
        {
            low[axis]  = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }
    const std::size_t n          = mesh.corners.size();
    std::string       attributes = R"("POSITION": 0)", accessors;
    accessors                    = R"({"bufferView": 0, "componentType": 5126, "count": )" + std::to_string(n) +
                R"(, "type": "VEC3", "min": [)" + spacedNumbers({low[0], low[1], low[2]}, ", ") + "], \"max\": [" +
                spacedNumbers({high[0], high[1], high[2]}, ", ") + "]}";
    std::string views = R"({"buffer": 0, "byteOffset": 0, "byteLength": )" + std::to_string(buffer.size()) + "}";
    int         index = 1;
    const auto  add   = [&](const std::string& name, const std::string& type, std::size_t bytesBefore) {
        attributes += ", \"" + name + "\": " + std::to_string(index);
        accessors += R"(, {"bufferView": )" + std::to_string(index) + R"(, "componentType": 5126, "count": )" +
                     std::to_string(n) + R"(, "type": ")" + type + "\"}";
        views += R"(, {"buffer": 0, "byteOffset": )" + std::to_string(bytesBefore) + R"(, "byteLength": )" +
                 std::to_string(buffer.size() - bytesBefore) + "}";
        ++index;
    };
    if(!mesh.colours.empty())
    {
        const std::size_t before = buffer.size();
        for(const OSG::Color4f& c : mesh.colours)
            appendBytes<float>(buffer, {c[0], c[1], c[2], c[3]});
        add("COLOR_0", "VEC4", before);
    }
    if(!mesh.texCoords.empty())
    {
        const std::size_t before = buffer.size();
        for(const OSG::Vec2f& t : mesh.texCoords)
            appendBytes<float>(buffer, {t[0], t[1]});
        add("TEXCOORD_0", "VEC2", before);
    }
    const std::size_t before  = buffer.size();
    std::size_t       indices = 0;
    for(const std::vector<OSG::UInt32>& face : mesh.faces)
        for(std::size_t i = 1; i + 1 < face.size(); ++i, indices += 3)
            appendBytes<std::uint32_t>(buffer, {face[0], face[i], face[i + 1]});
    views += R"(, {"buffer": 0, "byteOffset": )" + std::to_string(before) + R"(, "byteLength": )" +
             std::to_string(buffer.size() - before) + "}";
    accessors += R"(, {"bufferView": )" + std::to_string(index) + R"(, "componentType": 5125, "count": )" +
                 std::to_string(indices) + R"(, "type": "SCALAR"})";
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {)" +
           attributes + "}, \"indices\": " + std::to_string(index) + R"(}]}],
  "buffers": [{"byteLength": )" +
           std::to_string(buffer.size()) + ", \"uri\": \"" + dataUri("application/octet-stream", buffer) + R"("}],
  "bufferViews": [)" +
           views + "],\n  \"accessors\": [" + accessors + "]}\n";
}

// A format's writer of an indexed mesh, with the suffix its files take.
struct MeshFormat
{
    const char* suffix;
    std::string (*text)(const IndexedMesh&);
};

} // namespace OSGTest
