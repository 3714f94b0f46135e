// A background that clears only the depth buffer.
#pragma once

#include "OSGDepthClearBackgroundBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING DepthClearBackground : public DepthClearBackgroundBase
{
  public:
    typedef DepthClearBackgroundBase Inherited;

    // OpenGL side (OSGBackgroundGL.cpp).
    void clear(DrawEnv* pEnv) override;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;
    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class DepthClearBackgroundBase;

    DepthClearBackground();
    DepthClearBackground(const DepthClearBackground& source);
    ~DepthClearBackground() override;
};

} // namespace OSG
