// 4x4 Real32 transformation matrix, column-major: m[i] is column i, m[3] holds the
// translation, and getValues() is directly loadable with glLoadMatrixf.
#pragma once

#include "OSGQuaternion.h"
#include "OSGVector.h"

#include <ostream>

namespace OSG
{

class OSG_BASE_DLLMAPPING Matrix
{
  public:
    typedef Real32 ValueType;
    typedef Vec4f  VectorType;
    typedef Vec3f  VectorType3f;
    typedef Pnt3f  PointType3f;

    static const Matrix& identity();

    Matrix(); // identity
    // Values row by row, as the matrix is written on paper.
    Matrix(Real32 m00, Real32 m01, Real32 m02, Real32 m03, Real32 m10, Real32 m11, Real32 m12, Real32 m13, Real32 m20,
           Real32 m21, Real32 m22, Real32 m23, Real32 m30, Real32 m31, Real32 m32, Real32 m33);
    // Four columns.
    Matrix(const Vec4f& c0, const Vec4f& c1, const Vec4f& c2, const Vec4f& c3);

    void setIdentity();
    void setValue(const Matrix& other) { *this = other; }
    void setValue(Real32 m00, Real32 m01, Real32 m02, Real32 m03, Real32 m10, Real32 m11, Real32 m12, Real32 m13,
                  Real32 m20, Real32 m21, Real32 m22, Real32 m23, Real32 m30, Real32 m31, Real32 m32, Real32 m33);
    void setValue(const Vec4f& c0, const Vec4f& c1, const Vec4f& c2, const Vec4f& c3);
    // 16 values in storage order (column after column), as glGetFloatv returns them.
    void setValue(const Real32* columnMajor);

    Real32*       getValues() { return _matrix[0].getValues(); }
    const Real32* getValues() const { return _matrix[0].getValues(); }

    Vec4f&       operator[](UInt32 column) { return _matrix[column]; }
    const Vec4f& operator[](UInt32 column) const { return _matrix[column]; }

    // Each of these writes only its own elements and keeps the rest of the matrix:
    // the translation column, the diagonal scale, or the upper 3x3 part.
    void setTranslate(Real32 x, Real32 y, Real32 z);
    void setTranslate(const Vec3f& t);
    void setTranslate(const Pnt3f& t);
    void setScale(Real32 s);
    void setScale(Real32 sx, Real32 sy, Real32 sz);
    void setScale(const Vec3f& s);
    void setRotate(const Quaternion& r);

    // Whole matrix M = T * C * R * SO * S * SO^-1 * C^-1 (missing parts are identity).
    void setTransform(const Vec3f& t);
    void setTransform(const Quaternion& r);
    void setTransform(const Vec3f& t, const Quaternion& r);
    void setTransform(const Vec3f& t, const Quaternion& r, const Vec3f& s);
    void setTransform(const Vec3f& t, const Quaternion& r, const Vec3f& s, const Quaternion& so);
    void setTransform(const Vec3f& t, const Quaternion& r, const Vec3f& s, const Quaternion& so, const Vec3f& center);

    // Splits an affine matrix into the parts setTransform takes, so that setTransform
    // of the results rebuilds it. A mirroring matrix gives negative scale factors; a
    // zero scale factor still gives a proper rotation. Of the equivalent scale
    // orientations the one closest to no rotation is chosen.
    void getTransform(Vec3f& t, Quaternion& r, Vec3f& s, Quaternion& so) const;
    void getTransform(Vec3f& t, Quaternion& r, Vec3f& s, Quaternion& so, const Vec3f& center) const;

    // this = this * other: `other` acts first on points.
    void mult(const Matrix& other);
    // this = other * this.
    void   multLeft(const Matrix& other);
    Matrix operator*(const Matrix& other) const;

    // Affine point transform (the projective row is ignored, no w divide).
    void                mult(const Pnt3f& src, Pnt3f& dst) const;
    [[nodiscard]] Pnt3f mult(const Pnt3f& src) const;
    // Full homogeneous transform with division by w (skipped when w is 0).
    void                multFull(const Pnt3f& src, Pnt3f& dst) const;
    [[nodiscard]] Pnt3f multFull(const Pnt3f& src) const;
    // Direction transform with the upper 3x3 part (no translation).
    void                mult(const Vec3f& src, Vec3f& dst) const;
    [[nodiscard]] Vec3f mult(const Vec3f& src) const;
    void                mult(const Pnt4f& src, Pnt4f& dst) const;
    void                mult(const Vec4f& src, Vec4f& dst) const;

    Real32 det() const;
    Real32 det3() const;

    // For a singular matrix the result becomes the identity and false is returned (without
    // a warning: the caller tells what it means). Singular means the determinant is negligible against the column lengths,
    // so uniformly small but valid scales still invert.
    bool invert();
    bool inverse(Matrix& result) const;
    bool invertFrom(const Matrix& other);

    void transpose();

    bool equals(const Matrix& other, Real32 tolerance) const;
    // Elements within Eps.
    bool operator==(const Matrix& other) const { return equals(other, Eps); }
    bool operator!=(const Matrix& other) const { return !(*this == other); }

  private:
    Vec4f _matrix[4];
};

// Four rows, each "a, b, c, d" on its own line.
OSG_BASE_DLLMAPPING std::ostream& operator<<(std::ostream& os, const Matrix& m);

typedef Matrix Matrix4f;

} // namespace OSG
