// Clears to one colour and alpha, and the depth; either buffer can be left alone
// (clearing neither draws over what is there).
#pragma once

#include "OSGSolidBackgroundBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING SolidBackground : public SolidBackgroundBase
{
  public:
    typedef SolidBackgroundBase Inherited;

    // OpenGL side (OSGBackgroundGL.cpp).
    void clear(DrawEnv* pEnv) override;

  protected:
    friend class FieldContainer;
    friend class SolidBackgroundBase;

    SolidBackground();
    SolidBackground(const SolidBackground& source);
    ~SolidBackground() override;
};

} // namespace OSG
