// Each pipeline renders the scene it visits: the viewport's root is the pipeline's root, as in a
// render view. The scene is not under the viewport's root; it is reached only through the
// pipeline's visiting node, under the pipeline's traversal mask.

#include "PipelineTestKernel.h"

#include "GLTestSupport.h"
#include "OSGProbeForeground.h"
#include "RenderManager.h"
#include "RenderPipelineColorMapping.h"
#include "RenderPipelineHDR.h"
#include "RenderPipelineTesting.h"

#include "OSGChunkMaterial.h"
#include "OSGDirectionalLight.h"
#include "OSGMaterialChunk.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGTwoSidedLightingChunk.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

using OSGTest::pixelIs;

// Half the height of the view at z = 0 (camera at z = 5, 45 degrees).
const float H = 5.f * std::tan(0.3926991f);

// A quad filling the view that draws exactly `value` in every channel, brighter than a window
// can show when above 1.
OSG::NodeTransitPtr valueQuad(float value)
{
    OSG::ChunkMaterialRecPtr material = OSG::ChunkMaterial::create();
    OSG::MaterialChunkRecPtr unlit = OSG::MaterialChunk::create();
    unlit->setLit(false);
    OSG::SimpleSHLChunkRecPtr program = OSG::SimpleSHLChunk::create();
    program->setVertexProgram("#version 120\nvoid main() { gl_Position = ftransform(); }\n");
    program->setFragmentProgram("#version 120\nuniform vec4 value;\nvoid main() { gl_FragColor = value; }\n");
    program->addUniformVariable("value", OSG::Vec4f(value, value, value, 1.f));
    material->addChunk(unlit);
    material->addChunk(program);
    OSG::GeometryRecPtr geometry = OSGTest::makeQuadGeo(-2.f * H, -2.f * H, 2.f * H, 2.f * H);
    geometry->setMaterial(material);
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(geometry);
    return node;
}

class PipelineRenderGLTest : public OSGTest::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        scene = OSG::Node::create();
        scene->setCore(OSG::Group::create());
        green = OSG::SolidBackground::create();
        green->setColor(OSG::Color3f(0.f, 1.f, 0.f));
    }

    void TearDown() override
    {
        pipelines.clear();
        OSG::ProbeForeground::drawn.clear();
        scene = nullptr;
        green = nullptr;
        RenderFixture::TearDown();
    }

    // A pipeline of the mode over the scene, made the viewport's root.
    IRenderPipeline* show(const std::string& mode)
    {
        pipelines.emplace_back(manager.createRenderPipeline(mode, &kernel, scene, camera, green));
        IRenderPipeline* pipeline = pipelines.back().get();
        if (pipeline)
            viewport->setRoot(pipeline->getRoot());
        return pipeline;
    }

    PipelineTestKernel kernel{VYR_TEST_APPLICATION_DIR};
    RenderManager manager;
    OSG::NodeRecPtr scene;
    OSG::SolidBackgroundRecPtr green;
    std::vector<std::unique_ptr<IRenderPipeline>> pipelines;
};

TEST_F(PipelineRenderGLTest, ForwardShowsTheSceneOverThePipelinesBackground)
{
    scene->addChild(OSGTest::redQuad());
    ASSERT_NE(show("FORWARD"), nullptr);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(2, 2, 0, 255, 0)) << "the pipeline's background, not the viewport's grey";
}

TEST_F(PipelineRenderGLTest, TestingShowsTheSceneAndThenItsStagesForegrounds)
{
    scene->addChild(OSGTest::redQuad());
    IRenderPipeline* pipeline = show("TESTING");
    ASSERT_NE(pipeline, nullptr);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 0));
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51)) << "the viewport's background: the stage gets none of its own";

    OSG::ProbeForegroundRecPtr foreground = OSG::ProbeForeground::create();
    foreground->setColor(OSG::Color3f(0.f, 0.f, 1.f));
    static_cast<RenderPipelineTesting*>(pipeline)->getStage()->pushToForegrounds(foreground);
    render();
    EXPECT_EQ(OSG::ProbeForeground::drawn, std::vector<OSG::ProbeForeground*>{foreground});
    EXPECT_TRUE(pixelIs(32, 32, 0, 0, 255)) << "the foreground is drawn over the scene";
}

TEST_F(PipelineRenderGLTest, TwoPipelinesOverOneSceneEachDrawOnlyTheNodesOfTheirMask)
{
    OSG::NodeRecPtr left = OSGTest::makeUnlitQuad(OSG::Color3f(1.f, 0.f, 0.f), -1.8f, -0.5f, -0.2f, 0.5f);
    OSG::NodeRecPtr right = OSGTest::makeUnlitQuad(OSG::Color3f(0.f, 0.f, 1.f), 0.2f, -0.5f, 1.8f, 0.5f);
    scene->addChild(left);
    scene->addChild(right);
    IRenderPipeline* first = show("FORWARD");
    IRenderPipeline* second = show("FORWARD");
    ASSERT_TRUE(first && second);
    left->setTravMask(first->getTraversalMask());
    right->setTravMask(second->getTraversalMask());

    for (IRenderPipeline* pipeline : {first, second}) {
        viewport->setRoot(pipeline->getRoot());
        render();
        const bool isFirst = pipeline == first;
        EXPECT_EQ(pixelIs(16, 32, 255, 0, 0), isFirst) << pipeline->getTraversalMask();
        EXPECT_EQ(pixelIs(48, 32, 0, 0, 255), !isFirst) << pipeline->getTraversalMask();
    }
    EXPECT_EQ(scene->getParent(), nullptr) << "both visit the scene where it is";
}

TEST_F(PipelineRenderGLTest, HDRToneMapsABrightObjectBelowTheWindowsLimitOnceTheEffectIsOn)
{
    scene->addChild(valueQuad(4.f));
    auto* pipeline = static_cast<RenderPipelineHDR*>(show("HDR"));
    ASSERT_NE(pipeline, nullptr);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255)) << "without the effect the picture is the clamped scene";

    pipeline->setEffectAmount(1.0);
    pipeline->setExposure(0.4);
    render();
    const int grey = OSGTest::readPixel(32, 32)[0];
    EXPECT_GT(grey, 100) << "4.0 is bright";
    EXPECT_LT(grey, 250) << "and mapped below 1";
}

TEST_F(PipelineRenderGLTest, ColourMappingShowsTheAttributeRampInTheMapsColours)
{
    scene->addChild(OSGTest::redQuad());
    scene->getChild(0)->setCore(OSGTest::makeQuadGeo(-H, -H, H, H));
    auto* pipeline = static_cast<RenderPipelineColorMapping*>(show("COLOR_MAPPING"));
    ASSERT_NE(pipeline, nullptr);
    pipeline->selectColorMappedAttribute(0);
    render();
    EXPECT_TRUE(pixelIs(1, 32, 0, 0, 255)) << "below the default range: the first colour of map 12";

    // An event of type 256 with the position's range over the view and map 8 (blue, green, red,
    // linear): pixel x shows entry 256 * (x + 0.5) / 64.
    ColorMappingEvent linear(-H, H, false, 8, 0);
    pipeline->handlePipelineEvent(&linear);
    render();
    EXPECT_TRUE(pixelIs(1, 32, 0, 12, 243));
    EXPECT_TRUE(pixelIs(16, 32, 0, 131, 123));
    EXPECT_TRUE(pixelIs(32, 32, 4, 251, 0));
    EXPECT_TRUE(pixelIs(62, 32, 243, 12, 0));

    // The white-to-black map.
    ColorMappingEvent greys(16);
    pipeline->handlePipelineEvent(&greys);
    render();
    EXPECT_TRUE(pixelIs(1, 32, 249, 249, 249));
    EXPECT_TRUE(pixelIs(62, 32, 5, 5, 5));
}

// A face wound away from the camera, its normal pointing away too, in a material lit on both
// sides (as mesh imports make them), under a headlight: every mode shows it as it shows the
// same face wound towards the camera, and the lit modes show it lit.
TEST_F(PipelineRenderGLTest, AFaceSeenFromItsBackLooksAsItsFrontInEveryMode)
{
    OSG::SimpleMaterialRecPtr material = OSG::SimpleMaterial::create();
    material->setDiffuse(OSG::Color3f(0.8f, 0.8f, 0.8f));
    material->addChunk(OSG::TwoSidedLightingChunkRecPtr(OSG::TwoSidedLightingChunk::create()));
    OSG::DirectionalLightRecPtr headlight = OSG::DirectionalLight::create();
    headlight->setDirection(OSG::Vec3f(0.f, 0.f, 1.f));
    headlight->setBeacon(beacon);
    OSG::NodeRecPtr lit = OSG::Node::create();
    lit->setCore(headlight);
    scene->addChild(lit);
    const OSG::Pnt3f away[] = {OSG::Pnt3f(-H, -H, 0.f), OSG::Pnt3f(-H, H, 0.f), OSG::Pnt3f(H, H, 0.f),
                               OSG::Pnt3f(H, -H, 0.f)};
    for (const char* mode : {"FORWARD", "TESTING", "HDR", "COLOR_MAPPING"}) {
        SCOPED_TRACE(mode);
        ASSERT_NE(show(mode), nullptr);
        int shade[2] = {0, 0};
        for (int backwards : {0, 1}) {
            OSG::GeometryRecPtr face = OSGTest::makeQuadGeo(-H, -H, H, H);
            for (OSG::UInt32 i = 0; i < 4 && backwards; ++i) {
                face->getPositions()->setValue(away[i], i);
                face->getNormals()->setValue(OSG::Vec3f(0.f, 0.f, -1.f), i);
            }
            face->setMaterial(material);
            OSG::NodeRecPtr node = OSG::Node::create();
            node->setCore(face);
            lit->clearChildren();
            lit->addChild(node);
            render();
            shade[backwards] = OSGTest::readPixel(32, 32)[0];
        }
        EXPECT_NEAR(shade[1], shade[0], 8) << "seen from the back, the face shows " << shade[1];
        if (std::string(mode) != "COLOR_MAPPING") {
            EXPECT_GT(shade[0], 150) << "the headlight lights the face";
        }
        pipelines.clear();
    }
}

} // namespace
