// An off-screen render target: colour attachments (entry i is GL_COLOR_ATTACHMENT0 + i),
// the draw buffers, depth and stencil attachments and the size. Creating, binding and
// reading back the GL objects is the renderer's.
#pragma once

#include "OSGFrameBufferAttachment.h"
#include "OSGFrameBufferObjectBase.h"
#include "OSGGL.h"

namespace OSG
{

class DrawEnv;

class OSG_SYSTEM_DLLMAPPING FrameBufferObject : public FrameBufferObjectBase
{
  public:
    typedef FrameBufferObjectBase Inherited;

    // Puts `buffer` at colour attachment `index`, growing the list with empty entries.
    void setColorAttachment(FrameBufferAttachment* buffer, UInt32 index);
    void setSize(UInt16 width, UInt16 height);
    // The size of the object, of every attachment and of the images behind them.
    void resizeAll(UInt16 width, UInt16 height);

    // OpenGL, the renderer's (nothing here): bind for drawing (into `drawBuffer`, or the
    // draw buffers for GL_NONE) and unbind, reading back when postProcessOnDeactivate.
    void activate(DrawEnv* pEnv, GLenum drawBuffer = GL_NONE);
    void deactivate(DrawEnv* pEnv);

  protected:
    friend class FieldContainer;
    friend class FrameBufferObjectBase;

    FrameBufferObject();
    FrameBufferObject(const FrameBufferObject& source);
    ~FrameBufferObject() override;
};

} // namespace OSG
