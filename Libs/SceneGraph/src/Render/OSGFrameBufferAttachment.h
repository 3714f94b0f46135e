// A buffer a frame-buffer object renders into (a texture or a render buffer), with its
// size and whether it is read back. Binding it is the renderer's.
#pragma once

#include "OSGFrameBufferAttachmentBase.h"

namespace OSG
{

class DrawEnv;

class OSG_SYSTEM_DLLMAPPING FrameBufferAttachment : public FrameBufferAttachmentBase
{
  public:
    typedef FrameBufferAttachmentBase Inherited;

    // Takes the new size (and gives it to the image behind the buffer).
    virtual void resize(UInt16 width, UInt16 height);

    // OpenGL, the renderer's (nothing here): attach to the bound frame-buffer object as
    // `index` (a GL attachment point), make the GL object current for the window, and
    // read back before deactivation.
    virtual void bind(DrawEnv* pEnv, UInt32 index);
    virtual void validate(DrawEnv* pEnv);
    virtual void processPreDeactivate(DrawEnv* pEnv, UInt32 index);

  protected:
    friend class FieldContainer;
    friend class FrameBufferAttachmentBase;

    FrameBufferAttachment();
    FrameBufferAttachment(const FrameBufferAttachment& source);
    ~FrameBufferAttachment() override;
};

} // namespace OSG
