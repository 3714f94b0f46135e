// The driver's compiler runs on the stack sized for the program, with a guard page below it, and
// a program refused for its depth never reaches the driver. The test program puts its own
// glCompileShader in front of the GL library's: it reads, on the stack the compile runs on, the
// mapping that holds it and the one below, and then compiles.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGMaterialChunk.h"
#include "OSGShaderSourceWeight.h"
#include "OSGShaderStageWeigher.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGState.h"

#include "ShaderTexts.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

using namespace OSG;
using namespace OSGTest;

namespace
{

// What the compiles watched found about their stack: the largest one's.
struct StackSeen
{
    unsigned    compiles = 0;
    std::size_t bytes    = 0;     // of the mapping that holds the compile's stack
    bool        guarded  = false; // a mapping without access ends where it begins
};

bool      watching = false;
StackSeen seen;

StackSeen stackHere()
{
    // The frame, not a local: a sanitizer may keep locals elsewhere.
    StackSeen            here;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    std::ifstream        maps("/proc/self/maps");
    std::string          line;
    std::uintptr_t       previousEnd  = 0;
    bool                 previousNone = false;
    while(std::getline(maps, line))
    {
        std::istringstream fields(line);
        std::string        range, perms;
        fields >> range >> perms;
        const std::uintptr_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        const std::uintptr_t end   = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        if(start <= at && at < end)
        {
            here.bytes   = end - start;
            here.guarded = previousNone && previousEnd == start;
            break;
        }
        previousEnd  = end;
        previousNone = perms.compare(0, 3, "---") == 0;
    }
    return here;
}

} // namespace

extern "C" void glCompileShader(GLuint shader)
{
    static const auto driver = reinterpret_cast<void (*)(GLuint)>(dlsym(RTLD_NEXT, "glCompileShader"));
    if(watching)
    {
        const unsigned  compiles = seen.compiles + 1;
        const StackSeen here     = stackHere();
        if(here.bytes >= seen.bytes)
            seen = here;
        seen.compiles = compiles;
    }
    driver(shader);
}

namespace
{

class ShaderCompileStackGLTest : public DrawEnvTest
{
  protected:
    void SetUp() override
    {
        DrawEnvTest::SetUp();
        material = MaterialChunk::create();
        material->setLit(false);
        material->setDiffuse(Color4f(1.f, 1.f, 1.f, 1.f));
        seen     = StackSeen();
        watching = true;
    }

    void TearDown() override
    {
        watching = false;
        material = nullptr;
        DrawEnvTest::TearDown();
    }

    // Draws the quad with a program of `fragment`.
    void drawWith(const std::string& fragment)
    {
        drawProgram("#version 120\nvoid main() { gl_Position = ftransform(); }\n", "", fragment);
    }

    // Draws the quad with a program of its stages; with a geometry stage, as two triangles.
    void drawProgram(const std::string& vertex, const std::string& geometry, const std::string& fragment)
    {
        SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
        shl->setVertexProgram(vertex);
        shl->setGeometryProgram(geometry);
        shl->setFragmentProgram(fragment);
        StateRecPtr state = State::create();
        state->addChunk(material);
        state->addChunk(shl);
        GeometryRecPtr triangles;
        if(!geometry.empty())
        {
            triangles                       = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
            GeoUInt8PropertyRecPtr  types   = GeoUInt8Property::create();
            GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
            GeoUInt32PropertyRecPtr indices = GeoUInt32Property::create();
            types->push_back(UInt8(GL_TRIANGLES));
            lengths->push_back(6);
            for(UInt32 i : {0u, 1u, 2u, 0u, 2u, 3u})
                indices->push_back(i);
            triangles->setTypes(types);
            triangles->setLengths(lengths);
            triangles->setIndices(indices);
        }
        draw(state, triangles);
    }

    MaterialChunkRecPtr material;
};

const char* const Green = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

TEST_F(ShaderCompileStackGLTest, TheCompilerRunsOnAStackOfItsBaseSizeWithAGuardPageBelow)
{
    drawWith(Green);
    ASSERT_EQ(seen.compiles, 2u);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    // The 256 MiB the README tells of, for every program: the forms only the parser nests (calls
    // within calls, unary operators) take up to some 14 MiB before the parser stops them.
    EXPECT_GE(seen.bytes, std::size_t(256) << 20);
    EXPECT_TRUE(seen.guarded);
}

// `count` statements "float b<i> = b<i-1>*u+w;" from gl_FragCoord.x, the last one's value drawn
// in `colour`'s place of a vec4 (green where it is 1).
std::string chainOf(int count, const std::string& output, const std::string& colour)
{
    std::string text = "uniform float u; uniform float w;\nvoid main() {\nfloat b0 = 1.0;\n";
    for(int i = 1; i <= count; ++i)
        text += "float b" + std::to_string(i) + " = b" + std::to_string(i - 1) + "*u+w;\n";
    return "#version 150 compatibility\n" + text + output + " = " + colour + ";\n}\n";
}

std::size_t stageStack(ShaderStage stage, const std::string& text)
{
    const StageNeed need = weighShaderStage(ShaderStageTexts{"test", stage, {&text}});
    EXPECT_EQ(need.refused, "");
    return need.stackBytes;
}

TEST_F(ShaderCompileStackGLTest, TheStackIsSizedFromTheHeaviestStageWhereverItIs)
{
    // A chain of 2,000 statements takes the driver's compiler some 2.8 MiB beyond its base: in
    // the vertex stage, in a geometry stage, or in the fragment stage, the stack is sized from
    // it, not from the stage weighed last or from the vertex and fragment stages alone.
    const std::string heavyVertex = chainOf(2000, "gl_Position", "ftransform() * (b2000 * 0.0 + 1.0)");
    const std::string lightVertex = "#version 150 compatibility\nvoid main() { gl_Position = ftransform(); }\n";
    const std::string passGeometry =
        "#version 150 compatibility\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
        "void main() { for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); } }\n";
    const std::string lightFragment =
        "#version 150 compatibility\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    const std::size_t heavy = stageStack(ShaderStage::Vertex, heavyVertex);
    ASSERT_GT(heavy, std::size_t(2) << 20);
    ASSERT_LT(stageStack(ShaderStage::Fragment, lightFragment), std::size_t(1) << 20);
    // Vertex heavy, fragment light.
    drawProgram(heavyVertex, "", lightFragment);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_GE(seen.bytes, CompilerStackBytes + heavy);
    // A heavy geometry stage between two light ones.
    std::string geometry =
        "#version 150 compatibility\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) "
        "out;\nuniform float u; uniform float w;\nvoid main() {\nfloat b0 = 1.0;\n";
    for(int i = 1; i <= 2000; ++i)
        geometry += "float b" + std::to_string(i) + " = b" + std::to_string(i - 1) + "*u+w;\n";
    geometry += "for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position * (b2000 * 0.0 + 1.0); "
                "EmitVertex(); }\n}\n";
    const std::size_t heavyGeom = stageStack(ShaderStage::Geometry, geometry);
    ASSERT_GT(heavyGeom, std::size_t(2) << 20);
    seen = StackSeen();
    drawProgram(lightVertex, geometry, lightFragment);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_EQ(seen.compiles, 3u);
    EXPECT_GE(seen.bytes, CompilerStackBytes + heavyGeom);
    // The light stages alone get the base.
    seen = StackSeen();
    drawProgram(lightVertex, passGeometry, lightFragment);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_LT(seen.bytes, CompilerStackBytes + (std::size_t(2) << 20));
}

TEST_F(ShaderCompileStackGLTest, ProgramsOfPublicFormsAreWeighedAsTheyAreAndDrawn)
{
    // Twins of public programs that the weigher reading by names alone refused: each draws green.
    const char* const programs[] = {
        // Overloads of one name calling one another, as a lens distortion library's do.
        "#version 120\nfloat d(float x) { return x * 0.5 + 0.25; }\n"
        "vec2 d(vec2 p) { return vec2(d(p.x), d(p.y)) * d(d(p.x + p.y)); }\n"
        "vec3 d(vec3 p) { return vec3(d(p.xy), d(p.z)) + vec3(d(p.xz), d(d(p.y))); }\n"
        "vec4 d(vec4 p) { return vec4(d(p.xyz), d(p.w)) * vec4(d(p.zyx), d(d(p.x))); }\n"
        "void main() { vec4 k = d(d(d(vec4(0.0)))); gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) + k * 0.0; }\n",
        // A parameter named like a function.
        "#version 120\nfloat edge(float x) { return x; }\n"
        "float soft(float edge, float x) { return edge * x; }\n"
        "void main() { gl_FragColor = vec4(0.0, soft(edge(1.0), 1.0), 0.0, 1.0); }\n",
        // Token pasting (GLSL 1.30 and later).
        "#version 130\n#define CAT(x, y) x##y\nfloat CAT(gre, en)() { return 1.0; }\n"
        "void main() { gl_FragColor = vec4(0.0, CAT(gr, een)(), 0.0, 1.0); }\n",
        // A macro that defines a function.
        "#version 120\n#define DECLARE_SAT(T) T sat(T x) { return clamp(x, T(0), T(1)); }\n"
        "DECLARE_SAT(float)\nDECLARE_SAT(vec4)\n"
        "void main() { gl_FragColor = sat(vec4(-1.0, 2.0, -3.0, 1.0)) * sat(5.0); }\n",
        // A block opened in one macro and closed in another.
        "#version 120\n#define BEGIN_MAIN void main() {\n#define END_MAIN }\n"
        "BEGIN_MAIN\n  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\nEND_MAIN\n",
    };
    for(const char* program : programs)
    {
        SceneGraphLogCapture log;
        clear(0.f, 0.f, 1.f);
        drawWith(program);
        EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0)) << program;
        EXPECT_EQ(log.count("is not compiled"), 0u) << program;
    }
}

TEST_F(ShaderCompileStackGLTest, AProgramRefusedForWhatItNeedsReachesNoCompiler)
{
    std::string explosion = "#version 120\nfloat e0(float x) { return x * 0.5; }\n";
    for(int i = 1; i <= 64; ++i)
        explosion += "float e" + std::to_string(i) + "(float x) { return e" + std::to_string(i - 1) + "(x) + e" +
                     std::to_string(i - 1) + "(x); }\n";
    explosion += "void main() { gl_FragColor = vec4(e64(1.0)); }\n";
    std::string doubling = "#version 120\n#define M0 gl_FragCoord.x\n";
    for(int i = 1; i <= 40; ++i)
        doubling +=
            "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "+M" + std::to_string(i - 1) + "\n";
    doubling += "void main() { gl_FragColor = vec4(M40); }\n";
    // A name of 100,000 characters put 100,000 times (10 GB once expanded, a few tokens written):
    // a long token weighs its length.
    std::string longNames = "#version 120\n#define N0 " + std::string(100000, 'x') + "\n";
    for(long i = 1; i <= 5; ++i)
        longNames += "#define N" + ShaderTexts::n(i) + ShaderTexts::repeat(" N" + ShaderTexts::n(i - 1), 10) + "\n";
    longNames += "void main() { gl_FragColor = vec4(1.0); }\nfloat N5;\n";
    // Calls of a function nobody defines, 300,000 deep: the front end cannot read it, and the bound
    // from its tokens is found in one pass over them (not within the weighing's processor time
    // when each call's arguments were read to their end).
    const std::string deepCalls = "#version 120\nvoid main() { gl_FragColor = vec4(" +
                                  ShaderTexts::repeat("f(", 300000) + "1.0" + std::string(300000, ')') + "); }\n";
    const struct
    {
        std::string program;
        const char* why;
    } cases[] = {
        {explosion, "nodes once every call is inlined"},
        {doubling, "its macros can expand to"},
        {longNames, "its macros can expand to"},
        {deepCalls, "its expressions, chains of statements and calls could take"},
    };
    for(const auto& c : cases)
    {
        SceneGraphLogCapture log;
        seen = StackSeen();
        drawWith(c.program);
        EXPECT_EQ(seen.compiles, 0u);
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
        EXPECT_EQ(log.count("the fragment shader of"), 1u);
        EXPECT_EQ(log.count(c.why), 1u) << c.why;
    }
}

// Arrays the driver would lower into code over all their elements at the first draw: a local one
// of 2^20 floats indexed by a uniform took Mesa 1.42 GB and 72 s of processor time and drew no
// frame in 120 s, of 2^31-1 floats 4.39 GB after 296 s, still growing; a uniform of 2^31-1 floats
// and a local struct of 10^9 floats 342 and 459 MB, unfinished. Each is refused before any compile,
// named once, and leaves fixed function; an array of 64 floats draws. In a process of its own,
// limited in processor time, which stays far below the memory any of them would take the driver.
TEST_F(ShaderCompileStackGLTest, ArraysTheDriverCouldNotLowerReachNoCompiler)
{
    const std::string indexed    = "uniform float u;\nvoid main() { float c[";
    const std::string set        = "]; c[int(u)] = 1.0; gl_FragColor = vec4(c[0]); }\n";
    const std::string head       = "#version 430 compatibility\nuniform int k;\n";
    const std::string programs[] = {
        indexed + "2147483647" + set,
        indexed + "1048576" + set,
        head + "uniform float ua[2147483647];\nvoid main() { gl_FragColor = vec4(ua[k]); }\n",
        head + "struct B { float f[1000000000]; };\nvoid main() { B b; b.f[k] = 1.0; gl_FragColor = vec4(b.f[0]); }\n",
        head + "void main() { float c[65536][65536]; c[k][k] = 1.0; gl_FragColor = vec4(c[0][0]); }\n",
        head + "struct P { vec4 a; mat4 m[64]; };\n"
               "void main() { P p[65536]; p[k].m[k] = mat4(1.0); gl_FragColor = p[0].m[0][0]; }\n",
    };
    auto child = [&] {
        rlimit cpu{};
        cpu.rlim_cur = cpu.rlim_max = 45;
        ::setrlimit(RLIMIT_CPU, &cpu);
        int failed = 0;
        for(const std::string& program : programs)
        {
            SceneGraphLogCapture log;
            seen = StackSeen();
            drawWith(program);
            failed |= seen.compiles == 0 ? 0 : 1;
            failed |= pixelIs(32, 32, 255, 255, 255) ? 0 : 2;
            failed |= log.count("the fragment shader of") == 1 && log.count("its arrays hold") == 1 ? 0 : 4;
        }
        seen = StackSeen();
        drawWith("#version 120\nuniform float u;\nvoid main() { float c[64]; c[int(u)] = 1.0; "
                 "gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) + vec4(c[0]) * 0.0; }\n");
        failed |= seen.compiles > 0 && pixelIs(32, 32, 0, 255, 0) ? 0 : 8;
        rusage use{};
        ::getrusage(RUSAGE_SELF, &use);
        failed |= use.ru_maxrss < 1536L * 1024 ? 0 : 16;
        return failed;
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(::_exit(child()), ::testing::ExitedWithCode(0), "");
}

} // namespace
