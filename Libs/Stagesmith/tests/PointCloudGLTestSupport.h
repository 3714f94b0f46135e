// Helpers of the point-cloud stage drawing tests: the clouds (PointClouds.h); reading a
// texture of a frame-buffer attachment back; counting the pixels of the window that show
// the background.
#pragma once

#include "GLTestSupport.h"
#include "PointClouds.h"

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGTextureObjChunk.h"
#include "OSGWindow.h"

#include <cmath>
#include <functional>
#include <vector>

namespace StagesmithTest
{

// The texture's level 0 as floats, `channels` (1 or 4) per texel, bottom row first.
inline std::vector<float> readTexture(OSG::Window* window, OSG::TextureObjChunk* texture, int width, int height,
                                      int channels = 4)
{
    std::vector<float> texels(static_cast<std::size_t>(width) * height * channels, 0.f);
    const GLuint       id     = window->getGLObjectId(texture->getGLId());
    const GLenum       target = texture->getGLTarget();
    glBindTexture(target, id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const GLenum format = channels == 1 ? GL_DEPTH_COMPONENT : GL_RGBA;
    glGetTexImage(target, 0, format, GL_FLOAT, texels.data());
    glBindTexture(target, 0);
    return texels;
}

// Texels of a read-back texture by pixel.
struct TexelView
{
    const std::vector<float>& texels;
    int                       width;
    int                       channels;

    const float* at(int x, int y) const { return texels.data() + (static_cast<std::size_t>(y) * width + x) * channels; }
};

// How many pixels of the window within `radius` pixels of (cx, cy) show the colour `bg`.
inline int backgroundPixelsWithin(int size, float cx, float cy, float radius, const OSGTest::RGB& bg)
{
    const std::vector<OSG::UInt8> pixels = OSGTest::readBGRA(size, size);
    int                           count  = 0;
    for(int y = 0; y < size; ++y)
        for(int x = 0; x < size; ++x)
        {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            if(dx * dx + dy * dy <= radius * radius &&
               OSGTest::near(OSGTest::bgraPixel(pixels.data(), size, x, y), bg, 4))
                ++count;
        }
    return count;
}

} // namespace StagesmithTest
