// The tracking group stamps itself with the clock's time whenever a render traversal
// enters it, and otherwise behaves as a group; a new core carries its creation time.
#include "StageGLTestSupport.h"

#include "OSGLastVisibleTimeTrackingGroup.h"

#include <chrono>

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

// The time fakeClock reports, in milliseconds. It is global because the clock is set as a plain
// function, which cannot carry state.
UInt64 fakeNow = 0;

UInt64 fakeClock()
{
    return fakeNow;
}

class LastVisibleTimeTrackingGroupGLTest : public RenderFixture
{
  protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // Time and clock have to be set before the core is created, since creation already stamps
        // it; each test thus starts with a stamp of 1000.
        fakeNow = 1000;
        LastVisibleTimeTrackingGroup::setClock(&fakeClock);
        tracking = LastVisibleTimeTrackingGroup::create();
        node     = makeNodeWith(tracking.get());
        node->addChild(redQuad());
        root->addChild(node);
    }

    void TearDown() override
    {
        // The clock belongs to the class and not to one core, so leaving the fake in place would
        // reach into later tests.
        LastVisibleTimeTrackingGroup::setClock(nullptr);
        node     = nullptr;
        tracking = nullptr;
        RenderFixture::TearDown();
    }

    LastVisibleTimeTrackingGroupRecPtr tracking;
    NodeRecPtr                         node;
};

TEST_F(LastVisibleTimeTrackingGroupGLTest, EachRenderThatEntersTheCoreStampsItsTime)
{
    fakeNow = 2500;
    render();
    EXPECT_EQ(tracking->getTimeStamp(), 2500u);
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0)) << "the children are drawn as in a group";

    // The clock is not monotonic: a clock set back gives a smaller stamp.
    fakeNow = 2000;
    render();
    EXPECT_EQ(tracking->getTimeStamp(), 2000u);
}

TEST_F(LastVisibleTimeTrackingGroupGLTest, ATraversalThatDoesNotEnterTheNodeLeavesTheStamp)
{
    render();
    // A mask of 0 shuts the node out of the traversal. The clock moves on to 9000, so a stamp
    // still at 1000 shows that the core was not entered.
    node->setTravMask(0);
    fakeNow = 9000;
    render();
    EXPECT_EQ(tracking->getTimeStamp(), 1000u);
}

TEST_F(LastVisibleTimeTrackingGroupGLTest, TwoRendersInOneMillisecondBothRecordTheChange)
{
    render();
    // Committing empties the changed mask, so whatever is set afterwards comes from the second
    // render alone.
    commitChanges();
    EXPECT_EQ(tracking->getChangedMask(), 0u);
    render();
    EXPECT_EQ(tracking->getTimeStamp(), 1000u);
    // The clock stands still and the value stays 1000, yet the field must be marked as changed:
    // the write may not be skipped because the value is equal.
    EXPECT_EQ(tracking->getChangedMask() & LastVisibleTimeTrackingGroup::TimeStampFieldMask,
              LastVisibleTimeTrackingGroup::TimeStampFieldMask);
}

TEST_F(LastVisibleTimeTrackingGroupGLTest, ANewCoreCarriesItsCreationTimeAndACopyItsSourcesStamp)
{
    fakeNow                                 = 4242;
    LastVisibleTimeTrackingGroupRecPtr made = LastVisibleTimeTrackingGroup::createEmpty();
    EXPECT_EQ(made->getTimeStamp(), 4242u);
    EXPECT_EQ(made->getChangedMask(), LastVisibleTimeTrackingGroup::TimeStampFieldMask);

    // Moving the clock before copying tells the two outcomes apart: 4242 is the source's stamp,
    // 5000 would be a new one.
    fakeNow                                 = 5000;
    LastVisibleTimeTrackingGroupRecPtr copy = dynamic_pointer_cast<LastVisibleTimeTrackingGroup>(made->shallowCopy());
    EXPECT_EQ(copy->getTimeStamp(), 4242u);

    // The system clock: milliseconds since 1970.
    LastVisibleTimeTrackingGroup::setClock(nullptr);
    // Reading the clock on both sides brackets the value. Cutting all three to whole milliseconds
    // keeps their order, so equal values pass too.
    const auto   before = std::chrono::system_clock::now();
    const UInt64 now    = LastVisibleTimeTrackingGroup::systemClock();
    const auto   after  = std::chrono::system_clock::now();
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    EXPECT_GE(now, UInt64(duration_cast<milliseconds>(before.time_since_epoch()).count()));
    EXPECT_LE(now, UInt64(duration_cast<milliseconds>(after.time_since_epoch()).count()));
    LastVisibleTimeTrackingGroupRecPtr fresh = LastVisibleTimeTrackingGroup::create();
    // The bound lies far above the small times of the fake clock, so passing it shows that create
    // uses the system clock again.
    EXPECT_GT(fresh->getTimeStamp(), UInt64(1600000000000ull));
    EXPECT_LE(fresh->getTimeStamp(), LastVisibleTimeTrackingGroup::systemClock());
}

} // namespace
