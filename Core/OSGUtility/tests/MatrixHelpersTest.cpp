// Translation, z-axis angle, scale removal and perpendicular vectors.

#include "OSGUMatrixHelpers.h"

#include "GeometryTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using OSGUTest::expectNear;

// Checks the matrix and vector helpers against small cases worked out by hand, with the inputs
// where a division or an arc cosine would break down beside the ordinary ones.
TEST(MatrixHelpers, TranslationDividedByW)
{
    OSG::Matrix m;
    m.setTranslate(2, 4, 6);
    // The matrix is indexed by column, so this is w, and (2, 4, 6) divided by 2 gives (1, 2, 3).
    m[3][3] = 2;
    EXPECT_EQ(OSGU::getMatrixTranslation(m), OSG::Pnt3f(1, 2, 3));
    // w = 0 (a direction, or a projective matrix): the raw column, no division by zero.
    m[3][3] = 0;
    const OSG::Pnt3f raw = OSGU::getMatrixTranslation(m);
    EXPECT_EQ(raw, OSG::Pnt3f(2, 4, 6));
    EXPECT_TRUE(std::isfinite(raw[0]));
}

TEST(MatrixHelpers, ZAxisAngle)
{
    OSG::Matrix m;
    EXPECT_FLOAT_EQ(OSGU::getZAxisAngle(m), 0.0f);
    m.setRotate(OSG::Quaternion(OSG::Vec3f(1, 0, 0), 0.5f));
    m.mult(OSG::Matrix(3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1)); // a scale changes nothing
    EXPECT_NEAR(OSGU::getZAxisAngle(m), 0.5f, 1e-5f);
    // At a half turn the cosine is about -1, and rounding just past it would make an arc cosine
    // NaN. The curve is steep there, hence the wider tolerance.
    m.setRotate(OSG::Quaternion(OSG::Vec3f(0, 1, 0), 3.1415927f));
    EXPECT_FALSE(std::isnan(OSGU::getZAxisAngle(m)));
    EXPECT_NEAR(OSGU::getZAxisAngle(m), 3.1415927f, 1e-3f);
}

TEST(MatrixHelpers, RemoveScaleKeepsRotationAndTranslation)
{
    const OSG::Quaternion rotation(OSG::Vec3f(0, 0, 1), 0.7f);
    OSG::Matrix m;
    m.setTransform(OSG::Vec3f(1, 2, 3), rotation, OSG::Vec3f(2, 3, 4));
    OSG::Matrix expected;
    expected.setTransform(OSG::Vec3f(1, 2, 3), rotation);
    EXPECT_TRUE(OSGU::removeScale(m).equals(expected, 1e-5f));
}

TEST(MatrixHelpers, PerpendicularVectors)
{
    expectNear(OSGU::getPerpendicularVector(OSG::Vec3f(0, 0, 1)), OSG::Vec3f(-1, 0, 0));
    expectNear(OSGU::getPerpendicularVector(OSG::Vec3f(1, 0, 0)), OSG::Vec3f(0, -1, 0));
    // A zero vector has no perpendicular direction; the result stays zero instead of turning into
    // NaN.
    expectNear(OSGU::getPerpendicularVector(OSG::Vec3f(0, 0, 0)), OSG::Vec3f(0, 0, 0));
    // For a general vector only the two properties that matter are checked, a right angle and unit
    // length.
    const OSG::Vec3f v(0.3f, -2.0f, 1.1f);
    const OSG::Vec3f p = OSGU::getPerpendicularVector(v);
    EXPECT_NEAR(p.dot(v), 0.0f, 1e-5f);
    EXPECT_NEAR(p.length(), 1.0f, 1e-5f);
}

} // namespace
