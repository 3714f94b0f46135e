/*
 * Converts rotations between quaternion, axis and angle, matrix and direction pair, and composes,
 * applies and blends them. The setters for axes and directions end in setValueAsAxisRad or the
 * identity, which is also the fallback for a zero axis. The formulas in invert, multVec and
 * getValuesOnly hold for unit length only, and products are not renormalised, so long chains of
 * them need a call to normalize. The axis and matrix setters and slerp compute in Real64 and
 * narrow at the end.
 */
#include "OSGQuaternion.h"

#include "OSGMatrix.h"

#include <algorithm>

namespace OSG
{

const Quaternion& Quaternion::identity()
{
    static const Quaternion q;
    return q;
}

Quaternion::Quaternion() : _quat{0.f, 0.f, 0.f, 1.f} {}

Quaternion::Quaternion(Real32 x, Real32 y, Real32 z, Real32 w) : _quat{x, y, z, w} {}

Quaternion::Quaternion(const Vec3f& axis, Real32 radians)
{
    setValueAsAxisRad(axis, radians);
}

Quaternion::Quaternion(const Matrix& rotation)
{
    setValue(rotation);
}

Quaternion::Quaternion(const Vec3f& from, const Vec3f& to)
{
    setValue(from, to);
}

void Quaternion::setIdentity()
{
    setValueAsQuat(0.f, 0.f, 0.f, 1.f);
}

void Quaternion::setValueAsQuat(Real32 x, Real32 y, Real32 z, Real32 w)
{
    _quat[0] = x;
    _quat[1] = y;
    _quat[2] = z;
    _quat[3] = w;
}

void Quaternion::setValueAsAxisRad(const Vec3f& axis, Real32 radians)
{
    const Real64 len = axis.length();
    if(len < Eps)
    {
        setIdentity();
        return;
    }
    // Dividing by the length normalises the axis in the same step. A quarter turn about (0, 0, 2)
    // has len = 2 and s = 0.7071 / 2 = 0.3536, so z and w both become 0.7071.
    const Real64 s = std::sin(Real64(radians) / 2.0) / len;
    setValueAsQuat(Real32(axis[0] * s), Real32(axis[1] * s), Real32(axis[2] * s),
                   Real32(std::cos(Real64(radians) / 2.0)));
}

void Quaternion::setValueAsAxisRad(Real32 x, Real32 y, Real32 z, Real32 radians)
{
    setValueAsAxisRad(Vec3f(x, y, z), radians);
}

void Quaternion::setValueAsAxisDeg(const Vec3f& axis, Real32 degrees)
{
    setValueAsAxisRad(axis, osgDegree2Rad(degrees));
}

void Quaternion::setValue(const Matrix& m)
{
    // m[c][r]: element of row r, column c.
    const Real64 m00 = m[0][0], m01 = m[1][0], m02 = m[2][0];
    const Real64 m10 = m[0][1], m11 = m[1][1], m12 = m[2][1];
    const Real64 m20 = m[0][2], m21 = m[1][2], m22 = m[2][2];
    // For a rotation by angle a the trace is 1 + 2 cos a, so it is positive up to 120 degrees;
    // beyond that w drops below 0.5 and another component is the better divisor.
    const Real64 trace = m00 + m11 + m22;

    Real64 q[4];
    // Pick the largest of w, x, y, z as the divisor for numerical stability.
    if(trace > 0.0)
    {
        // s is 4w, because trace + 1 = 4w * w. The identity has trace 3, so s = 4, w = 1 and the
        // other components are 0.
        const Real64 s = std::sqrt(trace + 1.0) * 2.0;
        q[3]           = 0.25 * s;
        q[0]           = (m21 - m12) / s;
        q[1]           = (m02 - m20) / s;
        q[2]           = (m10 - m01) / s;
    }
    else if(m00 >= m11 && m00 >= m22)
    {
        // Here s is 4x. Half a turn about the x axis has the diagonal (1, -1, -1), so s = 4, x = 1
        // and w = 0. The next two branches do the same for y and z.
        const Real64 s = std::sqrt(std::max(1.0 + m00 - m11 - m22, 0.0)) * 2.0;
        q[3]           = s > 0.0 ? (m21 - m12) / s : 1.0;
        q[0]           = 0.25 * s;
        q[1]           = s > 0.0 ? (m01 + m10) / s : 0.0;
        q[2]           = s > 0.0 ? (m02 + m20) / s : 0.0;
    }
    else if(m11 >= m22)
    {
        const Real64 s = std::sqrt(std::max(1.0 + m11 - m00 - m22, 0.0)) * 2.0;
        q[3]           = s > 0.0 ? (m02 - m20) / s : 1.0;
        q[0]           = s > 0.0 ? (m01 + m10) / s : 0.0;
        q[1]           = 0.25 * s;
        q[2]           = s > 0.0 ? (m12 + m21) / s : 0.0;
    }
    else
    {
        const Real64 s = std::sqrt(std::max(1.0 + m22 - m00 - m11, 0.0)) * 2.0;
        q[3]           = s > 0.0 ? (m10 - m01) / s : 1.0;
        q[0]           = s > 0.0 ? (m02 + m20) / s : 0.0;
        q[1]           = s > 0.0 ? (m12 + m21) / s : 0.0;
        q[2]           = 0.25 * s;
    }

    // A matrix with scale can give a length other than 1: a uniform scale of 2 has trace 6 and w =
    // sqrt(7) / 2 = 1.32, which the division brings back to 1.
    const Real64 len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if(len < Eps)
    {
        setIdentity();
        return;
    }
    setValueAsQuat(Real32(q[0] / len), Real32(q[1] / len), Real32(q[2] / len), Real32(osgClamp(-1.0, q[3] / len, 1.0)));
}

void Quaternion::setValue(const Vec3f& from, const Vec3f& to)
{
    Vec3f a(from), b(to);
    a.normalize();
    b.normalize();
    const Real32 c    = a.dot(b);
    Vec3f        axis = a.cross(b);

    // The cross product vanishes for equal and for opposite directions alike; the sign of c tells
    // them apart.
    if(axis.length() < Eps)
    {
        if(c > 0.f)
        {
            setIdentity();
            return;
        }
        // Opposite directions: half a turn about any axis perpendicular to `from`.
        axis = a.cross(Vec3f(1.f, 0.f, 0.f));
        // When `from` itself lies along the x axis the first product vanishes, so the y axis is
        // used instead.
        if(axis.length() < Eps)
            axis = a.cross(Vec3f(0.f, 1.f, 0.f));
        setValueAsAxisRad(axis, Pi);
        return;
    }
    // The axis has the length of the angle's sine, which setValueAsAxisRad divides out. The clamp
    // is needed because rounding can push c slightly past 1, where the arc cosine is undefined.
    setValueAsAxisRad(axis, osgACos(osgClamp(-1.f, c, 1.f)));
}

void Quaternion::getValueAsAxisRad(Vec3f& axis, Real32& radians) const
{
    const Real32 len = Vec3f(_quat[0], _quat[1], _quat[2]).length();
    if(len < Eps)
    {
        axis.setValues(0.f, 0.f, 0.f);
        radians = 0.f;
        return;
    }
    axis.setValues(_quat[0] / len, _quat[1] / len, _quat[2] / len);
    // The arc tangent depends only on the ratio of its arguments, so the angle is right even off
    // unit length. w = 0 gives Pi, and a negative w gives an angle above Pi.
    radians = 2.f * osgATan2(len, _quat[3]);
}

void Quaternion::getValueAsAxisDeg(Vec3f& axis, Real32& degrees) const
{
    // `degrees` holds radians until the next line converts it in place.
    getValueAsAxisRad(axis, degrees);
    degrees = osgRad2Degree(degrees);
}

void Quaternion::getValue(Matrix& matrix) const
{
    matrix.setIdentity();
    getValuesOnly(matrix);
}

void Quaternion::getValuesOnly(Matrix& m) const
{
    const Real32 x = _quat[0], y = _quat[1], z = _quat[2], w = _quat[3];
    // The first index is the column, as in setValue. With z = w = 0.7071 the column m[0] becomes
    // (0, 1, 0): the x axis turns onto the y axis.
    m[0][0] = 1.f - 2.f * (y * y + z * z);
    m[0][1] = 2.f * (x * y + z * w);
    m[0][2] = 2.f * (z * x - y * w);
    m[1][0] = 2.f * (x * y - z * w);
    m[1][1] = 1.f - 2.f * (z * z + x * x);
    m[1][2] = 2.f * (y * z + x * w);
    m[2][0] = 2.f * (z * x + y * w);
    m[2][1] = 2.f * (y * z - x * w);
    m[2][2] = 1.f - 2.f * (y * y + x * x);
}

Real32 Quaternion::length() const
{
    return osgSqrt(_quat[0] * _quat[0] + _quat[1] * _quat[1] + _quat[2] * _quat[2] + _quat[3] * _quat[3]);
}

void Quaternion::normalize()
{
    const Real32 len = length();
    if(len < Eps)
    {
        setIdentity();
        return;
    }
    for(Real32& v : _quat)
        v /= len;
}

void Quaternion::invert()
{
    // Negating the vector part gives the inverse only at unit length, since nothing is divided by
    // the squared length.
    _quat[0] = -_quat[0];
    _quat[1] = -_quat[1];
    _quat[2] = -_quat[2];
}

Quaternion Quaternion::inverse() const
{
    Quaternion q(*this);
    q.invert();
    return q;
}

Quaternion Quaternion::operator*(const Quaternion& o) const
{
    const Real32 x1 = _quat[0], y1 = _quat[1], z1 = _quat[2], w1 = _quat[3];
    const Real32 x2 = o._quat[0], y2 = o._quat[1], z2 = o._quat[2], w2 = o._quat[3];
    // The product is built as a new value from copied components, so mult and multLeft can assign
    // it over one of their operands.
    return Quaternion(w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2, w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2,
                      w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2, w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2);
}

void Quaternion::mult(const Quaternion& other)
{
    *this = *this * other;
}

void Quaternion::multLeft(const Quaternion& other)
{
    *this = other * *this;
}

void Quaternion::multVec(const Vec3f& src, Vec3f& dst) const
{
    // v' = v + 2w (u x v) + 2 u x (u x v), u the vector part.
    const Vec3f u(_quat[0], _quat[1], _quat[2]);
    // For a quarter turn about z and src = (1, 0, 0), t is (0, 1.414, 0) and the sum is (1, 0, 0)
    // + (0, 1, 0) + (-1, 0, 0) = (0, 1, 0).
    const Vec3f t = u.cross(src) * 2.f;
    dst           = src + t * _quat[3] + u.cross(t);
}

Vec3f Quaternion::multVec(const Vec3f& src) const
{
    Vec3f dst;
    multVec(src, dst);
    return dst;
}

Quaternion Quaternion::slerp(const Quaternion& from, const Quaternion& to, Real32 t)
{
    Real64 cosom = Real64(from._quat[0]) * to._quat[0] + Real64(from._quat[1]) * to._quat[1] +
                   Real64(from._quat[2]) * to._quat[2] + Real64(from._quat[3]) * to._quat[3];
    Real64 sign = 1.0;
    // q and -q are the same rotation, so a negative cosine means that the negated `to` is nearer;
    // its weight gets the sign below.
    if(cosom < 0.0)
    {
        cosom = -cosom;
        sign  = -1.0;
    }
    // These linear weights stay in use for nearly equal rotations, where sinom approaches zero and
    // the division would lose its precision.
    Real64 s0 = 1.0 - t, s1 = t;
    if(cosom < 1.0 - 1e-6)
    {
        const Real64 omega = std::acos(cosom);
        const Real64 sinom = std::sin(omega);
        s0                 = std::sin((1.0 - t) * omega) / sinom;
        s1                 = std::sin(t * omega) / sinom;
    }
    s1 *= sign;
    Quaternion q(Real32(s0 * from._quat[0] + s1 * to._quat[0]), Real32(s0 * from._quat[1] + s1 * to._quat[1]),
                 Real32(s0 * from._quat[2] + s1 * to._quat[2]), Real32(s0 * from._quat[3] + s1 * to._quat[3]));
    // Linear weights cut across the arc and leave the sum slightly shorter than 1.
    q.normalize();
    return q;
}

bool Quaternion::equals(const Quaternion& other, Real32 tolerance) const
{
    for(UInt32 i = 0; i < 4; ++i)
        if(osgAbs(_quat[i] - other._quat[i]) > tolerance)
            return false;
    return true;
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q)
{
    return os << q.x() << ", " << q.y() << ", " << q.z() << ", " << q.w();
}

} // namespace OSG
