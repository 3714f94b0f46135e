// The stages' own programs (the texts the project ships) draw whatever their data costs: neither a
// program's limit nor the frame's, however small, refuses or skips them. A file's copy of one of
// their texts with a define that is a statement is a file's program, bounded as any other.
#include "DeferredMappingPrograms.h"
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "StageScenes.h"

#include "OSGDeferredMappingStage.h"
#include "OSGFrameBudget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

class ShippedProgramsGLTest : public RenderFixture
{
  protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        scene = StagesmithTest::deferredLightsScene(VYR_SHADER_DIR);
        root->addChild(scene);
        // Limits no draw keeps to: every program that is bounded passes them.
        action->getFrameBudget().setProgramDrawSeconds(1e-6);
        action->getFrameBudget().setFrameDrawSeconds(1e-6);
    }

    void TearDown() override
    {
        scene = nullptr;
        RenderFixture::TearDown();
    }

    DeferredMappingStage* stage() const { return dynamic_cast<DeferredMappingStage*>(scene->getChild(0)->getCore()); }

    // Whether the picture shows the scene lit: a red pixel on the left (the torus), a blue one on the
    // right (the sphere).
    static bool showsTheLitObjects()
    {
        const std::vector<UInt8> pixels = readBGRA(Size, Size);
        bool                     red = false, blue = false;
        for(int y = 0; y < Size; ++y)
        {
            for(int x = 0; x < Size; ++x)
            {
                const RGB p = bgraPixel(pixels.data(), Size, x, y);
                red         = red || (x < Size / 2 && p[0] > p[1] + 60 && p[0] > p[2] + 60);
                blue        = blue || (x > Size / 2 && p[2] > p[0] + 60 && p[2] > p[1] + 30);
            }
        }
        return red && blue;
    }

    NodeRecPtr scene;
};

TEST_F(ShippedProgramsGLTest, TheDeferredScenesProgramsDrawPastEveryTimeLimit)
{
    SceneGraphLogCapture log;
    render();
    render();
    EXPECT_TRUE(showsTheLitObjects());
    EXPECT_EQ(log.count("is not compiled"), 0u);
    EXPECT_EQ(log.count("skipped"), 0u);
}

TEST_F(ShippedProgramsGLTest, AFilesCopyOfAShippedTextWithAStatementForADefineIsBounded)
{
    ShaderProgramChunkRecPtr ambient = StagesmithTest::deferredProgram(
        VYR_SHADER_DIR, "", "DeferredMappingStage_AmbientFS.glsl", "#define PAD float pad = 1.0;\n");
    ambient->getFragmentShader(0)->addUniformVariable("uAmbient", ShaderVariable(Vec3f(0.15f, 0.15f, 0.15f)));
    stage()->setAmbientProgram(ambient);
    SceneGraphLogCapture log;
    render();
    render();
    EXPECT_EQ(log.count("is not compiled: its draws took "), 1u);
    EXPECT_EQ(log.count("is not compiled"), 1u);
    EXPECT_EQ(log.count("skipped"), 0u);
}

// The splatting stage's sixteen passes (a geometry stage among them) are the project's too.
TEST_F(ShippedProgramsGLTest, TheSplattingStagesProgramsDrawPastEveryTimeLimit)
{
    root->subChild(scene);
    root->addChild(StagesmithTest::autoSplatsScene(VYR_SHADER_DIR));
    SceneGraphLogCapture log;
    render();
    render();
    const std::vector<UInt8> pixels = readBGRA(Size, Size);
    int                      orange = 0;
    for(int y = 0; y < Size; ++y)
    {
        for(int x = 0; x < Size; ++x)
        {
            const RGB p = bgraPixel(pixels.data(), Size, x, y);
            orange += p[0] > 150 && p[1] > 50 && p[1] < p[0] - 40 && p[2] < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(orange, Size * Size / 20);
    EXPECT_EQ(log.count("is not compiled"), 0u);
    EXPECT_EQ(log.count("skipped"), 0u);
}

} // namespace
