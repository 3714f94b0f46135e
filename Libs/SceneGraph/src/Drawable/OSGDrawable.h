// The abstract core of everything that draws itself (geometry). Drawing is the render
// action's: it finds drawables by this type.
#pragma once

#include "OSGDrawableBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Drawable : public DrawableBase
{
  public:
    typedef DrawableBase Inherited;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class DrawableBase;

    Drawable();
    Drawable(const Drawable& source);
    ~Drawable() override;
};

} // namespace OSG
