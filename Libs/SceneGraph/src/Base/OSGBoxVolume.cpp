/*
 * Keeps an axis-aligned box as two corners plus the empty flag of the Volume base, and grows,
 * transforms and intersects it. Setting bounds sorts the corners and clears the flag, which the
 * other methods rely on: minimum never above maximum on each axis. The flag alone decides
 * emptiness, so the tests, the volume and the comparison ask it before they look at the corners.
 */
#include "OSGBoxVolume.h"

#include "OSGLine.h"
#include "OSGMatrix.h"

#include <limits>
#include <utility>

namespace OSG
{

BoxVolume::BoxVolume() = default;

BoxVolume::BoxVolume(const Pnt3f& min, const Pnt3f& max)
{
    setBounds(min, max);
}

BoxVolume::BoxVolume(Real32 xmin, Real32 ymin, Real32 zmin, Real32 xmax, Real32 ymax, Real32 zmax)
{
    setBounds(xmin, ymin, zmin, xmax, ymax, zmax);
}

void BoxVolume::setBounds(const Pnt3f& min, const Pnt3f& max)
{
    for(UInt32 i = 0; i < 3; ++i)
    {
        // Sorted axis by axis, so the result may mix the two points: (3, 0, 0) and (1, 2, 0) give
        // the minimum (1, 0, 0) and the maximum (3, 2, 0).
        _min[i] = osgMin(min[i], max[i]);
        _max[i] = osgMax(min[i], max[i]);
    }
    setEmptyFlag(false);
}

void BoxVolume::setBounds(Real32 xmin, Real32 ymin, Real32 zmin, Real32 xmax, Real32 ymax, Real32 zmax)
{
    setBounds(Pnt3f(xmin, ymin, zmin), Pnt3f(xmax, ymax, zmax));
}

void BoxVolume::setEmpty()
{
    // Null corners are also those of a valid box holding just the origin; the flag tells the two
    // apart.
    _min.setNull();
    _max.setNull();
    setEmptyFlag(true);
}

void BoxVolume::getCenter(Pnt3f& center) const
{
    center = _min + (_max - _min) * 0.5f;
}

Real32 BoxVolume::getScalarVolume() const
{
    if(isEmpty())
        return 0.f;
    const Vec3f size = _max - _min;
    return size[0] * size[1] * size[2];
}

void BoxVolume::getBounds(Pnt3f& min, Pnt3f& max) const
{
    min = _min;
    max = _max;
}

void BoxVolume::getSize(Vec3f& size) const
{
    size = _max - _min;
}

void BoxVolume::extendBy(const Pnt3f& point)
{
    // The first point replaces the corners. Merging it with the null corners left by setEmpty
    // would pull the origin into the box.
    if(isEmpty())
    {
        setBounds(point, point);
        return;
    }
    for(UInt32 i = 0; i < 3; ++i)
    {
        _min[i] = osgMin(_min[i], point[i]);
        _max[i] = osgMax(_max[i], point[i]);
    }
}

bool BoxVolume::intersect(const Pnt3f& point) const
{
    if(isEmpty())
        return false;
    for(UInt32 i = 0; i < 3; ++i)
        if(point[i] < _min[i] || point[i] > _max[i])
            return false;
    return true;
}

bool BoxVolume::intersect(const Line& line) const
{
    Real32 enter, exit;
    return intersect(line, enter, exit);
}

// enter and exit are multiples of the line's direction, and are written only when the result is
// true.
bool BoxVolume::intersect(const Line& line, Real32& enter, Real32& exit) const
{
    const Pnt3f& pos = line.getPosition();
    const Vec3f& dir = line.getDirection();
    if(isEmpty() || dir.isZero())
        return false;

    // Clip the line against the three slabs.
    Real32 tEnter = -std::numeric_limits<Real32>::infinity();
    Real32 tExit  = std::numeric_limits<Real32>::infinity();
    for(UInt32 i = 0; i < 3; ++i)
    {
        // A line parallel to this slab is either between its planes for its whole length or misses
        // the box; dividing would give infinities, or NaN for a start on a plane.
        if(dir[i] == 0.f)
        {
            if(pos[i] < _min[i] || pos[i] > _max[i])
                return false;
            continue;
        }
        Real32 t0 = (_min[i] - pos[i]) / dir[i];
        Real32 t1 = (_max[i] - pos[i]) / dir[i];
        // With a negative direction the maximum plane is met first.
        if(t0 > t1)
            std::swap(t0, t1);
        // The box is hit where all slab intervals overlap: intervals 1 to 3 and 2 to 5 leave 2 to
        // 3, while 1 to 2 and 3 to 5 leave nothing.
        tEnter = osgMax(tEnter, t0);
        tExit  = osgMin(tExit, t1);
        if(tEnter > tExit)
            return false;
    }
    // The whole overlap lies behind the start of the line.
    if(tExit < 0.f)
        return false;

    enter = tEnter;
    exit  = tExit;
    return true;
}

void BoxVolume::transform(const Matrix& matrix)
{
    if(isEmpty())
        return;

    // Copies are needed because the loop overwrites _min and _max while it still reads the old
    // corners.
    const Pnt3f lo = _min, hi = _max;
    bool        first = true;
    for(UInt32 corner = 0; corner < 8; ++corner)
    {
        // Each bit of the counter picks one axis: corner 5 (binary 101) takes the high x, the low
        // y and the high z.
        const Pnt3f p(corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]);
        const Pnt3f q = matrix.mult(p);
        // The first corner discards the old box, which extendBy would otherwise keep inside the
        // result.
        if(first)
            setBounds(q, q);
        else
            extendBy(q);
        first = false;
    }
}

bool BoxVolume::operator==(const BoxVolume& other) const
{
    // Two empty boxes are equal whatever their corners hold.
    if(isEmpty() || other.isEmpty())
        return isEmpty() == other.isEmpty();
    return _min == other._min && _max == other._max;
}

std::ostream& operator<<(std::ostream& os, const BoxVolume& box)
{
    if(box.isEmpty())
        return os << "empty";
    return os << "[" << box.getMin() << "] [" << box.getMax() << "]";
}

} // namespace OSG
