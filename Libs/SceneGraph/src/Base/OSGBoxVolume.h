// Axis-aligned bounding box; the volume nodes report.
#pragma once

#include "OSGVolume.h"

#include <ostream>

namespace OSG
{

class OSG_BASE_DLLMAPPING BoxVolume : public Volume
{
  public:
    BoxVolume(); // empty
    BoxVolume(const Pnt3f& min, const Pnt3f& max);
    BoxVolume(Real32 xmin, Real32 ymin, Real32 zmin, Real32 xmax, Real32 ymax, Real32 zmax);

    // Corners in any order; each axis is sorted. The box is no longer empty.
    void setBounds(const Pnt3f& min, const Pnt3f& max);
    void setBounds(Real32 xmin, Real32 ymin, Real32 zmin, Real32 xmax, Real32 ymax, Real32 zmax);

    const Pnt3f& getMin() const { return _min; }
    const Pnt3f& getMax() const { return _max; }

    void setEmpty() override;

    // min + (max - min) / 2.
    void   getCenter(Pnt3f& center) const override;
    Real32 getScalarVolume() const override;
    void   getBounds(Pnt3f& min, Pnt3f& max) const override;
    void   getSize(Vec3f& size) const;

    using Volume::extendBy;
    void extendBy(const Pnt3f& point) override;

    // Inside or on the surface.
    bool intersect(const Pnt3f& point) const override;
    // Ray tests as Line::intersect: enter < 0 when the line starts inside.
    bool intersect(const Line& line) const override;
    bool intersect(const Line& line, Real32& enter, Real32& exit) const override;

    // The box around all eight transformed corners (affine transform).
    void transform(const Matrix& matrix) override;

    bool operator==(const BoxVolume& other) const;
    bool operator!=(const BoxVolume& other) const { return !(*this == other); }

  private:
    Pnt3f _min;
    Pnt3f _max;
};

// "[min] [max]" with ", "-separated components, or "empty".
OSG_BASE_DLLMAPPING std::ostream& operator<<(std::ostream& os, const BoxVolume& box);

} // namespace OSG
