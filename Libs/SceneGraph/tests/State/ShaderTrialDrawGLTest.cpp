// A program's trial draws what the window draws: with every value the window gives its uniforms,
// over every primitive of its geometry (the kind a geometry stage takes), over the whole viewport and
// no more; a draw with other values, or over far more, is tried before the window draws it; and a
// program a trial's request cannot carry is refused with a line that says why, before any helper sees
// it.
//
// Most programs here are heavy only beyond the 64 pixels of the test's window, while the viewport the
// draw env tells (what the trial draws over) is larger: what a fault lets through the trial is then
// drawn by the window at once, and the test fails instead of waiting on the driver.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "ShaderDrawTests.h"
#include "ShaderHelperTests.h"
#include "TempDir.h"

#include "OSGChunkMaterial.h"
#include "OSGGeoProperties.h"
#include "OSGMaterialChunk.h"
#include "OSGName.h"
#include "OSGRenderAction.h"
#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunk.h"
#include "OSGShaderProgramVariableChunk.h"
#include "OSGShaderProgramVariables.h"
#include "OSGShaderTrial.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGState.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace OSG;
using namespace OSGTest;

// A namespace of its own: the unity build puts this file's source beside other tests'.
namespace ShaderTrialDraw
{

// Green, after `turns` (an int expression) turns of `sines` sines where `where` holds (a bool
// expression): its output takes every turn, so that no compiler drops the loop. llvmpipe ends a
// pixel's loops after 65,535 turns in all.
std::string loopWhere(const std::string& turns, const std::string& where, const std::string& declarations = "",
                      const std::string& version = "#version 120\n", int sines = 100)
{
    std::string body;
    for(int i = 0; i < sines; ++i)
        body += "r = sin(r + " + std::to_string(i) + ".0);\n";
    return version + declarations + "void main() {\nfloat r = gl_FragCoord.x;\nint turns = (" + where + ") ? (" +
           turns + ") : 0;\nfor(int i = 0; i < turns; ++i) {\n" + body +
           "}\ngl_FragColor = vec4(0.0, 1.0, clamp(r, 0.0, 0.001), 1.0);\n}\n";
}

// Heavy beyond the window's 64 columns only.
const char* const BeyondTheWindow = "gl_FragCoord.x > 64.0";

// A geometry stage that turns each primitive of `kind` it takes into a quad over the whole viewport.
std::string wholeViewportStage(const std::string& kind)
{
    return "#version 150 compatibility\nlayout(" + kind +
           ") in;\nlayout(triangle_strip, max_vertices = 4) out;\nvoid main() {\n"
           "  for(int i = 0; i < 4; ++i) {\n"
           "    gl_Position = vec4((i & 1) == 0 ? -1.0 : 1.0, (i & 2) == 0 ? -1.0 : 1.0, 0.0, 1.0);\n"
           "    EmitVertex();\n  }\n}\n";
}

const char* const PassThrough = "#version 150 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n";

ShaderProgramVariableChunkTransitPtr variableChunk(const std::string& name, const ShaderVariable& value)
{
    ShaderProgramVariableChunkTransitPtr chunk = ShaderProgramVariableChunk::create();
    chunk->addUniformVariable(name.c_str(), value);
    return chunk;
}

// Variables set one after the other, a name as often as it comes (as a file may list them).
void appendVariable(ShaderProgramVariables* variables, const std::string& name, const ShaderVariable& value)
{
    ShaderVariable variable(value);
    variable.setName(name);
    variables->editMFVariables()->push_back(variable);
}

// A geometry of `sets`, each a primitive set of `type` over `corners` corners of its own, each
// three corners a triangle over the middle of the view.
GeometryTransitPtr geometryOfSets(const std::vector<std::pair<GLenum, UInt32>>& sets)
{
    GeoPnt3fPropertyRecPtr  positions = GeoPnt3fProperty::create();
    GeoUInt8PropertyRecPtr  types     = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths   = GeoUInt32Property::create();
    for(const auto& [type, corners] : sets)
    {
        types->push_back(UInt8(type));
        lengths->push_back(corners);
        for(UInt32 i = 0; i < corners; ++i)
            positions->push_back(Pnt3f(i % 3 == 1 ? 2.f : -1.f, i % 3 == 2 ? 2.f : -1.f, 0.f));
    }
    GeometryTransitPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(positions);
    return geo;
}

// The trials' bounds are set per test (TrialBoundsForTest); the window's own bounds on its programs'
// draws stay the run's: what these tests draw in the window is cheap by design. Builds neither pause
// nor wait for a later frame here: beside a busy machine (load 18 on 8 processors) a trial refused at
// these tests' 2 s of processor time was counted 5.8 s, past a slow build's 5 s, and the next
// program waited out the pause.
class ShaderTrialDrawGLTest : public ActionDrawEnvTest
{
  protected:
    void SetUp() override
    {
        ActionDrawEnvTest::SetUp();
        viewport(2 * Size, Size);
        action->getFrameBudget().setSlowBuildSeconds(1000);
        action->getFrameBudget().setFrameBuildSeconds(1000);
    }

    // The viewport the draw env tells (what a trial draws over); the window draws its 64 x 64.
    void viewport(Int32 width, Int32 height) { env.setViewportDimension(0, 0, width - 1, height - 1, true); }

    using ActionDrawEnvTest::frame;

    void frame(const StateRecPtr& state, Geometry* drawnFor = nullptr)
    {
        frame(std::vector<std::pair<StateRecPtr, GeometryRecPtr>>{{state, nullptr}}, drawnFor);
    }
};

// The values the window uploads at the draw reach the trial as it uploads them, in turn: the
// program's own, then those of the variable chunk in force (a state's chunk, which the window puts
// in force after the program), a later value of one name over an earlier one. Each case's loop bound
// is harmless where the trial would take the other value.
TEST_F(ShaderTrialDrawGLTest, TheValuesTheWindowUploadsReachTheTrialInTheirOrder)
{
    TrialBoundsForTest bounds(2);
    struct Case
    {
        const char*                                         name;
        std::vector<std::pair<const char*, ShaderVariable>> own;
        std::vector<std::pair<const char*, ShaderVariable>> inForce;
        bool                                                refused;
    };
    const Case cases[] = {
        {"own 1, in force 65535", {{"n", Int32(1)}}, {{"n", Int32(65535)}}, true},
        {"own 65535, in force 1", {{"n", Int32(65535)}}, {{"n", Int32(1)}}, false},
        {"own 1 then 65535", {{"n", Int32(1)}, {"n", Int32(65535)}}, {}, true},
        {"own 65535 then 1", {{"n", Int32(65535)}, {"n", Int32(1)}}, {}, false},
        {"in force 1 then 65535", {}, {{"n", Int32(1)}, {"n", Int32(65535)}}, true},
    };
    const std::string text = loopWhere("n", BeyondTheWindow, "uniform int n;\n");
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneGraphLogCapture log;
        SimpleSHLChunkRecPtr shl = namedProgram(c.name, text);
        for(const auto& [name, value] : c.own)
            appendVariable(editVariablesOf(shl.get()), name, value);
        ShaderProgramVariableChunkRecPtr inForce;
        if(!c.inForce.empty())
        {
            inForce = ShaderProgramVariableChunk::create();
            for(const auto& [name, value] : c.inForce)
                appendVariable(editVariablesOf(inForce.get()), name, value);
        }
        const StateRecPtr state = stateWith(shl, inForce);
        frame(state);
        frame(state);
        EXPECT_TRUE(pixelIs(32, 32, c.refused ? 255 : 0, 255, c.refused ? 255 : 0));
        EXPECT_EQ(log.count(std::string("SimpleSHLChunk '") + c.name + "' is not compiled: it "), c.refused ? 1u : 0u);
        EXPECT_EQ(log.count("in its trial"), c.refused ? 1u : 0u);
    }
}

// How many lines say that the program `name` is not compiled for what its trial took: past the
// trial's processor time, as the window's look at the helper saw it or as the helper's own backstop
// ended it (which comes first is the scheduler's choice: the driver's threads may outrun a look on
// a busy machine), or past its clock.
std::size_t refusedByItsTrial(const SceneGraphLogCapture& log, const std::string& name)
{
    const std::string line    = "SimpleSHLChunk '" + name + "' is not compiled: ";
    std::size_t       refused = 0;
    for(const char* why :
        {"it took more than ", "it did not end in ", "the shader trial helper passed its processor time"})
        refused += log.count(line + why);
    return refused;
}

// Float, vector and matrix values reach the trial as the file gives them: a loop bounded by any one of
// them is heavy, and would pass a trial that took them for zeros. Trials of half a second: a program
// whose loop makes no turn is tried within a tenth of it, and a busy machine's helper reaches it the
// sooner.
TEST_F(ShaderTrialDrawGLTest, FloatVectorAndMatrixValuesReachTheTrial)
{
    TrialBoundsForTest bounds(0.5);
    Matrix             matrix;
    for(int column = 0; column < 4; ++column)
    {
        for(int row = 0; row < 4; ++row)
            matrix[column][row] = 65535.f;
    }
    const std::pair<const char*, ShaderVariable> cases[] = {
        {"float", ShaderVariable(Real32(65535.f))},
        {"vec2", ShaderVariable(Vec2f(0.f, 65535.f))},
        {"vec3", ShaderVariable(Vec3f(0.f, 0.f, 65535.f))},
        {"vec4", ShaderVariable(Vec4f(0.f, 0.f, 0.f, 65535.f))},
        {"mat4", ShaderVariable(matrix)},
    };
    for(const auto& [type, value] : cases)
    {
        SCOPED_TRACE(type);
        SceneGraphLogCapture log;
        const std::string    name  = std::string("a ") + type;
        const std::string    turns = std::string(type) == "float"  ? "int(v)"
                                     : std::string(type) == "mat4" ? "int(v[3][2])"
                                                                   : "int(v[" + std::to_string(value.getType() - 3) + "])";
        SimpleSHLChunkRecPtr shl =
            namedProgram(name, loopWhere(turns, BeyondTheWindow, std::string("uniform ") + type + " v;\n"));
        shl->addUniformVariable("v", value);
        frame(stateWith(shl));
        std::string lines;
        for(const std::string& piece : log.pieces())
            lines += piece;
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255)) << lines;
        EXPECT_EQ(refusedByItsTrial(log, name), 1u) << lines;
        EXPECT_EQ(log.count("is not compiled"), 1u) << lines;
    }
}

// A bool, and one element of an array set by its name with its index, reach the trial too: each
// alone makes the loop heavy, and a trial that left it at its default would pass the program.
TEST_F(ShaderTrialDrawGLTest, BoolValuesAndArrayElementsReachTheTrial)
{
    TrialBoundsForTest bounds(2);
    const struct
    {
        const char*    name;
        const char*    declarations;
        const char*    turns;
        const char*    variable;
        ShaderVariable value;
    } cases[] = {
        {"a bool", "uniform bool heavy;\n", "heavy ? 65535 : 0", "heavy", ShaderVariable(true)},
        {"an array's second element", "uniform int n[2];\n", "n[1]", "n[1]", ShaderVariable(Int32(65535))},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneGraphLogCapture log;
        SimpleSHLChunkRecPtr shl = namedProgram(c.name, loopWhere(c.turns, BeyondTheWindow, c.declarations));
        shl->addUniformVariable(c.variable, c.value);
        frame(stateWith(shl));
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
        EXPECT_EQ(log.count(std::string("SimpleSHLChunk '") + c.name + "' is not compiled: it "), 1u);
        EXPECT_EQ(log.count("in its trial"), 1u);
    }
}

// One program shared by two materials whose variable chunks differ: each material's values are
// judged before the window draws with them, in either order. The refused set draws with fixed
// function, frame after frame, and the program stays for the other.
TEST_F(ShaderTrialDrawGLTest, ASharedProgramIsJudgedForEachMaterialsValues)
{
    TrialBoundsForTest   bounds(2);
    const std::string    text  = loopWhere("n", BeyondTheWindow, "uniform int n;\n");
    const GeometryRecPtr left  = makeQuadGeo(-1.f, -1.f, 0.f, 1.f);
    const GeometryRecPtr right = makeQuadGeo(0.f, -1.f, 1.f, 1.f);
    for(const bool heavyFirst : {false, true})
    {
        SCOPED_TRACE(heavyFirst ? "the heavy material first" : "the light material first");
        SceneGraphLogCapture                                log;
        const std::string                                   name  = heavyFirst ? "heavy first" : "light first";
        SimpleSHLChunkRecPtr                                shl   = namedProgram(name, text);
        const ShaderProgramVariableChunkRecPtr              light = variableChunk("n", Int32(1));
        const ShaderProgramVariableChunkRecPtr              heavy = variableChunk("n", Int32(65535));
        std::vector<std::pair<StateRecPtr, GeometryRecPtr>> draws = {{stateWith(shl, light), left},
                                                                     {stateWith(shl, heavy), right}};
        if(heavyFirst)
            std::swap(draws[0], draws[1]);
        for(int i = 0; i < 3; ++i)
        {
            frame(draws);
            EXPECT_TRUE(pixelIs(16, 32, 0, 255, 0));
            EXPECT_TRUE(pixelIs(48, 32, 255, 255, 255));
        }
        // Where the heavy values came first, their build was refused, and once the light values built the
        // program, its draws with the heavy ones; else only those draws.
        EXPECT_EQ(log.count("SimpleSHLChunk '" + name + "' is not compiled: it "), heavyFirst ? 1u : 0u);
        EXPECT_EQ(log.count("SimpleSHLChunk '" + name + "' is not drawn with the values it holds now: it "), 1u);
    }
}

// A value edited in the variable chunk in force after the program was drawn is judged before the
// window draws with it, and the program draws again once the value is harmless.
TEST_F(ShaderTrialDrawGLTest, AValueEditedInTheChunkInForceIsJudgedBeforeItIsDrawn)
{
    TrialBoundsForTest   bounds(2);
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = namedProgram("edited", loopWhere("n", BeyondTheWindow, "uniform int n;\n"));
    const ShaderProgramVariableChunkRecPtr values = variableChunk("n", Int32(1));
    const StateRecPtr                      state  = stateWith(shl, values);
    frame(state);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    values->updateUniformVariable("n", ShaderVariable(Int32(65535)));
    frame(state);
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("SimpleSHLChunk 'edited' is not drawn with the values it holds now: it "), 1u);
    values->updateUniformVariable("n", ShaderVariable(Int32(1)));
    frame(state);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
}

// A value the renderer sets anew each frame from the view (a shadow's matrix, a camera's planes) is
// tried as it comes first; its changes start no trial, while a change of a file's value does. The
// trials are counted by the requests the stand-in helper takes: what a cheap trial held the drawing
// thread may be no tick of processor time, and less on the clock than the machine's other work.
TEST_F(ShaderTrialDrawGLTest, AValueThatFollowsTheViewIsTriedOnceAndAFilesValueAtEachChange)
{
    TrialBoundsForTest bounds(2);
    VyrTest::TempDir   folder;
    const std::string  starts = folder.file("starts"), report = folder.file("requests");
    ASSERT_TRUE(folder.holds(starts) && folder.holds(report));
    HelperForTest        standIn({SHADER_TRIAL_STAND_IN, "answers", starts, report, "0"});
    SimpleSHLChunkRecPtr shl =
        namedProgram("viewed", loopWhere("n + int(near)", "true", "uniform int n;\nuniform float near;\n"));
    const ShaderProgramVariableChunkRecPtr values = variableChunk("n", Int32(1));
    setViewVariableOf(values.get(), "near", ShaderVariable(Real32(0.5f)));
    const StateRecPtr state = stateWith(shl, values);
    frame(state);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(requestsIn(report).size(), 1u);
    for(int i = 1; i <= 4; ++i)
    {
        setViewVariableOf(values.get(), "near", ShaderVariable(Real32(0.5f + 0.1f * Real32(i))));
        frame(state);
        EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    }
    EXPECT_EQ(requestsIn(report).size(), 1u);
    values->updateUniformVariable("n", ShaderVariable(Int32(2)));
    frame(state);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(requestsIn(report).size(), 2u);
}

// A program the window refuses for what its draws took is refused under the values its trial drew
// with, those of the variable chunk in force among them: the same texts drawn with the same chunk
// again (another material's program) are refused untried, before a draw.
TEST_F(ShaderTrialDrawGLTest, AWindowsRefusalIsKeptUnderTheValuesItsTrialDrewWith)
{
    // 500 turns of 100 sines over 4,096 pixels: some 0.6 s of processor time in the trial and as much
    // in each frame of the window, far past the window's 0.02 s.
    TrialBoundsForTest bounds(2);
    action->getFrameBudget().setProgramDrawSeconds(0.02);
    SceneGraphLogCapture                   log;
    const std::string                      text   = loopWhere("n", "true", "uniform int n;\n");
    const ShaderProgramVariableChunkRecPtr values = variableChunk("n", Int32(500));
    viewport(Size, Size);
    SimpleSHLChunkRecPtr first = namedProgram("first", text);
    frame(stateWith(first, values));
    frame(stateWith(first, values));
    EXPECT_EQ(log.count("SimpleSHLChunk 'first' is not compiled: its draws took "), 1u);
    SimpleSHLChunkRecPtr again = namedProgram("again", text);
    frame(stateWith(again, values));
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("SimpleSHLChunk 'again' is not compiled: its draws took "), 1u);
}

// What a trial's request cannot carry (a name past its size, more values than it takes) refuses the
// program with a line that says so, before any helper sees it.
TEST_F(ShaderTrialDrawGLTest, ValuesARequestCannotCarryRefuseTheProgramWithTheirLine)
{
    TrialBoundsForTest bounds(2);
    const std::string  longName(65537, 'n');
    {
        SceneGraphLogCapture log;
        SimpleSHLChunkRecPtr shl =
            namedProgram("a long name", loopWhere(longName, BeyondTheWindow, "uniform int " + longName + ";\n"));
        shl->addUniformVariable(longName.c_str(), Int32(65535));
        frame(stateWith(shl));
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
        EXPECT_EQ(log.count("SimpleSHLChunk 'a long name' is not compiled: the name of its variable \"nnnn"), 1u);
        EXPECT_EQ(log.count("has 65537 bytes, more than a trial takes (65536)"), 1u);
    }
    {
        SceneGraphLogCapture    log;
        SimpleSHLChunkRecPtr    shl = namedProgram("many values", loopWhere("n", BeyondTheWindow, "uniform int n;\n"));
        ShaderProgramVariables* values = editVariablesOf(shl.get());
        for(int i = 0; i < 65536; ++i)
            appendVariable(values, "v" + std::to_string(i), Int32(0));
        appendVariable(values, "n", Int32(65535));
        frame(stateWith(shl));
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
        EXPECT_EQ(log.count("SimpleSHLChunk 'many values' is not compiled: it sets 65537 variables, more than a "
                            "trial takes (65536)"),
                  1u);
    }
}

// Programs of more shaders than a trial takes are refused as programs, on the calling side: no helper
// ends for them, and the program after them is tried and drawn.
TEST_F(ShaderTrialDrawGLTest, ProgramsOfTooManyShadersAreRefusedAndTheNextIsDrawn)
{
    TrialBoundsForTest   bounds(2);
    SceneGraphLogCapture log;
    for(const char* name : {"many shaders", "many shaders again"})
    {
        ShaderProgramChunkRecPtr chunk = ShaderProgramChunk::create();
        setName(chunk.get(), name);
        for(int i = 0; i < 4097; ++i)
        {
            ShaderProgramRecPtr shader = ShaderProgram::createVertexShader();
            shader->setProgram("#version 120\nvoid f" + std::to_string(i) + "() {}\n");
            chunk->addShader(shader);
        }
        frame(stateWith(chunk));
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
        EXPECT_EQ(log.count(std::string("ShaderProgramChunk '") + name +
                            "' is not compiled: it has 4097 shaders, more than a trial takes (4096)"),
                  1u);
    }
    SimpleSHLChunkRecPtr good = namedProgram("good", loopWhere("1", "true"));
    frame(stateWith(good));
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(log.count("'good'"), 0u);
    EXPECT_EQ(log.count("ended"), 0u);
}

// A program first drawn small is tried again before the window draws it far larger: over a viewport
// of more than twice the pixels, or a geometry of several times the primitives. Each is cheap where
// it was first drawn, and far past the trial's bound where it is drawn next.
TEST_F(ShaderTrialDrawGLTest, AProgramDrawnFarLargerIsTriedAgain)
{
    TrialBoundsForTest bounds(2);
    {
        SCOPED_TRACE("a larger viewport");
        SceneGraphLogCapture log;
        SimpleSHLChunkRecPtr shl = namedProgram("grown view", loopWhere("n", "true", "uniform int n;\n"));
        shl->addUniformVariable("n", Int32(64));
        const StateRecPtr state = stateWith(shl);
        viewport(Size, Size);
        frame(state);
        EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
        viewport(3840, 2160);
        frame(state);
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
        EXPECT_EQ(log.count("SimpleSHLChunk 'grown view' is not drawn with the values it holds now: it "), 1u);
    }
    {
        SCOPED_TRACE("more primitives");
        SceneGraphLogCapture log;
        viewport(2 * Size, Size);
        SimpleSHLChunkRecPtr shl = namedProgram(
            "grown geometry", loopWhere("n", BeyondTheWindow, "uniform int n;\n", "#version 150 compatibility\n"),
            PassThrough, wholeViewportStage("triangles"));
        shl->addUniformVariable("n", Int32(64));
        const StateRecPtr    state = stateWith(shl);
        const GeometryRecPtr two   = makePlaneGeo(2.f, 2.f, 1, 1);
        // Many triangles, then one: a count of the last set alone would be one triangle.
        const GeometryRecPtr grid = geometryOfSets({{GL_TRIANGLES, 3 * 4096}, {GL_TRIANGLES, 3}});
        frame(std::vector<StateRecPtr>{state}, two);
        EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
        frame(std::vector<StateRecPtr>{state}, grid);
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
        EXPECT_EQ(log.count("SimpleSHLChunk 'grown geometry' is not drawn with the values it holds now: it "), 1u);
        // The two triangles draw with it no more either: the values refused are refused for every draw.
        frame(std::vector<StateRecPtr>{state}, two);
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    }
}

// The trial draws the whole viewport the draw env tells, and no more: a program heavy in its top right
// quarter alone is refused, one heavy just past its last column or row is drawn.
TEST_F(ShaderTrialDrawGLTest, TheTrialDrawsTheWholeViewportAndNoMore)
{
    TrialBoundsForTest bounds(2);
    viewport(2 * Size, Size);
    const std::pair<const char*, bool> cases[] = {
        {"gl_FragCoord.x > 64.0 && gl_FragCoord.y > 32.0", true},
        {"gl_FragCoord.x > 128.0", false},
        {"gl_FragCoord.y > 64.0", false},
    };
    for(const auto& [where, refused] : cases)
    {
        SCOPED_TRACE(where);
        SceneGraphLogCapture log;
        SimpleSHLChunkRecPtr shl =
            namedProgram(where, loopWhere("n", where, "uniform int n;\n", "#version 120\n", 400));
        shl->addUniformVariable("n", Int32(65535));
        frame(stateWith(shl));
        EXPECT_TRUE(pixelIs(32, 32, refused ? 255 : 0, 255, refused ? 255 : 0));
        EXPECT_EQ(log.count("is not compiled"), refused ? 1u : 0u);
    }
}

// A program whose cost grows with the viewport is refused over a large one as over a small one,
// though the trial first draws a large viewport over two bands only.
TEST_F(ShaderTrialDrawGLTest, AProgramWhoseCostGrowsWithTheViewIsRefusedOverALargeViewport)
{
    TrialBoundsForTest   bounds(2);
    SceneGraphLogCapture log;
    viewport(3840, 2160);
    SimpleSHLChunkRecPtr shl = namedProgram("grows with the view", loopWhere("n", "true", "uniform int n;\n"));
    shl->addUniformVariable("n", Int32(48));
    frame(stateWith(shl));
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("SimpleSHLChunk 'grows with the view' is not compiled: it "), 1u);
    EXPECT_EQ(log.count("in its trial"), 1u);
}

// A geometry stage built for a pass of its own (no geometry) is tried with the primitives it takes,
// not with the pass's triangles, which it could not draw.
TEST_F(ShaderTrialDrawGLTest, AGeometryStageIsTriedWithThePrimitivesItTakes)
{
    TrialBoundsForTest   bounds(2);
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl =
        namedProgram("stage of points", loopWhere("65535", BeyondTheWindow, "", "#version 150 compatibility\n"),
                     PassThrough, wholeViewportStage("points"));
    OSG::commitChanges();
    env.setDrawnCore(nullptr);
    const StateRecPtr state = stateWith(shl);
    env.activateState(state);
    env.deactivateState();
    EXPECT_EQ(log.count("SimpleSHLChunk 'stage of points' is not compiled: it "), 1u);
    EXPECT_EQ(log.count("in its trial"), 1u);
}

// A geometry of more primitives than a trial draws is tried over as many as it draws: a program of
// 1,600 sines a vertex draws (some 0.3 s of processor time over 65,536 points), whose trial over all
// two million points would pass its bound.
TEST_F(ShaderTrialDrawGLTest, AGeometryOfManyPrimitivesIsTriedOverAsManyAsATrialDraws)
{
    TrialBoundsForTest   bounds(2);
    SceneGraphLogCapture log;
    std::string          body;
    for(int i = 0; i < 100; ++i)
        body += "r = sin(r + " + std::to_string(i) + ".0);\n";
    const std::string vertex =
        "#version 120\nuniform int m;\nvoid main() {\nfloat r = gl_Vertex.x;\nfor(int i = 0; i < m; ++i) {\n" + body +
        "}\ngl_Position = ftransform() + vec4(clamp(r, 0.0, 0.0001));\n}\n";
    SimpleSHLChunkRecPtr shl = namedProgram("many points", loopWhere("1", "true"), vertex);
    shl->addUniformVariable("m", Int32(16));
    const GeometryRecPtr points = geometryOfSets({{GL_POINTS, 2u << 20}});
    frame(stateWith(shl), points);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(log.count("'many points'"), 0u);
}

// Drawn through a window's frame, a program is tried over every primitive of the geometry the
// partition draws it for, every primitive set counted: its build is refused, not a draw of it after.
class ShaderTrialDrawWindowGLTest : public RenderFixture
{};

TEST_F(ShaderTrialDrawWindowGLTest, APartitionsProgramIsTriedOverEveryPrimitiveOfItsGeometry)
{
    TrialBoundsForTest   bounds(2);
    SceneGraphLogCapture log;
    SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
    setName(shl.get(), "over a geometry");
    shl->setVertexProgram(PassThrough);
    shl->setGeometryProgram(wholeViewportStage("triangles"));
    shl->setFragmentProgram(loopWhere("n", "true", "uniform int n;\n", "#version 150 compatibility\n"));
    shl->addUniformVariable("n", Int32(64));
    // Many triangles, then one: a count of the last set alone would be one triangle.
    GeometryRecPtr      geo      = geometryOfSets({{GL_TRIANGLES, 3 * 4096}, {GL_TRIANGLES, 3}});
    ChunkMaterialRecPtr material = whiteMaterialWith(shl);
    geo->setMaterial(material);
    root->addChild(NodeRecPtr(makeNodeWith(geo.get())));
    render();
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("SimpleSHLChunk 'over a geometry' is not compiled: it "), 1u);
    EXPECT_EQ(log.count("is not drawn with"), 0u);
}

} // namespace ShaderTrialDraw
