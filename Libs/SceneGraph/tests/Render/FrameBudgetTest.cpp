// The frame budget as bookkeeping: what fits is spent and what does not is refused whole and
// told once per container, targets are charged once per frame, the target bytes follow the
// window's pixels, and a new frame starts from nothing.
#include "OSGFrameBudget.h"
#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGTargetFormats.h"

#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

TEST(FrameBudget, TheDefaultsLetTheViewsAUserBuildsDrawTheirStages)
{
    FrameBudget budget;
    // Half the machine's memory, whatever the window (the tests run without an address-space
    // limit).
    const UInt64 halfTheMemory = UInt64(::sysconf(_SC_PHYS_PAGES)) * UInt64(::sysconf(_SC_PAGESIZE)) / 2;
    budget.setFramePixels(64 * 64);
    EXPECT_EQ(budget.getFrameLimit(FrameBudget::TargetBytes), halfTheMemory);
    // 1920 x 1080: five colour-mapping stages, or four and an HDR stage (bench/colormapping).
    budget.setFramePixels(1920 * 1080);
    EXPECT_GE(budget.getFrameLimit(FrameBudget::TargetBytes), UInt64(712) << 20);
    // 11520 x 2160: the splatting stage's targets take 224 bytes a pixel, on any machine.
    budget.setFramePixels(UInt64(3 * 3840) * 2160);
    EXPECT_GE(budget.getFrameLimit(FrameBudget::TargetBytes), UInt64(224) * 3 * 3840 * 2160);
    // The splatting stage's 16 iterations with grid culling draw 80 passes.
    EXPECT_GE(budget.getFrameLimit(FrameBudget::Passes), 80u);
    EXPECT_GE(budget.getFrameLimit(FrameBudget::Programs), 14u);
}

// The target bytes that a budget made in a child process, whose address space is limited to
// `addressSpace`, gives frames of `pixels[i]` window pixels: the budget takes the memory it can count
// on (Util::machineMemoryBytes) when it is made, and the limit lowers that figure on any machine.
// Empty when the child could not tell.
std::vector<UInt64> targetBudgetsUnder(UInt64 addressSpace, const std::vector<UInt64>& pixels)
{
    int ends[2];
    if(::pipe(ends) != 0)
        return {};
    const pid_t pid = ::fork();
    if(pid == 0)
    {
        ::close(ends[0]);
        rlimit space{};
        ::getrlimit(RLIMIT_AS, &space);
        space.rlim_cur = addressSpace;
        // A few bookkeeping calls: a second of processor time is a hang.
        const rlimit cpu{1, 1};
        if(::setrlimit(RLIMIT_AS, &space) != 0 || ::setrlimit(RLIMIT_CPU, &cpu) != 0)
            ::_exit(2);
        FrameBudget budget;
        for(const UInt64 count : pixels)
        {
            budget.setFramePixels(count);
            const UInt64 limit = budget.getFrameLimit(FrameBudget::TargetBytes);
            if(::write(ends[1], &limit, sizeof(limit)) != ssize_t(sizeof(limit)))
                ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::vector<UInt64> limits;
    UInt64              limit = 0;
    while(pid > 0 && ::read(ends[0], &limit, sizeof(limit)) == ssize_t(sizeof(limit)))
        limits.push_back(limit);
    ::close(ends[0]);
    int status = 0;
    if(pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return limits;
}

// On a machine of 1 GiB (or a process limited to it) half the memory is 512 MiB: below the window's
// 320 bytes a pixel from 1,677,722 pixels on, where the pixels decide. What the pixels give is then
// the budget to the byte, whatever the machine the test runs on.
TEST(FrameBudget, WhereThePixelsDecideTheTargetsHave320BytesAWindowPixel)
{
    const UInt64 halfTheMemory = UInt64(512) << 20;
    const struct
    {
        const char* window;
        UInt64      pixels, budget;
    } rows[] = {
        {"64 x 64: half the memory", 64 * 64, halfTheMemory},
        {"one pixel short of where the pixels decide", 1677721, halfTheMemory},
        {"where the pixels decide", 1677722, 1677722 * UInt64(320)},
        {"1920 x 1080", 1920 * 1080, UInt64(1920) * 1080 * 320},
        {"three screens of 3840 x 2160", UInt64(3 * 3840) * 2160, UInt64(3 * 3840) * 2160 * 320},
    };
    std::vector<UInt64> pixels;
    for(const auto& row : rows)
        pixels.push_back(row.pixels);
    const std::vector<UInt64> budgets = targetBudgetsUnder(UInt64(1) << 30, pixels);
    ASSERT_EQ(budgets.size(), pixels.size()) << "the child process could not tell";
    for(std::size_t i = 0; i < budgets.size(); ++i)
        EXPECT_EQ(budgets[i], rows[i].budget) << rows[i].window;
}

TEST(FrameBudget, WhatFitsIsSpentAndTheRestIsRefusedWholeAndToldOncePerContainer)
{
    struct Case
    {
        FrameBudget::Kind kind;
        UInt64            limit;
    } cases[] = {{FrameBudget::Passes, 10}, {FrameBudget::Programs, 3}, {FrameBudget::TextPixels, 1000}};
    for(const Case& c : cases)
    {
        SCOPED_TRACE(FrameBudget::getKindName(c.kind));
        FrameBudget budget;
        budget.setLimit(c.kind, c.limit);
        GroupRecPtr first = Group::create(), second = Group::create();
        setName(first, "first");
        SceneGraphLogCapture log;
        budget.startFrame();
        EXPECT_TRUE(budget.charge(first, c.kind, c.limit - 1));
        EXPECT_TRUE(budget.charge(first, c.kind, 1)) << "exactly at the budget";
        EXPECT_TRUE(log.pieces().empty());
        EXPECT_FALSE(budget.charge(second, c.kind, 1)) << "one past it";
        EXPECT_FALSE(budget.charge(second, c.kind, std::numeric_limits<UInt64>::max()));
        EXPECT_EQ(budget.getSpent(c.kind), c.limit) << "a refused charge spends nothing";
        ASSERT_EQ(log.pieces().size(), 1u) << ::testing::PrintToString(log.pieces());
        EXPECT_NE(log.pieces()[0].find("Group #"), std::string::npos) << log.pieces()[0];
        EXPECT_NE(log.pieces()[0].find("budget of " + std::to_string(c.limit)), std::string::npos) << log.pieces()[0];
        EXPECT_NE(log.pieces()[0].find(FrameBudget::getKindName(c.kind)), std::string::npos);

        // The next frame starts from nothing; the same refusal is not told again.
        budget.startFrame();
        EXPECT_EQ(budget.getSpent(c.kind), 0u);
        EXPECT_TRUE(budget.charge(first, c.kind, c.limit));
        EXPECT_FALSE(budget.charge(second, c.kind, 1));
        EXPECT_EQ(log.pieces().size(), 1u);
        forgetWarningsFor(second.get());
    }
}

TEST(FrameBudget, TargetsFollowTheWindowAndAreChargedOncePerFrame)
{
    FrameBudget budget;
    budget.setTargetBytesPerPixel(10);
    budget.setMinTargetBytes(100);
    budget.setFramePixels(50);
    EXPECT_EQ(budget.getFrameLimit(FrameBudget::TargetBytes), 500u);
    budget.setFramePixels(5);
    EXPECT_EQ(budget.getFrameLimit(FrameBudget::TargetBytes), 100u) << "at least the least";
    budget.setFramePixels(std::numeric_limits<UInt64>::max() / 2);
    EXPECT_EQ(budget.getFrameLimit(FrameBudget::TargetBytes), std::numeric_limits<UInt64>::max()) << "saturates";
    budget.setFramePixels(50);

    GroupRecPtr          owner = Group::create();
    const int            a = 0, b = 0, c = 0;
    const void*          ab[]      = {&a, &b};
    const UInt64         abBytes[] = {200, 300};
    SceneGraphLogCapture log;
    budget.startFrame();
    EXPECT_TRUE(budget.chargeTargets(owner, ab, abBytes, 2));
    EXPECT_EQ(budget.getSpent(FrameBudget::TargetBytes), 500u);
    EXPECT_TRUE(budget.chargeTargets(owner, ab, abBytes, 2)) << "drawn into again in the same frame: free";
    const void*  bc[]      = {&b, &c};
    const UInt64 bcBytes[] = {300, 1};
    EXPECT_FALSE(budget.chargeTargets(owner, bc, bcBytes, 2)) << "only the new target counts, and it does not fit";
    EXPECT_FALSE(budget.isCharged(&c)) << "all or none";
    EXPECT_EQ(log.pieces().size(), 1u);

    budget.startFrame();
    EXPECT_FALSE(budget.isCharged(&a));
    EXPECT_TRUE(budget.chargeTargets(owner, bc, bcBytes, 2));
    EXPECT_EQ(budget.getSpent(FrameBudget::TargetBytes), 301u);
}

TEST(TargetFormats, ColourRenderableFormatsAndTheirBytes)
{
    struct Case
    {
        GLenum format;
        bool   colour;
        UInt32 bytes;
    } cases[] = {
        {GL_RGBA8, true, 4},
        {GL_RGB, true, 4},
        {GL_RGBA16F, true, 8},
        {GL_RGBA32F, true, 16},
        {GL_RGB32F, true, 16},
        {GL_R11F_G11F_B10F, true, 4},
        {GL_RGB10_A2, true, 4},
        {GL_RGBA16, true, 8},
        {GL_RG32UI, true, 8},
        {GL_SRGB8_ALPHA8, true, 4},
        {GL_R8, true, 1},
        {GL_DEPTH24_STENCIL8, false, 4},
        {GL_DEPTH_COMPONENT24, false, 4},
        {GL_RGB9_E5, false, 4},
        {GL_RGBA8_SNORM, false, 4},
        {0x1234, false, 16}, // no format: charged as the largest
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(isColorRenderableFormat(c.format), c.colour);
        EXPECT_EQ(getTargetFormatBytes(c.format), c.bytes);
    }
    EXPECT_EQ(getTargetBytes(GL_RGBA32F, 8192, 8192), UInt64(1) << 30);
    EXPECT_EQ(getTargetBytes(GL_RGBA32F, ~UInt64(0), ~UInt64(0)), ~UInt64(0)) << "saturates";
}

} // namespace
