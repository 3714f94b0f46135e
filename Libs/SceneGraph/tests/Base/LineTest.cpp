/*
 * Exercises lines against points, other lines, matrices, triangles and boxes with values small
 * enough to check by hand. Directions are stored at unit length, so the parameters handed back by
 * the intersection and closest-point calls are distances from the line's position. The
 * closest-point calls treat the line as endless both ways, while the triangle and box tests treat
 * it as a ray that starts at its position. The two hit tests run tables of named cases, and a
 * failing expectation prints the case's name.
 */
#include "MathTestUtil.h"
#include "OSGBoxVolume.h"
#include "OSGLine.h"
#include "OSGMatrix.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::near;

TEST(Line, DirectionIsNormalisedAndClosestPointProjects)
{
    const Line line(Pnt3f(1.f, 1.f, 0.f), Vec3f(3.f, 0.f, 0.f));
    EXPECT_TRUE(near(line.getDirection(), Vec3f(1.f, 0.f, 0.f)));
    // The offset from the position is (4, 3, 2); its part along the direction is 4, so the foot
    // lies at x = 1 + 4 = 5.
    EXPECT_TRUE(near(line.getClosestPoint(Pnt3f(5.f, 4.f, 2.f)), Pnt3f(5.f, 1.f, 0.f)));
    EXPECT_TRUE(near(line.getClosestPoint(Pnt3f(-5.f, 1.f, 0.f)), Pnt3f(-5.f, 1.f, 0.f))); // behind too
    // Across the line the offset is (0, 3, 4), of length 5.
    EXPECT_FLOAT_EQ(line.distance(Pnt3f(5.f, 4.f, 4.f)), 5.f);

    // A point as second argument selects the two-point form: the direction is (0, 0, 2) brought to
    // unit length.
    const Line twoPoints(Pnt3f(0.f, 0.f, 1.f), Pnt3f(0.f, 0.f, 3.f));
    EXPECT_TRUE(near(twoPoints.getPosition(), Pnt3f(0.f, 0.f, 1.f)));
    EXPECT_TRUE(near(twoPoints.getDirection(), Vec3f(0.f, 0.f, 1.f)));
}

TEST(Line, ClosestPointsOfTwoLines)
{
    const Line xAxis(Pnt3f(0.f, 0.f, 0.f), Vec3f(1.f, 0.f, 0.f));
    // The direction is given with length 2 on purpose: from y = 3 down to y = 0 is -3 in unit
    // steps, but would be -1.5 in steps of the vector as given.
    const Line skew(Pnt3f(2.f, 3.f, 1.f), Vec3f(0.f, 2.f, 0.f));

    Real32 t1 = 0.f, t2 = 0.f;
    ASSERT_TRUE(xAxis.getClosestPoints(skew, t1, t2));
    EXPECT_FLOAT_EQ(t1, 2.f);
    EXPECT_FLOAT_EQ(t2, -3.f);

    Pnt3f p1, p2;
    // The overload with points yields the places at those parameters: (2, 3, 1) - 3 * (0, 1, 0) =
    // (2, 0, 1).
    ASSERT_TRUE(xAxis.getClosestPoints(skew, p1, p2));
    EXPECT_TRUE(near(p1, Pnt3f(2.f, 0.f, 0.f)));
    EXPECT_TRUE(near(p2, Pnt3f(2.f, 0.f, 1.f)));

    // Parallel lines have no unique pair: false, outputs untouched.
    const Line parallel(Pnt3f(0.f, 1.f, 0.f), Vec3f(-1.f, 0.f, 0.f));
    // Values that no calculation here would give, so that a write to the outputs shows.
    t1 = 7.f;
    t2 = 8.f;
    EXPECT_FALSE(xAxis.getClosestPoints(parallel, t1, t2));
    EXPECT_EQ(t1, 7.f);
    EXPECT_EQ(t2, 8.f);
    EXPECT_FALSE(xAxis.getClosestPoints(Line(), t1, t2));
}

TEST(Line, TransformMovesPositionAndTurnsDirection)
{
    Matrix m;
    // The position (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (1, 4, 3).
    m.setTransform(Vec3f(1.f, 2.f, 3.f), Quaternion(Vec3f(0.f, 0.f, 1.f), Pi / 2.f), Vec3f(2.f, 2.f, 2.f));
    Line line(Pnt3f(1.f, 0.f, 0.f), Vec3f(1.f, 0.f, 0.f));
    line.transform(m);
    EXPECT_TRUE(near(line.getPosition(), Pnt3f(1.f, 4.f, 3.f)));
    EXPECT_TRUE(near(line.getDirection(), Vec3f(0.f, 1.f, 0.f))); // unit length again
}

TEST(Line, TriangleHitsAndMisses)
{
    // A right angle at v0 in the plane z = 0, with the hypotenuse on x + y = 2; the order v0, v1,
    // v2 gives the normal (0, 0, 1).
    const Pnt3f v0(0.f, 0.f, 0.f), v1(2.f, 0.f, 0.f), v2(0.f, 2.f, 0.f);
    struct Case
    {
        const char* name;
        Pnt3f       pos;
        Vec3f       dir;
        bool        hit;
        float       t;
    };
    // The slanted ray meets the plane at (0.5, 0.5, 0) after one whole (0.5, 0.5, -2), whose
    // length is the root of 4.5, 2.1213203. Points on the border count as hits, a ray running
    // within the plane does not.
    const Case cases[] = {
        {"inside, from the front", {0.5f, 0.5f, 3.f}, {0, 0, -1}, true, 3.f},
        {"inside, from the back", {0.5f, 0.5f, -2.f}, {0, 0, 1}, true, 2.f},
        {"slanted", {0.f, 0.f, 2.f}, {0.5f, 0.5f, -2.f}, true, 2.1213203f},
        {"on an edge", {1.f, 1.f, 1.f}, {0, 0, -1}, true, 1.f},
        {"on a vertex", {2.f, 0.f, 1.f}, {0, 0, -1}, true, 1.f},
        {"outside the hypotenuse", {1.2f, 1.2f, 1.f}, {0, 0, -1}, false, 0.f},
        {"outside beside v0", {-0.1f, 0.5f, 1.f}, {0, 0, -1}, false, 0.f},
        {"triangle behind the ray", {0.5f, 0.5f, 3.f}, {0, 0, 1}, false, 0.f},
        {"ray within the plane", {-1.f, 0.5f, 0.f}, {1, 0, 0}, false, 0.f},
        {"parallel above", {-1.f, 0.5f, 1.f}, {1, 0, 0}, false, 0.f},
    };
    for(const Case& c : cases)
    {
        const Line line(c.pos, c.dir);
        Real32     t = -1.f;
        Vec3f      normal;
        EXPECT_EQ(line.intersect(v0, v1, v2, t, &normal), c.hit) << c.name;
        if(c.hit)
        {
            EXPECT_NEAR(t, c.t, 1e-5f) << c.name;
            // The normal follows the vertex order and is not turned towards the ray: the hit from
            // the back expects the same one.
            EXPECT_TRUE(near(normal, Vec3f(0.f, 0.f, 1.f))) << c.name;
        }
    }

    Real32 t = 0.f;
    EXPECT_FALSE(Line(Pnt3f(0.f, 0.f, 1.f), Vec3f(0.f, 0.f, -1.f)).intersect(v0, v1, v1, t)); // degenerate
}

TEST(Line, BoxHitsAndMisses)
{
    const BoxVolume box(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f);
    struct Case
    {
        const char* name;
        Pnt3f       pos;
        Vec3f       dir;
        bool        hit;
        float       enter, exit;
    };
    // From inside, the entry lies behind the start and is negative. The diagonal ray meets the
    // corner (-1, -1, -1) after the root of 3 and leaves at (1, 1, 1) after three times that. A
    // box wholly behind the start is a miss.
    const Case cases[] = {
        {"through the middle", {0, 0, 5}, {0, 0, -1}, true, 4.f, 6.f},
        {"from inside", {0, 0, 0}, {1, 0, 0}, true, -1.f, 1.f},
        {"diagonal", {-2, -2, -2}, {1, 1, 1}, true, 1.7320508f, 5.1961524f},
        {"grazing a face", {0, 1, 5}, {0, 0, -1}, true, 4.f, 6.f},
        {"parallel inside the slab", {0, 0.5f, -5}, {0, 0, 1}, true, 4.f, 6.f},
        {"parallel outside the slab", {0, 1.5f, -5}, {0, 0, 1}, false, 0, 0},
        {"pointing away", {0, 0, 5}, {0, 0, 1}, false, 0, 0},
        {"passing beside", {2, 0, 5}, {0.1f, 0, -1}, false, 0, 0},
    };
    for(const Case& c : cases)
    {
        const Line line(c.pos, c.dir);
        Real32     enter = 0.f, exit = 0.f;
        EXPECT_EQ(line.intersect(box, enter, exit), c.hit) << c.name;
        // The box offers the same test from its side, and both must agree.
        EXPECT_EQ(box.intersect(line), c.hit) << c.name;
        if(c.hit)
        {
            EXPECT_NEAR(enter, c.enter, 1e-5f) << c.name;
            EXPECT_NEAR(exit, c.exit, 1e-5f) << c.name;
        }
    }

    Real32 enter, exit;
    // The same ray goes through the middle of the box above, yet misses a default-constructed one.
    EXPECT_FALSE(Line(Pnt3f(0.f, 0.f, 5.f), Vec3f(0.f, 0.f, -1.f)).intersect(BoxVolume(), enter, exit));
    EXPECT_FALSE(Line().intersect(box, enter, exit)); // no direction
}
