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

  protected:
    friend class FieldContainer;
    friend class DepthClearBackgroundBase;

    DepthClearBackground();
    DepthClearBackground(const DepthClearBackground& source);
    ~DepthClearBackground() override;
};

} // namespace OSG
