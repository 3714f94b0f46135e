// Vectors (directions, offsets) and points (positions) with the usual affine rules:
// point - point = vector, point + vector = point, no point + point.
#pragma once

#include "OSGVecStorage.h"

namespace OSG
{

// Declared ahead because Vector names Point in PntType, while Point's own members use Vector.
template <class ValueTypeT, UInt32 SizeI> class Point;

template <class ValueTypeT, UInt32 SizeI> class Vector : public VecStorage<ValueTypeT, SizeI>
{
    typedef VecStorage<ValueTypeT, SizeI> Inherited;

  public:
    typedef ValueTypeT                         ValueType;
    typedef typename Inherited::RealReturnType RealReturnType;
    typedef Point<ValueTypeT, SizeI>           PntType;

    using Inherited::Inherited;
    // The converting constructor below suppresses the implicit default one. The base sets every
    // component to 0.
    Vector() = default;
    // Inherited constructors taking the base type are not used for conversions.
    template <class OtherT, UInt32 OtherI> explicit Vector(const VecStorage<OtherT, OtherI>& other) : Inherited(other)
    {}

    RealReturnType squareLength() const { return static_cast<RealReturnType>(dot(*this)); }
    RealReturnType length() const { return osgSqrt(squareLength()); }

    // A vector shorter than Eps is left as it is (no division by ~0).
    void normalize()
    {
        // Taken once before the loop, since the loop overwrites the components it is computed
        // from. Vec2f(3, 4) has length 5 and becomes (0.6, 0.8).
        RealReturnType len = length();
        if(len < RealReturnType(Eps))
            return;
        for(UInt32 i = 0; i < SizeI; ++i)
            (*this)[i] = static_cast<ValueType>((*this)[i] / len);
    }

    ValueType dot(const Vector& other) const
    {
        // Summed in ValueType and widened only by the callers, so integral components must be
        // small enough for their squares: 50000 * 50000 already exceeds Int32.
        ValueType sum = ValueType(0);
        for(UInt32 i = 0; i < SizeI; ++i)
            sum += (*this)[i] * other[i];
        return sum;
    }

    Vector cross(const Vector& o) const
    {
        // Checked only when cross() is instantiated, so vectors of other sizes stay usable.
        static_assert(SizeI == 3, "cross product needs three components");
        const Vector& a = *this;
        // Right-handed, and swapping the operands flips the sign: (1, 0, 0) cross (0, 1, 0) gives
        // (0, 0, 1).
        return Vector(a[1] * o[2] - a[2] * o[1], a[2] * o[0] - a[0] * o[2], a[0] * o[1] - a[1] * o[0]);
    }

    // Angle between the two vectors in radians; 0 when either is zero.
    RealReturnType enclosedAngle(const Vector& other) const
    {
        RealReturnType denom = length() * other.length();
        // Tests the product of both lengths, so two short but non-zero vectors can also end here
        // and yield 0.
        if(denom < RealReturnType(Eps))
            return RealReturnType(0);
        RealReturnType c = static_cast<RealReturnType>(dot(other)) / denom;
        // Rounding can push the cosine of nearly parallel vectors just past 1 or -1, where the arc
        // cosine is NaN; the clamp prevents that.
        return osgACos(osgClamp(RealReturnType(-1), c, RealReturnType(1)));
    }

    void negate() { *this = -*this; }

    // The point reached from the origin along this vector; Point::subZero() is the inverse.
    PntType addToZero() const { return PntType(*this); }

    Vector operator-() const
    {
        // Starts from all zeros and subtracts, so unsigned components wrap around: 1 becomes the
        // type's largest value.
        Vector r;
        r.subtractValues(*this);
        return r;
    }

    Vector& operator+=(const Vector& o)
    {
        this->addValues(o);
        return *this;
    }
    Vector& operator-=(const Vector& o)
    {
        this->subtractValues(o);
        return *this;
    }
    Vector& operator*=(ValueType s)
    {
        this->scaleValues(s);
        return *this;
    }
    Vector& operator/=(ValueType s)
    {
        // Divides each component instead of scaling by 1 / s, which would be 0 for integral types
        // and s > 1. Vec2i(7, -7) / 2 gives (3, -3). For integral types s must not be 0.
        for(UInt32 i = 0; i < SizeI; ++i)
            (*this)[i] /= s;
        return *this;
    }

    Vector operator+(const Vector& o) const { return Vector(*this) += o; }
    Vector operator-(const Vector& o) const { return Vector(*this) -= o; }
    Vector operator*(ValueType s) const { return Vector(*this) *= s; }
    Vector operator/(ValueType s) const { return Vector(*this) /= s; }
};

template <class ValueTypeT, UInt32 SizeI> class Point : public VecStorage<ValueTypeT, SizeI>
{
    typedef VecStorage<ValueTypeT, SizeI> Inherited;

  public:
    typedef ValueTypeT                         ValueType;
    typedef typename Inherited::RealReturnType RealReturnType;
    typedef Vector<ValueTypeT, SizeI>          VecType;

    using Inherited::Inherited;
    Point() = default;
    // Inherited constructors taking the base type are not used for conversions.
    template <class OtherT, UInt32 OtherI> explicit Point(const VecStorage<OtherT, OtherI>& other) : Inherited(other) {}

    // The vector from the origin to this point.
    VecType subZero() const { return VecType(*this); }

    // Saves the square root where distances are only compared: from (0, 0) to (3, 4) this is 25,
    // while dist() gives 5.
    RealReturnType dist2(const Point& o) const { return (*this - o).squareLength(); }
    RealReturnType dist(const Point& o) const { return (*this - o).length(); }

    VecType operator-(const Point& o) const
    {
        // Both points become offsets from the origin, whose difference leads from `o` to this
        // point: (5, 2) - (1, 2) gives (4, 0).
        VecType r(*this);
        r -= VecType(o);
        return r;
    }

    // Takes only a vector. Points convert to vectors explicitly only, so adding two points does
    // not compile.
    Point& operator+=(const VecType& v)
    {
        this->addValues(v);
        return *this;
    }
    Point& operator-=(const VecType& v)
    {
        this->subtractValues(v);
        return *this;
    }
    Point& operator*=(ValueType s)
    {
        this->scaleValues(s);
        return *this;
    }

    Point operator+(const VecType& v) const { return Point(*this) += v; }
    Point operator-(const VecType& v) const { return Point(*this) -= v; }
    Point operator*(ValueType s) const { return Point(*this) *= s; }
    Point operator-() const { return Point(*this) *= ValueType(-1); }
};

// ScalarT is deduced separately from the component type, so 2 * Vec3f compiles. The arithmetic
// check keeps this template from matching other left operands, such as matrices.
template <class ScalarT, class ValueTypeT, UInt32 SizeI,
          class = typename std::enable_if<std::is_arithmetic<ScalarT>::value>::type>
Vector<ValueTypeT, SizeI> operator*(ScalarT s, const Vector<ValueTypeT, SizeI>& v)
{
    // The scalar is converted before multiplying, so a fraction is lost on integral vectors: 0.5 *
    // Vec3i(2, 4, 6) gives (0, 0, 0).
    return v * static_cast<ValueTypeT>(s);
}

template <class ScalarT, class ValueTypeT, UInt32 SizeI,
          class = typename std::enable_if<std::is_arithmetic<ScalarT>::value>::type>
Point<ValueTypeT, SizeI> operator*(ScalarT s, const Point<ValueTypeT, SizeI>& p)
{
    // Same conversion order as for vectors; the result stays a point.
    return p * static_cast<ValueTypeT>(s);
}

typedef Vector<Real32, 2> Vec2f;
typedef Vector<Real32, 3> Vec3f;
typedef Vector<Real32, 4> Vec4f;
typedef Vector<Real64, 3> Vec3d;
typedef Vector<UInt32, 2> Vec2u;
typedef Vector<Int32, 2>  Vec2i;
typedef Vector<Int32, 3>  Vec3i;

typedef Point<Real32, 2> Pnt2f;
typedef Point<Real32, 3> Pnt3f;
typedef Point<Real32, 4> Pnt4f;
typedef Point<Real64, 3> Pnt3d;

} // namespace OSG
