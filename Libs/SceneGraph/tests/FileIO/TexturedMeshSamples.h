// Small textured models the tests write for themselves: a square in the z = 0 plane whose
// texture shows four coloured quadrants, as an OBJ with its MTL and PNG beside it, and as a
// glTF with the PNG embedded. Drawn the right way up, red is bottom left, green bottom
// right, blue top left and white top right.
#pragma once

#include "MeshFileText.h"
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

    const std::string text = gltfSquare(half, dataUri("image/png", pngBytes));
    writeSampleText(folder + "/textured.gltf", text);
    return folder + "/textured.gltf";
}

} // namespace OSGTest
