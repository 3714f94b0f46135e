// Picking with the intersect action: the nearest triangle wins, through transforms
// (distances stay those of the line given), within the distance limit and the
// traversal mask; lines and points are never hit; other cores join in through
// registered functors.
#include "PickSceneUtil.h"

#include "OSGIntersectAction.h"
#include "OSGMaterialGroup.h"
#include "OSGQuaternion.h"
#include "OSGSwitch.h"
#include "OSGVisitSubTree.h"
#include "OSGVolumeTestCore.h"

#include "../Base/MathTestUtil.h"

#include <gtest/gtest.h>

using namespace OSG;
using namespace OSGTest;

namespace
{

// Near square (half size 1) at z = -5; far square (half size 1, scaled by 2) at z = -10;
// lines and points in front of both.
class IntersectActionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        nearSquare       = makeSquare(1.f);
        farSquare        = makeSquare(1.f);
        Matrix farMatrix = translation(0.f, 0.f, -10.f);
        farMatrix.mult([] {
            Matrix s;
            s.setScale(2.f);
            return s;
        }());
        GeometryRecPtr lines =
            makeGeo({{GL_LINES, 2}, {GL_LINE_STRIP, 3}},
                    {Pnt3f(-3, 0, -1), Pnt3f(3, 0, -1), Pnt3f(0, -3, -1), Pnt3f(0, 3, -1), Pnt3f(1, 1, -1)});
        GeometryRecPtr points = makeGeo({{GL_POINTS, 2}}, {Pnt3f(0, 0, -2), Pnt3f(1.5f, 0, -2)});
        linesNode             = makeSubtree(lines);
        pointsNode            = makeSubtree(points);
        nearNode              = makeTransform(translation(0.f, 0.f, -5.f), {nearSquare});
        farNode               = makeTransform(farMatrix, {farSquare});
        root                  = makeGroup({linesNode, pointsNode, farNode, nearNode});
        action                = IntersectAction::create();
    }

    NodeRecPtr            root, nearNode, farNode, nearSquare, farSquare, linesNode, pointsNode;
    IntersectActionRefPtr action;
};

TEST_F(IntersectActionTest, TheNearestTriangleOnTheLineIsHit)
{
    struct Case
    {
        Pnt3f       from;
        Vec3f       dir;
        Real32      maxDist;
        const char* expected; // "near", "far" or null for a miss
        Real32      t;
    } cases[] = {
        {Pnt3f(0, 0, 0), Vec3f(0, 0, -1), 1e30f, "near", 5.f},
        {Pnt3f(0.5f, 0.5f, 0), Vec3f(0, 0, -1), 1e30f, "near", 5.f},
        {Pnt3f(1.5f, 0, 0), Vec3f(0, 0, -1), 1e30f, "far", 10.f}, // beside the near square
        {Pnt3f(-1.9f, 1.9f, 0), Vec3f(0, 0, -1), 1e30f, "far", 10.f},
        {Pnt3f(2.5f, 0, 0), Vec3f(0, 0, -1), 1e30f, nullptr, 0.f}, // beside both
        {Pnt3f(0, 0, 0), Vec3f(0, 0, 1), 1e30f, nullptr, 0.f},     // looking away
        {Pnt3f(0, 0, 0), Vec3f(0, 0, -1), 4.f, nullptr, 0.f},      // both beyond the limit
        {Pnt3f(0, 0, 0), Vec3f(0, 0, -1), 5.5f, "near", 5.f},
        {Pnt3f(1.5f, 0, 0), Vec3f(0, 0, -1), 9.f, nullptr, 0.f},
        {Pnt3f(0, 0, -7), Vec3f(0, 0, -1), 1e30f, "far", 3.f},   // starting behind the near one
        {Pnt3f(0, 0, -20), Vec3f(0, 0, 1), 1e30f, "far", 10.f},  // from behind: back faces count
        {Pnt3f(-4, 0, -1), Vec3f(1, 0, 0), 1e30f, nullptr, 0.f}, // along the line segment
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " dir " << c.dir << " max " << c.maxDist);
        const Line line(c.from, c.dir);
        action->setLine(line, c.maxDist);
        action->apply(root);
        if(c.expected == nullptr)
        {
            EXPECT_FALSE(action->didHit());
            EXPECT_EQ(action->getHitObject(), nullptr);
            continue;
        }
        ASSERT_TRUE(action->didHit());
        EXPECT_EQ(action->getHitObject(), std::string(c.expected) == "near" ? nearSquare.get() : farSquare.get());
        EXPECT_NEAR(action->getHitT(), c.t, 1e-4f);
        EXPECT_TRUE(near(action->getHitPoint(), c.from + c.dir * c.t, 1e-4f));
        EXPECT_TRUE(near(action->getHitNormal(), Vec3f(0, 0, 1), 1e-5f));
        EXPECT_GE(action->getHitTriangle(), 0);
        EXPECT_LE(action->getHitTriangle(), 1);
        // The line is the caller's again.
        EXPECT_TRUE(near(action->getLine().getPosition(), c.from, 0.f));
        EXPECT_EQ(action->getMaxDist(), c.maxDist);
    }
}

TEST_F(IntersectActionTest, MasksHideNodesFromTheLine)
{
    nearNode->setTravMask(0x2);
    action->setLine(Line(Pnt3f(0, 0, 0), Vec3f(0, 0, -1)));

    action->setTravMask(0x1);
    action->apply(root);
    ASSERT_TRUE(action->didHit());
    EXPECT_EQ(action->getHitObject(), farSquare.get());

    action->setTravMask(0x2);
    action->apply(root);
    ASSERT_TRUE(action->didHit());
    EXPECT_EQ(action->getHitObject(), nearSquare.get());

    farNode->setTravMask(0);
    action->setTravMask(0xFFFFFFFF);
    action->setLine(Line(Pnt3f(1.5f, 0, 0), Vec3f(0, 0, -1)));
    action->apply(root);
    EXPECT_FALSE(action->didHit());
}

TEST_F(IntersectActionTest, DistancesAndNormalsThroughRotationAndUnevenScale)
{
    // The square at local z = 1 under a z scale of 3 lies at world z = -6 + 3 = -3; turned
    // about y by 90 degrees it faces +x instead.
    Matrix squash = translation(0.f, 0.f, -6.f);
    Matrix scale;
    scale.setScale(1.f, 1.f, 3.f);
    squash.mult(scale);
    NodeRecPtr flat     = makeSquare(4.f, 1.f);
    NodeRecPtr squashed = makeTransform(squash, {flat});

    Matrix turn = translation(-8.f, 0.f, 0.f);
    Matrix rot;
    rot.setRotate(Quaternion(Vec3f(0, 1, 0), Pi / 2));
    turn.mult(rot);
    NodeRecPtr wall   = makeSquare(10.f);
    NodeRecPtr turned = makeTransform(turn, {wall});
    NodeRecPtr scene  = makeGroup({squashed, turned});

    Vec3f slanted(0.3f, 0.f, -1.f);
    slanted.normalize();
    action->setLine(Line(Pnt3f(0, 0, 0), slanted));
    action->apply(scene);
    ASSERT_TRUE(action->didHit());
    EXPECT_EQ(action->getHitObject(), flat.get());
    EXPECT_NEAR(action->getHitPoint()[2], -3.f, 1e-4f);
    EXPECT_NEAR(action->getHitT(), 3.f / -slanted[2], 1e-4f);
    EXPECT_TRUE(near(action->getHitNormal(), Vec3f(0, 0, 1), 1e-5f));

    action->setLine(Line(Pnt3f(0, 1, 0), Vec3f(-1, 0, 0)));
    action->apply(scene);
    ASSERT_TRUE(action->didHit());
    EXPECT_EQ(action->getHitObject(), wall.get());
    EXPECT_NEAR(action->getHitT(), 8.f, 1e-4f);
    EXPECT_TRUE(near(action->getHitPoint(), Pnt3f(-8, 1, 0), 1e-4f));
    // In the wall's own frame its normal is still +z.
    EXPECT_TRUE(near(action->getHitNormal(), Vec3f(0, 0, 1), 1e-5f));
}

TEST_F(IntersectActionTest, ANewLineForgetsTheLastHitAndAFlatTransformHidesItsChildren)
{
    action->setLine(Line(Pnt3f(0, 0, 0), Vec3f(0, 0, -1)));
    action->apply(root);
    ASSERT_TRUE(action->didHit());
    action->setLine(Line(Pnt3f(9, 9, 0), Vec3f(0, 0, -1)));
    EXPECT_FALSE(action->didHit()) << "results belong to the line they were found for";
    action->apply(root);
    EXPECT_FALSE(action->didHit());
    EXPECT_EQ(action->getHitObject(), nullptr);
    EXPECT_EQ(action->getHitTriangle(), -1);

    Matrix flatten;
    flatten.setScale(1.f, 1.f, 0.f);
    dynamic_cast<Transform*>(nearNode->getCore())->setMatrix(flatten);
    action->setLine(Line(Pnt3f(0, 0, 0), Vec3f(0, 0, -1)));
    action->apply(root);
    ASSERT_TRUE(action->didHit());
    EXPECT_EQ(action->getHitObject(), farSquare.get());
}

TEST_F(IntersectActionTest, RegisteredFunctorsCarryTheLineIntoOtherCores)
{
    // A core that shows its children at twice their size, the way a screen-size
    // invariant transform does: the line goes into the halved frame and back.
    auto enter = [](NodeCore*, Action* a) {
        auto* ia  = static_cast<IntersectAction*>(a);
        Pnt3f pos = ia->getLine().getPosition() * 0.5f;
        Vec3f dir = ia->getLine().getDirection() * 0.5f;
        ia->setLine(Line(pos, dir), ia->getMaxDist());
        ia->scale(dir.length());
        return Action::Continue;
    };
    auto leave = [](NodeCore*, Action* a) {
        auto* ia  = static_cast<IntersectAction*>(a);
        Pnt3f pos = ia->getLine().getPosition() * 2.f;
        Vec3f dir = ia->getLine().getDirection() * 2.f;
        ia->setLine(Line(pos, dir), ia->getMaxDist());
        ia->scale(dir.length());
        return Action::Continue;
    };
    IntersectAction::registerEnterDefault(VolumeTestCore::getClassType(), enter);
    IntersectAction::registerLeaveDefault(VolumeTestCore::getClassType(), leave);

    VolumeTestCoreRecPtr magnifier = VolumeTestCore::create();
    NodeRecPtr           small     = makeSquare(1.f, -3.f); // shows at z = -6, half size 2
    NodeRecPtr           after     = makeSquare(1.f, -20.f);
    NodeRecPtr           magnified = makeSubtree(magnifier, {small});
    NodeRecPtr           scene     = makeGroup({magnified, after});

    action->setLine(Line(Pnt3f(1.5f, 0, 0), Vec3f(0, 0, -1)), 7.f);
    action->apply(scene);
    ASSERT_TRUE(action->didHit());
    EXPECT_EQ(action->getHitObject(), small.get());
    EXPECT_NEAR(action->getHitT(), 6.f, 1e-4f);
    EXPECT_TRUE(near(action->getHitPoint(), Pnt3f(1.5f, 0, -6), 1e-4f));

    // The line after the magnifier is the caller's again: the later square is missed
    // beside it and hit at its own distance.
    action->setLine(Line(Pnt3f(0.5f, 0, 0), Vec3f(0, 0, 1)));
    action->apply(scene);
    EXPECT_FALSE(action->didHit());
    action->setLine(Line(Pnt3f(0.5f, 0, -30), Vec3f(0, 0, 1)));
    action->apply(scene);
    ASSERT_TRUE(action->didHit());
    EXPECT_EQ(action->getHitObject(), after.get());
    EXPECT_NEAR(action->getHitT(), 10.f, 1e-4f);

    IntersectAction::registerEnterDefault(VolumeTestCore::getClassType(), Action::Functor());
    IntersectAction::registerLeaveDefault(VolumeTestCore::getClassType(), Action::Functor());
}

TEST_F(IntersectActionTest, SwitchesPassOnTheirChoiceOnly)
{
    // Squares at z = -3, -5 and -7 under a switch, behind a material group.
    SwitchRecPtr        sw         = Switch::create();
    NodeRecPtr          squares[]  = {makeSquare(1.f, -3.f), makeSquare(1.f, -5.f), makeSquare(1.f, -7.f)};
    NodeRecPtr          switchNode = makeSubtree(sw, {squares[0], squares[1], squares[2]});
    MaterialGroupRecPtr material   = MaterialGroup::create();
    NodeRecPtr          scene      = makeSubtree(material, {switchNode});

    struct Case
    {
        Int32 choice;
        Int32 hit; // index of the square, -1 for none
    } cases[] = {{Switch::NONE, -1}, {Switch::ALL, 0}, {0, 0}, {1, 1}, {2, 2}, {3, -1}, {-7, -1}};
    action->setLine(Line(Pnt3f(0, 0, 0), Vec3f(0, 0, -1)));
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.choice);
        sw->setChoice(c.choice);
        action->apply(scene);
        ASSERT_EQ(action->didHit(), c.hit >= 0);
        if(c.hit >= 0)
        {
            EXPECT_EQ(action->getHitObject(), squares[c.hit].get());
        }
    }
}

TEST_F(IntersectActionTest, VisitedSubtreesAreHitInPlaceUnderTheirMask)
{
    // The visited square sits at z = -2 in its own tree; the visitor shows it under a
    // translation to z = -4.
    NodeRecPtr visited = makeSquare(1.f, -2.f);
    visited->setTravMask(0x4);
    NodeRecPtr         elsewhere = makeGroup({visited});
    VisitSubTreeRecPtr visit     = VisitSubTree::create();
    visit->setSubTreeRoot(visited);
    visit->setSubTreeTravMask(0x4);
    NodeRecPtr visitorNode = makeSubtree(visit);
    NodeRecPtr scene       = makeTransform(translation(0.f, 0.f, -4.f), {visitorNode});

    struct Case
    {
        UInt32 mode;
        bool   hit;
    } cases[] = {
        {VisitSubTree::AndTravMask, false}, {VisitSubTree::OrTravMask, true}, {VisitSubTree::ReplaceTravMask, true}};
    action->setTravMask(0x1);
    action->setLine(Line(Pnt3f(0, 0, 0), Vec3f(0, 0, -1)));
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        visit->setTravMaskMode(c.mode);
        action->apply(scene);
        ASSERT_EQ(action->didHit(), c.hit);
        if(c.hit)
        {
            EXPECT_EQ(action->getHitObject(), visited.get());
            EXPECT_NEAR(action->getHitT(), 6.f, 1e-4f);
        }
        EXPECT_EQ(action->getTravMask(), 0x1u);
    }

    // A subtree that holds its own visitor is entered once.
    elsewhere->addChild(makeSubtree(visit));
    visit->setSubTreeRoot(elsewhere);
    visit->setTravMaskMode(VisitSubTree::ReplaceTravMask);
    visit->setSubTreeTravMask(0xFFFFFFFF);
    action->apply(scene);
    ASSERT_TRUE(action->didHit());
    EXPECT_EQ(action->getHitObject(), visited.get());
}

} // namespace
