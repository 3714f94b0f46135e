// Matrix::getTransform: polar decomposition of the linear part into a rotation and a
// symmetric stretch, and spectral decomposition of the stretch into scale factors and
// their orientation.
#include "OSGMatrix.h"

#include <algorithm>
#include <cmath>

namespace OSG
{

namespace
{

struct Mat3
{
    Real64 a[3][3]; // a[row][column]

    static Mat3 identity()
    {
        Mat3 m{};
        for(int i = 0; i < 3; ++i)
            m.a[i][i] = 1.0;
        return m;
    }

    Mat3 operator*(const Mat3& o) const
    {
        Mat3 r{};
        for(int i = 0; i < 3; ++i)
            for(int j = 0; j < 3; ++j)
                for(int k = 0; k < 3; ++k)
                    r.a[i][j] += a[i][k] * o.a[k][j];
        return r;
    }

    Mat3 transposed() const
    {
        Mat3 r{};
        for(int i = 0; i < 3; ++i)
            for(int j = 0; j < 3; ++j)
                r.a[i][j] = a[j][i];
        return r;
    }

    Real64 det() const
    {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    }

    Vec3d column(int c) const { return Vec3d(a[0][c], a[1][c], a[2][c]); }

    void setColumn(int c, const Vec3d& v)
    {
        for(int r = 0; r < 3; ++r)
            a[r][c] = v[r];
    }

    Matrix toMatrix() const
    {
        Matrix m;
        for(int r = 0; r < 3; ++r)
            for(int c = 0; c < 3; ++c)
                m[c][r] = Real32(a[r][c]);
        return m;
    }
};

// Cyclic Jacobi: s = v * diag(e) * v^T for a symmetric s, v orthonormal.
void symmetricEigen(Mat3 s, Mat3& v, Real64 e[3])
{
    v = Mat3::identity();
    for(int sweep = 0; sweep < 50; ++sweep)
    {
        const Real64 off  = s.a[0][1] * s.a[0][1] + s.a[0][2] * s.a[0][2] + s.a[1][2] * s.a[1][2];
        const Real64 diag = s.a[0][0] * s.a[0][0] + s.a[1][1] * s.a[1][1] + s.a[2][2] * s.a[2][2];
        if(off <= 1e-30 * diag || off == 0.0)
            break;

        for(int p = 0; p < 2; ++p)
            for(int q = p + 1; q < 3; ++q)
            {
                if(s.a[p][q] == 0.0)
                    continue;
                const Real64 theta = (s.a[q][q] - s.a[p][p]) / (2.0 * s.a[p][q]);
                const Real64 t     = (theta >= 0.0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
                const Real64 c     = 1.0 / std::sqrt(t * t + 1.0);
                const Real64 sn    = t * c;

                Mat3 j    = Mat3::identity();
                j.a[p][p] = c;
                j.a[q][q] = c;
                j.a[p][q] = sn;
                j.a[q][p] = -sn;

                s = j.transposed() * s * j;
                v = v * j;
            }
    }
    for(int i = 0; i < 3; ++i)
        e[i] = s.a[i][i];
}

// Of the column orders and sign flips of `u` that keep it a rotation, picks the one
// closest to no rotation (largest trace) and reorders `scale` with it.
void chooseClosestToIdentity(Mat3& u, Real64 scale[3])
{
    static const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

    Mat3   best         = u;
    Real64 bestScale[3] = {scale[0], scale[1], scale[2]};
    Real64 bestTrace    = -4.0;

    for(const auto& perm : perms)
        for(int signs = 0; signs < 8; ++signs)
        {
            Mat3 cand{};
            for(int c = 0; c < 3; ++c)
                cand.setColumn(c, u.column(perm[c]) * ((signs >> c) & 1 ? -1.0 : 1.0));
            if(cand.det() <= 0.0)
                continue;
            const Real64 trace = cand.a[0][0] + cand.a[1][1] + cand.a[2][2];
            if(trace > bestTrace + 1e-12)
            {
                bestTrace = trace;
                best      = cand;
                for(int c = 0; c < 3; ++c)
                    bestScale[c] = scale[perm[c]];
            }
        }

    u = best;
    std::copy(bestScale, bestScale + 3, scale);
}

Vec3d anyPerpendicular(const Vec3d& v)
{
    // Cross with the axis v is least aligned with.
    Vec3d        axis(0.0, 0.0, 0.0);
    const Real64 ax = std::abs(v[0]), ay = std::abs(v[1]), az = std::abs(v[2]);
    axis[(ax <= ay && ax <= az) ? 0 : (ay <= az ? 1 : 2)] = 1.0;
    Vec3d p                                               = v.cross(axis);
    p.normalize();
    return p;
}

// The rotation part w = q u of a = q u diag(sigma) u^T, built from the columns of a u
// whose scale is not negligible; the others complete a right-handed basis, so a
// flattened matrix still yields a proper rotation.
Mat3 rotatedBasis(const Mat3& a, const Mat3& u, const Real64 sigma[3])
{
    const Real64 largest = std::max({sigma[0], sigma[1], sigma[2]});
    const Mat3   au      = a * u;

    bool  known[3];
    Vec3d w[3];
    int   count = 0;
    for(int i = 0; i < 3; ++i)
    {
        known[i] = largest > 0.0 && sigma[i] > 1e-7 * largest;
        if(known[i])
        {
            w[i] = au.column(i) / sigma[i];
            ++count;
        }
    }

    if(count == 0)
        return u;

    if(count == 1)
    {
        const int k    = known[0] ? 0 : (known[1] ? 1 : 2);
        w[(k + 1) % 3] = anyPerpendicular(w[k]);
        w[(k + 2) % 3] = w[k].cross(w[(k + 1) % 3]);
    }
    else if(count == 2)
    {
        const int m = !known[0] ? 0 : (!known[1] ? 1 : 2);
        w[m]        = w[(m + 1) % 3].cross(w[(m + 2) % 3]);
    }

    // Re-orthonormalise, keeping the handedness found (a mirroring matrix gives det -1).
    const Real64 handedness = w[0].cross(w[1]).dot(w[2]) < 0.0 ? -1.0 : 1.0;
    w[0].normalize();
    w[1] -= w[0] * w[0].dot(w[1]);
    w[1].normalize();
    w[2] = w[0].cross(w[1]) * handedness;

    Mat3 result{};
    for(int c = 0; c < 3; ++c)
        result.setColumn(c, w[c]);
    return result;
}

} // namespace

void Matrix::getTransform(Vec3f& t, Quaternion& r, Vec3f& s, Quaternion& so) const
{
    t.setValues(_matrix[3][0], _matrix[3][1], _matrix[3][2]);

    Mat3 a{};
    for(int row = 0; row < 3; ++row)
        for(int col = 0; col < 3; ++col)
            a.a[row][col] = _matrix[col][row];

    // a^T a = u diag(sigma^2) u^T: u is the scale orientation, sigma the scale.
    Mat3   u;
    Real64 eigen[3];
    symmetricEigen(a.transposed() * a, u, eigen);
    if(u.det() < 0.0)
        u.setColumn(2, u.column(2) * -1.0);

    Real64 sigma[3];
    for(int i = 0; i < 3; ++i)
        sigma[i] = std::sqrt(std::max(eigen[i], 0.0));
    chooseClosestToIdentity(u, sigma);

    const Mat3 w        = rotatedBasis(a, u, sigma);
    Mat3       rotation = w * u.transposed();

    // A mirroring matrix: the proper rotation -q with all scale factors negated.
    Real64 sign = 1.0;
    if(rotation.det() < 0.0)
    {
        sign = -1.0;
        for(auto& row : rotation.a)
            for(Real64& v : row)
                v = -v;
    }

    s.setValues(Real32(sign * sigma[0]), Real32(sign * sigma[1]), Real32(sign * sigma[2]));
    r.setValue(rotation.toMatrix());
    so.setValue(u.toMatrix());
}

} // namespace OSG
