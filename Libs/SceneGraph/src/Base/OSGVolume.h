// Abstract bounding volume with the state flags nodes use: empty (nothing inside yet)
// and valid (up to date with what it bounds).
#pragma once

#include "OSGVector.h"

namespace OSG
{

class Line;
class Matrix;

class OSG_BASE_DLLMAPPING Volume
{
  public:
    virtual ~Volume();

    bool isEmpty() const { return _empty; }
    // Makes the volume empty (its bounds collapse to the origin).
    virtual void setEmpty() = 0;

    bool isValid() const { return _valid; }
    void setValid(bool valid = true) { _valid = valid; }

    // Of an empty volume: the origin, never NaN.
    virtual void   getCenter(Pnt3f& center) const          = 0;
    virtual Real32 getScalarVolume() const                 = 0;
    virtual void   getBounds(Pnt3f& min, Pnt3f& max) const = 0;

    virtual void extendBy(const Pnt3f& point) = 0;
    // Grows this volume to enclose the bounds of `volume`; an empty one adds nothing.
    void extendBy(const Volume& volume);

    virtual bool intersect(const Pnt3f& point) const                            = 0;
    virtual bool intersect(const Line& line) const                              = 0;
    virtual bool intersect(const Line& line, Real32& enter, Real32& exit) const = 0;

    virtual void transform(const Matrix& matrix) = 0;

  protected:
    Volume()                         = default;
    Volume(const Volume&)            = default;
    Volume& operator=(const Volume&) = default;

    void setEmptyFlag(bool empty) { _empty = empty; }

  private:
    bool _empty = true;
    bool _valid = true;
};

} // namespace OSG
