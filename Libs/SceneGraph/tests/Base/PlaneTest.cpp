/*
 * Checks planes built in different ways, their intersection with lines, and their behaviour under
 * a matrix. Results are compared with values worked out by hand, or with points known to lie on
 * the plane. The tests share no state, and the intersection test runs a table of cases through
 * three overloads.
 */
#include "MathTestUtil.h"
#include "OSGLine.h"
#include "OSGMatrix.h"
#include "OSGPlane.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::near;

TEST(Plane, ConstructorsAgree)
{
    // The normal is scaled to unit length but the distance is taken as given: 3 stays 3 and is not
    // divided by 2.
    const Plane byDistance(Vec3f(0.f, 0.f, 2.f), 3.f);
    const Plane byPoint(Vec3f(0.f, 0.f, 1.f), Pnt3f(5.f, -4.f, 3.f));
    // The order of the points sets the side: (1,0,0) cross (0,1,0) is +z.
    const Plane byPoints(Pnt3f(0.f, 0.f, 3.f), Pnt3f(1.f, 0.f, 3.f), Pnt3f(0.f, 1.f, 3.f));

    for(const Plane* p : {&byDistance, &byPoint, &byPoints})
    {
        EXPECT_TRUE(near(p->getNormal(), Vec3f(0.f, 0.f, 1.f)));
        EXPECT_FLOAT_EQ(p->getDistanceFromOrigin(), 3.f);
    }
    EXPECT_FLOAT_EQ(byPoint.distance(Pnt3f(1.f, 1.f, 5.f)), 2.f);
    EXPECT_FLOAT_EQ(byPoint.distance(Pnt3f(1.f, 1.f, 1.f)), -2.f);
    EXPECT_TRUE(byPoint.isInHalfSpace(Pnt3f(0.f, 0.f, 4.f)));
    EXPECT_FALSE(byPoint.isInHalfSpace(Pnt3f(0.f, 0.f, 2.f)));
}

TEST(Plane, IntersectLineByParameterAndPoint)
{
    const Plane plane(Vec3f(0.f, 1.f, 0.f), 2.f); // y = 2
    struct Case
    {
        const char* name;
        Pnt3f       pos;
        Vec3f       dir;
        bool        ray;      // intersect
        bool        infinite; // intersectInfinite
        // Measured along the unit direction: the slanted line meets y = 2 at (2,2,0), which is 2 *
        // sqrt(2) = 2.828 away.
        float       t;
    };
    const Case cases[] = {
        {"towards the plane", {1, 0, 0}, {0, 2, 0}, true, true, 2.f},
        {"slanted", {0, 0, 0}, {1, 1, 0}, true, true, 2.8284271f},
        {"away from the plane", {0, 0, 0}, {0, -1, 0}, false, true, -2.f},
        {"parallel", {0, 0, 0}, {1, 0, 1}, false, false, 0.f},
        {"within the plane", {3, 2, 0}, {1, 0, 0}, true, true, 0.f},
    };
    for(const Case& c : cases)
    {
        const Line line(c.pos, c.dir);
        Real32     t = 99.f;
        EXPECT_EQ(plane.intersect(line, t), c.ray) << c.name;
        EXPECT_FLOAT_EQ(t, c.ray ? c.t : 99.f) << c.name; // untouched on failure

        Pnt3f point(9.f, 9.f, 9.f);
        EXPECT_EQ(plane.intersect(line, point), c.ray) << c.name;
        const Pnt3f expected = c.ray ? c.pos + line.getDirection() * c.t : Pnt3f(9.f, 9.f, 9.f);
        EXPECT_TRUE(near(point, expected)) << c.name;

        Real32 tInf = 99.f;
        EXPECT_EQ(plane.intersectInfinite(line, tInf), c.infinite) << c.name;
        if(c.infinite)
        {
            EXPECT_NEAR(tInf, c.t, 1e-5f) << c.name;
        }
    }
}

TEST(Plane, TransformKeepsPointsOnThePlane)
{
    Plane  plane(Vec3f(1.f, 1.f, 0.f), Pnt3f(1.f, 0.f, 0.f));
    Matrix m;
    m.setTransform(Vec3f(0.f, 0.f, 2.f), Quaternion(Vec3f(0.f, 0.f, 1.f), 0.4f), Vec3f(3.f, 1.f, 1.f));

    // Each point satisfies x + y = 1, for example 2 + (-1).
    const Pnt3f onPlane[] = {{1.f, 0.f, 0.f}, {0.f, 1.f, 5.f}, {2.f, -1.f, -1.f}};
    plane.transform(m);
    for(const Pnt3f& p : onPlane)
        EXPECT_NEAR(plane.distance(m.mult(p)), 0.f, 1e-5f) << p;
    // The scale of 3 along x would stretch or shrink the normal if it were not normalised again.
    EXPECT_NEAR(plane.getNormal().length(), 1.f, 1e-6f);
}
