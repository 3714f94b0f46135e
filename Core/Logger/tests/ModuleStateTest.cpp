/*
 * Checks the module tag and current logger, which are process-wide and keep the first value they
 * are given. The tests of first assignment therefore need a process in which neither has been set
 * before, while the null argument test only compares two calls with each other.
 */
#include "LogCapture.h"
#include "Logger.h"

#include <gtest/gtest.h>

namespace {

using Logger::PrivateUtil::getLogger;
using Logger::PrivateUtil::getModuleName;

TEST(ModuleState, TagIsSetOnceByFirstNonEmptyText)
{
    EXPECT_EQ(getModuleName(nullptr), "[]");
    EXPECT_EQ(getModuleName(""), "[]");
    EXPECT_EQ(getModuleName("[First]"), "[First]");
    EXPECT_EQ(getModuleName("[Second]"), "[First]");
    EXPECT_EQ(getModuleName(nullptr), "[First]");

    VyrTest::LogCapture capture;
    VLOG_INFO << "tagged";
    EXPECT_TRUE(capture.contains("[First] tagged"));
}

TEST(ModuleState, CurrentLoggerIsSetOnce)
{
    // Both live until the process ends, as a host's logger would.
    static Logger::Kit::MultiplexLogger x, y;
    EXPECT_EQ(getLogger(&x), &x);
    EXPECT_EQ(getLogger(&y), &x);
    // A null argument asks without setting, and the current logger takes precedence over the
    // module's own.
    EXPECT_EQ(getLogger(nullptr), &x);

    VyrTest::LogCapture onX(&x);
    VyrTest::LogCapture onY(&y);
    VLOG_INFO << "goes to x";
    EXPECT_TRUE(onX.contains("goes to x"));
    EXPECT_FALSE(onY.contains("goes to x"));
}

TEST(ModuleState, NullArgumentCreatesModuleLoggerOnce)
{
    Logger::Kit::MultiplexLogger* first = getLogger(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getLogger(nullptr), first);
}

} // namespace
