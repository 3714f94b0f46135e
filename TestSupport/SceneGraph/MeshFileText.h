// Model files as the tests and the fuzzing's seeds write them: a textured square as glTF
// whose image is any URI (a file beside it, a data URI), glTF and COLLADA files whose nodes
// nest a given number of levels, and a binary glTF around a glTF text.
#pragma once

#include "OSGBaseTypes.h"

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

// `levels` nodes, each the only child of the one before; the last holds a triangle.
inline std::string nestedGltf(OSG::UInt32 levels)
{
    std::string text = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[)";
    for(OSG::UInt32 i = 0; i < levels; ++i)
    {
        text += i > 0 ? "," : "";
        text += i + 1 < levels ? "{\"children\":[" + std::to_string(i + 1) + "]}" : "{\"mesh\":0}";
    }
    std::vector<OSG::UInt8> buffer;
    appendBytes<float>(buffer, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    return text + R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"buffers":[{"byteLength":36,"uri":")" +
           dataUri("application/octet-stream", buffer) +
           R"("}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}]})";
}

// A COLLADA triangle below `levels` nodes: elements within each other, or library nodes
// each instancing the next (`instanced`).
inline std::string nestedCollada(OSG::UInt32 levels, bool instanced)
{
    std::string text =
        R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1"><library_geometries><geometry id="tri"><mesh><source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array><technique_common><accessor source="#pa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source><vertices id="v"><input semantic="POSITION" source="#p"/></vertices><triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles></mesh></geometry></library_geometries>)";
    std::string scene;
    if(instanced)
    {
        text += "<library_nodes>";
        for(OSG::UInt32 i = 0; i < levels; ++i)
            text += "<node id=\"n" + std::to_string(i) + "\">" +
                    (i + 1 < levels ? "<instance_node url=\"#n" + std::to_string(i + 1) + "\"/>"
                                    : "<instance_geometry url=\"#tri\"/>") +
                    "</node>";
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
    return text + "<library_visual_scenes><visual_scene id=\"s\">" + scene +
           "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>";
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
