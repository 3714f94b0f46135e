// Scene files of shader programs read and drawn by a program of their own (ShaderHelperUser)
// whose trial helper fails: one that neither reads nor answers costs the load one hang watch,
// however many programs follow, and is gone once the program has ended; one that ends at its
// first start is started again, and every program draws.
#include "GLTestScenes.h"
#include "ShaderHelperTests.h"
#include "SlowMachine.h"
#include "TempDir.h"

#include "OSGChunkMaterial.h"
#include "OSGMaterialChunk.h"
#include "OSGSceneFileHandler.h"
#include "OSGShaderTrialProcess.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGThread.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

using namespace OSG;
using OSGTest::processEnded;
using OSGTest::startsIn;

namespace
{

using Colour = std::array<int, 3>;

const char* const QuadVertex = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";

std::string fragmentOf(const Colour& colour)
{
    return "#version 120\nvoid main() { gl_FragColor = vec4(" + std::to_string(colour[0] / 255) + ".0, " +
           std::to_string(colour[1] / 255) + ".0, " + std::to_string(colour[2] / 255) + ".0, 1.0); }\n";
}

// A program's vertex and fragment texts.
using Program = std::pair<std::string, std::string>;

// Quads side by side across the view, each drawn by its program with a white unlit material
// under it (what fixed function shows).
NodeTransitPtr quadsOfPrograms(const std::vector<Program>& texts)
{
    NodeRecPtr  root  = OSGTest::makeNamedGroup("programs");
    const float width = 3.6f / float(texts.size());
    for(std::size_t i = 0; i < texts.size(); ++i)
    {
        MaterialChunkRecPtr white = MaterialChunk::create();
        white->setLit(false);
        white->setDiffuse(Color4f(1.f, 1.f, 1.f, 1.f));
        SimpleSHLChunkRecPtr program = SimpleSHLChunk::create();
        program->setVertexProgram(texts[i].first);
        program->setFragmentProgram(texts[i].second);
        ChunkMaterialRecPtr material = ChunkMaterial::create();
        material->addChunk(white);
        material->addChunk(program);
        const float    x0   = -1.8f + width * float(i);
        GeometryRecPtr quad = OSGTest::makeQuadGeo(x0 + 0.05f, -0.6f, x0 + width - 0.05f, 0.6f);
        quad->setMaterial(material);
        root->addChild(NodeRecPtr(OSGTest::makeNodeWith(quad.get())));
    }
    return NodeTransitPtr(root.get());
}

struct Drawing
{
    bool                  ended   = false; // the program ended by itself, with exit code 0
    double                seconds = 0;     // on the clock, from its start to its end
    std::map<Colour, int> colours;         // the pixels of each colour of its picture

    int pixels(const Colour& colour) const
    {
        const auto found = colours.find(colour);
        return found != colours.end() ? found->second : 0;
    }
};

// Runs ShaderHelperUser's `mode` on `scene` with the helper started by `helper`; the program is
// killed at the clock's last resort (it waits on its helper, which takes no processor time when
// hung).
Drawing drawInAProgram(const VyrTest::TempDir& folder, const std::string& scene, std::vector<std::string> helper,
                       const std::string& mode = "draw")
{
    const std::string report = folder.file("report");
    EXPECT_TRUE(folder.holds(report));
    std::vector<std::string> words = {SHADER_HELPER_USER, mode, scene, report};
    words.insert(words.end(), helper.begin(), helper.end());
    std::vector<char*> argv;
    for(std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    Drawing    drawing;
    const auto start = std::chrono::steady_clock::now();
    pid_t      child = 0;
    if(::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    {
        ADD_FAILURE() << "cannot start " << argv[0];
        return drawing;
    }
    int   status = 0;
    pid_t done   = 0;
    while((done = ::waitpid(child, &status, WNOHANG)) == 0 &&
          std::chrono::steady_clock::now() - start < std::chrono::seconds(VyrTest::ClockLastResortSeconds))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    drawing.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if(done == 0)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ADD_FAILURE() << "the program did not end in " << VyrTest::ClockLastResortSeconds << " s";
        return drawing;
    }
    drawing.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(report);
    Colour        colour;
    for(int pixels = 0; in >> colour[0] >> colour[1] >> colour[2] >> pixels;)
        drawing.colours[colour] = pixels;
    return drawing;
}

TEST(ShaderHelperScene, AHelperThatNeitherReadsNorAnswersCostsTheLoadOneWatchAndOutlivesNoProgram)
{
    // Five programs, the first of 2 MB (more than the helper's socket holds) in its vertex
    // stage.
    const std::string    large = OSGTest::twoMebibyteShader("gl_Position = ftransform();");
    std::vector<Program> texts = {{large, fragmentOf({255, 0, 0})}};
    for(int i = 0; i < 4; ++i)
        texts.push_back({QuadVertex, fragmentOf({0, 255, 0})});
    VyrTest::TempDir  folder;
    const std::string scene = folder.file("programs.osb");
    ASSERT_TRUE(folder.holds(scene));
    NodeRecPtr programs = quadsOfPrograms(texts);
    commitChanges();
    ASSERT_TRUE(SceneFileHandler::the()->write(programs, scene.c_str()));
    const std::string starts = folder.file("starts");
    ASSERT_TRUE(folder.holds(starts));

    const Drawing drawing = drawInAProgram(folder, scene, {SHADER_TRIAL_STAND_IN, "never-reads", starts});
    EXPECT_TRUE(drawing.ended);
    // One hang watch, then every other program refused at once.
    EXPECT_LT(drawing.seconds, 200.0);
    // Refused, they draw with fixed function.
    EXPECT_GT(drawing.pixels({255, 255, 255}), 0);
    EXPECT_EQ(drawing.pixels({0, 255, 0}), 0);
    const std::vector<pid_t> helpers = startsIn(starts);
    ASSERT_EQ(helpers.size(), 1u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while(!processEnded(helpers[0]) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(processEnded(helpers[0])) << "the helper runs 10 s after its program ended";
    if(!processEnded(helpers[0]))
        ::kill(helpers[0], SIGKILL);
}

TEST(ShaderHelperScene, AHelperThatEndsAtItsFirstStartIsStartedAgainAndEveryProgramDraws)
{
    VyrTest::TempDir  folder;
    const std::string scene = folder.file("programs.osb");
    ASSERT_TRUE(folder.holds(scene));
    NodeRecPtr programs =
        quadsOfPrograms({{QuadVertex, fragmentOf({255, 0, 0})}, {QuadVertex, fragmentOf({0, 255, 0})}});
    commitChanges();
    ASSERT_TRUE(SceneFileHandler::the()->write(programs, scene.c_str()));
    const std::string starts = folder.file("starts");
    ASSERT_TRUE(folder.holds(starts));

    const Drawing drawing = drawInAProgram(
        folder, scene, {SHADER_TRIAL_STAND_IN, "ends-at-start", starts, "1", ShaderTrialProcess::helperPath()});
    EXPECT_TRUE(drawing.ended);
    EXPECT_GT(drawing.pixels({255, 0, 0}), 100);
    EXPECT_GT(drawing.pixels({0, 255, 0}), 100);
    EXPECT_EQ(drawing.pixels({255, 255, 255}), 0) << "a program drew with fixed function";
    EXPECT_EQ(startsIn(starts).size(), 2u);
}

TEST(ShaderHelperScene, AProgramReadBeforeItsWindowHasTheHelperSetUpWhileTheWindowIsMadeAndDrawnByIt)
{
    VyrTest::TempDir  folder;
    const std::string scene = folder.file("program.osb");
    ASSERT_TRUE(folder.holds(scene));
    NodeRecPtr programs = quadsOfPrograms({{QuadVertex, fragmentOf({255, 0, 0})}});
    commitChanges();
    ASSERT_TRUE(SceneFileHandler::the()->write(programs, scene.c_str()));

    const Drawing drawing = drawInAProgram(folder, scene, {}, "read-then-draw");
    EXPECT_TRUE(drawing.ended);
    EXPECT_GT(drawing.pixels({255, 0, 0}), 100);
    EXPECT_EQ(drawing.pixels({255, 255, 255}), 0) << "the program drew with fixed function";
    std::ifstream steps(folder.file("report.helper"));
    std::string   word, arguments;
    int           before = -1;
    pid_t         made = 0, drawn = 0;
    steps >> word >> before;
    EXPECT_EQ(word, "read");
    EXPECT_EQ(before, 0) << "a program that made no window started a helper";
    steps >> word >> made;
    std::getline(steps, arguments);
    EXPECT_EQ(word, "made");
    EXPECT_NE(made, 0) << "no helper started once the window was made";
    EXPECT_NE(arguments.find(" prepare "), std::string::npos) << arguments;
    steps >> word >> drawn;
    EXPECT_EQ(word, "drawn");
    EXPECT_EQ(drawn, made) << "the helper started ahead did not serve the window";
}

// A scene of the project's own programs (their texts as the library ships them) is drawn without a
// trial: no helper starts, neither ahead nor for its first frame.
TEST(ShaderHelperScene, AProgramOfTheProjectsOwnTextsStartsNoHelper)
{
    VyrTest::TempDir  folder;
    const std::string scene = folder.file("own.osb");
    ASSERT_TRUE(folder.holds(scene));
    const auto shipped = [](const char* name) {
        std::ostringstream text;
        text << std::ifstream(std::string(VYR_SHADER_DIR) + name).rdbuf();
        return text.str();
    };
    const std::string vertex = shipped("gBufferVP.glsl"), fragment = shipped("gBufferFP.glsl");
    ASSERT_FALSE(vertex.empty());
    ASSERT_FALSE(fragment.empty());
    NodeRecPtr programs = quadsOfPrograms({{vertex, fragment}});
    commitChanges();
    ASSERT_TRUE(SceneFileHandler::the()->write(programs, scene.c_str()));

    const Drawing drawing = drawInAProgram(folder, scene, {}, "read-own-then-draw");
    EXPECT_TRUE(drawing.ended);
    EXPECT_EQ(drawing.pixels({255, 255, 255}), 0) << "the program drew with fixed function";
    std::ifstream steps(folder.file("report.helper"));
    std::string   word, arguments;
    int           before = -1;
    pid_t         made = -1, drawn = -1;
    steps >> word >> before >> word >> made;
    std::getline(steps, arguments);
    steps >> word >> drawn;
    EXPECT_EQ(before, 0);
    EXPECT_EQ(made, 0) << "a helper started for the project's own programs";
    EXPECT_EQ(drawn, 0) << "a helper tried the project's own programs";
}

} // namespace
