/*
 * Checks the sizes of the base types, the angle and number helpers, and the arithmetic,
 * conversion, comparison and text output of points, vectors and colours. Type rules are tested
 * with static_assert, so breaking one stops the build instead of failing a run. Values are worked
 * out by hand, and components are compared exactly where they are only stored and read back.
 */
#include "MathTestUtil.h"
#include "OSGColor.h"
#include "OSGVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <type_traits>

using namespace OSG;

TEST(BaseTypes, SizesAndConstants)
{
    static_assert(sizeof(Int8) == 1 && sizeof(UInt16) == 2 && sizeof(Int32) == 4 && sizeof(UInt64) == 8, "");
    static_assert(sizeof(Real32) == 4 && sizeof(Real64) == 8 && sizeof(BitVector) == 8, "");
    static_assert(std::is_same<GLenum, unsigned int>::value, "GLenum must match OpenGL's");
    static_assert(sizeof(FieldMask) == 8, "");
    EXPECT_EQ(OSG_GL_UNUSED, 0xFFFF);
    // Maker arguments are 16-bit counts: larger values wrap.
    EXPECT_EQ(UInt16(70000), 4464);

    EXPECT_FLOAT_EQ(osgDegree2Rad(180.f), Pi);
    EXPECT_FLOAT_EQ(osgRad2Degree(Pi / 2.f), 90.f);
    EXPECT_DOUBLE_EQ(osgDegree2Rad(90.0), M_PI / 2.0); // Real64 keeps double precision
    EXPECT_FLOAT_EQ(osgSqrt(2), std::sqrt(2.f));       // integers are not truncated
    EXPECT_EQ(osgAbs(-3), 3);
}

TEST(Vector, PointAndVectorFollowAffineRules)
{
    const Pnt3f a(1.f, 2.f, 3.f);
    const Pnt3f b(4.f, 6.f, 3.f);

    // The difference (3,4,0) has length 5, which the length, the squared length and the distance
    // below must all agree on.
    const Vec3f d = b - a; // point - point is a vector
    EXPECT_TRUE(OSGTest::near(d, Vec3f(3.f, 4.f, 0.f)));
    EXPECT_FLOAT_EQ(d.length(), 5.f);
    EXPECT_FLOAT_EQ(d.squareLength(), 25.f);
    EXPECT_FLOAT_EQ(a.dist(b), 5.f);

    const Pnt3f moved = a + d; // point + vector is a point
    EXPECT_TRUE(OSGTest::near(moved, b));
    EXPECT_TRUE(OSGTest::near(b - d, a));
    EXPECT_TRUE(OSGTest::near(a.subZero(), Vec3f(1.f, 2.f, 3.f)));

    // The values above would pass with a wrong result type too, so the types are pinned
    // separately.
    static_assert(std::is_same<decltype(b - a), Vec3f>::value, "");
    static_assert(std::is_same<decltype(a + d), Pnt3f>::value, "");
}

TEST(Vector, ArithmeticAndProducts)
{
    Vec3f v(1.f, 2.f, 3.f);
    EXPECT_TRUE(OSGTest::near(v * 2.f, Vec3f(2.f, 4.f, 6.f)));
    // The factor is a double on the left, so this covers another operand order and scalar type
    // than the line above.
    EXPECT_TRUE(OSGTest::near(2.0 * v, Vec3f(2.f, 4.f, 6.f)));
    EXPECT_TRUE(OSGTest::near(v / 2.f, Vec3f(0.5f, 1.f, 1.5f)));
    EXPECT_TRUE(OSGTest::near(-v, Vec3f(-1.f, -2.f, -3.f)));
    // 4 - 10 + 18 = 12.
    EXPECT_FLOAT_EQ(v.dot(Vec3f(4.f, -5.f, 6.f)), 12.f);

    // Right-handed: x cross y = z.
    EXPECT_TRUE(OSGTest::near(Vec3f(1.f, 0.f, 0.f).cross(Vec3f(0.f, 1.f, 0.f)), Vec3f(0.f, 0.f, 1.f)));
    EXPECT_NEAR(Vec3f(1.f, 0.f, 0.f).enclosedAngle(Vec3f(0.f, 2.f, 0.f)), Pi / 2.f, 1e-6f);

    // The length is 5, so the components become 3/5 and 4/5.
    v.setValues(0.f, 3.f, 4.f);
    v.normalize();
    EXPECT_TRUE(OSGTest::near(v, Vec3f(0.f, 0.6f, 0.8f)));

    // Vectors shorter than Eps stay as they are instead of becoming NaN or huge.
    Vec3f tiny(1e-8f, 0.f, 0.f);
    tiny.normalize();
    EXPECT_EQ(tiny[0], 1e-8f);
    Vec3f zero;
    zero.normalize();
    EXPECT_TRUE(zero.isZero());
}

TEST(Vector, ComponentsAccessAndConversion)
{
    Vec4f v(1.f, 2.f, 3.f, 4.f);
    EXPECT_EQ(v.x(), 1.f);
    EXPECT_EQ(v.w(), 4.f);
    // A write through the index operator must show up in z() and in the raw array, as they are
    // views of the same component.
    v[2] = 7.f;
    EXPECT_EQ(v.z(), 7.f);
    EXPECT_EQ(v.getValues()[2], 7.f);

    const Vec3f shorter(v); // extra components dropped
    EXPECT_TRUE(OSGTest::near(shorter, Vec3f(1.f, 2.f, 7.f)));
    // Widening a point gives w = 0, not the 1 of a homogeneous position; code that needs 1 has to
    // set it.
    const Pnt4f longer(Pnt3f(1.f, 2.f, 3.f)); // missing components are 0
    EXPECT_TRUE(OSGTest::near(longer, Pnt4f(1.f, 2.f, 3.f, 0.f)));
    const Pnt3f fromVec(Vec3f(5.f, 6.f, 7.f));
    EXPECT_TRUE(OSGTest::near(fromVec, Pnt3f(5.f, 6.f, 7.f)));

    const Vec2u size(640u, 480u);
    EXPECT_EQ(size.x(), 640u);
    EXPECT_EQ(size.y(), 480u);
}

TEST(Vector, EqualityIsTolerantForFloatsOnly)
{
    // The nearest float to 1 + 1e-7 is one step above 1, about 1.00000012, so the two sides really
    // differ in their bits.
    EXPECT_EQ(Vec3f(1.f, 2.f, 3.f), Vec3f(1.f + 1e-7f, 2.f, 3.f));
    EXPECT_NE(Vec3f(1.f, 2.f, 3.f), Vec3f(1.001f, 2.f, 3.f));
    EXPECT_NE(Vec2i(1, 2), Vec2i(1, 3));
    EXPECT_NE(Vec2u(1u, 2u), Vec2u(2u, 2u)); // unsigned difference does not wrap into "equal"
}

TEST(Vector, StreamWritesCommaSeparatedComponents)
{
    struct Case
    {
        std::string actual;
        std::string expected;
    };
    // Turning each value into a string first lets vectors, points and colours of different types
    // share one table.
    auto text = [](const auto& v) {
        std::ostringstream os;
        os << v;
        return os.str();
    };
    const Case cases[] = {
        {text(Vec3f(1.f, 2.5f, -3.f)), "1, 2.5, -3"},
        {text(Pnt2f(0.f, 1e-05f)), "0, 1e-05"},
        {text(Color4f(1.f, 0.5f, 0.f, 1.f)), "1, 0.5, 0, 1"},
        {text(Color3ub(255, 0, 10)), "255, 0, 10"}, // bytes as numbers
        {text(Vec2u(640u, 480u)), "640, 480"},
    };
    for(const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(Color, ChannelsAndArithmetic)
{
    Color4f c(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(c.red(), 0.1f);
    EXPECT_FLOAT_EQ(c.green(), 0.2f);
    EXPECT_FLOAT_EQ(c.blue(), 0.3f);
    EXPECT_FLOAT_EQ(c.alpha(), 0.4f);
    c.setValuesRGBA(1.f, 0.f, 0.5f, 1.f);
    // The factor scales alpha along with the other channels: 1 becomes 0.5.
    EXPECT_TRUE(OSGTest::near(c * 0.5f, Color4f(0.5f, 0.f, 0.25f, 0.5f)));

    Color3f a(1.f, 0.5f, 0.f);
    // Two colours multiply channel by channel, so 0.5 * 0.5 gives 0.25 in green.
    EXPECT_TRUE(OSGTest::near(a * Color3f(0.5f, 0.5f, 1.f), Color3f(0.5f, 0.25f, 0.f)));
    EXPECT_TRUE(OSGTest::near(a + Color3f(0.f, 0.5f, 1.f), Color3f(1.f, 1.f, 1.f)));
    Real32 r, g, b;
    a.getValuesRGB(r, g, b);
    // 1, 0.5 and 0 are exact as floats, so the comparison needs no tolerance.
    EXPECT_EQ(r, 1.f);
    EXPECT_EQ(g, 0.5f);
    EXPECT_EQ(b, 0.f);
    EXPECT_TRUE(OSGTest::near(Color3f(Vec3f(0.1f, 0.2f, 0.3f)), Color3f(0.1f, 0.2f, 0.3f)));
}
