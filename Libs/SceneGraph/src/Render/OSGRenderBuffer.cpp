#include "OSGRenderBuffer.h"

#include "OSGFrameBufferObjectGL.h"
#include "OSGLog.h"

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

void RenderBuffer::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void RenderBuffer::dump(UInt32, const BitVector) const
{
    SLOG << "Dump RenderBuffer NI" << std::endl;
}

void RenderBuffer::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
