/*
 * Checks the library naming on this platform, the search of a folder for libraries, and how a
 * failed load is reported. No library is really loaded: the search works on small text files in a
 * temporary folder.
 */
#include "SharedLibrary.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(SharedLibrary, PlatformConventions)
{
    EXPECT_EQ(Util::SharedLibrary::getPrefix(), "");
    EXPECT_EQ(Util::SharedLibrary::getSuffix(), ".so");
}

TEST(SharedLibrary, FindsOnlyFilesWithExactSuffix)
{
    const VyrTest::TempDir temp;
    const fs::path& dir = temp.path();
    // A folder with the right suffix must be passed over, as must the upper-case suffix and the
    // versioned name below.
    fs::create_directories(dir / "folder.so");
    for (const char* name : {"a.so", "B.SO", "c.so.1", "d.txt"})
        std::ofstream(dir / name) << "x";

    std::vector<std::string> found = Util::findSharedLibraries(dir.string());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (dir / "a.so").string());
    // A missing folder gives an empty list.
    EXPECT_TRUE(Util::findSharedLibraries((dir / "missing").string()).empty());
}

TEST(SharedLibrary, OpenFailureGivesNullAndReason)
{
    EXPECT_EQ(Util::SharedLibrary::open("/nonexistent/library.so"), nullptr);
    EXPECT_FALSE(Util::SharedLibrary::getLastError().empty());
    EXPECT_EQ(Util::SharedLibrary::getSymbol(nullptr, "x"), nullptr);
}

} // namespace
