// A large viewport's trial is drawn over a band across its middle and one down it first, 16 pixels
// wide, each into a target of its own size; the whole viewport only where the bands cost more than
// an ordinary program. What the bands cover, and where a program sees itself drawn, show in what
// the trial lets through.
//
// The programs here are heavy over more than 100 pixels across only: over the trial's viewport, not
// over the window's 64 x 64, so that what the trial passes the window draws at once.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "ShaderDrawTests.h"

#include "OSGRenderAction.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGState.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace OSG;
using namespace OSGTest;

// A namespace of its own: the unity build puts this file's source beside other tests'.
namespace ShaderTrialBands
{

// The trial's viewport: 640 x 128 pixels, past the 256 x 256 drawn whole at once. Its band across
// covers rows 56 to 71, one of twice the width rows 48 to 79, one of half the width rows 60 to 67.
constexpr Int32 Width = 640, Height = 128;

// Green, after 65,535 turns of 100 sines where `where` holds of `at` (the position in the viewport,
// -1 to 1) or of gl_FragCoord, over a viewport more than 100 pixels across; the window draws its own
// 64 x 64 at once.
std::string heavyWhere(const std::string& where, const std::string& declarations)
{
    std::string body;
    for(int i = 0; i < 100; ++i)
        body += "r = sin(r + " + std::to_string(i) + ".0);\n";
    return "#version 120\n" + declarations +
           "varying vec2 at;\nvoid main() {\nbool wide = abs(dFdx(at.x)) < 0.02;\nfloat r = at.y;\n"
           "int turns = wide && (" +
           where + ") ? 65535 : 0;\nfor(int i = 0; i < turns; ++i) {\n" + body +
           "}\ngl_FragColor = vec4(0.0, 1.0, clamp(r, 0.0, 0.001), 1.0);\n}\n";
}

const char* const PositionVertex = "#version 120\nvarying vec2 at;\n"
                                   "void main() { at = gl_Vertex.xy; gl_Position = ftransform(); }\n";

class ShaderTrialBandsGLTest : public ActionDrawEnvTest
{
  protected:
    void SetUp() override
    {
        ActionDrawEnvTest::SetUp();
        env.setViewportDimension(0, 0, Width - 1, Height - 1, true);
        action->getFrameBudget().setSlowBuildSeconds(1000);
        action->getFrameBudget().setFrameBuildSeconds(1000);
    }

    // Whether the trial refused a program heavy where `where` holds: the window then draws with fixed
    // function (white), else the program (green).
    bool refused(const std::string& where, const std::string& declarations = "")
    {
        SceneGraphLogCapture log;
        SimpleSHLChunkRecPtr shl = namedProgram(where, heavyWhere(where, declarations), PositionVertex);
        frame(std::vector<StateRecPtr>{stateWith(shl)});
        const bool white = pixelIs(32, 32, 255, 255, 255), green = pixelIs(32, 32, 0, 255, 0);
        EXPECT_NE(white, green);
        EXPECT_EQ(log.count("is not compiled"), white ? 1u : 0u);
        return white;
    }
};

// Heavy only in rows of the viewport a band of twice the width would cover, or only in rows of the
// band that one of half its width would leave out, and far from the band down the viewport.
TEST_F(ShaderTrialBandsGLTest, TheBandAcrossCoversItsSixteenRowsAndNoMore)
{
    TrialBoundsForTest                 bounds(2);
    const std::pair<const char*, bool> cases[] = {
        {"at.x < -0.5 && at.y > -0.25 && at.y < -0.125", false},  // rows 48 to 55
        {"at.x < -0.5 && at.y > -0.125 && at.y < -0.0625", true}, // rows 56 to 59
    };
    for(const auto& [where, heavyInTheBand] : cases)
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(refused(where), heavyInTheBand);
    }
}

// A program that reads gl_FragCoord sees the window's values for the pixels a band stands for, not
// the band's target's own: heavy where the band across lies in the viewport, away from the band
// down it, it is refused (in a target of the band's size it would see rows 0 to 15 there).
TEST_F(ShaderTrialBandsGLTest, AProgramReadingTheWindowPositionSeesTheWindows)
{
    TrialBoundsForTest                        bounds(2);
    const std::pair<const char*, const char*> cases[] = {
        {"gl_FragCoord.x > 200.0 && gl_FragCoord.x < 300.0 && gl_FragCoord.y > 56.0 && gl_FragCoord.y < 72.0", ""},
        // The name pasted together by the preprocessor.
        {"P(gl_Frag, Coord).x > 200.0 && P(gl_Frag, Coord).x < 300.0 && P(gl_Frag, Coord).y > 56.0 && "
         "P(gl_Frag, Coord).y < 72.0",
         "#define P(a, b) a##b\n"},
    };
    for(const auto& [where, declarations] : cases)
    {
        SCOPED_TRACE(where);
        EXPECT_TRUE(refused(where, declarations));
    }
}

} // namespace ShaderTrialBands
