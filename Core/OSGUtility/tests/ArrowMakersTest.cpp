// Arrows: where their parts lie, how they are clamped, and circular arrows that leave room.

#include "OSGUArrowMakers.h"
#include "OSGUMatrixHelpers.h"

#include "GeometryTestUtil.h"
#include "LogCapture.h"

#include "OSGBoxVolume.h"
#include "OSGMaterialGroup.h"
#include "OSGMultiPassMaterial.h"
#include "OSGSimpleMaterial.h"
#include "OSGTransform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace OSGUTest;

namespace {

// For an arrow that points down, low is still the smaller number, so a head reaching to -1 is {-1,
// -0.618}.
struct Span
{
    float low, high;
};

// The y extent of the node's subtree in world coordinates.
Span ySpan(OSG::Node* node)
{
    OSG::BoxVolume volume;
    // The world volume includes the transforms above the node, so a shift of the whole arrow
    // counts as well as a part's own place.
    node->getWorldVolume(volume);
    OSG::Pnt3f low, high;
    volume.getBounds(low, high);
    return {low[1], high[1]};
}

// The x extent, for radii.
float xHalfWidth(OSG::Node* node)
{
    OSG::BoxVolume volume;
    node->getWorldVolume(volume);
    OSG::Pnt3f low, high;
    volume.getBounds(low, high);
    return (high[0] - low[0]) / 2.f;
}

void expectSpan(OSG::Node* node, Span expected, const char* part)
{
    const Span span = ySpan(node);
    EXPECT_NEAR(span.low, expected.low, 1e-4f) << part;
    EXPECT_NEAR(span.high, expected.high, 1e-4f) << part;
}

// Follows first children down through groups and transforms to the nearest geometry core and does
// not search siblings; null when the chain ends without one.
OSG::Geometry* geometryBelow(OSG::Node* node)
{
    while (node && !dynamic_cast<OSG::Geometry*>(node->getCore()))
        node = node->getNChildren() > 0 ? node->getChild(0) : nullptr;
    return node ? static_cast<OSG::Geometry*>(node->getCore()) : nullptr;
}

// The angle of the point about the z axis, 0 to 2 pi.
float angleOf(const OSG::Pnt3f& p)
{
    // atan2 gives -pi to pi, so (0, -1) comes out as -pi / 2 and is raised to 3 pi / 2. Otherwise
    // an arrow running past half the circle would seem to end before its start.
    const float angle = std::atan2(p[1], p[0]);
    return angle < 0.f ? angle + 2 * Pi : angle;
}

const OSG::Matrix& matrixOf(OSG::Node* node)
{
    // The cast is unchecked, so the node must carry a transform core; the reference is valid while
    // that core lives.
    return static_cast<OSG::Transform*>(node->getCore())->getMatrix();
}

} // namespace

// A negative length mirrors each span about 0. Centring then moves the arrow back by half its
// length: the shaft from 0.1 to 0.618 becomes -0.4 to 0.118.
TEST(Arrows, ShaftHeadAndBallLieAlongTheLength)
{
    struct Case
    {
        float length;
        bool centred;
        Span shaft, head, ball;
    };
    // Length 1, head radius 0.2: ball and shaft of radius 0.1, the shaft up to 0.618, the head on.
    const Case cases[] = {
        {1, false, {0.1f, 0.618f}, {0.618f, 1}, {0, 0.2f}},
        {-1, false, {-0.618f, -0.1f}, {-1, -0.618f}, {-0.2f, 0}},
        {1, true, {-0.4f, 0.118f}, {0.118f, 0.5f}, {-0.5f, -0.3f}},
        {-1, true, {-0.118f, 0.4f}, {-0.5f, -0.118f}, {0.3f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << (c.centred ? ", centred" : ""));
        OSG::NodeRecPtr arrow = OSGU::makeArrow(c.length, 0.2f, 16, c.centred);
        ASSERT_EQ(arrow->getNChildren(), 3u);
        expectSpan(arrow->getChild(0), c.shaft, "shaft");
        expectSpan(arrow->getChild(1), c.head, "head");
        expectSpan(arrow->getChild(2), c.ball, "ball");
        EXPECT_NEAR(xHalfWidth(arrow->getChild(0)), 0.1f, 1e-4f);
        EXPECT_NEAR(xHalfWidth(arrow->getChild(1)), 0.2f, 1e-4f);
        EXPECT_NEAR(xHalfWidth(arrow->getChild(2)), 0.1f, 1e-3f);
    }
}

// The head's position count shows the resolution used: 2 is raised to 4 and gives 12, 16 stays and
// gives 48, 1000 is cut to 64 and gives 192.
TEST(Arrows, ResolutionsAreClampedAndRadiiTakenByMagnitude)
{
    struct Case
    {
        OSG::UInt16 resolution;
        std::size_t headPositions; // three rings of the clamped resolution (base, apex, cap)
    };
    for (const Case& c : {Case{2, 12}, Case{16, 48}, Case{1000, 192}}) {
        OSG::NodeRecPtr arrow = OSGU::makeArrow(1, -0.2f, c.resolution, false);
        EXPECT_EQ(points(geometryBelow(arrow->getChild(1))->getPositions()).size(), c.headPositions);
        EXPECT_NEAR(xHalfWidth(arrow->getChild(1)), 0.2f, 1e-4f);
    }
}

TEST(Arrows, ColouredArrowSitsUnderItsMaterial)
{
    for (const bool xray : {false, true}) {
        OSG::NodeRecPtr arrow = OSGU::makeColoredArrow(1, 0.2f, 16, false, OSG::Color3f(1, 0.5f, 0), xray);
        OSG::MaterialGroup* group = dynamic_cast<OSG::MaterialGroup*>(arrow->getCore());
        ASSERT_NE(group, nullptr);
        OSG::Material* material = group->getMaterial();
        // The see-through form has two passes with the colour in the second; putting that pass in
        // `material` lets the checks below serve both forms.
        if (xray) {
            OSG::MultiPassMaterial* passes = dynamic_cast<OSG::MultiPassMaterial*>(material);
            ASSERT_NE(passes, nullptr);
            EXPECT_EQ(passes->getMFMaterials()->size(), 2u);
            material = passes->getMaterials(1);
        }
        OSG::SimpleMaterial* simple = dynamic_cast<OSG::SimpleMaterial*>(material);
        ASSERT_NE(simple, nullptr);
        expectNear(simple->getDiffuse(), OSG::Color3f(1, 0.5f, 0));
        ASSERT_EQ(arrow->getNChildren(), 1u);
        expectSpan(arrow->getChild(0), {0, 1}, "arrow");
    }
}

// Centred, length 2 covers -1 to 1; standing, it is moved up by 1, so -0.618 becomes 0.382. Length
// -2 must give the same spans, unlike a single arrow, which then points down.
TEST(Arrows, DoubleArrowHasAHeadAtEachEnd)
{
    for (const float length : {2.f, -2.f}) {
        OSG::NodeRecPtr centred = OSGU::makeDoubleArrow(length, 0.2f, 16, true);
        ASSERT_EQ(centred->getNChildren(), 3u);
        expectSpan(centred->getChild(0), {-0.618f, 0.618f}, "shaft");
        expectSpan(centred->getChild(1), {0.618f, 1}, "upper head");
        expectSpan(centred->getChild(2), {-1, -0.618f}, "lower head");
        EXPECT_NEAR(xHalfWidth(centred->getChild(0)), 0.1f, 1e-4f);

        OSG::NodeRecPtr standing = OSGU::makeDoubleArrow(length, 0.2f, 16, false);
        expectSpan(standing->getChild(0), {0.382f, 1.618f}, "shaft");
        expectSpan(standing->getChild(1), {1.618f, 2}, "upper head");
        expectSpan(standing->getChild(2), {0, 0.382f}, "lower head");
    }
}

TEST(CircularArrows, CountIsClampedAndCopiesAreTurnedEvenly)
{
    EXPECT_EQ(OSGU::makeCircularArrows(1, 0.1f, 16, 0)->getNChildren(), 1u);
    // 64 arrows get about 0.098 of the unit circle each. A head of width 0.1 is about 0.124 long,
    // so this count needs the narrower 0.01.
    EXPECT_EQ(OSGU::makeCircularArrows(1, 0.01f, 16, 100)->getNChildren(), 64u);

    OSG::NodeRecPtr four = OSGU::makeCircularArrows(1, 0.1f, 16, 4);
    ASSERT_EQ(four->getNChildren(), 4u);
    OSG::Node* first = four->getChild(0);
    EXPECT_EQ(first->getNChildren(), 3u); // arc, ball, head
    // Child 0 is the reference, so the loop starts at 1; copy i is turned by i quarter turns.
    for (OSG::UInt32 i = 1; i < 4; ++i) {
        OSG::Matrix turn;
        turn.setRotate(OSG::Quaternion(OSG::Vec3f(0, 0, 1), Pi / 2 * i));
        EXPECT_TRUE(matrixOf(four->getChild(i)).equals(turn, 1e-5f)) << "copy " << i;
        // A copy of its own, sharing no geometry.
        EXPECT_NE(geometryBelow(four->getChild(i)->getChild(0)), geometryBelow(first));
    }
}

TEST(CircularArrows, EachArrowEndsBeforeTheNextBegins)
{
    for (const OSG::UInt32 count : {1u, 4u, 16u}) {
        OSG::NodeRecPtr arrows = OSGU::makeCircularArrows(-1, 0.1f, 16, count);
        ASSERT_TRUE(arrows);
        OSG::Node* arrow = arrows->getChild(0);
        // The ball sits at the start, on +x.
        expectNear(OSGU::getMatrixTranslation(matrixOf(arrow->getChild(1))), OSG::Pnt3f(1, 0, 0));
        // The head's base sits on the circle; its tip points on along it and stops short of the
        // next arrow's start.
        const OSG::Matrix& head = matrixOf(arrow->getChild(2));
        const OSG::Pnt3f base = OSGU::getMatrixTranslation(head);
        EXPECT_NEAR(OSG::Vec3f(base[0], base[1], base[2]).length(), 1.f, 1e-5f);
        OSG::Pnt3f tip;
        // In its own frame the head points along +y with its tip 1.236 widths from the base,
        // 0.1236 here; the matrix carries that point into the arrow's frame.
        head.mult(OSG::Pnt3f(0, 1.236f * 0.1f, 0), tip);
        // A tip that overran +x would wrap to a small angle and fail here. A single arrow needs
        // this check, since angleOf stays within the limit of 2 pi below.
        EXPECT_GT(angleOf(tip), angleOf(base));
        EXPECT_LT(angleOf(tip), 2 * Pi / count) << count << " arrows";
    }
}

TEST(CircularArrows, NoCircleOrNoRoomGivesNoArrows)
{
    struct Case
    {
        float radius, width;
        OSG::UInt32 count;
        const char* message;
    };
    const Case cases[] = {
        {0, 0.1f, 4, "leaves no circle"},
        {1, 1, 64, "leave no room for arcs"},
    };
    for (const Case& c : cases) {
        VyrTest::LogCapture log;
        EXPECT_FALSE(OSGU::makeCircularArrows(c.radius, c.width, 16, c.count));
        // rfind from position 0 matches only at the start, so the entry must begin with ERROR.
        EXPECT_EQ(log.find(c.message).rfind("ERROR", 0), 0u) << c.message;
    }
    // An arc too short for one segment of the torus is drawn without it, never divided by zero.
    OSG::NodeRecPtr tight = OSGU::makeCircularArrows(1, 0.1f, 4, 50);
    ASSERT_TRUE(tight);
    EXPECT_TRUE(allFinite(points(geometryBelow(tight->getChild(0))->getPositions())));
}
