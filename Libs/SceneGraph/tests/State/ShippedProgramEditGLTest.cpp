// A program of the project's own texts is trusted only while it holds them: edited into a file's
// text after the window found it ours, it is tried before the window draws it again, whether its
// own text changed or that of a shader it shares.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "ShaderDrawTests.h"

#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunk.h"
#include "OSGShaderShadowMapEngine.h"
#include "OSGSimpleSHLChunk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

// Green, after 65,535 turns of 100 sines in each pixel past the window's 64 columns: far past a
// trial's 2 s over the 128 x 64 pixels the draw env tells, cheap where the window draws. `mark`
// makes the text one of its own.
std::string heavyBeyondTheWindow(const std::string& mark)
{
    std::string body;
    for(int i = 0; i < 100; ++i)
        body += "r = sin(r + " + std::to_string(i) + ".0);\n";
    return "#version 120\n// " + mark +
           "\nvoid main() {\nfloat r = gl_FragCoord.x;\nint turns = gl_FragCoord.x > 64.0 ? 65535 : 0;\n"
           "for(int i = 0; i < turns; ++i) {\n" +
           body + "}\ngl_FragColor = vec4(0.0, 1.0, clamp(r, 0.0, 0.001), 1.0);\n}\n";
}

class ShippedProgramEditGLTest : public ActionDrawEnvTest
{
  protected:
    void SetUp() override
    {
        ActionDrawEnvTest::SetUp();
        env.setViewportDimension(0, 0, 2 * Size - 1, Size - 1, true);
        action->getFrameBudget().setSlowBuildSeconds(1000);
        action->getFrameBudget().setFrameBuildSeconds(1000);
    }
};

TEST_F(ShippedProgramEditGLTest, AProgramOfOurTextsEditedIntoAFilesIsTriedBeforeItDraws)
{
    TrialBoundsForTest bounds(2);
    const struct
    {
        const char*                                                  name;
        std::function<ShaderProgramChunkTransitPtr()>                make;
        std::function<void(ShaderProgramChunk*, const std::string&)> setFragment;
    } kinds[] = {
        {"a simple chunk's own text",
         [] {
             SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
             shl->setVertexProgram(ShaderShadowMapEngine::DepthOnlyVertexSource);
             shl->setFragmentProgram(ShaderShadowMapEngine::DepthOnlyFragmentSource);
             return ShaderProgramChunkTransitPtr(shl.get());
         },
         [](ShaderProgramChunk* chunk, const std::string& text) {
             dynamic_cast<SimpleSHLChunk*>(chunk)->setFragmentProgram(text);
         }},
        {"a shader the chunk shares",
         [] {
             ShaderProgramChunkTransitPtr chunk  = ShaderProgramChunk::create();
             ShaderProgramRecPtr          vertex = ShaderProgram::createVertexShader();
             vertex->setProgram(ShaderShadowMapEngine::DepthOnlyVertexSource);
             ShaderProgramRecPtr fragment = ShaderProgram::createFragmentShader();
             fragment->setProgram(ShaderShadowMapEngine::DepthOnlyFragmentSource);
             chunk->addShader(vertex);
             chunk->addShader(fragment);
             return chunk;
         },
         [](ShaderProgramChunk* chunk, const std::string& text) { chunk->getFragmentShader(0)->setProgram(text); }},
    };
    for(const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        SceneGraphLogCapture     log;
        ShaderProgramChunkRecPtr program = kind.make();
        setName(program.get(), kind.name);
        const StateRecPtr state = stateWith(program);
        frame(std::vector<StateRecPtr>{state});
        EXPECT_EQ(log.count("is not compiled"), 0u);
        kind.setFragment(program, heavyBeyondTheWindow(kind.name));
        frame(std::vector<StateRecPtr>{state});
        frame(std::vector<StateRecPtr>{state});
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
        EXPECT_EQ(log.count(std::string("'") + kind.name + "' is not compiled: it "), 1u);
        EXPECT_EQ(log.count("in its trial"), 1u);
    }
}

} // namespace
