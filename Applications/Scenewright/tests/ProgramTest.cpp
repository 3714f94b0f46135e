// Runs the real viewer program (under the test's X server) and checks how it starts, shows its
// window and ends. Most runs use a copy of the program in a tree of the test's own (bin/ with the
// chosen test plug-ins in Plugins/ beside it); there TestContributor's probe reports the shown
// window, takes a screenshot of it and quits through File > Exit.

#include "ChildProcess.h"
#include "NavigationScript.h"
#include "ProgramTree.h"
#include "SlowMachine.h"
#include "TempDir.h"
#include "X11Window.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using VyrTest::reportHas;

// A quad over the whole view whose program loops as often as the file's "n" says over 100 sines a
// pixel: 65,535 times takes the driver hours over a window, and its trial passes its bound.
const char* const HeavyLoopScene = R"(#VYR-OSG 1 ascii

Node @1
{
    children =
    core = @2
}

Geometry @2
{
    material = @3
    types = @6
    lengths = @7
    properties = @8
}

ChunkMaterial @3
{
    chunks = @4
}

SimpleSHLChunk @4
{
    attachments = 0:@9
    vertexProgram = "void main() { gl_Position = ftransform(); }"
    fragmentProgram = "uniform int n;
void main() {
  float r = gl_FragCoord.x;
  for(int i = 0; i < n; ++i) {
    for(int j = 0; j < 100; ++j)
      r = sin(r + float(j));
  }
  gl_FragColor = vec4(0.0, 1.0, clamp(r, 0.0, 0.001), 1.0);
}"
    variables = @5
}

ShaderProgramVariables @5
{
    variables = "n" int 65535
}

GeoUInt8Property @6
{
    values = 7
}

GeoUInt32Property @7
{
    values = 4
}

GeoPnt3fProperty @8
{
    values = -4 -4 -4, 4 -4 -4, 4 4 -4, -4 4 -4
}

Name @9
{
    name = "heavy loop"
}
)";

class Program : public ::testing::Test
{
protected:
    // A private data folder (for "config.ini") and temporary folder (for the log file).
    ChildProcess::Environment environment() const
    {
        return {{"XDG_DATA_HOME", (dir.path() / "data").string()}, {"TEMP", (dir.path() / "temp").string()}};
    }
    std::string configFile() const
    {
        return (dir.path() / "data" / "Quendel Qel" / "Scenewright" / "config.ini").string();
    }
    std::unique_ptr<ChildProcess> run(const std::vector<std::string>& args,
                                      const std::string& program = SCENEWRIGHT_PROGRAM,
                                      ChildProcess::Environment extra = {}) const
    {
        fs::create_directories(dir.path() / "temp");
        ChildProcess::Environment env = environment();
        env.insert(env.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(program, args, env, dir.str());
    }
    std::string logFile() const
    {
        for (const auto& entry : fs::directory_iterator(dir.path() / "temp"))
            if (entry.path().filename().string().rfind("#Vyr_", 0) == 0)
                return entry.path().string();
        return {};
    }

    // A copy of the program in <dir>/tree/bin with the given libraries in <dir>/tree/Plugins.
    std::string programTree(const std::vector<std::string>& libraries) const
    {
        return VyrTest::programTree(dir.path() / "tree", SCENEWRIGHT_PROGRAM, "Scenewright", libraries);
    }

    // Runs the program of a tree with the probe; the probe's report as "key" -> lines.
    std::multimap<std::string, std::string> runProbed(const std::string& program, std::string& errors) const
    {
        const fs::path probe = dir.path() / "probe";
        fs::create_directories(probe);
        auto process = run({}, program, {{"VYR_TEST_WINDOW_PROBE", probe.string()}});
        const int exitCode = process->wait(30);
        errors = process->standardError();
        EXPECT_EQ(exitCode, 0) << errors;
        return VyrTest::readProbeReport((probe / "report.txt").string());
    }

    // A window that drew something: several colours, none covering almost everything.
    static void expectNotBlank(const std::string& screenshot)
    {
        const QImage image(QString::fromStdString(screenshot));
        ASSERT_FALSE(image.isNull()) << screenshot;
        EXPECT_GE(image.width(), 200);
        EXPECT_GE(image.height(), 200);
        std::map<QRgb, int> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++colours[image.pixel(x, y)];
        int dominant = 0;
        for (const auto& entry : colours)
            dominant = std::max(dominant, entry.second);
        EXPECT_GE(colours.size(), 3u);
        EXPECT_LT(dominant, image.width() * image.height() * 95 / 100);
    }

    VyrTest::TempDir dir;
};

TEST_F(Program, HelpPrintsOptionsAndExitsWithZero)
{
    dir.write("data/Quendel Qel/Scenewright/config.ini", "broken line\n");
    auto program = run({"--help"});
    ASSERT_EQ(program->wait(20), 0) << program->standardError();
    const std::string out = program->standardOutput();
    for (const char* text : {"Allowed options", "--fullscreen", "--loadFile", "--response-file", "--debug", "--help"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    EXPECT_EQ(VyrTest::readFile(configFile()), "broken line\n");
}

TEST_F(Program, ParseErrorsExitWithOne)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string config;
        const char* logged;
    };
    const Case cases[] = {
        {{}, "fullscreen=\nthis is no option line\n", "Error in config file: "},
        {{"--bogus"}, "", "Error: "},
        {{"model.ply"}, "", "Error: unrecognised option 'model.ply' (a file to open is given as --loadFile model.ply)"},
    };
    for (const Case& c : cases) {
        dir.write("data/Quendel Qel/Scenewright/config.ini", c.config);
        auto program = run(c.args);
        EXPECT_EQ(program->wait(20), 1) << c.logged;
        EXPECT_NE(program->standardError().find(c.logged), std::string::npos) << program->standardError();
        // Nothing is written back: the user's file stays as it was.
        EXPECT_EQ(VyrTest::readFile(configFile()), c.config);
    }
}

TEST_F(Program, ShowsEveryContributionWithoutViewerAndQuitsFromItsMenu)
{
    // No viewer, no selection plug-in, and a library that makes the scene graph's start fail.
    std::string errors;
    const auto report = runProbed(programTree({TEST_WINDOW_CONTRIBUTIONS, TEST_FAILING_SCENE_GRAPH_INIT}), errors);
    EXPECT_NE(errors.find("ERROR"), std::string::npos);
    for (const char* logged : {"OSG::osgInit() failed.", "Failed to get the default viewer plugin from kernel.",
                               "Pickmark not found.", "writing config file", "Destroy TestContributor..."})
        EXPECT_NE(errors.find(logged), std::string::npos) << logged << "\n" << errors;
    EXPECT_LT(errors.find("writing config file"), errors.find("Destroy TestContributor..."));

    EXPECT_TRUE(reportHas(report, "title", "Vyr - Velmora"));
    // The centre stays the form's empty widget.
    EXPECT_TRUE(reportHas(report, "central", "m_centralWidget"));
    // Plug-in docks start hidden in the right area (2); the console's dock is shown at the bottom (8).
    for (const char* dock : {"Alpha Panel|hidden|2", "Beta Panel|hidden|2", "Gamma Panel|hidden|2",
                             "Developer forgot to give the widget a title|hidden|2", "System|shown|8"})
        EXPECT_TRUE(reportHas(report, "dock", dock)) << dock;
    for (const char* toolBar : {"m_MainToolBar|System|shown", "TestContributor|TestContributor|shown",
                                "SecondTools|TestSecondContributor|shown"})
        EXPECT_TRUE(reportHas(report, "toolbar", toolBar)) << toolBar;
    for (const char* menu : {"File/Exit", "File/Load in New Vieport", "View/TestContributor/Beta Panel",
                             "Plugins/TestContributor/Contributor Menu/Contributor Item",
                             "Plugins/TestSecondContributor/Second B/Second B Item", "Window/Full Screen"})
        EXPECT_TRUE(reportHas(report, "menu", menu)) << menu;
    EXPECT_TRUE(reportHas(report, "status", "Contributor status"));
    expectNotBlank((dir.path() / "probe" / "window.png").string());
}

// A user who starts the program from a desktop launcher sees no standard error: the log file
// (and the console, which shows it) must name every start-up problem.
TEST_F(Program, TheLogFileNamesEveryStartUpProblemInOrder)
{
    dir.write("data/Quendel Qel/Scenewright/config.ini", "no.such.key=1\n");
    const std::string program = programTree({TEST_WINDOW_CONTRIBUTIONS, TEST_NOT_A_PLUGIN, TEST_MISMATCH_PLUGIN});
    dir.write("tree/Plugins/broken.so", "this is no library");
    std::string errors;
    runProbed(program, errors);

    const std::string log = VyrTest::readFile(logFile());
    for (const char* problem : {"TestNotAPlugin.so is not a plugin.", "TestMismatchPlugin.so runtime mismatch.",
                                "Failed loading", "broken.so", "Unknown option no.such.key encountered in config file"})
        EXPECT_NE(log.find(problem), std::string::npos) << problem << "\n" << log;

    // Every line standard error got up to the last start-up problem is in the file, in order.
    std::vector<std::string> early;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        for (const char* level : {"TRACE ", "DEBUG ", "INFO ", "WARN ", "ERROR ", "FATAL "})
            if (line.rfind(level, 0) == 0)
                early.push_back(line);
        if (line.find("Unknown option no.such.key") != std::string::npos)
            break;
    }
    ASSERT_GE(early.size(), 4u) << errors;
    std::size_t at = 0;
    for (const std::string& line : early) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

TEST_F(Program, AViewerPluginBecomesTheCentralWidget)
{
    std::string errors;
    const auto report =
        runProbed(programTree({TEST_WINDOW_CONTRIBUTIONS, TEST_WINDOW_VIEWER, TEST_WINDOW_SERVICES}), errors);
    EXPECT_TRUE(reportHas(report, "central", "ViewerContainer"));
    EXPECT_TRUE(reportHas(report, "dock", "Test Viewer Panel|hidden|2"));
    EXPECT_FALSE(reportHas(report, "dock", "Test Viewer|hidden|2"));
    EXPECT_EQ(errors.find("Failed to get the default viewer plugin"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Pickmark not found."), std::string::npos) << errors;
    EXPECT_NE(errors.find("TestCall TestPickmark releaseModels"), std::string::npos) << errors;
    expectNotBlank((dir.path() / "probe" / "window.png").string());
}

// The viewer's start pose looks from the origin down -z: a model at z = -4 fills the view's centre.
TEST_F(Program, TheViewerShowsALoadedPointCloudFileAndMeshFile)
{
    const fs::path ply = dir.path() / "quad.ply";
    {
        std::ofstream out(ply);
        out << VyrTest::RedQuadPly;
    }
    const fs::path obj = dir.path() / "quad.obj";
    {
        std::ofstream out(obj);
        out << "v -1 -1 -4\nv 1 -1 -4\nv 1 1 -4\nv -1 1 -4\nf 1 2 3 4\n";
    }
    const std::string program =
        programTree({SCENESCOPE_PLUGIN, CLOUDSIP_PLUGIN, SCENESIP_PLUGIN, TEST_WINDOW_CONTRIBUTIONS});
    const fs::path probe = dir.path() / "probe";
    fs::create_directories(probe);
    for (const fs::path& model : {ply, obj}) {
        fs::remove(probe / "view.png");
        auto process = run({"--loadFile", model.string()}, program, {{"VYR_TEST_WINDOW_PROBE", probe.string()}});
        ASSERT_EQ(process->wait(30), 0) << process->standardError();
        const QImage view(QString::fromStdString((probe / "view.png").string()));
        ASSERT_FALSE(view.isNull()) << model << "\n" << process->standardError();
        ASSERT_GE(view.width(), 100);
        // The background is a vertical gradient: beside the model, the same row shows only it.
        const QColor centre = view.pixelColor(view.width() / 2, view.height() / 2);
        const QColor beside = view.pixelColor(view.width() / 40, view.height() / 2);
        EXPECT_GT(std::abs(centre.red() - beside.red()) + std::abs(centre.green() - beside.green()), 20)
            << model << ": centre " << centre.name().toStdString() << ", beside " << beside.name().toStdString();
        if (model == ply) {
            EXPECT_GT(centre.red(), centre.green() + 100) << centre.name().toStdString();
        }
    }
}

// With the navigation and selection plug-ins, a cube at the origin is framed after loading and follows
// the mouse, the resets and the gizmo's views; a click still selects.
TEST_F(Program, TheNavigationFramesTheLoadedModelAndFollowsTheMouse)
{
    const fs::path ply = dir.path() / "cube.ply";
    dir.write("cube.ply", VyrTest::colouredCubePly());
    dir.write("script.txt", VyrTest::navigationScript("left"));
    dir.write("data/Quendel Qel/Scenewright/user/CoordinateSystemOverlay/binding.xml", VyrTest::gizmoViewKeys());
    const std::string program = programTree(
        {SCENESCOPE_PLUGIN, CLOUDSIP_PLUGIN, PICKMARK_PLUGIN, NAVIGATION_PLUGIN, TEST_WINDOW_CONTRIBUTIONS});
    // The shipped bindings beside the program, as installed.
    fs::copy(VYR_CONFIG_DIR, dir.path() / "tree" / "config", fs::copy_options::recursive);
    const fs::path probe = dir.path() / "probe";
    fs::create_directories(probe);
    auto process = run(
        {"--loadFile", ply.string()}, program,
        {{"VYR_TEST_WINDOW_PROBE", probe.string()}, {"VYR_TEST_WINDOW_SCRIPT", (dir.path() / "script.txt").string()}});
    ASSERT_EQ(process->wait(60), 0) << process->standardError();
    EXPECT_EQ(process->standardError().find("Probe: cannot play"), std::string::npos) << process->standardError();
    VyrTest::expectNavigated(probe);
}

// "Load in New Vieport" opens a scene in a second viewer beside the first: each view goes on drawing
// its own model, framed by the navigation.
TEST_F(Program, LoadInNewViewportLeavesBothViewsDrawingTheirModels)
{
    dir.write("red.ply", VyrTest::RedQuadPly);
    dir.write("grey.obj", "v -1 -1 -4\nv 1 -1 -4\nv 1 1 -4\nv -1 1 -4\nf 1 2 3 4\n");
    dir.write("script.txt", "file " + (dir.path() / "grey.obj").string()
                                + "\naction Load in New Vieport\nshot first 0\nshot second 1\n");
    const std::string program = programTree({SCENESCOPE_PLUGIN, CLOUDSIP_PLUGIN, SCENESIP_PLUGIN, PICKMARK_PLUGIN,
                                             NAVIGATION_PLUGIN, TEST_WINDOW_CONTRIBUTIONS});
    const fs::path probe = dir.path() / "probe";
    fs::create_directories(probe);
    auto process = run(
        {"--loadFile", (dir.path() / "red.ply").string()}, program,
        {{"VYR_TEST_WINDOW_PROBE", probe.string()}, {"VYR_TEST_WINDOW_SCRIPT", (dir.path() / "script.txt").string()}});
    ASSERT_EQ(process->wait(60), 0) << process->standardError();
    const std::string errors = process->standardError();
    EXPECT_EQ(errors.find("Probe: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("Creating OSGModel ScenewrightModel_0"), std::string::npos) << errors;

    const QImage first(QString::fromStdString((probe / "first.png").string()));
    const QImage second(QString::fromStdString((probe / "second.png").string()));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    const QColor red = first.pixelColor(first.width() / 2, first.height() / 2);
    EXPECT_GT(red.red(), red.green() + 100) << red.name().toStdString();
    // The grey quad over the background's gradient: the same row beside it shows only the gradient.
    const QColor quad = second.pixelColor(second.width() / 2, second.height() / 2);
    const QColor beside = second.pixelColor(second.width() / 40, second.height() / 2);
    EXPECT_GT(std::abs(quad.red() - beside.red()), 20)
        << quad.name().toStdString() << " beside " << beside.name().toStdString();
    EXPECT_LT(std::abs(quad.red() - quad.green()), 20) << quad.name().toStdString();
}

// A hand-edited "binding.xml" with one bad value is refused at the start and the shipped bindings
// stand in; the bindings written at Exit are those and keep the user's file beside them, and the
// next start reads what was written.
TEST_F(Program, ABindingFileRefusedAtTheStartIsKeptAtExitAndTheWrittenOneIsReadNext)
{
    std::string mine = VyrTest::readFile(std::string(VYR_CONFIG_DIR) + "/default/Scenescope/binding.xml");
    ASSERT_NE(mine.find("<m_key>"), std::string::npos);
    mine.replace(mine.find("<m_key>"), 7, "<m_key>x");
    const std::string user = dir.write("data/Quendel Qel/Scenewright/user/Scenescope/binding.xml", mine);
    const std::string program = programTree({SCENESCOPE_PLUGIN, TEST_WINDOW_CONTRIBUTIONS});
    fs::copy(VYR_CONFIG_DIR, dir.path() / "tree" / "config", fs::copy_options::recursive);

    std::string errors;
    runProbed(program, errors);
    EXPECT_NE(errors.find("Failed loading '" + user + "'"), std::string::npos) << errors;
    EXPECT_EQ(VyrTest::readFile(user + ".refused"), mine);
    const std::size_t warning =
        errors.find("'" + user + "' was refused when it was read; it is kept as '" + user + ".refused'");
    ASSERT_NE(warning, std::string::npos) << errors;
    EXPECT_EQ(errors.rfind("WARN ", warning), errors.rfind('\n', warning) + 1) << errors;
    EXPECT_NE(errors.find("The bindings of '" + user + "' are not read; the defaults of '"), std::string::npos)
        << errors;
    const std::string written = VyrTest::readFile(user);
    for (const char* key : {"<m_key>87</m_key>", "<m_key>83</m_key>"})
        EXPECT_NE(written.find(key), std::string::npos) << key << "\n" << written;

    runProbed(program, errors);
    for (const std::string& refusal : {"Failed loading '" + user, "XML exception for '" + user, user + "' was refused"})
        EXPECT_EQ(errors.find(refusal), std::string::npos) << refusal << "\n" << errors;
    EXPECT_FALSE(fs::exists(user + ".refused.2"));
}

// The window's drawing waits while a shader program is tried, and a close request sent meanwhile is
// not lost: the program ends cleanly, and its trial's helper with it. When the trial ended first, the
// log names the program as not compiled for it, and the view drew its frame with fixed function.
TEST_F(Program, ACloseRequestDuringAShaderTrialEndsTheProgram)
{
    const std::string scene = dir.write("heavy.osg", HeavyLoopScene);
    const std::string program = programTree({SCENESCOPE_PLUGIN, SCENESIP_PLUGIN});
    auto process = run({"--loadFile", scene}, program);

    // The helper's start and its own first program take it some 0.1 s of processor time (a
    // sanitized one up to five times that): past 2 s it is trying the file's program, whose trial
    // takes it 30 s (a sanitized one 90 s or more).
    pid_t helper = 0;
    const auto lastResort = std::chrono::steady_clock::now() + std::chrono::seconds(VyrTest::ClockLastResortSeconds);
    while (process->isRunning() && std::chrono::steady_clock::now() < lastResort
           && process->standardError().find(" is not compiled") == std::string::npos) {
        helper = process->childNamed("OSGShaderTrial");
        if (helper != 0 && VyrTest::processorSeconds(helper) >= 2.0)
            break;
        helper = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(helper, 0) << process->standardError();
    ASSERT_EQ(process->standardError().find(" is not compiled"), std::string::npos) << process->standardError();
    ASSERT_TRUE(closeWindowByTitle("Vyr - Velmora", VyrTest::WindowWaitMilliseconds)) << process->standardError();
    // The close is taken once the trial ends: within the helper's minute of processor time, or as
    // much more as a sanitized helper's bounds are (waited for by what it uses: a busy machine
    // stretches a sanitized trial past the clock's last resort).
    ASSERT_TRUE(VyrTest::endsWithinProcessorTime(helper, 60 * VyrTest::SanitizedSlowdown)) << process->standardError();
    ASSERT_EQ(process->wait(60 * VyrTest::SanitizedSlowdown), 0) << process->standardError();

    const std::string errors = process->standardError();
    const std::size_t refused = errors.find(" is not compiled");
    if (refused != std::string::npos) {
        EXPECT_NE(errors.find("SimpleSHLChunk 'heavy loop' is not compiled: it took more than "), std::string::npos)
            << errors;
        EXPECT_NE(errors.find("in its trial by the driver; drawing with fixed function.", refused), std::string::npos)
            << errors;
        EXPECT_NE(errors.find("First frame of Scenescope_Default drawn.", refused), std::string::npos) << errors;
    }
    EXPECT_EQ(errors.find(" is not compiled", refused + 1), std::string::npos) << errors;
    EXPECT_NE(errors.find("writing config file"), std::string::npos) << errors;
    // No helper outlives its program (one its parent's end orphaned may wait to be reaped).
    const std::string helperStat = "/proc/" + std::to_string(helper) + "/stat";
    const auto reaped = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (VyrTest::processState(helperStat) != 0 && VyrTest::processState(helperStat) != 'Z'
           && std::chrono::steady_clock::now() < reaped)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const char state = VyrTest::processState(helperStat);
    EXPECT_TRUE(state == 0 || state == 'Z') << state;
}

TEST_F(Program, StartsFromTheBuildTreeAndShutsDownInOrder)
{
    auto program = run({"--fullscreen", "--loadFile", "scene.osb", "--response-file", "/nonexistent/response"});
    ASSERT_TRUE(closeWindowByTitle("Vyr - Velmora", VyrTest::WindowWaitMilliseconds)) << program->standardError();
    ASSERT_EQ(program->wait(20), 0) << program->standardError();

    const std::string err = program->standardError();
    EXPECT_NE(err.find("Loaded "), std::string::npos) << err;
    EXPECT_NE(err.find("Instantiate Stubkit (UNDEF +0)"), std::string::npos) << err;
    EXPECT_NE(err.find("Could not open response-file /nonexistent/response"), std::string::npos);

    // The log file holds the run from the window's construction to the end of the shutdown.
    const std::string log = VyrTest::readFile(logFile());
    EXPECT_NE(log.find("writing config file "), std::string::npos) << log;
    EXPECT_LT(log.find("writing config file "), log.find("Destroy Stubkit..."));

    // Explicit options are written back, the one-shot "loadFile" is not.
    EXPECT_EQ(VyrTest::readFile(configFile()), "fullscreen=\n");
}

} // namespace
