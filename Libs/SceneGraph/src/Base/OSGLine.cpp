/*
 * Computes closest points and ray hits for a line kept as a position and a direction. The
 * constructors with arguments and both setValue forms end in the same normalisation, because the
 * formulas read parameters as distances. Box tests are handed over to BoxVolume.
 */
#include "OSGLine.h"

#include "OSGBoxVolume.h"
#include "OSGMatrix.h"

namespace OSG
{

Line::Line() = default;

Line::Line(const Pnt3f& pos, const Vec3f& dir)
{
    setValue(pos, dir);
}

Line::Line(const Pnt3f& p0, const Pnt3f& p1)
{
    setValue(p0, p1);
}

void Line::setValue(const Pnt3f& pos, const Vec3f& dir)
{
    _pos = pos;
    _dir = dir;
    _dir.normalize();
}

void Line::setValue(const Pnt3f& p0, const Pnt3f& p1)
{
    setValue(p0, p1 - p0);
}

Pnt3f Line::getClosestPoint(const Pnt3f& point) const
{
    // The dot product is the signed distance along the unit direction: for the x axis, point (3,
    // 4, 0) projects to (3, 0, 0), and distance() gives 4.
    return _pos + _dir * _dir.dot(point - _pos);
}

Real32 Line::distance(const Pnt3f& point) const
{
    return point.dist(getClosestPoint(point));
}

bool Line::getClosestPoints(const Line& other, Real32& t1, Real32& t2) const
{
    // Both directions are unit length (or zero, which the denominator catches).
    const Real64 b     = _dir.dot(other._dir);
    // For unit directions this is the squared sine of the angle between them, so it nears zero for
    // parallel lines. The x axis and a line along y through (2, 3, 0) give denom 1, t1 = 2 and t2
    // = -3, which both mean (2, 0, 0).
    const Real64 denom = Real64(_dir.squareLength()) * other._dir.squareLength() - b * b;
    if(denom < Eps)
        return false;

    const Vec3f  w0 = _pos - other._pos;
    const Real64 d  = _dir.dot(w0);
    const Real64 e  = other._dir.dot(w0);
    t1              = Real32((b * e - d * other._dir.squareLength()) / denom);
    t2              = Real32((e * _dir.squareLength() - b * d) / denom);
    return true;
}

bool Line::getClosestPoints(const Line& other, Pnt3f& onThis, Pnt3f& onOther) const
{
    Real32 t1, t2;
    if(!getClosestPoints(other, t1, t2))
        return false;
    onThis  = _pos + _dir * t1;
    onOther = other._pos + other._dir * t2;
    return true;
}

void Line::transform(const Matrix& matrix)
{
    matrix.multFull(_pos, _pos);
    matrix.mult(_dir, _dir);
    // A scaling matrix changes the length, so parameters do not carry over: under a uniform scale
    // of 2, a hit at 5 moves to 10.
    _dir.normalize();
}

bool Line::intersect(const Pnt3f& v0, const Pnt3f& v1, const Pnt3f& v2, Real32& t, Vec3f* normal) const
{
    // Moeller-Trumbore, with the tolerance scaled to the triangle's size.
    const Vec3f  e1    = v1 - v0;
    const Vec3f  e2    = v2 - v0;
    const Vec3f  p     = _dir.cross(e2);
    const Real32 det   = e1.dot(p);
    const Real32 scale = e1.length() * e2.length();
    if(scale == 0.f || osgAbs(det) < 1e-7f * scale)
        return false; // degenerate triangle, or the line runs within its plane

    const Real32 inv = 1.f / det;
    const Vec3f  s   = _pos - v0;
    // u and v are the weights of v1 and v2 at the hit point; v needs no upper test of its own, as
    // u >= 0 and u + v <= 1 already bound it.
    const Real32 u   = s.dot(p) * inv;
    if(u < 0.f || u > 1.f)
        return false;
    const Vec3f  q = s.cross(e1);
    const Real32 v = _dir.dot(q) * inv;
    if(v < 0.f || u + v > 1.f)
        return false;
    const Real32 hit = e2.dot(q) * inv;
    if(hit < 0.f)
        return false;

    // The outputs are written only after the last test, so a miss leaves t and normal as they
    // were.
    t = hit;
    if(normal != nullptr)
    {
        *normal = e1.cross(e2);
        normal->normalize();
    }
    return true;
}

bool Line::intersect(const BoxVolume& box, Real32& enter, Real32& exit) const
{
    return box.intersect(*this, enter, exit);
}

bool Line::intersect(const BoxVolume& box) const
{
    return box.intersect(*this);
}

} // namespace OSG
