/*
 * Keeps the attachments and size of an off-screen target and hands the GL side of activation,
 * deactivation and destruction to free functions that take the object. The size set here also
 * serves render buffers that name none of their own. Destruction has to reach the GL side too,
 * because a table there is keyed by this object's address.
 */
#include "OSGFrameBufferObject.h"

#include "OSGFrameBufferObjectGL.h"

namespace OSG
{

FrameBufferObject::FrameBufferObject() = default;

FrameBufferObject::FrameBufferObject(const FrameBufferObject& source) : Inherited(source) {}

FrameBufferObject::~FrameBufferObject()
{
    frameBufferObjectGLDestroyed(this);
}

void FrameBufferObject::setColorAttachment(FrameBufferAttachment* buffer, UInt32 index)
{
    MFUnrecFrameBufferAttachmentPtr* attachments = editMFColorAttachments();
    // Index 2 on an empty list grows it to three entries, with 0 and 1 left empty; a list already
    // long enough keeps its length.
    if(attachments->size() <= index)
        attachments->resize(index + 1);
    attachments->replace(index, buffer);
}

void FrameBufferObject::setSize(UInt16 width, UInt16 height)
{
    setWidth(width);
    setHeight(height);
}

void FrameBufferObject::resizeAll(UInt16 width, UInt16 height)
{
    setSize(width, height);
    for(UInt32 i = 0; i < _mfColorAttachments.size(); ++i)
    {
        if(_mfColorAttachments[i] != nullptr)
            _mfColorAttachments[i]->resize(width, height);
    }
    // A buffer held in several places is resized once per place; the result is the same.
    if(getDepthAttachment() != nullptr)
        getDepthAttachment()->resize(width, height);
    if(getStencilAttachment() != nullptr)
        getStencilAttachment()->resize(width, height);
}

void FrameBufferObject::activate(DrawEnv* pEnv, GLenum drawBuffer)
{
    activateFrameBufferObjectGL(this, pEnv, drawBuffer);
}

void FrameBufferObject::deactivate(DrawEnv* pEnv)
{
    deactivateFrameBufferObjectGL(this, pEnv);
}

} // namespace OSG
