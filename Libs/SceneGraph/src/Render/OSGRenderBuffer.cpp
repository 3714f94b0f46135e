#include "OSGRenderBuffer.h"

#include "OSGFrameBufferObjectGL.h"

namespace OSG
{

RenderBuffer::RenderBuffer() = default;

RenderBuffer::RenderBuffer(const RenderBuffer& source) : Inherited(source) {}

RenderBuffer::~RenderBuffer()
{
    renderBufferGLDestroyed(this);
}

void RenderBuffer::resize(UInt16 width, UInt16 height)
{
    Inherited::resize(width, height);
    // An image without a pixel format has no size to change yet.
    if(getImage() != nullptr && getImage()->getPixelFormat() != Image::OSG_INVALID_PF)
        getImage()->setSize(width, height);
}

} // namespace OSG
