// Shader programs drawn through the draw env: uniforms reach the program, defines go
// after a leading #version, a variable chunk sets uniforms of whatever program is in
// force, a program of a new context finds its own uniforms, and a broken program or a
// context without GLSL leaves fixed function (the material's colour) with the reason
// logged once, a long program does not overrun the stack of the thread that draws, a program
// whose trial takes the driver too long, as deep sums and macros the preprocessor expands
// anew at each use do, is refused before it is compiled.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "ShaderTexts.h"

#include "OSGChangeList.h"
#include "OSGDrawEnv.h"
#include "OSGGeometryGL.h"
#include "OSGMaterialChunk.h"
#include "OSGName.h"
#include "OSGShaderProgramChunk.h"
#include "OSGShaderProgramVariableChunk.h"
#include "OSGShaderTrial.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGState.h"
#include "OSGThread.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

using namespace OSG;
using namespace OSGTest;

namespace
{

const char* const vertexText      = "#version 120\n"
                                    "void main() { gl_Position = ftransform(); }\n";
const char* const uniformFragment = "#version 120\n"
                                    "uniform vec4 color;\n"
                                    "void main() { gl_FragColor = color; }\n";
const char* const definedFragment = "#version 120\n"
                                    "void main() {\n"
                                    "#ifdef RED\n"
                                    "  gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n"
                                    "#else\n"
                                    "  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n"
                                    "#endif\n"
                                    "}\n";

class ShaderGLTest : public ProgramDrawEnvTest
{
  protected:
    StateTransitPtr stateWith(StateChunk* program, StateChunk* extra = nullptr)
    {
        StateTransitPtr state = State::create();
        state->addChunk(material);
        state->addChunk(program);
        if(extra != nullptr)
            state->addChunk(extra);
        return state;
    }

    static SimpleSHLChunkTransitPtr colourProgram(const Color4f& color)
    {
        SimpleSHLChunkTransitPtr shl = SimpleSHLChunk::create();
        shl->setVertexProgram(vertexText);
        shl->setFragmentProgram(uniformFragment);
        shl->addUniformVariable("color", Vec4f(color[0], color[1], color[2], color[3]));
        return shl;
    }
};

TEST_F(ShaderGLTest, UniformsAreUploadedAtActivation)
{
    SimpleSHLChunkRecPtr shl   = colourProgram(Color4f(1.f, 0.f, 0.f, 1.f));
    StateRecPtr          state = stateWith(shl);
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_EQ(env.getActiveShader(), 0u);

    // Adding an existing name updates it.
    shl->addUniformVariable("color", Vec4f(0.f, 1.f, 0.f, 1.f));
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_GT(env.getNumShaderParamChanges(), 0u);
}

TEST_F(ShaderGLTest, DefinesFollowTheVersionLineAndAChangeRelinks)
{
    ShaderProgramRecPtr vertex   = ShaderProgram::createVertexShader();
    ShaderProgramRecPtr fragment = ShaderProgram::createFragmentShader();
    vertex->setProgram(vertexText);
    fragment->setProgram(definedFragment);
    ShaderProgramChunkRecPtr chunk = ShaderProgramChunk::create();
    chunk->addShader(vertex);
    chunk->addShader(fragment);
    StateRecPtr state = stateWith(chunk);
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));

    // "#define" in front of "#version" would not compile: it must come after it. The
    // shader is shared, so the chunk learns of the change through it.
    fragment->setDefines("#define RED\n");
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
}

TEST_F(ShaderGLTest, AVariableChunkSetsUniformsOfTheProgramInForce)
{
    SimpleSHLChunkRecPtr             shl  = colourProgram(Color4f(1.f, 0.f, 0.f, 1.f));
    ShaderProgramVariableChunkRecPtr vars = ShaderProgramVariableChunk::create();
    vars->addUniformVariable("color", Vec4f(0.f, 0.f, 0.f, 1.f));
    StateRecPtr state = stateWith(shl, vars);
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 0, 0, 0));
}

TEST_F(ShaderGLTest, AProgramOfANewContextLooksItsUniformsUpAgain)
{
    // The first context's program has "color" behind another uniform.
    SimpleSHLChunkRecPtr first = SimpleSHLChunk::create();
    first->setVertexProgram(vertexText);
    first->setFragmentProgram("#version 120\n"
                              "uniform vec4 base;\n"
                              "uniform vec4 color;\n"
                              "void main() { gl_FragColor = color + base; }\n");
    first->addUniformVariable("base", Vec4f(0.f, 0.f, 0.f, 0.f));
    first->addUniformVariable("color", Vec4f(0.f, 0.f, 1.f, 1.f));
    StateRecPtr firstState = stateWith(first);
    draw(firstState);
    ASSERT_TRUE(pixelIs(32, 32, 0, 0, 255));

    // A new context names its first program as the old one did; "color" lies elsewhere in it.
    window->terminate();
    window->init();
    window->activate();
    glViewport(0, 0, Size, Size);
    clear(0.f, 0.f, 0.f);
    SimpleSHLChunkRecPtr second      = colourProgram(Color4f(1.f, 0.f, 0.f, 1.f));
    StateRecPtr          secondState = stateWith(second);
    draw(secondState);
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
}

TEST_F(ShaderGLTest, AUniformOfAnotherTypeIsReportedOnceWithItsNameAndKeepsItsValue)
{
    SimpleSHLChunkRecPtr shl = colourProgram(Color4f(1.f, 0.f, 0.f, 1.f));
    setName(shl, "tinted");
    StateRecPtr state = stateWith(shl);
    draw(state);
    ASSERT_TRUE(pixelIs(32, 32, 255, 0, 0));

    // A float for the vec4: no GL call that the GL would refuse, one warning.
    shl->addUniformVariable("color", Real32(0.5f));
    SceneGraphLogCapture log;
    draw(state);
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_EQ(log.count("the uniform \"color\" of SimpleSHLChunk 'tinted' is a vec4, not a real"), 1u);

    // The right type again: set.
    shl->addUniformVariable("color", Vec4f(0.f, 1.f, 0.f, 1.f));
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
}

TEST_F(ShaderGLTest, UniformTypesTakeTheVariablesTheGLAccepts)
{
    // Every upload below runs in the debug mode: a call the GL refuses fails the test.
    struct Case
    {
        const char*    declaration;
        const char*    use;
        ShaderVariable value;
        bool           set;
    } cases[] = {
        {"float", "vec4(u)", Real32(1.f), true},
        {"int", "vec4(float(u))", Int32(1), true},
        {"bool", "vec4(u ? 1.0 : 0.0)", true, true},
        {"bool", "vec4(u ? 1.0 : 0.0)", Real32(1.f), true},
        {"sampler2D", "texture2D(u, vec2(0.5))", Int32(0), true},
        {"vec3", "vec4(u, 1.0)", Vec3f(1.f, 1.f, 1.f), true},
        {"mat4", "u[0]", Matrix(), true},
        {"float", "vec4(u)", Int32(1), false},
        {"int", "vec4(float(u))", Real32(1.f), false},
        {"uint", "vec4(float(u))", Int32(1), false},
        {"vec3", "vec4(u, 1.0)", Vec4f(1.f, 1.f, 1.f, 1.f), false},
        {"mat4", "u[0]", Vec4f(1.f, 1.f, 1.f, 1.f), false},
        {"sampler2D", "texture2D(u, vec2(0.5))", Real32(0.f), false},
    };
    for(const Case& c : cases)
    {
        SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
        shl->setVertexProgram(vertexText);
        shl->setFragmentProgram(std::string("#version 130\nuniform ") + c.declaration +
                                " u;\nvoid main() { gl_FragColor = " + c.use + "; }\n");
        shl->addUniformVariable("u", c.value);
        StateRecPtr          state = stateWith(shl);
        SceneGraphLogCapture log;
        draw(state);
        EXPECT_EQ(log.count("the uniform \"u\""), c.set ? 0u : 1u)
            << c.declaration << " given a " << ShaderVariable::getTypeName(c.value.getType());
    }
}

TEST_F(ShaderGLTest, AProgramThatDoesNotCompileLeavesFixedFunctionAndIsLoggedOnce)
{
    SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
    shl->setVertexProgram(vertexText);
    shl->setFragmentProgram("#version 120\nvoid main() { gl_FragColor = undefinedThing; }\n");
    StateRecPtr          state = stateWith(shl);
    SceneGraphLogCapture log;
    {
        // The compiler's message names the chunk that was being activated.
        ExpectGLErrors expected;
        draw(state);
        draw(state);
        EXPECT_EQ(expected.count(), 1u);
        EXPECT_TRUE(expected.saw("activate of SimpleSHLChunk"));
    }
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("does not compile"), 1u);
    // Its trial let it through to this compile, which tells why.
    EXPECT_EQ(log.count("is not compiled"), 0u);

    // Fixed again: the next draw links the new text.
    shl->setFragmentProgram(uniformFragment);
    shl->addUniformVariable("color", Vec4f(1.f, 0.f, 0.f, 1.f));
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
}

TEST_F(ShaderGLTest, AContextWithoutGLSLDrawsFixedFunction)
{
    Window::ignoreExtensions("GL_ARB_shader_objects");
    SimpleSHLChunkRecPtr shl   = colourProgram(Color4f(1.f, 0.f, 0.f, 1.f));
    StateRecPtr          state = stateWith(shl);
    SceneGraphLogCapture log;
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("GL_ARB_shader_objects"), 1u);
}

TEST_F(ShaderGLTest, GeometrySlotsReachTheLegacyAttributes)
{
    // Colours (slot 3) red, secondary colours (slot 4) green, texture coordinates 1
    // (slot 9) 0.5: the program puts each into one channel.
    GeoColor3fPropertyRecPtr colors    = GeoColor3fProperty::create();
    GeoColor3fPropertyRecPtr secondary = GeoColor3fProperty::create();
    GeoVec2fPropertyRecPtr   tex1      = GeoVec2fProperty::create();
    for(int i = 0; i < 4; ++i)
    {
        colors->push_back(Color3f(1.f, 0.f, 0.f));
        secondary->push_back(Color3f(0.f, 1.f, 0.f));
        tex1->push_back(Vec2f(0.5f, 0.f));
    }
    quad->setColors(colors);
    quad->setSecondaryColors(secondary);
    quad->setTexCoords1(tex1);
    SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
    shl->setVertexProgram("#version 120\n"
                          "void main() {\n"
                          "  gl_FrontColor = gl_Color;\n"
                          "  gl_FrontSecondaryColor = gl_SecondaryColor;\n"
                          "  gl_TexCoord[1] = gl_MultiTexCoord1;\n"
                          "  gl_Position = ftransform();\n"
                          "}\n");
    shl->setFragmentProgram(
        "#version 120\n"
        "void main() { gl_FragColor = vec4(gl_Color.r, gl_SecondaryColor.g, gl_TexCoord[1].x, 1.0); }\n");
    StateRecPtr state = stateWith(shl);
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 128, 2));
}

// A fragment program of 2,500 statements, each taking the one before: the driver's compiler
// recurses once per statement (Mesa's takes 2.1 MiB for them, and 1.2 s of processor time).
// Drawn in a process of its own started with a main stack of 1 MiB, half what the compile needs,
// and without the driver's shader cache (which would skip the compile of a text it has seen), it
// ends normally and shows the program's colour.
TEST_F(ShaderGLTest, AProgramOfChainedStatementsDrawsOnAMainStackTooSmallForItsCompile)
{
    std::string fragment   = "#version 120\n"
                             "uniform float u;\n"
                             "uniform float w;\n"
                             "void main() {\n"
                             "  float v0 = gl_FragCoord.x * 0.001;\n";
    const int   statements = 2500;
    for(int i = 1; i <= statements; ++i)
        fragment += "  float v" + std::to_string(i) + " = v" + std::to_string(i - 1) + " * u + w;\n";
    // The compiler folds the chain away once it has walked it: the walk is what recurses, and the
    // test is spared the cost of the rest.
    fragment +=
        "  gl_FragColor = vec4(0.0, clamp(v" + std::to_string(statements) + ", 0.0, 1.0) * 0.0 + 1.0, 0.0, 1.0);\n}\n";

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_STACK, &before), 0);
    rlimit programs   = before;
    programs.rlim_cur = std::min<rlim_t>(before.rlim_max, rlim_t(1) << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_STACK, &programs), 0);
    const char*       cache       = std::getenv("MESA_SHADER_CACHE_DISABLE");
    const std::string cacheBefore = cache != nullptr ? cache : "";
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    EXPECT_EXIT(
        {
            SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
            shl->setVertexProgram(vertexText);
            shl->setFragmentProgram(fragment);
            StateRecPtr state = stateWith(shl);
            draw(state);
            ::_exit(pixelIs(32, 32, 0, 255, 0, 2) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    if(cache != nullptr)
        ::setenv("MESA_SHADER_CACHE_DISABLE", cacheBefore.c_str(), 1);
    else
        ::unsetenv("MESA_SHADER_CACHE_DISABLE");
    ::setrlimit(RLIMIT_STACK, &before);
}

// Programs whose trial passes its bounds are refused before this program's driver sees them,
// named in the log once, and leave fixed function until they change: a sum of a million terms
// (2 MB, well inside the source limit; Mesa takes 24 s of processor time and 1.8 GB for it) and
// macros that double a term twenty times (a few hundred bytes; 56 s and 3.6 GB). Here the trials
// may take 3 s each, so that the test stays cheap.
TEST_F(ShaderGLTest, AProgramRefusedByItsTrialIsNamedAndDrawsOnceChanged)
{
    std::string sum = "#version 120\nuniform float a;\nvoid main() {\n  float r = a";
    for(int i = 1; i < 1000000; ++i)
        sum += "+a";
    sum += ";\n  gl_FragColor = vec4(r);\n}\n";
    std::string doubled = "#version 120\nuniform float a;\n#define A0 a+a\n";
    for(int i = 1; i <= 20; ++i)
        doubled += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1) + "\n";
    doubled += "void main() { gl_FragColor = vec4(A20); }\n";

    ShaderTrial::setBoundsForTests(3, UInt64(1) << 30, 0);
    for(const std::string* text : {&sum, &doubled})
    {
        SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
        setName(shl, "deep");
        shl->setVertexProgram(vertexText);
        shl->setFragmentProgram(*text);
        StateRecPtr          state = stateWith(shl);
        SceneGraphLogCapture log;
        draw(state);
        draw(state);
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
        EXPECT_EQ(log.count("SimpleSHLChunk 'deep' is not compiled: it "), 1u);
        // Changed into a program of sound depth, it draws.
        shl->setFragmentProgram(uniformFragment);
        shl->addUniformVariable("color", Vec4f(1.f, 0.f, 0.f, 1.f));
        draw(state);
        EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    }
    ShaderTrial::setBoundsForTests(0, 0, 0);
}

// Macros the driver's preprocessor expands anew at each use: 3,000, each naming the one before,
// the last used 3,000 times (76 KB), held it for more than 50 s and drew no frame in five minutes.
// Their trial passes its bound (here 6 s) and they are named in the log; a chain the preprocessor
// takes about 2 s for (800 macros used 900 times) draws.
TEST_F(ShaderGLTest, MacrosThatWouldHoldTheDriversPreprocessorAreRefusedAndOnesItTakesSecondsForDraw)
{
    const struct
    {
        std::string fragment;
        bool        refused;
    } cases[] = {
        {ShaderTexts::macroChain(3000, 3000), true},
        {ShaderTexts::macroChain(800, 900), false},
    };
    ShaderTrial::setBoundsForTests(6, UInt64(1) << 30, 0);
    for(const auto& c : cases)
    {
        SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
        setName(shl, "chained");
        shl->setVertexProgram(vertexText);
        shl->setFragmentProgram(c.fragment);
        StateRecPtr          state = stateWith(shl);
        SceneGraphLogCapture log;
        draw(state);
        EXPECT_EQ(log.count("SimpleSHLChunk 'chained' is not compiled: it "), c.refused ? 1u : 0u);
        EXPECT_TRUE(c.refused ? pixelIs(32, 32, 255, 255, 255) : pixelIs(32, 32, 0, 255, 0));
    }
    ShaderTrial::setBoundsForTests(0, 0, 0);
}

// A program without macros that names a variable of 20,000 characters twice among 10,000
// statements: the driver compiles it (in 0.2 s), and it draws.
TEST_F(ShaderGLTest, AProgramWithANameOfTwentyThousandCharactersDraws)
{
    SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
    shl->setVertexProgram(vertexText);
    shl->setFragmentProgram(ShaderTexts::longNameProgram());
    StateRecPtr          state = stateWith(shl);
    SceneGraphLogCapture log;
    draw(state);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(log.count("is not compiled"), 0u);
}

} // namespace
