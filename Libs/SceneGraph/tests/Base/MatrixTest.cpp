/*
 * Pins down the conventions and numerics of the 4x4 matrix: storage by columns, points multiplied
 * from the right, inversion, composition and decomposition, and the projection and camera helpers.
 * Expected values are worked out by hand or built a second way from simpler matrices.
 * Decomposition is judged mainly by rebuilding the matrix from its parts, because several sets of
 * parts can describe the same matrix. Functions that cannot give a result are expected to return
 * false, and where the output is checked it is the identity.
 */
#include "MathTestUtil.h"
#include "OSGMatrix.h"
#include "OSGMatrixUtility.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace OSG;
using OSGTest::near;
using OSGTest::nearMatrix;
using OSGTest::rotation;
using OSGTest::sameRotation;

namespace
{

Matrix translation(float x, float y, float z)
{
    // Starts as the identity, and the setter replaces just the translation.
    Matrix m;
    m.setTranslate(x, y, z);
    return m;
}

Matrix scale(float x, float y, float z)
{
    Matrix m;
    m.setScale(x, y, z);
    return m;
}

// What getTransform yields, and the matrix setTransform rebuilds from it.
struct Parts
{
    // Translation, scale, rotation and scale orientation. The matrix is t * r * so * s *
    // inverse(so): the scale acts along axes turned by so.
    Vec3f      t, s;
    Quaternion r, so;

    explicit Parts(const Matrix& m) { m.getTransform(t, r, s, so); }

    // Composes the parts in the same form, so a faithful decomposition gives back the original
    // within rounding.
    Matrix rebuilt() const
    {
        Matrix m;
        m.setTransform(t, r, s, so);
        return m;
    }
};

} // namespace

TEST(Matrix, StorageIsColumnMajorWithTranslationInColumnThree)
{
    // The constructor takes its values row by row, although they are stored column by column: 4
    // ends the first row and so lands in column 3, row 0.
    const Matrix m(1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.f, 11.f, 12.f, 13.f, 14.f, 15.f, 16.f);
    // m[c][r]: column c, row r.
    EXPECT_EQ(m[3][0], 4.f);
    // The second row starts with 5, which is column 0, row 1.
    EXPECT_EQ(m[0][1], 5.f);
    const Real32 expected[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    EXPECT_TRUE(std::equal(expected, expected + 16, m.getValues()));

    Matrix t;
    t.setTranslate(Vec3f(7.f, 8.f, 9.f));
    // Column 3 starts at element 3 * 4 = 12.
    EXPECT_EQ(t.getValues()[12], 7.f);
    EXPECT_EQ(t.getValues()[13], 8.f);
    EXPECT_EQ(t.getValues()[14], 9.f);

    Matrix copy;
    // Reads sixteen values in storage order, the order getValues() gives, so the copy must match
    // exactly.
    copy.setValue(m.getValues());
    EXPECT_EQ(copy, m);
}

TEST(Matrix, PartialSettersKeepTheOtherElements)
{
    // The quarter turn takes (1, 0, 0) to (0, 1, 0), and the translation moves that to (1, 3, 3).
    Matrix m = rotation(Vec3f(0.f, 0.f, 1.f), Pi / 2.f);
    m.setTranslate(1.f, 2.f, 3.f);
    EXPECT_TRUE(near(m.mult(Pnt3f(1.f, 0.f, 0.f)), Pnt3f(1.f, 3.f, 3.f))); // rotation kept

    m.setRotate(Quaternion());
    EXPECT_TRUE(near(m.mult(Pnt3f(1.f, 0.f, 0.f)), Pnt3f(2.f, 2.f, 3.f))); // translation kept

    // With the rotation reset above, the point (1, 1, 1) becomes (2, 3, 4) and is moved by (1, 2,
    // 3).
    m.setScale(2.f, 3.f, 4.f);
    EXPECT_TRUE(near(m.mult(Pnt3f(1.f, 1.f, 1.f)), Pnt3f(3.f, 5.f, 7.f)));
}

TEST(Matrix, MultRightMultipliesAndMultLeftLeftMultiplies)
{
    const Matrix t = translation(1.f, 0.f, 0.f);
    const Matrix s = scale(2.f, 2.f, 2.f);

    Matrix ts = t;
    ts.mult(s); // t * s: scale first, then translate
    // (1, 1, 1) is doubled to (2, 2, 2), then moved to x = 3.
    EXPECT_TRUE(near(ts.mult(Pnt3f(1.f, 1.f, 1.f)), Pnt3f(3.f, 2.f, 2.f)));

    Matrix st = t;
    st.multLeft(s); // s * t
    // The other way round, (1, 1, 1) moves to (2, 1, 1) first and is then doubled, so the
    // translation is scaled too.
    EXPECT_TRUE(near(st.mult(Pnt3f(1.f, 1.f, 1.f)), Pnt3f(4.f, 2.f, 2.f)));
    EXPECT_TRUE(nearMatrix(t * s, ts));
}

TEST(Matrix, PointVectorAndHomogeneousTransforms)
{
    Matrix m = translation(1.f, 2.f, 3.f);
    m.mult(scale(2.f, 2.f, 2.f));

    EXPECT_TRUE(near(m.mult(Pnt3f(1.f, 1.f, 1.f)), Pnt3f(3.f, 4.f, 5.f)));
    EXPECT_TRUE(near(m.mult(Vec3f(1.f, 1.f, 1.f)), Vec3f(2.f, 2.f, 2.f))); // no translation

    // A projective row: mult ignores it, multFull divides by w.
    Matrix p;
    // Indexed by column first, this is the x entry of the bottom row. For x = 1, w is 2 and
    // multFull halves the point; for x = -1, w is 0.
    p[0][3] = 1.f; // w = x + 1
    EXPECT_TRUE(near(p.mult(Pnt3f(1.f, 2.f, 4.f)), Pnt3f(1.f, 2.f, 4.f)));
    EXPECT_TRUE(near(p.multFull(Pnt3f(1.f, 2.f, 4.f)), Pnt3f(0.5f, 1.f, 2.f)));
    // w = 0 leaves the affine result rather than producing infinities.
    EXPECT_TRUE(near(p.multFull(Pnt3f(-1.f, 2.f, 4.f)), Pnt3f(-1.f, 2.f, 4.f)));

    Vec4f v4;
    // The overload for four components does not divide and hands w back as the fourth one.
    m.mult(Vec4f(1.f, 1.f, 1.f, 1.f), v4);
    EXPECT_TRUE(near(v4, Vec4f(3.f, 4.f, 5.f, 1.f)));
}

TEST(Matrix, InverseOfRegularMatrices)
{
    // The last case has determinant 1 while its factors span a range of a million. Together with
    // the tiny one it rules out judging singularity by the bare determinant.
    const Matrix cases[] = {
        Matrix(),
        translation(1.f, -2.f, 3.f) * rotation(Vec3f(1.f, 1.f, 0.f), 0.7f) * scale(2.f, 0.5f, 3.f),
        scale(0.01f, 0.01f, 0.01f), // tiny determinant (1e-6) but perfectly invertible
        scale(1000.f, 1.f, 0.001f),
    };
    for(const Matrix& m : cases)
    {
        Matrix inv;
        ASSERT_TRUE(m.inverse(inv)) << m;
        EXPECT_TRUE(nearMatrix(m * inv, Matrix(), 1e-4f));

        // Inverting in place must give the same as writing to another matrix, though it overwrites
        // its own input.
        Matrix inPlace = m;
        EXPECT_TRUE(inPlace.invert());
        EXPECT_TRUE(nearMatrix(inPlace, inv));
    }

    Matrix projection;
    // The bottom row of a perspective matrix is not 0, 0, 0, 1, so this needs the general inverse
    // and not just that of a pose. The point lies between the near and far planes; the tolerance
    // is wider because depth loses precision in the division.
    MatrixPerspective(projection, Pi / 3.f, 1.5f, 0.1f, 100.f);
    Matrix inv;
    ASSERT_TRUE(inv.invertFrom(projection));
    EXPECT_TRUE(near(inv.multFull(projection.multFull(Pnt3f(1.f, 2.f, -10.f))), Pnt3f(1.f, 2.f, -10.f), 1e-3f));
}

// A camera's pose over survey coordinates, or further out: however far the translation, the
// inverse undoes the rotation and moves back by the translation.
TEST(Matrix, InverseOfPosesFarFromTheOrigin)
{
    const Matrix turn      = rotation(Vec3f(1.f, 2.f, 0.5f), 0.9f);
    // At 1e16 neighbouring floats lie about 1e9 apart, so the expectations on the translation
    // cannot use a fixed tolerance.
    const Vec3f  offsets[] = {Vec3f(5e5f, 5.4e6f, 120.f), Vec3f(1e6f, 1e7f, 1e3f), Vec3f(-3e8f, 0.f, 2e8f),
                              Vec3f(1e16f, 1e16f, 0.f), Vec3f(0.f, 0.f, -9e17f)};
    for(const Vec3f& offset : offsets)
    {
        SCOPED_TRACE(testing::Message() << offset);
        const Matrix pose = translation(offset[0], offset[1], offset[2]) * turn;
        Matrix       inv;
        ASSERT_TRUE(pose.inverse(inv));
        Matrix back = turn;
        // The inverse of a pure rotation is its transpose, which gives a reference without calling
        // the code under test.
        back.transpose();
        for(UInt32 c = 0; c < 3; ++c)
            EXPECT_TRUE(near(Vec3f(inv[c][0], inv[c][1], inv[c][2]), Vec3f(back[c][0], back[c][1], back[c][2]), 1e-6f));
        // For a pose that turns and then moves by t, the inverse moves by minus the back-turned t.
        const Vec3f expected = -back.mult(offset);
        // Relative to the distance: for the first offset, about 5.4 million long, this allows an
        // error of about 5.4.
        EXPECT_TRUE(near(Vec3f(inv[3][0], inv[3][1], inv[3][2]), expected, expected.length() * 1e-6f));
        EXPECT_EQ(inv[3][3], 1.f);
    }
    // Flattened, the pose stays singular however far it lies.
    Matrix none;
    EXPECT_FALSE((translation(1e7f, 0.f, 0.f) * scale(1.f, 0.f, 1.f)).inverse(none));
}

TEST(Matrix, SingularInverseFailsSilentlyWithIdentity)
{
    Matrix duplicateColumns;
    // Two equal columns make the determinant exactly zero.
    duplicateColumns[1] = duplicateColumns[0];

    // Flat in one direction, but turned: rounding may leave the determinant slightly off zero, so
    // comparing it with exactly 0 would not be enough.
    Matrix flattenedRotation = rotation(Vec3f(0.f, 1.f, 1.f), 0.4f) * scale(1.f, 0.f, 2.f);

    Matrix zero;
    // A default matrix is the identity, so the zero matrix has to be cleared column by column.
    for(UInt32 c = 0; c < 4; ++c)
        zero[c].setNull();

    const Matrix cases[] = {duplicateColumns, flattenedRotation, zero};
    for(const Matrix& m : cases)
    {
        OSGTest::SceneGraphLogCapture log;
        // Filled with something other than the identity, so that the check below shows the output
        // was written.
        Matrix                        result = translation(5.f, 5.f, 5.f);
        EXPECT_FALSE(m.inverse(result)) << m;
        EXPECT_EQ(result, Matrix());
        // The caller tells what a singular matrix means for it (every frame, it would flood the log).
        EXPECT_EQ(log.pieces().size(), 0u);

        Matrix inPlace = m;
        // The failing in-place form replaces the matrix itself by the identity, so a caller that
        // needs the old value must keep a copy.
        EXPECT_FALSE(inPlace.invert());
        EXPECT_EQ(inPlace, Matrix());
    }
}

TEST(Matrix, TransposeAndDeterminant)
{
    Matrix m = translation(1.f, 2.f, 3.f);
    m.transpose();
    // The translation in x moves from column 3, row 0 to column 0, row 3.
    EXPECT_EQ(m[0][3], 1.f);
    EXPECT_EQ(m[3][0], 0.f);
    EXPECT_FLOAT_EQ(scale(2.f, 3.f, 4.f).det(), 24.f);
    // det3() covers the upper 3x3 part and keeps the sign, which is how a mirroring matrix is told
    // from a rotation.
    EXPECT_FLOAT_EQ(scale(2.f, 3.f, -4.f).det3(), -24.f);
}

TEST(Matrix, SetTransformComposesTRSOSSOinv)
{
    const Vec3f      t(1.f, 2.f, 3.f);
    const Quaternion r(Vec3f(0.f, 0.f, 1.f), Pi / 2.f);
    const Vec3f      s(2.f, 3.f, 4.f);
    const Quaternion so(Vec3f(1.f, 0.f, 0.f), 0.3f);
    const Vec3f      center(0.5f, 0.f, -1.f);

    Matrix soM, soInv, sM;
    soM.setTransform(so);
    soInv.setTransform(so.inverse());
    sM.setScale(s);
    Matrix centerM   = translation(center[0], center[1], center[2]);
    Matrix centerInv = translation(-center[0], -center[1], -center[2]);
    Matrix rM;
    rM.setTransform(r);

    Matrix m;
    m.setTransform(t, r, s, so, center);
    // Read from the right: the centre is moved to the origin, the point is scaled along the axes
    // of so, turned, moved back and then translated.
    EXPECT_TRUE(nearMatrix(m, translation(1.f, 2.f, 3.f) * centerM * rM * soM * sM * soInv * centerInv));

    // The short form overwrites the whole matrix: the scale, scale orientation and centre set
    // before must leave no trace.
    m.setTransform(t, r);
    EXPECT_TRUE(near(m.mult(Pnt3f(1.f, 0.f, 0.f)), Pnt3f(1.f, 3.f, 3.f)));
}

// Decomposition: every case must rebuild the same matrix; where the parts are unique
// (regular matrix: the rotation is), they must come back as they went in.
TEST(Matrix, GetTransformRoundTrips)
{
    struct Case
    {
        const char* name;
        Vec3f       t;
        Vec3f       rAxis;
        float       rAngle;
        Vec3f       s;
        Vec3f       soAxis;
        float       soAngle;
        // Distinct scale factors and a scale orientation of less than 45 degrees: the
        // closest-to-identity choice is the one that went in.
        bool partsComeBack;
    };
    // Equal scale factors leave the scale orientation free, so those cases check it just through
    // the rebuilt matrix. The same goes for turns of 45 degrees (0.7854) and 63 degrees (1.1),
    // where a relabeling of the axes can lie as near to the identity.
    const Case cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 1}, 0.f, {1, 1, 1}, {0, 0, 1}, 0.f, false},
        {"translation", {1, -2, 3}, {0, 0, 1}, 0.f, {1, 1, 1}, {0, 0, 1}, 0.f, false},
        {"rotation", {0, 0, 0}, {0, 0, 1}, Pi / 2.f, {1, 1, 1}, {0, 0, 1}, 0.f, false},
        {"half turn", {0, 0, 0}, {1, 1, 0}, Pi, {1, 1, 1}, {0, 0, 1}, 0.f, false},
        {"uniform scale", {4, 5, 6}, {0, 1, 0}, 1.f, {3, 3, 3}, {0, 0, 1}, 0.f, false},
        {"non-uniform scale", {0, 0, 0}, {0, 0, 1}, 0.f, {1, 2, 3}, {0, 0, 1}, 0.f, true},
        {"rotation and non-uniform scale", {1, 2, 3}, {1, 1, 0}, 0.5f, {2, 0.5f, 3}, {0, 0, 1}, 0.f, true},
        {"scale orientation", {-1, 0, 2}, {0, 1, 0}, 1.0472f, {1, 2, 4}, {1, 0, 0}, 0.7854f, false},
        {"everything", {7, -3, 0.5f}, {1, -2, 3}, 2.5f, {0.1f, 5, 2}, {3, 1, -1}, 1.1f, false},
        {"small scale", {0, 0, 0}, {1, 0, 0}, 0.3f, {0.01f, 0.02f, 0.03f}, {0, 0, 1}, 0.f, true},
        {"tilted scale orientation", {1, 1, 1}, {0, 0, 1}, 0.4f, {1, 2, 3}, {1, 0, 0}, 0.3f, true},
        {"oblique scale orientation", {0, 0, 0}, {1, 0, 0}, -1.f, {3, 1, 2}, {1, 1, 1}, 0.5f, true},
    };

    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Quaternion r(c.rAxis, c.rAngle);
        const Quaternion so(c.soAxis, c.soAngle);
        Matrix           m;
        m.setTransform(c.t, r, c.s, so);

        const Parts parts(m);
        // Holds for all cases, whichever of the equivalent parts were chosen.
        EXPECT_TRUE(nearMatrix(parts.rebuilt(), m, 1e-4f));
        EXPECT_TRUE(near(parts.t, c.t));
        EXPECT_TRUE(sameRotation(parts.r, r, 1e-4f)); // polar rotation is unique here
        // All factors go in positive, so a negative one here would mean a mirroring that the
        // matrix does not have.
        for(float f : {parts.s[0], parts.s[1], parts.s[2]})
            EXPECT_GT(f, 0.f);
        if(c.partsComeBack)
        {
            EXPECT_TRUE(near(parts.s, c.s, 1e-4f));
            EXPECT_TRUE(sameRotation(parts.so, so, 1e-4f));
        }
    }
}

TEST(Matrix, GetTransformPicksTheScaleOrientationClosestToIdentity)
{
    // Any scale orientation is equivalent to one of 24 axis relabelings of itself; the
    // chosen one never turns by more than about 62.8 degrees.
    for(const Vec3f& axis : {Vec3f(1.f, -2.f, 3.f), Vec3f(0.f, 1.f, 1.f)})
        for(float angle = 0.f; angle < 2.f * Pi; angle += 0.1f)
        {
            Matrix m;
            // Three distinct factors, so that the freedom left in the scale orientation is the
            // relabeling of axes, with the order of the factors changing along.
            m.setTransform(Vec3f(), Quaternion(Vec3f(0.f, 1.f, 0.f), 1.f), Vec3f(0.5f, 4.f, 2.f),
                           Quaternion(axis, angle));
            const Parts parts(m);
            EXPECT_TRUE(nearMatrix(parts.rebuilt(), m, 1e-4f)) << angle;
            Vec3f  soAxis;
            Real32 soAngle;
            parts.so.getValueAsAxisRad(soAxis, soAngle);
            // The angle may be reported the long way round: 300 degrees is a turn of 60 the other
            // way, hence the smaller of the two.
            EXPECT_LE(std::min(soAngle, 2.f * Pi - soAngle), osgDegree2Rad(63.f)) << axis << " / " << angle;
        }
}

TEST(Matrix, GetTransformOfScaleAfterRotation)
{
    // Scaling along world axes after a rotation is a skewing stretch in the rotated
    // frame: it needs a scale orientation.
    const Matrix m = scale(1.f, 2.f, 3.f) * rotation(Vec3f(0.f, 0.f, 1.f), Pi / 6.f);
    const Parts  parts(m);
    EXPECT_TRUE(nearMatrix(parts.rebuilt(), m, 1e-5f));
    // Which axis carries which factor depends on the scale orientation chosen, so the factors are
    // compared in sorted order.
    std::vector<float> sorted{parts.s[0], parts.s[1], parts.s[2]};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 1.f, 1e-5f);
    EXPECT_NEAR(sorted[1], 2.f, 1e-5f);
    EXPECT_NEAR(sorted[2], 3.f, 1e-5f);
    // S * R equals R * (inverse(R) * S * R), and the bracket is a pure stretch, so the rotation
    // comes back unchanged.
    EXPECT_TRUE(sameRotation(parts.r, Quaternion(Vec3f(0.f, 0.f, 1.f), Pi / 6.f), 1e-5f));
}

TEST(Matrix, GetTransformOfDegenerateAndMirroringMatrices)
{
    struct Case
    {
        const char* name;
        Matrix      m;
        bool        mirrored;
    };
    const Quaternion r(Vec3f(1.f, 2.f, 0.5f), 0.9f);
    Matrix           rM;
    rM.setTransform(r);
    // With two or three zero factors the rotation is no longer determined by the matrix, so the
    // shared checks ask for a faithful rebuild and a proper rotation, not for r itself.
    const Case cases[] = {
        {"mirror x", scale(-1.f, 1.f, 1.f), true},
        {"rotated mirror", rM * scale(2.f, -3.f, 1.f), true},
        {"one zero scale", rM * scale(1.f, 0.f, 2.f), false},
        {"two zero scales", rM * scale(0.f, 0.f, 2.f), false},
        {"all zero", scale(0.f, 0.f, 0.f), false},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Parts parts(c.m);
        EXPECT_TRUE(nearMatrix(parts.rebuilt(), c.m, 1e-4f));

        Matrix rOutM;
        rOutM.setTransform(parts.r);
        // A NaN would fail here as well, because it compares as near to nothing.
        EXPECT_NEAR(rOutM.det3(), 1.f, 1e-4f); // always a proper rotation, never NaN
        if(c.mirrored)
        {
            // A proper rotation cannot mirror, so the scale has to. The sign of the product is
            // checked, as the choice of the negative axis is open.
            EXPECT_LT(parts.s[0] * parts.s[1] * parts.s[2], 0.f);
        }
    }

    // With a zero scale factor the remaining axes still give the exact rotation.
    const Parts flat(rM * scale(1.f, 0.f, 2.f));
    // Two perpendicular axes fix the third of a proper rotation, so one flattened axis loses
    // nothing.
    EXPECT_TRUE(sameRotation(flat.r, r, 1e-4f));
    EXPECT_TRUE(near(flat.s, Vec3f(1.f, 0.f, 2.f), 1e-4f));
}

TEST(Matrix, GetTransformWithCenter)
{
    const Vec3f center(1.f, 1.f, 0.f);
    Matrix      m;
    m.setTransform(Vec3f(2.f, 0.f, 0.f), Quaternion(Vec3f(0.f, 0.f, 1.f), 0.5f), Vec3f(2.f, 1.f, 1.f), Quaternion(),
                   center);
    Vec3f      t, s;
    Quaternion r, so;
    // The centre must be the one used to compose: it is not stored in the matrix. Without it the
    // translation would come out as about (1.72, -0.84, 0), since the turn and scale about the
    // centre add their own shift.
    m.getTransform(t, r, s, so, center);
    EXPECT_TRUE(near(t, Vec3f(2.f, 0.f, 0.f), 1e-5f));
    EXPECT_TRUE(near(s, Vec3f(2.f, 1.f, 1.f), 1e-5f));
    EXPECT_TRUE(sameRotation(r, Quaternion(Vec3f(0.f, 0.f, 1.f), 0.5f)));
}

TEST(MatrixUtility, OrthogonalAgainstHandComputedValues)
{
    struct Case
    {
        float  l, r, b, t, n, f;
        Real32 expected[16]; // storage order
    };
    // Third case: 2 / (4 - 0) = 0.5, 2 / (2 - 0) = 1 and -2 / (11 - 1) = -0.2 on the diagonal. The
    // last four values are the translation column: -4 / 4, -2 / 2 and -12 / 10.
    const Case cases[] = {
        {-1, 1, -1, 1, -1, 1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
        {0, 1, 0, 1, -1, 1, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1}},
        {0, 4, 0, 2, 1, 11, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.2f, 0, -1, -1, -1.2f, 1}},
    };
    for(const Case& c : cases)
    {
        Matrix m;
        ASSERT_TRUE(MatrixOrthogonal(m, c.l, c.r, c.b, c.t, c.n, c.f));
        Matrix expected;
        expected.setValue(c.expected);
        EXPECT_TRUE(nearMatrix(m, expected));
    }

    // (0, 1, 0, 1, -1, 1) maps the unit square onto the whole viewport.
    Matrix m;
    MatrixOrthogonal(m, 0.f, 1.f, 0.f, 1.f, -1.f, 1.f);
    EXPECT_TRUE(near(m.multFull(Pnt3f(0.f, 0.f, 0.f)), Pnt3f(-1.f, -1.f, 0.f)));
    EXPECT_TRUE(near(m.multFull(Pnt3f(1.f, 1.f, 0.f)), Pnt3f(1.f, 1.f, 0.f)));
}

TEST(MatrixUtility, PerspectiveAndFrustumAgainstHandComputedValues)
{
    // fovy 90 degrees, aspect 2, near 1, far 3: f = 1/tan(45 deg) = 1.
    Matrix p;
    ASSERT_TRUE(MatrixPerspective(p, Pi / 2.f, 2.f, 1.f, 3.f));
    // Given by rows: 1 / 2 for the aspect, -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3
    // for the depth. At z = -3 that makes (6 - 3) / 3 = 1.
    const Matrix expected(0.5f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, -2.f, -3.f, 0.f, 0.f, -1.f, 0.f);
    EXPECT_TRUE(nearMatrix(p, expected));
    // The near plane maps to depth -1, the far plane to +1.
    EXPECT_TRUE(near(p.multFull(Pnt3f(0.f, 0.f, -1.f)), Pnt3f(0.f, 0.f, -1.f)));
    EXPECT_TRUE(near(p.multFull(Pnt3f(0.f, 0.f, -3.f)), Pnt3f(0.f, 0.f, 1.f)));
    // The top edge of the view at the near plane maps to y = 1.
    EXPECT_TRUE(near(p.multFull(Pnt3f(0.f, 1.f, -1.f)), Pnt3f(0.f, 1.f, -1.f)));

    Matrix f;
    // The same view by its edges: at near distance 1, half of 90 degrees reaches up to 1, and
    // aspect 2 makes that 2 sideways.
    ASSERT_TRUE(MatrixFrustum(f, -2.f, 2.f, -1.f, 1.f, 1.f, 3.f));
    EXPECT_TRUE(nearMatrix(f, expected));

    // Asymmetric frustum: the window centre moves off the axis.
    ASSERT_TRUE(MatrixFrustum(f, 0.f, 2.f, 0.f, 1.f, 1.f, 3.f));
    // The middle of the window from (0, 0) to (2, 1) must land in the middle of the viewport.
    EXPECT_TRUE(near(f.multFull(Pnt3f(1.f, 0.5f, -1.f)), Pnt3f(0.f, 0.f, -1.f)));
}

TEST(MatrixUtility, DegenerateParametersFailWithIdentity)
{
    Matrix m = translation(1.f, 1.f, 1.f);
    // Left equals right, so the width to divide by is zero.
    EXPECT_FALSE(MatrixOrthogonal(m, 1.f, 1.f, 0.f, 1.f, -1.f, 1.f));
    EXPECT_EQ(m, Matrix());
    // Filled again, because the failed call above left the identity, which would hide a missing
    // write.
    m = translation(1.f, 1.f, 1.f);
    // A near distance of zero.
    EXPECT_FALSE(MatrixFrustum(m, -1.f, 1.f, -1.f, 1.f, 0.f, 10.f));
    EXPECT_EQ(m, Matrix());
    // In turn: no opening angle, no aspect, and near equal to far.
    EXPECT_FALSE(MatrixPerspective(m, 0.f, 1.f, 0.1f, 10.f));
    EXPECT_FALSE(MatrixPerspective(m, 1.f, 0.f, 0.1f, 10.f));
    EXPECT_FALSE(MatrixPerspective(m, 1.f, 1.f, 1.f, 1.f));
    // Eye and target coincide, so there is no direction to look in.
    EXPECT_FALSE(MatrixLookAt(m, Pnt3f(1.f, 2.f, 3.f), Pnt3f(1.f, 2.f, 3.f), Vec3f(0.f, 1.f, 0.f)));
    // The view runs straight along the up vector, which leaves the sideways axis undetermined.
    EXPECT_FALSE(MatrixLookAt(m, Pnt3f(0.f, 5.f, 0.f), Pnt3f(0.f, 0.f, 0.f), Vec3f(0.f, 1.f, 0.f)));
}

TEST(MatrixUtility, LookAtGivesTheCameraPose)
{
    Matrix pose;
    // The up vector has length 2 and must not scale the pose. Looking from z = 5 to the origin is
    // already along -z, so a plain translation remains.
    ASSERT_TRUE(MatrixLookAt(pose, Pnt3f(0.f, 0.f, 5.f), Pnt3f(0.f, 0.f, 0.f), Vec3f(0.f, 2.f, 0.f)));
    EXPECT_TRUE(nearMatrix(pose, translation(0.f, 0.f, 5.f)));

    ASSERT_TRUE(MatrixLookAt(pose, Pnt3f(3.f, 0.f, 0.f), Pnt3f(0.f, 0.f, 0.f), Vec3f(0.f, 1.f, 0.f)));
    // The camera looks along its -z: that must point from `from` to `at`.
    EXPECT_TRUE(near(pose.mult(Vec3f(0.f, 0.f, -1.f)), Vec3f(-1.f, 0.f, 0.f)));
    EXPECT_TRUE(near(pose.mult(Vec3f(0.f, 1.f, 0.f)), Vec3f(0.f, 1.f, 0.f)));
    // The pose leads from camera space to the world: the camera's own origin lands at the eye
    // point.
    EXPECT_TRUE(near(pose.mult(Pnt3f(0.f, 0.f, 0.f)), Pnt3f(3.f, 0.f, 0.f)));
    // Determinant 1 shows that the axes form a rotation, without mirroring or scale.
    EXPECT_NEAR(pose.det3(), 1.f, 1e-6f);
}

TEST(Matrix, StreamWritesRows)
{
    std::ostringstream os;
    os << translation(1.f, 2.f, 3.f);
    // Written row by row, so the translation ends the first three lines although it is stored as
    // one column. The last row has its line end too.
    EXPECT_EQ(os.str(), "1, 0, 0, 1\n0, 1, 0, 2\n0, 0, 1, 3\n0, 0, 0, 1\n");
}
