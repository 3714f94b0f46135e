/*
 * Builds, combines, applies and inverts 4x4 transforms stored as four columns. The partial setters
 * touch only their own elements, so the whole-matrix setters first fill the matrix and then append
 * factors with mult(), each new factor acting on points before the earlier ones. Products are
 * computed into a separate result, and the point and vector transforms copy their input first, so
 * source and destination may be the same object. Determinants and inverses go through a
 * double-precision copy indexed by row, then column, and are rounded back to Real32 at the end.
 */
#include "OSGMatrix.h"

#include "OSGLog.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace OSG
{

static_assert(sizeof(Vec4f) == 4 * sizeof(Real32) && std::is_standard_layout<Vec4f>::value,
              "the columns must lie back to back for getValues()");

const Matrix& Matrix::identity()
{
    static const Matrix m;
    return m;
}

Matrix::Matrix()
{
    setIdentity();
}

Matrix::Matrix(Real32 m00, Real32 m01, Real32 m02, Real32 m03, Real32 m10, Real32 m11, Real32 m12, Real32 m13,
               Real32 m20, Real32 m21, Real32 m22, Real32 m23, Real32 m30, Real32 m31, Real32 m32, Real32 m33)
{
    setValue(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}

Matrix::Matrix(const Vec4f& c0, const Vec4f& c1, const Vec4f& c2, const Vec4f& c3)
{
    setValue(c0, c1, c2, c3);
}

void Matrix::setIdentity()
{
    for(UInt32 c = 0; c < 4; ++c)
        for(UInt32 r = 0; r < 4; ++r)
            _matrix[c][r] = (c == r) ? 1.f : 0.f;
}

void Matrix::setValue(Real32 m00, Real32 m01, Real32 m02, Real32 m03, Real32 m10, Real32 m11, Real32 m12, Real32 m13,
                      Real32 m20, Real32 m21, Real32 m22, Real32 m23, Real32 m30, Real32 m31, Real32 m32, Real32 m33)
{
    // The arguments come row by row but each column is stored together, so a column takes every
    // fourth argument; the last one gets m03, m13, m23, the translation.
    _matrix[0].setValues(m00, m10, m20, m30);
    _matrix[1].setValues(m01, m11, m21, m31);
    _matrix[2].setValues(m02, m12, m22, m32);
    _matrix[3].setValues(m03, m13, m23, m33);
}

void Matrix::setValue(const Vec4f& c0, const Vec4f& c1, const Vec4f& c2, const Vec4f& c3)
{
    _matrix[0] = c0;
    _matrix[1] = c1;
    _matrix[2] = c2;
    _matrix[3] = c3;
}

void Matrix::setValue(const Real32* columnMajor)
{
    // Index c * 4 + r walks the columns in turn: element 13 is column 3, row 1, the y translation.
    for(UInt32 c = 0; c < 4; ++c)
        for(UInt32 r = 0; r < 4; ++r)
            _matrix[c][r] = columnMajor[c * 4 + r];
}

void Matrix::setTranslate(Real32 x, Real32 y, Real32 z)
{
    _matrix[3][0] = x;
    _matrix[3][1] = y;
    _matrix[3][2] = z;
}

void Matrix::setTranslate(const Vec3f& t)
{
    setTranslate(t[0], t[1], t[2]);
}

void Matrix::setTranslate(const Pnt3f& t)
{
    setTranslate(t[0], t[1], t[2]);
}

void Matrix::setScale(Real32 s)
{
    setScale(s, s, s);
}

void Matrix::setScale(Real32 sx, Real32 sy, Real32 sz)
{
    // Only the diagonal is replaced, so this gives a pure scale only on a matrix whose other
    // elements are those of the identity; to scale an existing transform, multiply by a scale
    // matrix.
    _matrix[0][0] = sx;
    _matrix[1][1] = sy;
    _matrix[2][2] = sz;
}

void Matrix::setScale(const Vec3f& s)
{
    setScale(s[0], s[1], s[2]);
}

void Matrix::setRotate(const Quaternion& r)
{
    r.getValuesOnly(*this);
}

void Matrix::setTransform(const Vec3f& t)
{
    setIdentity();
    setTranslate(t);
}

void Matrix::setTransform(const Quaternion& r)
{
    r.getValue(*this);
}

void Matrix::setTransform(const Vec3f& t, const Quaternion& r)
{
    r.getValue(*this);
    // The translation comes second because the quaternion fills the whole matrix.
    setTranslate(t);
}

void Matrix::setTransform(const Vec3f& t, const Quaternion& r, const Vec3f& s)
{
    setTransform(t, r);
    Matrix scale;
    scale.setScale(s);
    // Multiplying on the right scales points before they are rotated and moved, so t itself is not
    // scaled: with s = (2, 1, 1), t = (5, 0, 0) and no rotation, (1, 0, 0) goes to (7, 0, 0).
    mult(scale);
}

void Matrix::setTransform(const Vec3f& t, const Quaternion& r, const Vec3f& s, const Quaternion& so)
{
    setTransform(t, r, s, so, Vec3f());
}

void Matrix::setTransform(const Vec3f& t, const Quaternion& r, const Vec3f& s, const Quaternion& so,
                          const Vec3f& center)
{
    Matrix tmp;

    setIdentity();
    // T and C are both translations, so their product is one translation by the sum. With center
    // (1, 0, 0), scale 2 and everything else neutral, (1, 0, 0) stays put and (2, 0, 0) goes to
    // (3, 0, 0).
    setTranslate(t + center);
    tmp.setTransform(r);
    mult(tmp);
    tmp.setTransform(so);
    mult(tmp);
    // tmp still holds the scale orientation, and setScale would leave its off-diagonal elements in
    // place.
    tmp.setIdentity();
    tmp.setScale(s);
    mult(tmp);
    tmp.setTransform(so.inverse());
    mult(tmp);
    tmp.setTransform(-center);
    mult(tmp);
}

void Matrix::getTransform(Vec3f& t, Quaternion& r, Vec3f& s, Quaternion& so, const Vec3f& center) const
{
    // M = T C A C^-1, so M C = T C A: decompose that and take C back off the translation.
    Matrix shifted(*this);
    Matrix toCenter;
    toCenter.setTransform(center);
    shifted.mult(toCenter);
    shifted.getTransform(t, r, s, so);
    t -= center;
}

Matrix Matrix::operator*(const Matrix& o) const
{
    Matrix result;
    for(UInt32 c = 0; c < 4; ++c)
        for(UInt32 r = 0; r < 4; ++r)
        {
            // Row r of the left matrix times column c of the right one; both operands stay
            // unchanged until the result is complete, which lets mult() and multLeft() assign it
            // to *this.
            Real32 sum = 0.f;
            for(UInt32 k = 0; k < 4; ++k)
                sum += _matrix[k][r] * o._matrix[c][k];
            result._matrix[c][r] = sum;
        }
    return result;
}

void Matrix::mult(const Matrix& other)
{
    *this = *this * other;
}

void Matrix::multLeft(const Matrix& other)
{
    *this = other * *this;
}

void Matrix::mult(const Pnt3f& src, Pnt3f& dst) const
{
    const Real32 x = src[0], y = src[1], z = src[2];
    for(UInt32 r = 0; r < 3; ++r)
        dst[r] = _matrix[0][r] * x + _matrix[1][r] * y + _matrix[2][r] * z + _matrix[3][r];
}

Pnt3f Matrix::mult(const Pnt3f& src) const
{
    Pnt3f dst;
    mult(src, dst);
    return dst;
}

void Matrix::multFull(const Pnt3f& src, Pnt3f& dst) const
{
    const Real32 x = src[0], y = src[1], z = src[2];
    // w is taken before mult() writes dst, which may be the same object as src. If the bottom row
    // is (0, 0, -1, 0), a point with z = -4 has w = 4 and its coordinates are multiplied by 0.25;
    // with w = 0 the undivided coordinates are returned.
    const Real32 w = _matrix[0][3] * x + _matrix[1][3] * y + _matrix[2][3] * z + _matrix[3][3];
    mult(src, dst);
    if(w != 0.f && w != 1.f)
        dst *= 1.f / w;
}

Pnt3f Matrix::multFull(const Pnt3f& src) const
{
    Pnt3f dst;
    multFull(src, dst);
    return dst;
}

void Matrix::mult(const Vec3f& src, Vec3f& dst) const
{
    const Real32 x = src[0], y = src[1], z = src[2];
    for(UInt32 r = 0; r < 3; ++r)
        dst[r] = _matrix[0][r] * x + _matrix[1][r] * y + _matrix[2][r] * z;
}

Vec3f Matrix::mult(const Vec3f& src) const
{
    Vec3f dst;
    mult(src, dst);
    return dst;
}

void Matrix::mult(const Pnt4f& src, Pnt4f& dst) const
{
    // All four results need all four inputs, so writing into src directly would spoil the later
    // rows.
    const Pnt4f in(src);
    for(UInt32 r = 0; r < 4; ++r)
        dst[r] = _matrix[0][r] * in[0] + _matrix[1][r] * in[1] + _matrix[2][r] * in[2] + _matrix[3][r] * in[3];
}

void Matrix::mult(const Vec4f& src, Vec4f& dst) const
{
    const Vec4f in(src);
    for(UInt32 r = 0; r < 4; ++r)
        dst[r] = _matrix[0][r] * in[0] + _matrix[1][r] * in[1] + _matrix[2][r] * in[2] + _matrix[3][r] * in[3];
}

namespace
{

// Element (row r, column c) in double, for determinant and inverse.
struct Matrix4d
{
    Real64 a[4][4]; // a[row][column]

    explicit Matrix4d(const Matrix& m)
    {
        for(UInt32 r = 0; r < 4; ++r)
            for(UInt32 c = 0; c < 4; ++c)
                a[r][c] = m[c][r];
    }

    // Determinant of the 3x3 matrix left after removing one row and one column; sr and sc advance
    // only on kept elements, which closes the gap.
    Real64 minor3(UInt32 skipRow, UInt32 skipCol) const
    {
        Real64 s[3][3];
        for(UInt32 r = 0, sr = 0; r < 4; ++r)
        {
            if(r == skipRow)
                continue;
            for(UInt32 c = 0, sc = 0; c < 4; ++c)
            {
                if(c == skipCol)
                    continue;
                s[sr][sc++] = a[r][c];
            }
            ++sr;
        }
        return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
               s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
    }

    // The signs alternate like a chessboard: plus at (0, 0), minus at (0, 1).
    Real64 cofactor(UInt32 r, UInt32 c) const { return ((r + c) % 2 == 0 ? 1.0 : -1.0) * minor3(r, c); }

    // Expands along row 0, each element times its cofactor.
    Real64 det() const
    {
        Real64 d = 0.0;
        for(UInt32 c = 0; c < 4; ++c)
            d += a[0][c] * cofactor(0, c);
        return d;
    }
};

} // namespace

Real32 Matrix::det() const
{
    return Real32(Matrix4d(*this).det());
}

Real32 Matrix::det3() const
{
    // The minor of element (3, 3) is the upper 3x3 determinant.
    return Real32(Matrix4d(*this).minor3(3, 3));
}

// Everything read from this matrix is read before result is written, so result may be this matrix
// itself.
bool Matrix::inverse(Matrix& result) const
{
    const Matrix4d m(*this);
    const Real64   d = m.det();

    // Compare against the column lengths so the test does not depend on the scale. An affine
    // matrix's translation takes no part in whether it inverts: counted, a pose far from the
    // origin (survey coordinates) would look singular.
    const bool affine        = _matrix[0][3] == 0.f && _matrix[1][3] == 0.f && _matrix[2][3] == 0.f;
    Real64     columnProduct = affine ? std::abs(Real64(_matrix[3][3])) : Real64(_matrix[3].length());
    for(UInt32 c = 0; c < 3; ++c)
        columnProduct *= Real64(_matrix[c].length());
    // The ratio of determinant to column product is 1 for perpendicular columns and shrinks as
    // they near a common plane. A uniform scale of 0.001 gives about 1e-9 for both and inverts;
    // columns (1, 0, 0), (1, 1e-8, 0), (0, 0, 1) give 1e-8 against 1 and count as singular.
    if(columnProduct == 0.0 || std::abs(d) <= 1e-7 * columnProduct)
    {
        // No warning: the callers tell what a singular matrix means for them (a flattening
        // transform picks nothing), and would otherwise log it every frame.
        result.setIdentity();
        return false;
    }

    // inverse = adjugate / det; adjugate(r, c) = cofactor(c, r).
    for(UInt32 r = 0; r < 4; ++r)
        for(UInt32 c = 0; c < 4; ++c)
            result._matrix[c][r] = Real32(m.cofactor(c, r) / d);
    return true;
}

bool Matrix::invert()
{
    Matrix     result;
    // The result is stored even on failure, so a singular matrix is replaced by the identity;
    // callers that need the old values must keep a copy.
    const bool ok = inverse(result);
    *this         = result;
    return ok;
}

bool Matrix::invertFrom(const Matrix& other)
{
    return other.inverse(*this);
}

void Matrix::transpose()
{
    // Rows start below the diagonal so that each pair is swapped once; visiting both halves would
    // swap every pair back.
    for(UInt32 c = 0; c < 4; ++c)
        for(UInt32 r = c + 1; r < 4; ++r)
            std::swap(_matrix[c][r], _matrix[r][c]);
}

bool Matrix::equals(const Matrix& other, Real32 tolerance) const
{
    for(UInt32 c = 0; c < 4; ++c)
        if(!_matrix[c].equals(other._matrix[c], tolerance))
            return false;
    return true;
}

std::ostream& operator<<(std::ostream& os, const Matrix& m)
{
    // Storage is by column, so a printed row picks one element from each, and the translation ends
    // the first three lines.
    for(UInt32 r = 0; r < 4; ++r)
        os << m[0][r] << ", " << m[1][r] << ", " << m[2][r] << ", " << m[3][r] << "\n";
    return os;
}

} // namespace OSG
