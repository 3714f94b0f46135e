// Model files as the tests and the fuzzing's seeds write them: a textured square as glTF
// whose image is any URI (a file beside it, a data URI), glTF and COLLADA files whose nodes
// nest a given number of levels, glTF and COLLADA files whose nodes list one node many
// times (each copied per listing on import), files that cost the import library memory or
// time beyond their size, and a binary glTF around a glTF text.
#pragma once

#include "OSGBaseTypes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace OSGTest
{

inline std::string base64(const std::vector<OSG::UInt8>& bytes)
{
    static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string              text;
    for(std::size_t i = 0; i < bytes.size(); i += 3)
    {
        const std::uint32_t n = std::uint32_t(bytes[i]) << 16 |
                                (i + 1 < bytes.size() ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                                (i + 2 < bytes.size() ? std::uint32_t(bytes[i + 2]) : 0);
        text += digits[n >> 18 & 63];
        text += digits[n >> 12 & 63];
        text += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return text;
}

inline std::string dataUri(const std::string& mediaType, const std::vector<OSG::UInt8>& bytes)
{
    return "data:" + mediaType + ";base64," + base64(bytes);
}

template <class T> void appendBytes(std::vector<OSG::UInt8>& out, std::initializer_list<T> values)
{
    for(T v : values)
    {
        OSG::UInt8 b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.insert(out.end(), b, b + sizeof(T));
    }
}

// A square from -half to half in the z = 0 plane whose base-colour texture is the image at
// `imageUri` (glTF's texture coordinates start at the image's top left).
inline std::string gltfSquare(float half, const std::string& imageUri)
{
    const float             h = half;
    std::vector<OSG::UInt8> buffer;
    appendBytes<float>(buffer, {-h, -h, 0, h, -h, 0, h, h, 0, -h, h, 0}); // 48 bytes of positions
    appendBytes<float>(buffer, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});     // 48 bytes of normals
    appendBytes<float>(buffer, {0, 1, 1, 1, 1, 0, 0, 0});                 // 32 bytes of texture coordinates
    appendBytes<std::uint16_t>(buffer, {0, 1, 2, 0, 2, 3});               // 12 bytes of indices
    const std::string hs = std::to_string(h);
    return R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Square", "mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0}]}],
  "materials": [{"name": "painted", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "metallicFactor": 0}}],
  "textures": [{"source": 0}],
  "images": [{"uri": ")" +
           imageUri + R"("}],
  "buffers": [{"byteLength": 140, "uri": ")" +
           dataUri("application/octet-stream", buffer) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48},
                  {"buffer": 0, "byteOffset": 48, "byteLength": 48},
                  {"buffer": 0, "byteOffset": 96, "byteLength": 32},
                  {"buffer": 0, "byteOffset": 128, "byteLength": 12}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-)" +
           hs + ", -" + hs + ", 0], \"max\": [" + hs + ", " + hs + R"(, 0]},
                {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
                {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
                {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"}]
})";
}

// The end of a glTF text after its nodes: the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) as
// mesh 0, its positions in a buffer at `bufferUri` (a data URI of them by default) of
// `bufferBytes` bytes.
inline std::string gltfTriangleTail(const std::string& bufferUri = std::string(), OSG::UInt64 bufferBytes = 36)
{
    std::vector<OSG::UInt8> buffer;
    appendBytes<float>(buffer, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    return R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"buffers":[{"byteLength":)" +
           std::to_string(bufferBytes) + R"(,"uri":")" +
           (bufferUri.empty() ? dataUri("application/octet-stream", buffer) : bufferUri) +
           R"("}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}]})";
}

// `levels` nodes, each the only child of the one before; the last holds a triangle.
inline std::string nestedGltf(OSG::UInt32 levels)
{
    std::string text = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[)";
    for(OSG::UInt32 i = 0; i < levels; ++i)
    {
        text += i > 0 ? "," : "";
        text += i + 1 < levels ? "{\"children\":[" + std::to_string(i + 1) + "]}" : "{\"mesh\":0}";
    }
    return text + gltfTriangleTail();
}

// `levels` nodes, each listing the next as its child twice; the last holds a triangle.
// Copied per listing, the nodes become 2^(levels + 1) - 1.
inline std::string doublingGltf(OSG::UInt32 levels)
{
    std::string text = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[)";
    for(OSG::UInt32 i = 0; i < levels; ++i)
        text += "{\"children\":[" + std::to_string(i + 1) + "," + std::to_string(i + 1) + "]},";
    return text + "{\"mesh\":0}" + gltfTriangleTail();
}

// `roots` nodes that the scene lists, each with `children` children of their own holding the
// triangle: roots * (children + 1) nodes, none listed twice.
inline std::string treeGltf(OSG::UInt32 roots, OSG::UInt32 children)
{
    std::string listed, nodes;
    for(OSG::UInt32 r = 0; r < roots; ++r)
    {
        const OSG::UInt32 first = roots + r * children;
        listed += (r > 0 ? "," : "") + std::to_string(r);
        nodes += r > 0 ? ",{\"children\":[" : "{\"children\":[";
        for(OSG::UInt32 c = 0; c < children; ++c)
            nodes += (c > 0 ? "," : "") + std::to_string(first + c);
        nodes += "]}";
    }
    for(OSG::UInt32 i = 0; i < roots * children; ++i)
        nodes += ",{\"mesh\":0}";
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[)" + listed + "]}],\"nodes\":[" + nodes +
           gltfTriangleTail();
}

// A node listing the node holding the triangle `times` times as its child (`asChild`), or a
// scene listing that node `times` times.
inline std::string listingGltf(OSG::UInt32 times, bool asChild)
{
    std::string list;
    list.reserve(2 * std::size_t(times));
    for(OSG::UInt32 i = 0; i < times; ++i)
        list += i > 0 ? ",0" : "0";
    if(asChild)
        return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[1]}],"nodes":[{"mesh":0},{"children":[)" +
               list + "]}" + gltfTriangleTail();
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[)" + list + R"(]}],"nodes":[{"mesh":0})" +
           gltfTriangleTail();
}

// The triangle of a glTF whose positions are in the buffer file `uri` of `bytes` bytes.
inline std::string bufferFileGltf(const std::string& uri, OSG::UInt64 bytes)
{
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0})" +
           gltfTriangleTail(uri, bytes);
}

// The start of a COLLADA document up to its nodes: the triangle (0, 0, 0), (1, 0, 0),
// (0, 1, 0) as the geometry "tri".
inline std::string colladaTriangleHead()
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1"><library_geometries><geometry id="tri"><mesh><source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source="#pa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source><vertices id="v"><input semantic="POSITION" source="#p"/></vertices><triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles></mesh></geometry></library_geometries>)";
}

// The rest of a COLLADA document whose visual scene holds `scene`.
inline std::string colladaSceneTail(const std::string& scene)
{
    return "<library_visual_scenes><visual_scene id=\"s\">" + scene +
           "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>";
}

// `roots` nodes of the visual scene, each holding `children` nodes of the triangle:
// roots * (children + 1) nodes, none instanced.
inline std::string treeCollada(OSG::UInt32 roots, OSG::UInt32 children)
{
    std::string root = "<node>";
    for(OSG::UInt32 c = 0; c < children; ++c)
        root += "<node><instance_geometry url=\"#tri\"/></node>";
    root += "</node>";
    std::string scene;
    for(OSG::UInt32 r = 0; r < roots; ++r)
        scene += root;
    return colladaTriangleHead() + colladaSceneTail(scene);
}

// A COLLADA triangle below `levels` nodes: elements within each other, or library nodes
// each instancing the next (`instanced`), `instances` times.
inline std::string nestedCollada(OSG::UInt32 levels, bool instanced, OSG::UInt32 instances = 1)
{
    std::string text = colladaTriangleHead();
    std::string scene;
    if(instanced)
    {
        text += "<library_nodes>";
        for(OSG::UInt32 i = 0; i < levels; ++i)
        {
            std::string held = "<instance_geometry url=\"#tri\"/>";
            if(i + 1 < levels)
            {
                held.clear();
                for(OSG::UInt32 n = 0; n < instances; ++n)
                    held += "<instance_node url=\"#n" + std::to_string(i + 1) + "\"/>";
            }
            text += "<node id=\"n" + std::to_string(i) + "\">" + held + "</node>";
        }
        text += "</library_nodes>";
        scene = "<node><instance_node url=\"#n0\"/></node>";
    }
    else
    {
        for(OSG::UInt32 i = 0; i < levels; ++i)
            scene += "<node>";
        scene += "<instance_geometry url=\"#tri\"/>";
        for(OSG::UInt32 i = 0; i < levels; ++i)
            scene += "</node>";
    }
    return text + colladaSceneTail(scene);
}

// A COLLADA triangle whose position array says it holds `count` values: the import
// library makes room for them all at once, whatever the file holds.
inline std::string claimingCollada(OSG::UInt64 count)
{
    std::string       text  = nestedCollada(1, false);
    const std::string claim = R"(count="9">0 0 0 1 0 0 0 1 0)";
    text.replace(text.find(claim), claim.size(), "count=\"" + std::to_string(count) + "\">0 0 0 1 0 0 0 1 0");
    return text;
}

// One polygon of `corners` corners on a circle: the import library splits it into triangles
// in time that grows with the square of the corners.
inline std::string polygonObj(OSG::UInt32 corners)
{
    std::string text, face = "f";
    for(OSG::UInt32 i = 0; i < corners; ++i)
    {
        const double angle = 6.283185307179586 * i / corners;
        text += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
        face += " " + std::to_string(i + 1);
    }
    return text + face + "\n";
}

// The glTF text as a binary glTF (version 2, a JSON chunk only).
inline std::vector<OSG::UInt8> binaryGltf(std::string json)
{
    json.resize((json.size() + 3) / 4 * 4, ' ');
    std::vector<OSG::UInt8> bytes{'g', 'l', 'T', 'F'};
    appendBytes<std::uint32_t>(
        bytes, {2, static_cast<std::uint32_t>(20 + json.size()), static_cast<std::uint32_t>(json.size()), 0x4E4F534A});
    bytes.insert(bytes.end(), json.begin(), json.end());
    return bytes;
}

} // namespace OSGTest
