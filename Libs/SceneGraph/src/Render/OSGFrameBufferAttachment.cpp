#include "OSGFrameBufferAttachment.h"

#include "OSGLog.h"

namespace OSG
{

FrameBufferAttachment::FrameBufferAttachment() = default;

FrameBufferAttachment::FrameBufferAttachment(const FrameBufferAttachment& source) : Inherited(source) {}

FrameBufferAttachment::~FrameBufferAttachment() = default;

void FrameBufferAttachment::resize(UInt16 width, UInt16 height)
{
    setWidth(width);
    setHeight(height);
}

void FrameBufferAttachment::bind(DrawEnv*, UInt32) {}

void FrameBufferAttachment::validate(DrawEnv*) {}

void FrameBufferAttachment::processPreDeactivate(DrawEnv*, UInt32) {}

void FrameBufferAttachment::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void FrameBufferAttachment::dump(UInt32, const BitVector) const
{
    SLOG << "Dump FrameBufferAttachment NI" << std::endl;
}

void FrameBufferAttachment::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
