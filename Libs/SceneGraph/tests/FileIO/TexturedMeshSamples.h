// Small textured models the tests write for themselves: a square in the z = 0 plane whose
// texture shows four coloured quadrants, as an OBJ with its MTL and PNG beside it, and as a
// glTF with the PNG embedded. Drawn the right way up, red is bottom left, green bottom
// right, blue top left and white top right.
#pragma once

#include "OSGImage.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OSGTest
{

// An 8 x 8 RGB image of four 4 x 4 quadrants (rows bottom-up, as the image keeps them).
inline OSG::ImageTransitPtr quadrantTexture()
{
    std::vector<OSG::UInt8> texels;
    for(int y = 0; y < 8; ++y)
    {
        for(int x = 0; x < 8; ++x)
        {
            const bool       top = y >= 4, right = x >= 4;
            const OSG::UInt8 red   = (!top && !right) || (top && right) ? 255 : 0;
            const OSG::UInt8 green = (!top && right) || (top && right) ? 255 : 0;
            const OSG::UInt8 blue  = top ? 255 : 0;
            texels.insert(texels.end(), {red, green, blue});
        }
    }
    OSG::ImageTransitPtr image = OSG::Image::create();
    image->set(OSG::Image::OSG_RGB_PF, 8, 8, 1, 1, 1, 0.0, texels.data());
    return image;
}

inline void writeSampleText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A square from -half to half with texture coordinates 0..1 (v up), a white material and
// `texture` (relative to the model's folder, or any reference) as its diffuse map.
inline std::string writeTexturedObj(const std::string& folder, float half, const std::string& texture = "quadrants.png")
{
    OSG::ImageRecPtr image = quadrantTexture();
    image->write((folder + "/quadrants.png").c_str());
    const std::string h = std::to_string(half);
    writeSampleText(folder + "/textured.mtl", "newmtl painted\nKa 0 0 0\nKd 1 1 1\nKs 0 0 0\nmap_Kd " + texture + "\n");
    writeSampleText(folder + "/textured.obj", "mtllib textured.mtl\no Square\n"
                                              "v -" +
                                                  h + " -" + h + " 0\nv " + h + " -" + h + " 0\nv " + h + " " + h +
                                                  " 0\nv -" + h + " " + h +
                                                  " 0\n"
                                                  "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nusemtl painted\n"
                                                  "f 1/1/1 2/2/1 3/3/1 4/4/1\n");
    return folder + "/textured.obj";
}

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

template <class T> void appendBytes(std::vector<OSG::UInt8>& out, std::initializer_list<T> values)
{
    for(T v : values)
    {
        OSG::UInt8 b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.insert(out.end(), b, b + sizeof(T));
    }
}

// The same square as a glTF whose base-colour texture is a PNG embedded as a data URI
// (glTF's texture coordinates start at the image's top left).
inline std::string writeTexturedGltf(const std::string& folder, float half)
{
    OSG::ImageRecPtr  image = quadrantTexture();
    const std::string png   = folder + "/embedded-source.png";
    image->write(png.c_str());
    std::ifstream           in(png, std::ios::binary);
    std::vector<OSG::UInt8> pngBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(png.c_str());

    const float             h = half;
    std::vector<OSG::UInt8> buffer;
    appendBytes<float>(buffer, {-h, -h, 0, h, -h, 0, h, h, 0, -h, h, 0}); // 48 bytes of positions
    appendBytes<float>(buffer, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});     // 48 bytes of normals
    appendBytes<float>(buffer, {0, 1, 1, 1, 1, 0, 0, 0});                 // 32 bytes of texture coordinates
    appendBytes<std::uint16_t>(buffer, {0, 1, 2, 0, 2, 3});               // 12 bytes of indices

    const std::string text = R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Square", "mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0}]}],
  "materials": [{"name": "painted", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "metallicFactor": 0}}],
  "textures": [{"source": 0}],
  "images": [{"uri": "data:image/png;base64,)" +
                             base64(pngBytes) + R"("}],
  "buffers": [{"byteLength": 140, "uri": "data:application/octet-stream;base64,)" +
                             base64(buffer) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48},
                  {"buffer": 0, "byteOffset": 48, "byteLength": 48},
                  {"buffer": 0, "byteOffset": 96, "byteLength": 32},
                  {"buffer": 0, "byteOffset": 128, "byteLength": 12}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-)" +
                             std::to_string(h) + ", -" + std::to_string(h) + ", 0], \"max\": [" + std::to_string(h) +
                             ", " + std::to_string(h) + R"(, 0]},
                {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
                {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
                {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"}]
})";
    writeSampleText(folder + "/textured.gltf", text);
    return folder + "/textured.gltf";
}

} // namespace OSGTest
