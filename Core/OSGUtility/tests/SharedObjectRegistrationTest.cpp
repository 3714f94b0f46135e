// Plug-in libraries are handed to the scene graph from the program's own plug-in folder or from
// the given folders, never from a folder derived from the command line or the current folder.

#include "OSGUSharedObjectRegistration.h"

#include "LogCapture.h"
#include "OSGSharedObjectHandler.h"
#include "TempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Looks a library up by its path string in OpenSG's one shared handler, so the tests spell a path
// as folder first, then file name.
bool registered(const fs::path& library)
{
    return OSG::SharedObjectHandler::the()->findSharedObject(library.string().c_str()) != nullptr;
}

// Runs a body with another current folder.
class CurrentFolder
{
public:
    // The initializer saves the old folder before the body changes it, which is what lets the
    // destructor go back. A folder that can't be entered throws here and leaves the current folder
    // as it was.
    explicit CurrentFolder(const fs::path& folder)
        : m_previous(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(m_previous); }

private:
    fs::path m_previous;
};

TEST(SharedObjectRegistration, DefaultFolderIsBesideTheProgramNotTheCurrentFolder)
{
    // A library planted where "./../Plugins/" of a program started through PATH would point.
    VyrTest::TempDir planted;
    fs::create_directories(planted.path() / "work");
    fs::create_directories(planted.path() / "Plugins");
    const fs::path plantedLibrary = planted.path() / "Plugins" / "planted.so";
    fs::copy_file(fs::path(OSGU_TEST_PLUGIN_DIR) / "OSGUTestLibraryA.so", plantedLibrary);

    const fs::path pluginFolder = QCoreApplication::applicationDirPath().toStdString() + "/../Plugins/";
    // Compares the directories themselves and not their spelling, so the "/../" does no harm. The
    // test stops here if they differ, since the checks below look for the libraries in this
    // folder.
    ASSERT_TRUE(fs::equivalent(pluginFolder, OSGU_TEST_PLUGIN_DIR));
    {
        // From "work", "./../Plugins/" leads to the planted folder, and the program name below has
        // no directory part, as after a start through PATH. The inner scope restores the old
        // folder before `planted` is destroyed.
        CurrentFolder current(planted.path() / "work");
        char program[] = "OSGUtilityTests";
        char* argv[] = {program, nullptr};
        VyrTest::LogCapture capture;
        OSGU::registerSharedObjectFilesWithOpenSG(1, argv, {});
        EXPECT_FALSE(capture.contains("No plugins found"));
    }
    EXPECT_TRUE(registered(pluginFolder / "OSGUTestLibraryA.so"));
    EXPECT_TRUE(registered(pluginFolder / "OSGUTestLibraryB.so"));
    // Asked under both spellings, absolute and relative, because the lookup takes a path string.
    EXPECT_FALSE(registered(plantedLibrary));
    EXPECT_FALSE(registered("./../Plugins/planted.so"));
}

TEST(SharedObjectRegistration, GivenFoldersMissingOnesWarned)
{
    VyrTest::TempDir folder;
    const fs::path library = folder.path() / "libGiven.so";
    fs::copy_file(fs::path(OSGU_TEST_PLUGIN_DIR) / "OSGUTestLibraryB.so", library);
    folder.write("notes.txt", "not a library");

    VyrTest::LogCapture capture;
    // The missing folder comes first, which shows that the search goes on to the next one after
    // the warning.
    OSGU::registerSharedObjectFilesWithOpenSG(0, nullptr, {folder.str() + "/missing", folder.str()});
    EXPECT_EQ(capture.count("Path " + folder.str() + "/missing do not exist!"), 1u);
    // rfind with position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(capture.lines()[0].rfind("WARN", 0), 0u);
    EXPECT_TRUE(registered(library));
    EXPECT_FALSE(registered(folder.path() / "notes.txt"));
}

TEST(SharedObjectRegistration, NoLibrariesLoggedOnce)
{
    VyrTest::TempDir empty;
    VyrTest::LogCapture capture;
    OSGU::registerSharedObjectFilesWithOpenSG(0, nullptr, {empty.str()});
    EXPECT_EQ(capture.count("OSGU::registerSharedObjectFilesWithOpenSG: No plugins found."), 1u);
    const std::string text = capture.find("No plugins found");
    EXPECT_EQ(text.rfind("INFO", 0), 0u);
}

} // namespace
