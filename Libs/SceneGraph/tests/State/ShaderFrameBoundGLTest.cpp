// A program's trial draws what the window will draw: over the viewport, with the values the scene
// gives its variables, over as many primitives as its geometry; what the trial cannot know (a value
// edited later, the draw states a scene adds) the window bounds itself, timing each program's draws
// in a frame. Programs that pass a bound are refused and drawn with fixed function; public ones draw.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "ShaderDrawTests.h"

#include "Format.h"

#include "OSGBlendChunk.h"
#include "OSGChunkMaterial.h"
#include "OSGDepthChunk.h"
#include "OSGFrameBudget.h"
#include "OSGMaterialChunk.h"
#include "OSGName.h"
#include "OSGProgramDrawTiming.h"
#include "OSGRenderAction.h"
#include "OSGShaderTrial.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

// Green, after a loop of `turns` (a number or a variable's name) over 100 sines: its output takes
// every turn, so that no compiler drops the loop.
std::string loopProgram(const std::string& turns, const std::string& declarations = "")
{
    std::string body;
    for(int i = 0; i < 100; ++i)
        body += "r = sin(r + " + std::to_string(i) + ".0);\n";
    return "#version 120\n" + declarations + "void main() {\nfloat r = gl_FragCoord.x;\nfor(int i = 0; i < " + turns +
           "; ++i) {\n" + body + "}\ngl_FragColor = vec4(0.0, 1.0, clamp(r, 0.0, 0.001), 1.0);\n}\n";
}

// A limit on draws of `seconds` as a line gives it: the same in every build (the draws are the
// driver's, which a sanitizer does not slow).
std::string boundText(double seconds)
{
    return ::Util::formatSeconds(seconds) + " s";
}

// Trials of other bounds for a test, the run's own afterwards; the frames of `budget` bound a
// program's draws and all programs' draws at `drawSeconds`.
class FrameBoundsForTest : public TrialBoundsForTest
{
  public:
    FrameBoundsForTest(double trialSeconds, double drawSeconds, FrameBudget& budget) : TrialBoundsForTest(trialSeconds)
    {
        budget.setProgramDrawSeconds(drawSeconds);
        budget.setFrameDrawSeconds(drawSeconds);
    }
};

class ShaderFrameBoundGLTest : public ActionDrawEnvTest
{};

// A bound on draws for tests whose programs must draw in their first frame, which holds the
// driver's compile of them: a sanitized build's allocator slows that compile (a loop of 100 sines
// took 0.1 to 0.4 s under ThreadSanitizer on a busy machine, 0.2 to 0.3 s in a plain build), so the
// bound grows by the build's factor. Tests that catch slow draws keep theirs: the driver's drawing
// is not slowed.
double firstFrameDrawSeconds(double seconds)
{
    return seconds * ShaderTrial::figures().slowdown;
}

// A loop bounded by a variable the file sets is tried with the file's value: refused at once, and
// drawn with fixed function; the same program without the value draws.
TEST_F(ShaderFrameBoundGLTest, ALoopBoundByTheFilesValueIsTriedWithIt)
{
    FrameBoundsForTest   bounds(2, firstFrameDrawSeconds(0.5), action->getFrameBudget());
    SceneGraphLogCapture log;
    const std::string    text = loopProgram("n", "uniform int n;\n");

    SimpleSHLChunkRecPtr plain = namedProgram("plain", text);
    frame({stateWith(plain)});
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));

    SimpleSHLChunkRecPtr set = namedProgram("set", text);
    set->addUniformVariable("n", ShaderVariable(Int32(65535)));
    frame({stateWith(set)});
    frame({stateWith(set)});
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("SimpleSHLChunk 'set' is not compiled: it "), 1u);
    EXPECT_EQ(log.count("in its trial"), 1u);
    // Named by what it draws and its fragment text's first line past #version, which is all the
    // scene tells of it.
    EXPECT_EQ(log.count("; drawing with fixed function. It is the program drawn for the Geometry #"), 1u);
    EXPECT_EQ(log.count(", whose fragment shader begins 'uniform int n;'."), 1u);
    EXPECT_EQ(log.count("'plain'"), 0u);
}

// A constant loop that a few pixels take in a moment is tried over the whole viewport, where it
// takes the driver minutes.
TEST_F(ShaderFrameBoundGLTest, AConstantLoopIsTriedOverTheWholeViewport)
{
    FrameBoundsForTest   bounds(2, firstFrameDrawSeconds(0.5), action->getFrameBudget());
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = namedProgram("constant", loopProgram("65535"));
    frame({stateWith(shl)});
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("SimpleSHLChunk 'constant' is not compiled: "), 1u);
    EXPECT_EQ(log.count("in its trial"), 1u);
}

// A geometry stage at its most (32 invocations of 256 corners over the whole viewport) is tried over
// the thousands of triangles of the grid it is drawn on, not over one.
TEST_F(ShaderFrameBoundGLTest, AGeometryStageIsTriedOverItsGeometrysPrimitives)
{
    FrameBoundsForTest bounds(2, firstFrameDrawSeconds(0.5), action->getFrameBudget());
    const std::string  vertex = "#version 150 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n";
    const std::string  geometry =
        "#version 400 compatibility\nlayout(triangles, invocations = 32) in;\n"
        "layout(triangle_strip, max_vertices = 256) out;\nvoid main() {\n"
        "  for(int i = 0; i < 256; ++i) {\n"
        "    gl_Position = vec4((i & 1) == 0 ? -1.0 : 3.0, (i & 2) == 0 ? -1.0 : 3.0, 0.0, 1.0);\n"
        "    EmitVertex();\n  }\n}\n";
    const std::string fragment =
        "#version 150 compatibility\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    SceneGraphLogCapture log;

    // On one quad (two triangles) it draws.
    GeometryRecPtr       quadOfTriangles = makePlaneGeo(2.f, 2.f, 1, 1);
    SimpleSHLChunkRecPtr one             = namedProgram("on a quad", fragment, vertex, geometry);
    frame({stateWith(one)}, quadOfTriangles);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(log.count("is not compiled"), 0u);

    // A grid of 64 x 32 cells, two triangles each, in strips.
    GeometryRecPtr       grid = makePlaneGeo(2.f, 2.f, 64, 32);
    SimpleSHLChunkRecPtr many = namedProgram("on a grid", fragment + "\n", vertex, geometry);
    frame({stateWith(many)}, grid);
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("SimpleSHLChunk 'on a grid' is not compiled: "), 1u);
    EXPECT_EQ(log.count("in its trial"), 1u);
}

// A program the trial lets through, drawn in many draw states (for each of which the driver makes
// its code again), is refused by the window once its draws in a frame pass the frame's bound: the
// frame ends, and the program is named once with the time its draws took.
TEST_F(ShaderFrameBoundGLTest, OneProgramInManyDrawStatesIsBoundedByTheWindow)
{
    // A nest of arc tangents the driver takes some 0.1 s to make code for, in each state. Its
    // first term is the run's own, so that Mesa's shader cache holds no code of an earlier run
    // (a comment would not do: the cache keys the compiled program, not its text).
    const auto  run  = std::chrono::steady_clock::now().time_since_epoch().count() % 1000000;
    std::string nest = "(gl_FragCoord.x + " + std::to_string(run) + ".0 * 1e-12)";
    for(int i = 0; i < 150; ++i)
        nest = "atan(" + nest + ", " + std::to_string(i + 1) + ".0)";
    const std::string fragment =
        "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, clamp(" + nest + ", 0.0, 0.001), 1.0); }\n";
    FrameBoundsForTest       bounds(30, 0.3, action->getFrameBudget());
    SceneGraphLogCapture     log;
    SimpleSHLChunkRecPtr     shl = namedProgram("nested", fragment);
    std::vector<StateRecPtr> states;
    const GLenum             depths[]  = {GL_LESS, GL_LEQUAL, GL_ALWAYS, GL_GEQUAL};
    const GLenum             sources[] = {GL_ONE, GL_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    for(int i = 0; i < 32; ++i)
    {
        StateRecPtr      state = stateWith(shl);
        DepthChunkRecPtr depth = DepthChunk::create();
        depth->setFunc(depths[i % 4]);
        state->addChunk(depth);
        BlendChunkRecPtr blend = BlendChunk::create();
        blend->setSrcFactor(sources[(i / 4) % 4]);
        blend->setDestFactor(i < 16 ? GL_ZERO : GL_ONE_MINUS_SRC_ALPHA);
        state->addChunk(blend);
        states.push_back(state);
    }
    frame(states);
    frame(states);
    EXPECT_EQ(log.count("SimpleSHLChunk 'nested' is not compiled: its draws took "), 1u);
    EXPECT_EQ(log.count("in one frame, more than a program's " + boundText(0.3)), 1u);
    EXPECT_EQ(log.count("in its trial"), 0u);
    frame({stateWith(shl)});
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
}

// A value edited after the first frame, which its trial lets through (some 3.5 s of processor time,
// within the run's own 30 s), is caught by the window: the frame that draws with it is the
// program's last. A program's draws are bounded at 1 s here, as in the tests below: the unedited
// first draw makes the program's code where Mesa's shader cache does not hold it yet (0.1 to 0.2 s
// of processor time, more beside a busy machine), and the edited draws take some 3 s.
TEST_F(ShaderFrameBoundGLTest, AValueEditedAfterTheFirstFrameIsCaughtByTheWindow)
{
    FrameBoundsForTest   bounds(30, 1, action->getFrameBudget());
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = namedProgram("edited", loopProgram("n", "uniform int n;\n"));
    shl->addUniformVariable("n", ShaderVariable(Int32(1)));
    StateRecPtr state = stateWith(shl);
    frame({state});
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(log.count("is not compiled"), 0u);

    // Some 4,000 pixels of 100 sines 3,000 times: seconds of the driver's work.
    shl->updateUniformVariable("n", ShaderVariable(Int32(3000)));
    frame({state});
    frame({state});
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("SimpleSHLChunk 'edited' is not compiled: its draws took "), 1u);
    EXPECT_EQ(log.count("in its trial"), 0u);
}

// On a driver that draws on the processor, a program's draws are charged with processor time: a
// drawing thread that does not run while the program is in use (as on a machine whose processors
// are all busy with other work) adds nothing. Here it sleeps for twice the limit, frame after frame.
TEST_F(ShaderFrameBoundGLTest, TimeTheDrawingThreadDoesNotRunIsNotTheProgramsOwn)
{
    const GLubyte* renderer = glGetString(GL_RENDERER);
    if(renderer == nullptr || !ProgramDrawTiming::drawsOnTheProcessor(reinterpret_cast<const char*>(renderer)))
        GTEST_SKIP() << "the driver draws on a device: the clock counts there";
    FrameBoundsForTest   bounds(5, 1, action->getFrameBudget());
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = namedProgram("waiting", loopProgram("n", "uniform int n;\n"));
    shl->addUniformVariable("n", ShaderVariable(Int32(1)));
    StateRecPtr  state = stateWith(shl);
    const double limit = ProgramDrawTiming::programDrawLimit(action->getFrameBudget());
    for(int i = 0; i < 2; ++i)
    {
        action->getFrameBudget().startFrame();
        clear(0.f, 0.f, 1.f);
        OSG::commitChanges();
        env.setDrawnCore(quad.get());
        env.activateState(state);
        std::this_thread::sleep_for(std::chrono::duration<double>(2 * limit));
        OSG::drawGeometry(quad.get(), &env);
        env.deactivateState();
        env.setDrawnCore(nullptr);
    }
    frame({state});
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(log.count("is not compiled"), 0u);
}

// The frame's limits on its programs' draws and builds hold at their figures, the run's own: with
// 0.9 of a limit spent a new program builds and draws, with 1.1 of it it waits for a later frame.
TEST_F(ShaderFrameBoundGLTest, TheFramesLimitsHoldAtTheirFigures)
{
    FrameBudget& budget = action->getFrameBudget();
    int          other  = 0;
    const struct
    {
        bool   builds; // the builds' limit, else the draws'
        double share;
        bool   drawn;
    } cases[] = {{false, 1.1, false}, {false, 0.9, true}, {true, 1.1, false}, {true, 0.9, true}};
    for(const auto& c : cases)
    {
        SimpleSHLChunkRecPtr shl =
            namedProgram("within", "#version 120\n// " + std::to_string(c.builds) + std::to_string(c.share) +
                                       "\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
        StateRecPtr state = stateWith(shl);
        budget.startFrame();
        clear(0.f, 0.f, 1.f);
        OSG::commitChanges();
        if(c.builds)
            budget.addBuildSeconds(c.share * ProgramDrawTiming::frameBuildLimit(budget));
        else
            budget.addDrawSeconds(&other, c.share * ProgramDrawTiming::frameDrawLimit(budget));
        env.setDrawnCore(quad.get());
        env.activateState(state);
        OSG::drawGeometry(quad.get(), &env);
        env.deactivateState();
        env.setDrawnCore(nullptr);
        EXPECT_EQ(near(readPixel(32, 32), 0, 255, 0), c.drawn) << c.builds << " " << c.share;
    }
}

// A public blur pass (a transition's blur of 2 x 25 taps a pixel) draws within the run's own
// bounds, frame after frame.
TEST_F(ShaderFrameBoundGLTest, APublicBlurPassDraws)
{
    const std::string    fragment = "#version 120\nuniform sampler2D from;\nuniform sampler2D to;\n"
                                    "uniform float progress;\nconst int Taps = 25;\n"
                                    "void main() {\n  vec2 at = gl_FragCoord.xy / 64.0;\n  vec4 sum = vec4(0.0);\n"
                                    "  for(int i = 0; i < Taps; ++i) {\n"
                                    "    vec2 step = vec2(float(i - Taps / 2) * 0.01 * progress, 0.0);\n"
                                    "    sum += mix(texture2D(from, at + step), texture2D(to, at - step), progress);\n"
                                    "  }\n  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) + 0.0001 * sum / float(Taps);\n}\n";
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = namedProgram("blur", fragment);
    shl->addUniformVariable("progress", ShaderVariable(Real32(0.5f)));
    StateRecPtr state = stateWith(shl);
    for(int i = 0; i < 3; ++i)
        frame({state});
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(log.count("is not compiled"), 0u);
    EXPECT_EQ(log.count("skipped"), 0u);
}

// Drawn through a window's own frames, whose ends read the time its draws took in the driver, a
// value edited to seconds of work (which its trial lets through, within the run's own 30 s) is
// caught at the end of the frame that draws with it; the frames after it draw with fixed function.
class ShaderFrameBoundWindowGLTest : public RenderFixture
{};

TEST_F(ShaderFrameBoundWindowGLTest, AValueEditedIsCaughtAtTheEndOfTheWindowsFrame)
{
    FrameBoundsForTest   bounds(30, 1, action->getFrameBudget());
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
    setName(shl.get(), "edited in a window");
    shl->setVertexProgram(FixedTransformVertex);
    shl->setFragmentProgram(loopProgram("n", "uniform int n;\n"));
    shl->addUniformVariable("n", ShaderVariable(Int32(1)));
    root->addChild(NodeRecPtr(whitePlaneWith(shl)));
    for(int i = 0; i < 3; ++i)
        render();
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(log.count("is not compiled"), 0u);

    // Some 4,000 pixels of 100 sines 3,000 times: seconds of the driver's work.
    shl->updateUniformVariable("n", ShaderVariable(Int32(3000)));
    render();
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("SimpleSHLChunk 'edited in a window' is not compiled: its draws took "), 1u);
    EXPECT_EQ(log.count("in its trial"), 0u);
}

} // namespace
