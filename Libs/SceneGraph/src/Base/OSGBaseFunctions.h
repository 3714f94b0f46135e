// Scalar math helpers with the library's spellings (radians throughout).
#pragma once

#include "OSGBaseTypes.h"

#include <cmath>

namespace OSG
{

// T is deduced from the argument, so the result has the argument's type; the Int32 overloads at
// the end of the header take plain int calls away from the templates.
template <class T> inline T osgSqrt(T v)
{
    return std::sqrt(v);
}
template <class T> inline T osgSin(T v)
{
    return std::sin(v);
}
template <class T> inline T osgCos(T v)
{
    return std::cos(v);
}
template <class T> inline T osgTan(T v)
{
    return std::tan(v);
}
template <class T> inline T osgASin(T v)
{
    return std::asin(v);
}
template <class T> inline T osgACos(T v)
{
    return std::acos(v);
}
template <class T> inline T osgATan(T v)
{
    return std::atan(v);
}
template <class T> inline T osgATan2(T y, T x)
{
    return std::atan2(y, x);
}
template <class T> inline T osgPow(T base, T exp)
{
    return std::pow(base, exp);
}
template <class T> inline T osgFloor(T v)
{
    return std::floor(v);
}
template <class T> inline T osgCeil(T v)
{
    return std::ceil(v);
}

// -0.0 is not less than 0, so it comes back with its sign.
template <class T> inline T osgAbs(T v)
{
    return v < T(0) ? -v : v;
}
// On a tie, or when either argument is NaN, the comparison is false and a is returned; osgMax does
// the same.
template <class T> inline T osgMin(T a, T b)
{
    return b < a ? b : a;
}
template <class T> inline T osgMax(T a, T b)
{
    return a < b ? b : a;
}
// The value goes in the middle: osgClamp(0, 5, 3) gives 3. A NaN value fails both tests and is
// returned as it is.
template <class T> inline T osgClamp(T lo, T v, T hi)
{
    return v < lo ? lo : (hi < v ? hi : v);
}

template <class T> inline T osgDegree2Rad(T deg)
{
    return deg * T(3.14159265358979323846) / T(180);
}
template <class T> inline T osgRad2Degree(T rad)
{
    return rad * T(180) / T(3.14159265358979323846);
}

// Integer arguments (e.g. osgSqrt(2)) are computed in Real32, not truncated.
inline Real32 osgSqrt(Int32 v)
{
    return std::sqrt(Real32(v));
}
inline Real32 osgDegree2Rad(Int32 deg)
{
    // The Real32 argument selects the template, so this overload does not call itself.
    return osgDegree2Rad(Real32(deg));
}
inline Real32 osgRad2Degree(Int32 rad)
{
    return osgRad2Degree(Real32(rad));
}

} // namespace OSG
