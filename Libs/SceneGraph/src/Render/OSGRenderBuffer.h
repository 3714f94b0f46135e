// A render buffer as a frame-buffer attachment (depth, depth-stencil or colour), read
// back into its image when asked.
#pragma once

#include "OSGImage.h"
#include "OSGRenderBufferBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING RenderBuffer : public RenderBufferBase
{
  public:
    typedef RenderBufferBase Inherited;

    void resize(UInt16 width, UInt16 height) override;

  protected:
    friend class FieldContainer;
    friend class RenderBufferBase;

    RenderBuffer();
    RenderBuffer(const RenderBuffer& source);
    ~RenderBuffer() override;
};

} // namespace OSG
