#include "OSGTextureBuffer.h"

#include "OSGImage.h"

namespace OSG
{

TextureBuffer::TextureBuffer() = default;

TextureBuffer::TextureBuffer(const TextureBuffer& source) : Inherited(source) {}

TextureBuffer::~TextureBuffer() = default;

void TextureBuffer::resize(UInt16 width, UInt16 height)
{
    Inherited::resize(width, height);
    TextureObjChunk* texture = getTexture();
    // An image without a pixel format has no size to change yet.
    if(texture != nullptr && texture->getImage() != nullptr &&
       texture->getImage()->getPixelFormat() != Image::OSG_INVALID_PF)
        texture->getImage()->setSize(width, height);
}

} // namespace OSG
