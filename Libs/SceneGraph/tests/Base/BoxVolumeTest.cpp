/*
 * Pins down how an axis-aligned box behaves when it is empty, grown, transformed, queried and
 * printed. Each test builds its own boxes and compares them with bounds worked out by hand. The
 * recurring rule is that empty is a state of its own: it contains no point, adds nothing to
 * another box and stays empty under a transform.
 */
#include "MathTestUtil.h"
#include "OSGBoxVolume.h"
#include "OSGMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace OSG;
using OSGTest::near;

TEST(BoxVolume, EmptyBoxHasAFiniteCentre)
{
    BoxVolume box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_TRUE(box.isValid());
    Pnt3f centre(9.f, 9.f, 9.f);
    box.getCenter(centre);
    // The fresh box is only required to give a centre that is not NaN; the origin itself is
    // checked after setEmpty below.
    for(UInt32 i = 0; i < 3; ++i)
        EXPECT_FALSE(std::isnan(centre[i]));
    EXPECT_EQ(box.getScalarVolume(), 0.f);
    // The origin is not inside, even though an emptied box reports it as its centre.
    EXPECT_FALSE(box.intersect(Pnt3f(0.f, 0.f, 0.f)));

    // Emptied again after use: same answers.
    box.setBounds(Pnt3f(1.f, 1.f, 1.f), Pnt3f(2.f, 2.f, 2.f));
    box.setEmpty();
    box.getCenter(centre);
    EXPECT_TRUE(near(centre, Pnt3f(0.f, 0.f, 0.f)));
}

TEST(BoxVolume, ExtendBySortsAndGrows)
{
    BoxVolume box;
    box.extendBy(Pnt3f(1.f, 2.f, 3.f));
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(near(box.getMin(), Pnt3f(1.f, 2.f, 3.f)));
    EXPECT_TRUE(near(box.getMax(), Pnt3f(1.f, 2.f, 3.f)));

    box.extendBy(Pnt3f(-1.f, 4.f, 0.f));
    Pnt3f min, max, centre;
    box.getBounds(min, max);
    EXPECT_TRUE(near(min, Pnt3f(-1.f, 2.f, 0.f)));
    EXPECT_TRUE(near(max, Pnt3f(1.f, 4.f, 3.f)));
    box.getCenter(centre);
    EXPECT_TRUE(near(centre, Pnt3f(0.f, 3.f, 1.5f)));
    // The sides are 2 (-1 to 1), 2 (2 to 4) and 3 (0 to 3), hence 12.
    EXPECT_FLOAT_EQ(box.getScalarVolume(), 12.f);

    BoxVolume other(Pnt3f(5.f, 5.f, 5.f), Pnt3f(4.f, 4.f, 4.f)); // corners in any order
    EXPECT_TRUE(near(other.getMin(), Pnt3f(4.f, 4.f, 4.f)));
    box.extendBy(other);
    EXPECT_TRUE(near(box.getMax(), Pnt3f(5.f, 5.f, 5.f)));

    const BoxVolume before = box;
    box.extendBy(BoxVolume()); // empty adds nothing
    EXPECT_EQ(box, before);

    // The empty box must take over the other's bounds, 4 to 5. Counting the origin in would pull
    // the minimum down to 0.
    BoxVolume fromEmpty;
    fromEmpty.extendBy(other);
    EXPECT_EQ(fromEmpty, other);
}

TEST(BoxVolume, TransformEnclosesAllEightCorners)
{
    struct Case
    {
        const char* name;
        Matrix      m;
        Pnt3f       min, max;
    };
    Matrix translate;
    translate.setTranslate(1.f, 2.f, 3.f);
    Matrix rotate;
    rotate.setTransform(Quaternion(Vec3f(0.f, 0.f, 1.f), Pi / 4.f));
    // The negative factor swaps the ends in x: -1 goes to 2 and 1 to -2, so the result has to be
    // sorted again.
    Matrix mirror;
    mirror.setScale(-2.f, 1.f, 1.f);
    // At 45 degrees the corner (1, 1) lands on (0, r2) and (1, -1) on (r2, 0). Transforming only
    // min and max would leave the box with no width in x.
    const float r2      = std::sqrt(2.f);
    const Case  cases[] = {
         {"translation", translate, {0, 1, 2}, {2, 3, 4}},
         {"45 degrees about z", rotate, {-r2, -r2, -1}, {r2, r2, 1}},
         {"mirror and scale", mirror, {-2, -1, -1}, {2, 1, 1}},
    };
    for(const Case& c : cases)
    {
        BoxVolume box(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f);
        box.transform(c.m);
        EXPECT_TRUE(near(box.getMin(), c.min)) << c.name;
        EXPECT_TRUE(near(box.getMax(), c.max)) << c.name;
    }

    // An off-centre box under rotation: the corners, not just min and max, decide.
    BoxVolume box(0.f, 0.f, 0.f, 2.f, 1.f, 1.f);
    // The quarter turn maps (x, y) to (-y, x): corner (2, 0) goes to (0, 2) and (0, 1) to (-1, 0),
    // which gives x from -1 to 0 and y from 0 to 2.
    Matrix    quarter;
    quarter.setTransform(Quaternion(Vec3f(0.f, 0.f, 1.f), Pi / 2.f));
    box.transform(quarter);
    EXPECT_TRUE(near(box.getMin(), Pnt3f(-1.f, 0.f, 0.f)));
    EXPECT_TRUE(near(box.getMax(), Pnt3f(0.f, 2.f, 1.f)));

    BoxVolume empty;
    empty.transform(translate);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(BoxVolume, PointContainmentAndStateFlags)
{
    BoxVolume box(0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    EXPECT_TRUE(box.intersect(Pnt3f(0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(box.intersect(Pnt3f(1.f, 0.f, 1.f))); // surface counts
    EXPECT_FALSE(box.intersect(Pnt3f(1.1f, 0.5f, 0.5f)));

    // Invalid and empty are independent flags: an invalidated box keeps its bounds and still gives
    // its centre below.
    box.setValid(false);
    EXPECT_FALSE(box.isValid());
    EXPECT_FALSE(box.isEmpty());

    Volume& asVolume = box;
    Pnt3f   centre;
    asVolume.getCenter(centre);
    EXPECT_TRUE(near(centre, Pnt3f(0.5f, 0.5f, 0.5f)));

    std::ostringstream os;
    os << box << " / " << BoxVolume();
    EXPECT_EQ(os.str(), "[0, 0, 0] [1, 1, 1] / empty");
}
