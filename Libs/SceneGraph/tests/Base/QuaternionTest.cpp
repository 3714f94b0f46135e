/*
 * Checks rotations by turning known vectors, by going through matrices and back, and by combining,
 * inverting and interpolating quaternions. Rotations are mostly compared with sameRotation instead
 * of by component, because q and -q describe the same rotation. Each test builds its own values,
 * so they can run in any order.
 */
#include "MathTestUtil.h"
#include "OSGMatrix.h"
#include "OSGQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace OSG;
using OSGTest::near;
using OSGTest::sameRotation;

TEST(Quaternion, AxisAngleIsRightHandedInRadians)
{
    struct Case
    {
        Vec3f axis;
        float angle;
        Vec3f in;
        Vec3f out;
    };
    // A third of a turn about (1,1,1) moves x to y, y to z and z to x; half a turn about z negates
    // x and y and keeps z.
    const Case cases[] = {
        {{0, 0, 1}, Pi / 2.f, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, Pi / 2.f, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, Pi / 2.f, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 5}, -Pi / 2.f, {1, 0, 0}, {0, -1, 0}}, // axis need not be unit length
        {{1, 1, 1}, 2.f * Pi / 3.f, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, Pi, {1, 2, 3}, {-1, -2, 3}},
    };
    for(const Case& c : cases)
    {
        const Quaternion q(c.axis, c.angle);
        EXPECT_TRUE(near(q.multVec(c.in), c.out)) << c.axis << " / " << c.angle;
        // The same turn through the matrix must agree, so that the two paths cannot differ in
        // handedness.
        Matrix m;
        q.getValue(m);
        EXPECT_TRUE(near(m.mult(c.in), c.out)) << c.axis << " / " << c.angle;
        EXPECT_NEAR(q.length(), 1.f, 1e-6f);
    }
}

TEST(Quaternion, ZeroAxisAndNoRotationGiveIdentity)
{
    EXPECT_EQ(Quaternion(Vec3f(0.f, 0.f, 0.f), 1.3f), Quaternion());
    EXPECT_EQ(Quaternion(), Quaternion(0.f, 0.f, 0.f, 1.f));

    // Starting from 9 shows that both outputs are really written for the identity, which has no
    // axis of its own.
    Vec3f  axis(9.f, 9.f, 9.f);
    Real32 angle = 9.f;
    Quaternion().getValueAsAxisRad(axis, angle);
    EXPECT_TRUE(axis.isZero());
    EXPECT_EQ(angle, 0.f);
}

TEST(Quaternion, GetValueAsAxisRadNormalisesTheAxis)
{
    Vec3f  axis;
    Real32 angle;
    Quaternion(Vec3f(0.f, 0.f, 2.f), Pi / 2.f).getValueAsAxisRad(axis, angle);
    EXPECT_TRUE(near(axis, Vec3f(0.f, 0.f, 1.f)));
    EXPECT_NEAR(angle, Pi / 2.f, 1e-6f);

    // The axis has length sqrt(1 + 4 + 4) = 3, hence the thirds.
    Quaternion(Vec3f(1.f, 2.f, 2.f), 0.25f).getValueAsAxisDeg(axis, angle);
    EXPECT_TRUE(near(axis, Vec3f(1.f / 3.f, 2.f / 3.f, 2.f / 3.f)));
    EXPECT_NEAR(angle, osgRad2Degree(0.25f), 1e-4f);
}

TEST(Quaternion, MatrixRoundTripCoversEveryBranch)
{
    // Angles near 0 and Pi about each axis exercise all four extraction branches.
    struct Case
    {
        Vec3f axis;
        float angle;
    };
    // The diagonal of a rotation matrix sums to 1 + 2 * cos(angle): about 2.91 for 0.3, but -1 for
    // Pi, where w is 0 and cannot be divided by.
    const Case cases[] = {
        {{0, 0, 1}, 0.f}, {{0, 0, 1}, 0.3f},  {{1, 0, 0}, Pi},    {{0, 1, 0}, Pi},          {{0, 0, 1}, Pi},
        {{1, 1, 0}, 3.f}, {{1, -2, 3}, -2.f}, {{0, 1, 0}, 1e-4f}, {{-1, 0.2f, 0.1f}, 3.1f},
    };
    for(const Case& c : cases)
    {
        const Quaternion q(c.axis, c.angle);
        Matrix           m;
        q.getValue(m);
        const Quaternion back(m);
        EXPECT_TRUE(sameRotation(back, q)) << c.axis << " / " << c.angle;
        EXPECT_NEAR(back.length(), 1.f, 1e-6f);
    }
}

TEST(Quaternion, FromMatrixClampsWAndIgnoresTranslation)
{
    // A slightly scaled identity would give w > 1 unnormalised; acos(w) must stay defined.
    Matrix m;
    // The diagonal sums to 3.0003, so w would be sqrt(4.0003) / 2, about 1.00004, and acos of that
    // is NaN.
    m.setScale(1.0001f);
    m.setTranslate(5.f, 6.f, 7.f);
    Quaternion q;
    q.setValue(m);
    EXPECT_LE(q.w(), 1.f);
    EXPECT_FALSE(std::isnan(std::acos(q.w())));
    EXPECT_TRUE(sameRotation(q, Quaternion()));
}

TEST(Quaternion, MultAppliesTheRightFactorFirst)
{
    const Quaternion a(Vec3f(0.f, 0.f, 1.f), Pi / 2.f);
    const Quaternion b(Vec3f(1.f, 0.f, 0.f), Pi / 2.f);

    // Both mult and multLeft change the object itself, so each product starts from a copy of a.
    Quaternion ab = a;
    ab.mult(b);
    Matrix ma, mb, mab;
    a.getValue(ma);
    b.getValue(mb);
    ab.getValue(mab);
    EXPECT_TRUE(OSGTest::nearMatrix(mab, ma * mb));
    // b first: y -> z, then a leaves z alone.
    EXPECT_TRUE(near(ab.multVec(Vec3f(0.f, 1.f, 0.f)), Vec3f(0.f, 0.f, 1.f)));

    Quaternion ba = a;
    // Here a acts first: y goes to -x, which b leaves alone, whereas ab takes y to z.
    ba.multLeft(b);
    EXPECT_TRUE(sameRotation(ba, b * a));
    EXPECT_FALSE(sameRotation(ab, ba));
}

TEST(Quaternion, InverseUndoesTheRotation)
{
    const Quaternion q(Vec3f(1.f, 2.f, 3.f), 0.8f);
    const Vec3f      v(0.3f, -1.f, 2.f);
    EXPECT_TRUE(near(q.inverse().multVec(q.multVec(v)), v));
    EXPECT_TRUE(sameRotation(q * q.inverse(), Quaternion()));

    // Normalising gives z = w = 0.7071, the sine and cosine of 45 degrees, which is half of the 90
    // degree turn.
    Quaternion unnormalised(0.f, 0.f, 2.f, 2.f);
    unnormalised.normalize();
    EXPECT_TRUE(sameRotation(unnormalised, Quaternion(Vec3f(0.f, 0.f, 1.f), Pi / 2.f)));
}

TEST(Quaternion, FromToRotationAndSlerp)
{
    const Vec3f from(1.f, 0.f, 0.f);
    // The last two cases are the awkward ones: equal and opposite directions have a zero cross
    // product, so it yields no axis. For the opposite one any perpendicular axis will do, so only
    // the turned vector is checked.
    const Vec3f cases[] = {{0, 1, 0}, {0, 0, -3}, {1, 1, 1}, {1, 0, 0}, {-1, 0, 0}};
    for(const Vec3f& to : cases)
    {
        Vec3f unit(to);
        unit.normalize();
        EXPECT_TRUE(near(Quaternion(from, to).multVec(from), unit)) << to;
    }

    const Quaternion half = Quaternion::slerp(Quaternion(), Quaternion(Vec3f(0.f, 0.f, 1.f), Pi / 2.f), 0.5f);
    EXPECT_TRUE(sameRotation(half, Quaternion(Vec3f(0.f, 0.f, 1.f), Pi / 4.f)));
}
