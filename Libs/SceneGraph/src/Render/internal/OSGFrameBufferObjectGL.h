// The OpenGL side of frame-buffer objects and their attachments: GL objects made per
// context at the first use, attachments bound at every activation, draw buffers set,
// completeness checked (an incomplete object is logged and not drawn into), and the
// read-back of attachments into their images on deactivation.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGGL.h"

namespace OSG
{

class DrawEnv;
class FrameBufferAttachment;
class FrameBufferObject;
class RenderBuffer;

// False (logged once per reason) when the context has no frame-buffer objects or the
// object is incomplete; the window's frame buffer is bound again then.
OSG_SYSTEM_DLLMAPPING bool activateFrameBufferObjectGL(FrameBufferObject* fbo, DrawEnv* env, GLenum drawBuffer);
OSG_SYSTEM_DLLMAPPING void deactivateFrameBufferObjectGL(FrameBufferObject* fbo, DrawEnv* env);
OSG_SYSTEM_DLLMAPPING void frameBufferObjectGLDestroyed(FrameBufferObject* fbo);

OSG_SYSTEM_DLLMAPPING void bindAttachmentGL(FrameBufferAttachment* attachment, DrawEnv* env, UInt32 index);
OSG_SYSTEM_DLLMAPPING void validateAttachmentGL(FrameBufferAttachment* attachment, DrawEnv* env);
OSG_SYSTEM_DLLMAPPING void readBackAttachmentGL(FrameBufferAttachment* attachment, DrawEnv* env, UInt32 index);
OSG_SYSTEM_DLLMAPPING void renderBufferGLDestroyed(RenderBuffer* buffer);

} // namespace OSG
