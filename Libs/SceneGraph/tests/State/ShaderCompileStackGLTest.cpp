// The driver's compiler runs on a stack of its own, with a guard page below it, and a program its
// trial refused never reaches this program's driver. The test program puts its own
// glCompileShader in front of the GL library's: it reads, on the stack the compile runs on, the
// mapping that holds it and the one below, and then compiles.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGMaterialChunk.h"
#include "OSGShaderTrial.h"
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

class ShaderCompileStackGLTest : public ProgramDrawEnvTest
{
  protected:
    void SetUp() override
    {
        ProgramDrawEnvTest::SetUp();
        seen     = StackSeen();
        watching = true;
    }

    void TearDown() override
    {
        watching = false;
        ProgramDrawEnvTest::TearDown();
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
};

const char* const Green = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

TEST_F(ShaderCompileStackGLTest, TheCompilerRunsOnAStackOfItsOwnWithAGuardPageBelow)
{
    drawWith(Green);
    ASSERT_EQ(seen.compiles, 2u);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    // The 512 MiB to 1 GiB the README tells of, for every program, whatever its stages: the
    // trial had as much, less a margin.
    EXPECT_GE(seen.bytes, ShaderTrial::compilerStackBytes());
    EXPECT_GE(seen.bytes, std::size_t(512) << 20);
    EXPECT_TRUE(seen.guarded);
}

TEST_F(ShaderCompileStackGLTest, ProgramsOfPublicFormsAreTriedAndDrawn)
{
    // Twins of public programs that a reading by names alone would take for others: each draws
    // green.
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

// Programs the driver takes too long or too much memory for (here more than 3 s of processor time or
// 512 MiB, so that the test stays cheap), or crashes on, reach no compiler of this program, and are
// named once.
TEST_F(ShaderCompileStackGLTest, AProgramRefusedByItsTrialReachesNoCompilerHere)
{
    // 2^64 calls once inlined: the driver's link runs out of memory.
    std::string explosion = "#version 120\nfloat e0(float x) { return x * 0.5; }\n";
    for(int i = 1; i <= 64; ++i)
        explosion += "float e" + std::to_string(i) + "(float x) { return e" + std::to_string(i - 1) + "(x) + e" +
                     std::to_string(i - 1) + "(x); }\n";
    explosion += "void main() { gl_FragColor = vec4(e64(1.0)); }\n";
    // A term doubled 40 times by macros.
    std::string doubling = "#version 120\n#define M0 gl_FragCoord.x\n";
    for(int i = 1; i <= 40; ++i)
        doubling +=
            "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "+M" + std::to_string(i - 1) + "\n";
    doubling += "void main() { gl_FragColor = vec4(M40); }\n";
    // A name of 100,000 characters put 100,000 times (10 GB once expanded, a few tokens written).
    std::string longNames = "#version 120\n#define N0 " + std::string(100000, 'x') + "\n";
    for(long i = 1; i <= 5; ++i)
        longNames += "#define N" + ShaderTexts::n(i) + ShaderTexts::repeat(" N" + ShaderTexts::n(i - 1), 10) + "\n";
    longNames += "void main() { gl_FragColor = vec4(1.0); }\nfloat N5;\n";
    // Arrays the driver lowers into code over all their elements at the first draw: a local one of
    // 2^20 floats indexed by a uniform took Mesa 1.42 GB and 72 s of processor time and drew no
    // frame in 120 s; a uniform of 2^31-1 floats and a local struct of 10^9 floats 342 and 459 MB,
    // unfinished.
    const std::string indexed    = "#version 120\nuniform float u;\nvoid main() { float c[1048576]; c[int(u)] = 1.0; "
                                   "gl_FragColor = vec4(c[0]); }\n";
    const std::string head       = "#version 430 compatibility\nuniform int k;\n";
    const std::string programs[] = {
        explosion,
        doubling,
        longNames,
        indexed,
        head + "uniform float ua[2147483647];\nvoid main() { gl_FragColor = vec4(ua[k]); }\n",
        head + "struct B { float f[1000000000]; };\nvoid main() { B b; b.f[k] = 1.0; gl_FragColor = vec4(b.f[0]); }\n",
    };
    ShaderTrial::setBoundsForTests(3, UInt64(512) << 20, 0);
    for(const std::string& program : programs)
    {
        SceneGraphLogCapture log;
        seen = StackSeen();
        drawWith(program);
        EXPECT_EQ(seen.compiles, 0u) << program.substr(0, 200);
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
        EXPECT_EQ(log.count("is not compiled: "), 1u) << program.substr(0, 200);
    }
    ShaderTrial::setBoundsForTests(0, 0, 0);
    // An array of 64 floats draws.
    seen = StackSeen();
    drawWith("#version 120\nuniform float u;\nvoid main() { float c[64]; c[int(u)] = 1.0; "
             "gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) + vec4(c[0]) * 0.0; }\n");
    EXPECT_GT(seen.compiles, 0u);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
}

} // namespace
