/*
 * Forwards the GL work of a frame-buffer attachment to the renderer's free functions, passing
 * itself along. Those functions tell textures and render buffers apart by dynamic type, and
 * resizing here merely stores the two sides.
 */
#include "OSGFrameBufferAttachment.h"

#include "OSGFrameBufferObjectGL.h"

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

void FrameBufferAttachment::bind(DrawEnv* pEnv, UInt32 index)
{
    bindAttachmentGL(this, pEnv, index);
}

void FrameBufferAttachment::validate(DrawEnv* pEnv)
{
    validateAttachmentGL(this, pEnv);
}

void FrameBufferAttachment::processPreDeactivate(DrawEnv* pEnv, UInt32 index)
{
    readBackAttachmentGL(this, pEnv, index);
}

} // namespace OSG
