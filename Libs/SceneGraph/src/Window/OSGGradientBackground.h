// A colour gradient: colours at positions from 0 (bottom) to 1 (top), blended
// linearly between them.
#pragma once

#include "OSGGradientBackgroundBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING GradientBackground : public GradientBackgroundBase
{
  public:
    typedef GradientBackgroundBase Inherited;

    // Appends a colour at `position`.
    void   addLine(const Color3f& color, Real32 position);
    void   clearLines();
    UInt32 getNLines() const { return static_cast<UInt32>(_mfColor.size()); }

    // OpenGL side (OSGBackgroundGL.cpp).
    void clear(DrawEnv* pEnv) override;

  protected:
    friend class FieldContainer;
    friend class GradientBackgroundBase;

    GradientBackground();
    GradientBackground(const GradientBackground& source);
    ~GradientBackground() override;
};

} // namespace OSG
