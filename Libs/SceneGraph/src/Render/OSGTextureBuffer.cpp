#include "OSGTextureBuffer.h"

#include "OSGImage.h"
#include "OSGLog.h"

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

void TextureBuffer::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void TextureBuffer::dump(UInt32, const BitVector) const
{
    SLOG << "Dump TextureBuffer NI" << std::endl;
}

void TextureBuffer::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
