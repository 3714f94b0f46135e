// The trial's figures where they decide: a program drawn over more than 4 times the primitives or
// more than twice the pixels of its trial is tried again, and no sooner; a trial draws at most
// 65,536 primitives and 3840 x 2160 pixels (a larger viewport scaled down to that, its sides in
// proportion), and a draw past those counts as one at them. Each is held at its edge, where a
// figure doubled or halved decides the other way.
#include "GLTestSupport.h"
#include "ShaderDrawTests.h"
#include "ShaderHelperTests.h"
#include "TempDir.h"

#include "OSGShaderTrial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OSG;
using namespace OSGTest;

// A namespace of its own: the unity build puts this file's source beside other tests'.
namespace ShaderTrialFigures
{

ShaderTrial::DrawnOver over(Int32 width, Int32 height, UInt64 primitives, UInt32 mode = GL_TRIANGLES)
{
    ShaderTrial::DrawnOver drawn;
    drawn.width      = width;
    drawn.height     = height;
    drawn.mode       = mode;
    drawn.primitives = primitives;
    return drawn;
}

// 65,535 turns of `sines` sines over `r` in an invocation where `where` (a GLSL expression) holds:
// far past a trial's 2 s for a few thousand invocations. Elsewhere llvmpipe still runs the loop's
// body once (its lanes masked), so a program drawn over millions of pixels keeps it short.
std::string sineLoop(const std::string& where, int sines = 100)
{
    std::string body;
    for(int i = 0; i < sines; ++i)
        body += "r = sin(r + " + std::to_string(i) + ".0);\n";
    return "int turns = (" + where + ") ? 65535 : 0;\nfor(int i = 0; i < turns; ++i) {\n" + body + "}\n";
}

class ShaderTrialFiguresGLTest : public HeadlessWindowTest
{};

// Whether a draw is tried again after a first one's trial, counted by a stand-in helper that notes
// each request and says the program drew. Each case is a program of its own.
TEST_F(ShaderTrialFiguresGLTest, ADrawIsTriedAgainPastItsTrialsGrowthAndNoSooner)
{
    TrialBoundsForTest bounds(3);
    VyrTest::TempDir   folder;
    const std::string  starts = folder.file("starts"), report = folder.file("requests");
    ASSERT_TRUE(folder.holds(starts) && folder.holds(report));
    HelperForTest standIn({SHADER_TRIAL_STAND_IN, "answers", starts, report, "0"});
    const struct
    {
        const char*            name;
        ShaderTrial::DrawnOver first, next;
        bool                   triedAgain;
    } cases[] = {
        {"4 times the primitives", over(64, 64, 2), over(64, 64, 8), false},
        {"4 times the primitives and one", over(64, 64, 2), over(64, 64, 9), true},
        {"past the primitives a trial draws, 4 times a quarter of them", over(64, 64, 16384), over(64, 64, 65537),
         false},
        {"4 times an eighth of the primitives a trial draws, and one", over(64, 64, 8192), over(64, 64, 32769), true},
        {"twice the pixels", over(1920, 1080, 2), over(3840, 1080, 2), false},
        {"twice the pixels and a row", over(1920, 1080, 2), over(3840, 1081, 2), true},
        {"past the pixels a trial draws, twice half of them", over(1920, 2160, 2), over(7680, 4320, 2), false},
    };
    const std::string vertex = FixedTransformVertex;
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string fragment =
            "#version 120\n// " + std::string(c.name) + "\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
        const std::vector<ShaderTrial::Shader> shaders = {{GL_VERTEX_SHADER, &vertex}, {GL_FRAGMENT_SHADER, &fragment}};
        EXPECT_TRUE(ShaderTrial::judge(shaders, c.first, {}).compile);
        const std::size_t asked = requestsIn(report).size();
        EXPECT_TRUE(ShaderTrial::judge(shaders, c.next, {}).compile);
        EXPECT_EQ(requestsIn(report).size() - asked, c.triedAgain ? 1u : 0u);
    }
}

// What the helper draws a program over: as many primitives as a trial draws (the vertex stage heavy
// for the last ones alone), and the viewport's columns within the trial's size (the fragment stage
// heavy past a column alone). A heavy invocation the trial reaches refuses the program; one past
// what it draws leaves it drawn.
TEST_F(ShaderTrialFiguresGLTest, TheHelperDrawsAsFarAsTheTrialsSizeAndPrimitivesAndNoFurther)
{
    // The heavy programs' trials count toward the run's total: one far above them keeps the cheap
    // ones tried.
    ShaderTrial::setBoundsForTests(2, UInt64(512) << 20, 1000);
    struct Restore
    {
        ~Restore() { ShaderTrial::setBoundsForTests(0, 0, 0); }
    } restore;
    const std::string plain       = "#version 130\nvoid main() { gl_Position = ftransform(); }\n";
    const std::string green       = "#version 130\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    const auto        heavyVertex = [](const std::string& where) {
        return "#version 130\nvoid main() {\nfloat r = float(gl_VertexID);\n" + sineLoop(where) +
               "gl_Position = ftransform() + vec4(clamp(r, 0.0, 0.0001));\n}\n";
    };
    const auto heavyFragment = [](const std::string& where) {
        return "#version 130\nvoid main() {\nfloat r = gl_FragCoord.y;\n" + sineLoop(where, 4) +
               "gl_FragColor = vec4(0.0, 1.0, clamp(r, 0.0, 0.001), 1.0);\n}\n";
    };
    const struct
    {
        const char*            name;
        std::string            vertex, fragment;
        ShaderTrial::DrawnOver drawn;
        bool                   refused;
    } cases[] = {
        {"the last 4,096 of 131,072 points a trial draws", heavyVertex("gl_VertexID >= 61440"), green,
         over(128, 64, 131072, GL_POINTS), true},
        {"points past those a trial draws", heavyVertex("gl_VertexID >= 65536"), green,
         over(128, 64, 131072, GL_POINTS), false},
        {"the last 64 columns of a viewport of 3840 x 2160", plain, heavyFragment("gl_FragCoord.x > 3776.0"),
         over(3840, 2160, 2), true},
        {"the last 64 columns of the trial's size, of a viewport of 7680 x 4320", plain,
         heavyFragment("gl_FragCoord.x > 3776.0"), over(7680, 4320, 2), true},
        {"columns past the trial's size, of a viewport of 7680 x 4320", plain, heavyFragment("gl_FragCoord.x > 3840.0"),
         over(7680, 4320, 2), false},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A program of its own for each case: a verdict is kept for the texts.
        const std::string                      vertex  = c.vertex + "// " + c.name + "\n";
        const std::vector<ShaderTrial::Shader> shaders = {{GL_VERTEX_SHADER, &vertex},
                                                          {GL_FRAGMENT_SHADER, &c.fragment}};
        const ShaderTrial::Verdict             verdict = ShaderTrial::judge(shaders, c.drawn, {});
        EXPECT_EQ(verdict.compile, !c.refused) << verdict.why;
        if(c.refused)
        {
            EXPECT_NE(verdict.why.find("in its trial"), std::string::npos) << verdict.why;
        }
    }
}

} // namespace ShaderTrialFigures
