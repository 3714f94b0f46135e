// Through the real helper, driver and window, under small limits: each program is charged with its
// own draws only (not the frame's builds, not a machine that keeps its threads waiting), a slow one
// is refused in its first slow frame with its line in that frame, each limit of the frame's is its
// own, and every wait (the frame's builds, the pause after a slow build) is told in the log.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "ShaderDrawTests.h"
#include "SlowMachine.h"
#include "TempDir.h"

#include "OSGChunkMaterial.h"
#include "OSGFrameBudget.h"
#include "OSGImage.h"
#include "OSGMaterialChunk.h"
#include "OSGName.h"
#include "OSGRenderAction.h"
#include "OSGShaderTrial.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGTextureEnvChunk.h"
#include "OSGTextureObjChunk.h"

#include "Format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

const char* const TexturedVertex =
    "#version 120\nvoid main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }\n";

// Green after a loop of `n` turns over 100 sines (its output takes every turn).
std::string sineLoopProgram()
{
    std::string body;
    for(int i = 0; i < 100; ++i)
        body += "r = sin(r + " + std::to_string(i) + ".0);\n";
    return "#version 120\nuniform int n;\nvoid main() {\nfloat r = gl_FragCoord.x;\nfor(int i = 0; i < n; ++i) {\n" +
           body + "}\ngl_FragColor = vec4(0.0, 1.0, clamp(r, 0.0, 0.001), 1.0);\n}\n";
}

// A limit on draws of `seconds` as a line gives it: the same in every build (the draws are the
// driver's, which a sanitizer does not slow).
std::string limitText(double seconds)
{
    return ::Util::formatSeconds(seconds) + " s";
}

// The processor time of the calling thread (the window's, which draws where the driver has no
// drawing threads of its own).
double windowThreadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Every line of `log`, for a failure's message.
std::string joinedLines(const SceneGraphLogCapture& log)
{
    std::string text;
    for(const std::string& piece : log.pieces())
        text += piece + "\n";
    return text;
}

// A headless window's frames with a plane per program, each in a cell of its own; trials of the
// run's own bounds but for a total that never refuses.
class ShaderDrawTimingGLTest : public RenderFixture
{
  protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        ShaderTrial::setBoundsForTests(10, UInt64(512) << 20, 1e6);
    }

    void TearDown() override
    {
        ShaderTrial::setBoundsForTests(0, 0, 0);
        RenderFixture::TearDown();
    }

    FrameBudget& budget() { return action->getFrameBudget(); }

    // A program of `fragment` on a plane in the cell (`column`, `row`) of a grid of `columns` x
    // `rows` over the view, unlit white under it, in a material named `name`.
    SimpleSHLChunkTransitPtr addProgram(const std::string& fragment, const std::string& name, int column = 0,
                                        int row = 0, int columns = 1, int rows = 1)
    {
        SimpleSHLChunkTransitPtr shl = SimpleSHLChunk::create();
        shl->setVertexProgram(TexturedVertex);
        shl->setFragmentProgram(fragment);
        addPlane(shl.get(), name, column, row, columns, rows);
        return shl;
    }

    void addPlane(SimpleSHLChunk* shl, const std::string& name, int column, int row, int columns, int rows)
    {
        ChunkMaterialRecPtr material = whiteMaterialWith(shl);
        setName(material.get(), name);
        const float    width = Across / float(columns), height = Across / float(rows);
        GeometryRecPtr plane = makePlaneGeo(width * 0.8f, height * 0.8f, 1, 1);
        plane->setMaterial(material);
        TransformRecPtr place = Transform::create();
        Matrix          at;
        at.setTranslate(-Across / 2 + width * (float(column) + 0.5f), -Across / 2 + height * (float(row) + 0.5f), 0.f);
        place->setMatrix(at);
        NodeRecPtr node = makeNodeWith(place.get());
        node->addChild(NodeRecPtr(makeNodeWith(plane.get())));
        root->addChild(node);
    }

    // Whether the cell's middle shows green (its program) rather than white (fixed function).
    bool cellIsGreen(int column, int row, int columns = 1, int rows = 1)
    {
        const float x = -Across / 2 + Across / float(columns) * (float(column) + 0.5f);
        const float y = -Across / 2 + Across / float(rows) * (float(row) + 0.5f);
        return near(readPixel(pixelAt(x), pixelAt(y)), 0, 255, 0, 40);
    }

    // The view shows 2 * 5 * tan(22.5 degrees) units across at the origin's depth (5 from the
    // camera); the cells take the middle `Across` of them.
    static constexpr float ViewAcross = 4.1421356f;
    static constexpr float Across     = 3.6f;
    static int             pixelAt(float at) { return int((at / ViewAcross + 0.5f) * float(Size)); }
};

// A frame that builds many small programs (each tried by the helper, compiled and linked between
// the draws of the others) charges none of them with the others' builds: under a limit a fraction
// of the frame's builds, all draw. Each program's draws in that frame hold the driver's compile of
// it, which a sanitized build slows with its allocator: up to 0.1 s each in a plain build, 0.1 to
// 0.2 s under ThreadSanitizer (the frame's first program 0.3 to 0.4 s). The limit grows by the
// build's factor, as the frame's builds do.
TEST_F(ShaderDrawTimingGLTest, ProgramsBuiltInOneFrameAreChargedWithTheirOwnDrawsOnly)
{
    constexpr int Columns = 6, Rows = 5;
    budget().setProgramDrawSeconds(0.25 * ShaderTrial::figures().slowdown);
    budget().setFrameDrawSeconds(100);
    budget().setFrameBuildSeconds(100);
    SceneGraphLogCapture              log;
    std::vector<SimpleSHLChunkRecPtr> programs;
    for(int i = 0; i < Columns * Rows; ++i)
    {
        // One texture lookup each, of a texture of its own.
        SimpleSHLChunkRecPtr shl =
            addProgram("#version 120\nuniform sampler2D image;\n// program " + std::to_string(i) +
                           "\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) + 0.001 * "
                           "texture2D(image, gl_TexCoord[0].st); }\n",
                       "small " + std::to_string(i), i % Columns, i / Columns, Columns, Rows);
        shl->addUniformVariable("image", ShaderVariable(Int32(0)));
        programs.push_back(shl);
    }
    render();
    render();
    EXPECT_EQ(log.count("is not compiled"), 0u);
    EXPECT_EQ(log.count("skipped"), 0u);
    for(int i = 0; i < Columns * Rows; ++i)
        EXPECT_TRUE(cellIsGreen(i % Columns, i / Columns, Columns, Rows)) << i;
}

// A program whose draws pass its limit is refused in the frame that took that long: its line comes
// in that frame, naming the material it draws for and the file its shader was read from, and the
// next frame draws it with fixed function. The limit is set past the program's first frame, whose
// draws hold the driver's own compile of it (0.1 to 0.4 s of llvmpipe's on one thread here, in
// every build); the quick frames after it take some 2 ms.
TEST_F(ShaderDrawTimingGLTest, ASlowProgramIsRefusedInItsFirstSlowFrameNamedByItsMaterialAndFile)
{
    VyrTest::TempDir  folder;
    const std::string path = folder.file("heat.frag");
    ASSERT_TRUE(folder.holds(path));
    {
        std::ofstream out(path);
        out << sineLoopProgram();
    }
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
    shl->setVertexProgram(TexturedVertex);
    ASSERT_TRUE(shl->readFragmentProgram(path.c_str()));
    shl->addUniformVariable("n", ShaderVariable(Int32(1)));
    addPlane(shl, "Heat", 0, 0, 1, 1);
    render();
    budget().setProgramDrawSeconds(0.3);
    budget().setFrameDrawSeconds(0.3);
    for(int i = 0; i < 2; ++i)
        render();
    EXPECT_TRUE(cellIsGreen(0, 0));
    EXPECT_EQ(log.count("is not compiled"), 0u) << joinedLines(log);

    // Some 2,000 pixels of 100 sines 6,000 times: seconds of the driver's work.
    shl->updateUniformVariable("n", ShaderVariable(Int32(6000)));
    render();
    EXPECT_EQ(log.count("is not compiled: its draws took "), 1u);
    EXPECT_EQ(log.count("in one frame, more than a program's " + limitText(0.3)), 1u);
    EXPECT_EQ(
        log.count("; drawing with fixed function. It is the program drawn for the material 'Heat', of the file '" +
                  path + "'."),
        1u)
        << joinedLines(log);
    render();
    EXPECT_TRUE(near(readPixel(pixelAt(0.f), pixelAt(0.f)), 255, 255, 255, 8));
    EXPECT_EQ(log.count("is not compiled"), 1u);
}

// A program that does not compile is named as a refused one is: its container, the material it
// draws for and the file of its fragment shader (not the vertex text it shares with others).
TEST_F(ShaderDrawTimingGLTest, AProgramThatDoesNotCompileIsNamedAsARefusedOneIs)
{
    VyrTest::TempDir  folder;
    const std::string path = folder.file("broken.frag");
    ASSERT_TRUE(folder.holds(path));
    std::ofstream(path) << "#version 120\nvoid main() { gl_FragColor = undefinedThing; }\n";
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
    setName(shl.get(), "broken");
    shl->setVertexProgram(TexturedVertex);
    ASSERT_TRUE(shl->readFragmentProgram(path.c_str()));
    addPlane(shl, "Cracked", 0, 0, 1, 1);
    {
        ExpectGLErrors compileErrors;
        render();
    }
    EXPECT_EQ(log.count("ShaderProgramChunk: the fragment shader does not compile; drawing with fixed function. It is "
                        "the program of SimpleSHLChunk 'broken', drawn for the material 'Cracked', of the file '" +
                        path + "'. The driver says:\n"),
              1u)
        << joinedLines(log);
}

// A driver without drawing threads of its own (llvmpipe with LP_NUM_THREADS=0, which CTest sets
// for this test) draws a frame's draws in the swap's flush, on the window's thread, where no
// program's timing would see them: the window finishes and charges them before the swap. Under a
// limit of a quarter of what a frame of the slow program took of that thread's processor time, the
// program is refused.
TEST_F(ShaderDrawTimingGLTest, ADriverThatDrawsInTheSwapIsChargedBeforeIt)
{
    const char* threads = std::getenv("LP_NUM_THREADS");
    if(threads == nullptr || std::string(threads) != "0")
        GTEST_SKIP() << "drawn with the driver's threads: CTest runs this test with LP_NUM_THREADS=0";
    budget().setProgramDrawSeconds(1e6);
    budget().setFrameDrawSeconds(1e6);
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = addProgram(sineLoopProgram() + "// drawn in the swap\n", "Heat");
    shl->addUniformVariable("n", ShaderVariable(Int32(1)));
    render();
    // Some 2,600 pixels of 100 sines 1,000 times; the frame that tries the new value is not timed.
    shl->updateUniformVariable("n", ShaderVariable(Int32(1000)));
    render();
    const double before = windowThreadSeconds();
    render();
    const double took = windowThreadSeconds() - before;
    EXPECT_TRUE(cellIsGreen(0, 0));
    EXPECT_EQ(log.count("is not compiled"), 0u);

    budget().setProgramDrawSeconds(took / 4);
    render();
    EXPECT_EQ(log.count("is not compiled: its draws took "), 1u) << "a frame took " << took << " s\n"
                                                                 << joinedLines(log);
}

// After a slow build no build starts for as long again on the clock: one line says so when it
// starts, and one at a frame's end counts the programs waiting in it. Once it is over, they build.
TEST_F(ShaderDrawTimingGLTest, ThePauseAfterASlowBuildIsToldAndWhatWaitsInItCounted)
{
    budget().setSlowBuildSeconds(1e-6);
    const std::string    green = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr first = addProgram(green + "// first\n", "first", 0, 0, 2, 1);
    render();
    EXPECT_TRUE(cellIsGreen(0, 0, 2, 1));
    EXPECT_EQ(log.count("ShaderProgramChunk: builds of shader programs pause for "), 1u);
    EXPECT_EQ(log.count("of processor time, more than a slow build's"), 1u);
    EXPECT_EQ(log.count("(drawn for the material 'first'"), 1u) << joinedLines(log);

    SimpleSHLChunkRecPtr second = addProgram(green + "// second\n", "second", 1, 0, 2, 1);
    render();
    EXPECT_TRUE(cellIsGreen(0, 0, 2, 1));
    EXPECT_FALSE(cellIsGreen(1, 0, 2, 1));
    EXPECT_EQ(log.count("ShaderProgramChunk: 1 shader program waits for builds to resume after a slow build"), 1u)
        << joinedLines(log);

    // As long again as the first build took on the clock.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(VyrTest::ClockLastResortSeconds);
    while(!cellIsGreen(1, 0, 2, 1) && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        render();
    }
    EXPECT_TRUE(cellIsGreen(1, 0, 2, 1));
    EXPECT_EQ(log.count("is not compiled"), 0u);
}

// The frame's two limits on draws are each its own: past the frame's (each program within its
// own) the later program draws with fixed function in that frame, none refused; past a program's
// own (the frame's aside) each is refused for good.
TEST_F(ShaderDrawTimingGLTest, AFramePastItsLimitSkipsTheRestAndAProgramPastItsOwnIsRefused)
{
    const std::string    green = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr a = addProgram(green + "// a\n", "a", 0, 0, 2, 1);
    SimpleSHLChunkRecPtr b = addProgram(green + "// b\n", "b", 1, 0, 2, 1);
    budget().setProgramDrawSeconds(100);
    budget().setFrameDrawSeconds(1e-6);
    render();
    render();
    EXPECT_TRUE(cellIsGreen(0, 0, 2, 1));
    EXPECT_FALSE(cellIsGreen(1, 0, 2, 1));
    EXPECT_EQ(log.count("is not compiled"), 0u);
    EXPECT_EQ(log.count("(drawn for the material 'b'"), 1u) << joinedLines(log);
    EXPECT_EQ(log.count("is skipped in this frame: the frame spent more than its "), 1u);
    EXPECT_EQ(log.count(" on drawing shader programs."), 1u);

    budget().setProgramDrawSeconds(1e-6);
    budget().setFrameDrawSeconds(100);
    render();
    render();
    EXPECT_FALSE(cellIsGreen(0, 0, 2, 1));
    EXPECT_FALSE(cellIsGreen(1, 0, 2, 1));
    EXPECT_EQ(log.count("is not compiled: its draws took "), 2u);
}

// A frame whose builds passed its limit builds no more: the rest wait for later frames, as long
// again as its last build took on the clock, which the log says.
TEST_F(ShaderDrawTimingGLTest, AFramePastItsBuildLimitLeavesTheRestToLaterFrames)
{
    budget().setFrameBuildSeconds(1e-6);
    const std::string    green = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    SceneGraphLogCapture log;
    std::vector<SimpleSHLChunkRecPtr> programs;
    for(int i = 0; i < 3; ++i)
        programs.push_back(addProgram(green + "// " + std::to_string(i) + "\n", "m" + std::to_string(i), i, 0, 3, 1));
    render();
    int drawn = 0;
    for(int i = 0; i < 3; ++i)
        drawn += cellIsGreen(i, 0, 3, 1) ? 1 : 0;
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(log.count("ShaderProgramChunk: builds of shader programs pause for "), 1u);
    EXPECT_EQ(log.count(": the frame's builds took "), 1u);
    EXPECT_EQ(log.count("ShaderProgramChunk: 2 shader programs wait for builds to resume"), 1u) << joinedLines(log);
}

} // namespace
