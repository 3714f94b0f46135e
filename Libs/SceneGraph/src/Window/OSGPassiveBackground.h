// A background that clears nothing, so drawing goes over what is there; a frame-buffer
// object rendered into can still be cleared.
#pragma once

#include "OSGPassiveBackgroundBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING PassiveBackground : public PassiveBackgroundBase
{
  public:
    typedef PassiveBackgroundBase Inherited;

    // OpenGL side (OSGBackgroundGL.cpp).
    void clear(DrawEnv* pEnv) override;

  protected:
    friend class FieldContainer;
    friend class PassiveBackgroundBase;

    PassiveBackground();
    PassiveBackground(const PassiveBackground& source);
    ~PassiveBackground() override;
};

} // namespace OSG
