/*
 * Creates and resizes textures that are rendered into. Creation and resizing describe the image
 * with the same settings, so a resized texture differs from a new one only in what the caller
 * passes. Neither gives the image pixel data.
 */
#include "OSGStageRenderTexture.h"

#include "OSGImage.h"

#include <algorithm>

namespace OSG
{

namespace
{

// Sides below 1 are raised to 1. The null data pointer and the final false leave the image without
// pixel memory.
ImageTransitPtr renderImage(UInt32 pixelFormat, Int32 width, Int32 height, Int32 dataType)
{
    ImageTransitPtr image = Image::create();
    image->set(pixelFormat, std::max(width, 1), std::max(height, 1), 1, 1, 1, 0.0, nullptr, dataType, false);
    return image;
}

} // namespace

TextureObjChunkTransitPtr makeRenderTexture(UInt32 pixelFormat, Int32 width, Int32 height, Int32 dataType,
                                            GLenum filter, GLenum internalFormat)
{
    ImageRecPtr               image   = renderImage(pixelFormat, width, height, dataType);
    TextureObjChunkTransitPtr texture = TextureObjChunk::create();
    texture->setImage(image);
    texture->setMinFilter(filter);
    texture->setMagFilter(filter);
    // Clamping keeps samples near an edge from picking up texels of the opposite side.
    texture->setWrapS(GL_CLAMP_TO_EDGE);
    texture->setWrapT(GL_CLAMP_TO_EDGE);
    texture->setInternalFormat(internalFormat);
    return texture;
}

void resizeRenderTexture(TextureObjChunk* texture, UInt32 pixelFormat, Int32 width, Int32 height, Int32 dataType)
{
    if(texture == nullptr)
        return;
    Image* image = texture->getImage();
    if(image == nullptr)
    {
        ImageRecPtr fresh = renderImage(pixelFormat, width, height, dataType);
        texture->setImage(fresh);
        return;
    }
    // The existing image object is changed in place, so whoever holds it, such as a pass reading
    // its width, sees the new size.
    image->set(pixelFormat, std::max(width, 1), std::max(height, 1), 1, 1, 1, 0.0, nullptr, dataType, false);
}

TextureBufferTransitPtr makeTextureBuffer(TextureObjChunk* texture)
{
    TextureBufferTransitPtr buffer = TextureBuffer::create();
    buffer->setTexture(texture);
    return buffer;
}

} // namespace OSG
