// Unit quaternion for rotations: axis and angle in radians, right-handed,
// stored as (x, y, z, w) with w the scalar part.
#pragma once

#include "OSGVector.h"

#include <ostream>

namespace OSG
{

class Matrix;

class OSG_BASE_DLLMAPPING Quaternion
{
  public:
    typedef Real32 ValueType;

    static const Quaternion& identity();

    Quaternion();                                       // no rotation
    Quaternion(Real32 x, Real32 y, Real32 z, Real32 w); // raw components
    Quaternion(const Vec3f& axis, Real32 radians);
    explicit Quaternion(const Matrix& rotation);
    // The shortest rotation that turns direction `from` into direction `to`.
    Quaternion(const Vec3f& from, const Vec3f& to);

    void setIdentity();
    void setValueAsQuat(Real32 x, Real32 y, Real32 z, Real32 w);
    // An axis shorter than Eps gives no rotation; the axis need not be normalised.
    void setValueAsAxisRad(const Vec3f& axis, Real32 radians);
    void setValueAsAxisRad(Real32 x, Real32 y, Real32 z, Real32 radians);
    void setValueAsAxisDeg(const Vec3f& axis, Real32 degrees);
    // Rotation of the upper 3x3 part; the result is normalised and w clamped to [-1, 1].
    void setValue(const Matrix& matrix);
    void setValue(const Vec3f& from, const Vec3f& to);

    // No rotation gives axis (0, 0, 0) and angle 0; otherwise the axis is unit length.
    void getValueAsAxisRad(Vec3f& axis, Real32& radians) const;
    void getValueAsAxisDeg(Vec3f& axis, Real32& degrees) const;
    // The rotation as a 4x4 matrix (no translation).
    void getValue(Matrix& matrix) const;
    // Writes only the upper 3x3 part of `matrix`; translation and the rest stay.
    void getValuesOnly(Matrix& matrix) const;

    const Real32* getValues() const { return _quat; }

    Real32 x() const { return _quat[0]; }
    Real32 y() const { return _quat[1]; }
    Real32 z() const { return _quat[2]; }
    Real32 w() const { return _quat[3]; }
    Real32 operator[](UInt32 i) const { return _quat[i]; }

    Real32 length() const;
    void   normalize();

    void       invert();
    Quaternion inverse() const;

    // this = this * other: the rotation of `other` is applied first, as with matrices.
    void mult(const Quaternion& other);
    // this = other * this.
    void       multLeft(const Quaternion& other);
    Quaternion operator*(const Quaternion& other) const;

    void  multVec(const Vec3f& src, Vec3f& dst) const;
    Vec3f multVec(const Vec3f& src) const;

    // Spherical interpolation, t in [0, 1], along the shorter arc.
    static Quaternion slerp(const Quaternion& from, const Quaternion& to, Real32 t);

    // Components within `tolerance`; q and -q (the same rotation) are not equal.
    bool equals(const Quaternion& other, Real32 tolerance) const;
    bool operator==(const Quaternion& other) const { return equals(other, Eps); }
    bool operator!=(const Quaternion& other) const { return !(*this == other); }

  private:
    Real32 _quat[4];
};

OSG_BASE_DLLMAPPING std::ostream& operator<<(std::ostream& os, const Quaternion& q);

typedef Quaternion Quaternionf;

} // namespace OSG
