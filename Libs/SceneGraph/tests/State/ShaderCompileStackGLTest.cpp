// The driver's compiler runs on the stack sized for the program, with a guard page below it, and
// a program refused for its depth never reaches the driver. The test program puts its own
// glCompileShader in front of the GL library's: it reads, on the stack the compile runs on, the
// mapping that holds it and the one below, and then compiles.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGMaterialChunk.h"
#include "OSGShaderSourceWeight.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGState.h"

#include <dlfcn.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

using namespace OSG;
using namespace OSGTest;

namespace
{

// What the last compile watched found about its stack.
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
        const unsigned compiles = seen.compiles + 1;
        seen                    = stackHere();
        seen.compiles           = compiles;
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
        SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
        shl->setVertexProgram("#version 120\nvoid main() { gl_Position = ftransform(); }\n");
        shl->setFragmentProgram(fragment);
        StateRecPtr state = State::create();
        state->addChunk(material);
        state->addChunk(shl);
        draw(state);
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

TEST_F(ShaderCompileStackGLTest, AHeavierProgramGetsAStackSizedFromItsWeight)
{
    // Macros that would make a sum of 2^15 terms, used only where the preprocessor skips: the
    // weight counts every branch, the compile is quick.
    std::string fragment = "#version 120\n#define A0 gl_FragCoord.x+gl_FragCoord.x\n";
    for(int i = 1; i <= 14; ++i)
        fragment +=
            "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1) + "\n";
    fragment += "void main() {\n#if 0\n  float unused = A14;\n#endif\n  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n}\n";
    const UInt64 weight = weighShaderStage({&fragment}).tokens;
    ASSERT_GT(weight * CompilerStackBytesPerToken, std::size_t(64) << 20);
    ASSERT_NE(compilerStackBytes(weight), 0u);

    drawWith(fragment);
    ASSERT_EQ(seen.compiles, 2u);
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_GE(seen.bytes, compilerStackBytes(weight));
    EXPECT_TRUE(seen.guarded);
}

TEST_F(ShaderCompileStackGLTest, AProgramRefusedForItsDepthReachesNoCompiler)
{
    // Token pasting: no count bounds what a pasted name expands to. This one is harmless; the
    // driver would compile it at once.
    SceneGraphLogCapture log;
    drawWith("#version 120\n#define CAT(x, y) x##y\nvoid main() { CAT(gl_Frag, Color) = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    EXPECT_EQ(seen.compiles, 0u);
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("its depth cannot be told before compiling (the macro \"CAT\" pastes tokens)"), 1u);
}

} // namespace
