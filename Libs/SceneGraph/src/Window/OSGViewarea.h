// A rectangle of a window (abstract): edges up to 1 are fractions of the window, edges
// above 1 are pixel positions. Base of Viewport; the render action reports it.
#pragma once

#include "OSGViewareaBase.h"

namespace OSG
{

class Window;

class OSG_SYSTEM_DLLMAPPING Viewarea : public ViewareaBase
{
  public:
    typedef ViewareaBase Inherited;

    // The pixel rectangle (inclusive edges) of l, b, r, t in a target of w x h pixels.
    static void calcPixelRect(Real32 l, Real32 b, Real32 r, Real32 t, UInt32 width, UInt32 height, Int32& pixLeft,
                              Int32& pixBottom, Int32& pixRight, Int32& pixTop);

    void setSize(Real32 left, Real32 bottom, Real32 right, Real32 top);

    // In the window the area belongs to (0 without a window of size).
    Int32 getPixelLeft() const;
    Int32 getPixelRight() const;
    Int32 getPixelBottom() const;
    Int32 getPixelTop() const;
    Int32 getPixelWidth() const;
    Int32 getPixelHeight() const;
    // In a target of the given size.
    void computePixelSizes(UInt32 width, UInt32 height, Int32& pixLeft, Int32& pixBottom, Int32& pixRight,
                           Int32& pixTop) const;
    bool isFullWindow() const;

    // The window the area is drawn into (null when none).
    virtual Window* getParentWindow() const { return nullptr; }

  protected:
    friend class FieldContainer;
    friend class ViewareaBase;

    Viewarea();
    Viewarea(const Viewarea& source);
    ~Viewarea() override;

  private:
    void windowSize(UInt32& width, UInt32& height) const;
};

} // namespace OSG
