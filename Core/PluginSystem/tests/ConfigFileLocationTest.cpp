/*
 * Checks how the default and user paths are put together and which of the two resolve() picks,
 * using a temporary folder for the cases that depend on existing files.
 */
#include "ConfigFileLocation.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigFileLocation, Paths)
{
    // The suffix "_2" goes into the user folder only, and the "/app/.." part is kept as given, not
    // normalised.
    const ConfigFileLocation location("/app/../config/default", "/data/user", "binding.xml", "Scenescope", "_2");
    EXPECT_EQ(location.getDefaultPath(), "/app/../config/default/Scenescope/binding.xml");
    EXPECT_EQ(location.getUserPath(), "/data/user/Scenescope_2/binding.xml");
    EXPECT_EQ(location.getDefaultPath("other.xml"), "/app/../config/default/Scenescope/other.xml");
    EXPECT_EQ(location.getUserPath("other.xml"), "/data/user/Scenescope_2/other.xml");
    EXPECT_TRUE(location.isValid());
    EXPECT_FALSE(ConfigFileLocation("", "/u", "f", "p").isValid());
    EXPECT_FALSE(ConfigFileLocation("/d", "/u", "f", "").isValid());
}

TEST(ConfigFileLocation, ResolvePrefersAnExistingUserEntry)
{
    VyrTest::TempDir dir;
    const ConfigFileLocation location(dir.str() + "/default", dir.str() + "/user", "Selection.xml", "Pickmark");
    // Neither path exists yet, so the flag alone decides; once the user entry exists, false leads
    // to it as well.
    EXPECT_EQ(location.resolve(false), location.getDefaultPath());
    EXPECT_EQ(location.resolve(true), location.getUserPath());
    // Any kind of entry counts, a folder too.
    std::filesystem::create_directories(location.getUserPath());
    EXPECT_EQ(location.resolve(false), location.getUserPath());
}

} // namespace
