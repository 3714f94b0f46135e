// The abstract core of everything that draws itself (geometry). Drawing is the render
// action's: it finds drawables by this type.
#pragma once

#include "OSGDrawableBase.h"
#include "OSGStatCollector.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Drawable : public DrawableBase
{
  public:
    typedef DrawableBase Inherited;

    // Statistics of what the render action drew.
    static StatElemDesc<StatIntElem> statNTriangles;
    static StatElemDesc<StatIntElem> statNLines;
    static StatElemDesc<StatIntElem> statNPoints;
    static StatElemDesc<StatIntElem> statNVertices;
    static StatElemDesc<StatIntElem> statNDrawables;

  protected:
    friend class FieldContainer;
    friend class DrawableBase;

    Drawable();
    Drawable(const Drawable& source);
    ~Drawable() override;
};

} // namespace OSG
