// Runs the real minimal viewer program (under the test's X server) from a tree of the test's own:
// bin/ with a copy of the program, Plugins/ with the viewer, the readers and the probe plug-in
// (TestContributor), which reports the shown window, takes screenshots of it and quits through
// File > Exit.

#include "ChildProcess.h"
#include "NavigationScript.h"
#include "ProgramTree.h"
#include "TempDir.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using VyrTest::reportHas;

class BlankframeProgram : public ::testing::Test
{
protected:
    // A copy of the program in <dir>/tree/bin with the given libraries in <dir>/tree/Plugins.
    std::string programTree(const std::vector<std::string>& libraries) const
    {
        return VyrTest::programTree(dir.path() / "tree", BLANKFRAME_PROGRAM, "Blankframe", libraries);
    }

    // Runs the program with the probe and a private data folder (for "config.ini") and temporary
    // folder (for the log file); the probe's report as "key" -> values.
    std::multimap<std::string, std::string> runProbed(const std::string& program, const std::vector<std::string>& args)
    {
        fs::create_directories(dir.path() / "temp");
        fs::create_directories(dir.path() / "probe");
        ChildProcess process(program, args,
                             {{"XDG_DATA_HOME", (dir.path() / "data").string()},
                              {"TEMP", (dir.path() / "temp").string()},
                              {"VYR_TEST_WINDOW_PROBE", (dir.path() / "probe").string()}},
                             dir.str());
        exitCode = process.wait(30);
        errors = process.standardError();
        return VyrTest::readProbeReport((dir.path() / "probe" / "report.txt").string());
    }

    std::string logFile() const
    {
        for (const auto& entry : fs::directory_iterator(dir.path() / "temp"))
            if (entry.path().filename().string().rfind("#Harnwick_", 0) == 0)
                return entry.path().string();
        return {};
    }

    VyrTest::TempDir dir;
    int exitCode = -1;
    std::string errors;
};

// The viewer's start pose looks from the origin down -z: a red quad at z = -4 fills the view's centre.
TEST_F(BlankframeProgram, StartsOnAFileShowsItInTheViewerAndLeavesTheFileOutOfTheConfiguration)
{
    const fs::path ply = dir.path() / "quad.ply";
    {
        std::ofstream out(ply);
        out << VyrTest::RedQuadPly;
    }
    const std::string program =
        programTree({SCENESCOPE_PLUGIN, CLOUDSIP_PLUGIN, SCENESIP_PLUGIN, TEST_WINDOW_CONTRIBUTIONS});
    const auto report = runProbed(program, {"--fullscreen", "--loadFile", ply.string()});
    ASSERT_EQ(exitCode, 0) << errors;

    // The form with the viewer in the centre and the plug-ins' contributions around it.
    EXPECT_TRUE(reportHas(report, "title", "Blankframe"));
    EXPECT_TRUE(reportHas(report, "central", "ViewerContainer"));
    EXPECT_TRUE(reportHas(report, "dock", "System|shown|8"));
    for (const char* toolBar : {"m_MainToolBar|System|shown", "TestContributor|TestContributor|shown"})
        EXPECT_TRUE(reportHas(report, "toolbar", toolBar)) << toolBar;
    for (const char* menu :
         {"&File/E&xit", "&Window/Full Screen", "&Plugins/TestContributor/Contributor Menu/Contributor Item"})
        EXPECT_TRUE(reportHas(report, "menu", menu)) << menu;
    EXPECT_TRUE(reportHas(report, "status", "Contributor status"));
    EXPECT_EQ(errors.find("Failed to get the default viewer plugin"), std::string::npos) << errors;

    const QImage view(QString::fromStdString((dir.path() / "probe" / "view.png").string()));
    ASSERT_FALSE(view.isNull()) << errors;
    ASSERT_GE(view.width(), 100);
    // The background is a vertical gradient: beside the model, the same row shows only it.
    const QColor centre = view.pixelColor(view.width() / 2, view.height() / 2);
    const QColor beside = view.pixelColor(view.width() / 40, view.height() / 2);
    EXPECT_GT(std::abs(centre.red() - beside.red()) + std::abs(centre.green() - beside.green()), 20)
        << "centre " << centre.name().toStdString() << ", beside " << beside.name().toStdString();
    EXPECT_GT(centre.red(), centre.green() + 100) << centre.name().toStdString();

    // The program logs under its own prefix, from start-up to the end of the shutdown.
    const std::string log = VyrTest::readFile(logFile());
    EXPECT_NE(log.find("writing config file "), std::string::npos) << log;
    EXPECT_NE(log.find("Destroy "), std::string::npos) << log;

    // The switch is written back; the file to load is not, or every later start would load it again.
    EXPECT_EQ(VyrTest::readFile((dir.path() / "data" / "Quendel Qel" / "Blankframe" / "config.ini").string()),
              "fullscreen=\n");
}

// The navigation in the minimal program, with the rotation bound anew to the right button in the
// user's bindings: the loaded cube is framed, turned by that binding, zoomed and reset; a click selects.
TEST_F(BlankframeProgram, TheNavigationFollowsRemappedBindings)
{
    const fs::path ply = dir.path() / "cube.ply";
    dir.write("cube.ply", VyrTest::colouredCubePly());
    // A left drag first: with the rotation moved away, the left button alone leaves the view.
    dir.write("script.txt", "drag left 0 0 0.5 0.3\n" + VyrTest::navigationScript("right"));
    dir.write("data/Quendel Qel/Blankframe/user/CoordinateSystemOverlay/binding.xml", VyrTest::gizmoViewKeys());
    dir.write("data/Quendel Qel/Blankframe/user/Navigation/binding.xml", VyrTest::rotateOnTheRightButton());
    const std::string program = programTree(
        {SCENESCOPE_PLUGIN, CLOUDSIP_PLUGIN, PICKMARK_PLUGIN, NAVIGATION_PLUGIN, TEST_WINDOW_CONTRIBUTIONS});
    // The shipped bindings beside the program, as installed.
    fs::copy(VYR_CONFIG_DIR, dir.path() / "tree" / "config", fs::copy_options::recursive);
    fs::create_directories(dir.path() / "temp");
    fs::create_directories(dir.path() / "probe");
    ChildProcess process(program, {"--loadFile", ply.string()},
                         {{"XDG_DATA_HOME", (dir.path() / "data").string()},
                          {"TEMP", (dir.path() / "temp").string()},
                          {"VYR_TEST_WINDOW_PROBE", (dir.path() / "probe").string()},
                          {"VYR_TEST_WINDOW_SCRIPT", (dir.path() / "script.txt").string()}},
                         dir.str());
    ASSERT_EQ(process.wait(60), 0) << process.standardError();
    EXPECT_EQ(process.standardError().find("Probe: cannot play"), std::string::npos) << process.standardError();
    VyrTest::expectNavigated(dir.path() / "probe");
}

} // namespace
