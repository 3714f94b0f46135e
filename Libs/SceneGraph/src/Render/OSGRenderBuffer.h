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

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;
    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class RenderBufferBase;

    RenderBuffer();
    RenderBuffer(const RenderBuffer& source);
    ~RenderBuffer() override;
};

} // namespace OSG
