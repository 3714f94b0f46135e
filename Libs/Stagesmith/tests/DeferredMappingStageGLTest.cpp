// The deferred-mapping stage lighting a white plane that faces the camera with the
// programs the library ships: two coloured point lights give the sum of both, a light
// switched off loses exactly its share, the plane seen from its back is lit as its front, a
// shadow-casting spot light darkens the plane behind an occluder, every viewport and render
// action gets correct stage data of its own, and lights, programs and lists the stage cannot
// use are warned about and left out.
#include "DeferredMappingPrograms.h"
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "StageGLTestSupport.h"

#include "OSGDeferredMappingStage.h"
#include "OSGDirectionalLight.h"
#include "OSGDMLightChunk.h"
#include "OSGPointLight.h"
#include "OSGShaderShadowMapEngine.h"
#include "OSGSpotLight.h"
#include "OSGTestPointLight.h"

using namespace OSG;
using namespace OSGTest;
using StagesmithTest::deferredLightProgram;
using StagesmithTest::setUpDeferredStage;

namespace
{

class DeferredMappingStageGLTest : public RenderFixture
{
  protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        stage = DeferredMappingStage::create();
        setUpDeferredStage(stage, VYR_SHADER_DIR, Vec3f(0.f, 0.f, 0.f));
        stage->setBackground(background);
        stageNode = makeNodeWith(stage.get());
        // A white plane over the whole view at z = 0.
        stageNode->addChild(makeUnlitQuad(Color3f(1.f, 1.f, 1.f), -3.f, -3.f, 3.f, 3.f));
        root->addChild(stageNode);
        lightProgram = deferredLightProgram(VYR_SHADER_DIR);
    }

    void TearDown() override
    {
        lightProgram = nullptr;
        stageNode    = nullptr;
        stage        = nullptr;
        RenderFixture::TearDown();
    }

    // A point light of colour `diffuse` at `position` (world space), no attenuation.
    PointLightRecPtr pointLight(const Color3f& diffuse, const Pnt3f& position)
    {
        PointLightRecPtr light = PointLight::create();
        light->setDiffuse(Color4f(diffuse[0], diffuse[1], diffuse[2], 1.f));
        light->setPosition(position);
        light->setBeacon(root);
        return light;
    }

    void addLight(Light* light, ShaderProgramChunk* program = nullptr)
    {
        stage->pushToLights(light);
        stage->pushToLightPrograms(program != nullptr ? program : lightProgram.get());
    }

    DeferredMappingStageData* stageData() const
    {
        return action->getData<DeferredMappingStageData*>(stage->getDataSlotId());
    }

    // The window's pixels at a few places across the plane.
    std::vector<RGBA> samples() const
    {
        std::vector<RGBA> result;
        for(int x : {8, 24, 32, 40, 56})
            for(int y : {8, 32, 56})
                result.push_back(readPixel(x, y));
        return result;
    }

    DeferredMappingStageRecPtr stage;
    NodeRecPtr                 stageNode;
    ShaderProgramChunkRecPtr   lightProgram;
};

TEST_F(DeferredMappingStageGLTest, TwoLightsGiveTheSumOfBothAndALightSwitchedOffLosesItsShare)
{
    PointLightRecPtr red   = pointLight(Color3f(0.5f, 0.f, 0.f), Pnt3f(0.f, 0.f, 2.f));
    PointLightRecPtr green = pointLight(Color3f(0.f, 0.4f, 0.f), Pnt3f(1.f, 0.f, 2.f));
    addLight(red);
    addLight(green);
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    EXPECT_FALSE(log.contains("WARNING"));
    // Under the red light the plane faces it: half red; the green light is 26.6 degrees
    // off the normal there.
    EXPECT_TRUE(pixelIs(32, 32, 128, 91, 0, 3));
    const std::vector<RGBA> both = samples();

    green->setOn(false);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 128, 0, 0, 3));
    const std::vector<RGBA> redOnly = samples();
    green->setOn(true);
    red->setOn(false);
    render();
    const std::vector<RGBA> greenOnly = samples();
    for(std::size_t i = 0; i < both.size(); ++i)
        for(int c = 0; c < 3; ++c)
            EXPECT_NEAR(both[i][c], redOnly[i][c] + greenOnly[i][c], 2) << "sample " << i << " channel " << c;
    // The light passes read the lights' positions: the red one falls off to the sides.
    EXPECT_LT(redOnly[0][0], redOnly[7][0]);
}

// The plane wound the other way, its normal pointing away from the camera (a face of a model
// seen from its back): the light falls on the side the camera sees, as on the plane's front.
TEST_F(DeferredMappingStageGLTest, APlaneSeenFromItsBackIsLitAsItsFront)
{
    addLight(pointLight(Color3f(0.5f, 0.f, 0.f), Pnt3f(0.f, 0.f, 2.f)));
    render();
    const std::vector<RGBA> front = samples();

    auto*       plane     = dynamic_cast<Geometry*>(stageNode->getChild(0)->getCore());
    const Pnt3f corners[] = {Pnt3f(-3.f, -3.f, 0.f), Pnt3f(-3.f, 3.f, 0.f), Pnt3f(3.f, 3.f, 0.f),
                             Pnt3f(3.f, -3.f, 0.f)};
    for(UInt32 i = 0; i < 4; ++i)
    {
        plane->getPositions()->setValue(corners[i], i);
        plane->getNormals()->setValue(Vec3f(0.f, 0.f, -1.f), i);
    }
    render();
    EXPECT_TRUE(pixelIs(32, 32, 128, 0, 0, 3));
    const std::vector<RGBA> back = samples();
    for(std::size_t i = 0; i < front.size(); ++i)
        EXPECT_NEAR(back[i][0], front[i][0], 2) << "sample " << i;
}

TEST_F(DeferredMappingStageGLTest, TheAmbientPassShowsTheColourAndTheBackgroundStaysWhereNothingIsDrawn)
{
    ShaderProgramChunk* ambient = stage->getAmbientProgram();
    ambient->getFragmentShader(0)->addUniformVariable("uAmbient", ShaderVariable(Vec3f(0.25f, 0.5f, 0.75f)));
    stageNode->subChild(0u);
    stageNode->addChild(makeUnlitQuad(Color3f(1.f, 1.f, 1.f), -1.f, -1.f, 1.f, 1.f));
    render();
    EXPECT_TRUE(pixelIs(32, 32, 64, 128, 191, 3));
    EXPECT_TRUE(pixelIs(2, 2, 51, 51, 51)) << "the stage's background";
}

TEST_F(DeferredMappingStageGLTest, AShadowCastingSpotLightDarkensThePlaneBehindAnOccluder)
{
    // A spot light from (-2, 0, 4) towards the origin; the occluder at (0.5, 0, 1)
    // throws its shadow around x = 1.33 (window x 52), away from where the camera sees it.
    SpotLightRecPtr spot = SpotLight::create();
    spot->setDiffuse(Color4f(1.f, 1.f, 1.f, 1.f));
    spot->setPosition(Pnt3f(-2.f, 0.f, 4.f));
    spot->setDirection(Vec3f(2.f, 0.f, -4.f));
    spot->setSpotCutOff(1.2f);
    spot->setBeacon(root);
    ShaderShadowMapEngineRecPtr engine = ShaderShadowMapEngine::create();
    spot->setLightEngine(engine);
    ShaderProgramChunkRecPtr shadowed = deferredLightProgram(VYR_SHADER_DIR, true);
    addLight(spot, shadowed);
    stageNode->addChild(makeUnlitQuad(Color3f(1.f, 1.f, 1.f), 0.4f, -0.1f, 0.6f, 0.1f, 1.f));
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    render();
    EXPECT_FALSE(log.contains("WARNING"));
    const RGBA lit    = readPixel(52, 40);
    const RGBA shadow = readPixel(52, 32);
    EXPECT_GT(lit[0], 100);
    EXPECT_LT(shadow[0], 10);
    // The shadow texture is bound on its unit in the light's state.
    State* state = stageData()->getShadingStates(1);
    EXPECT_EQ(state->getChunk(TextureBaseChunk::getStaticClassId(), 7), engine->getShadowTexChunk());

    // With the engine off the light has no shadow.
    engine->setEnabled(false);
    render();
    EXPECT_EQ(state->getChunk(TextureBaseChunk::getStaticClassId(), 7), nullptr);
}

TEST_F(DeferredMappingStageGLTest, EveryViewportAndRenderActionGetsStageDataBuiltInFull)
{
    addLight(pointLight(Color3f(0.5f, 0.f, 0.f), Pnt3f(0.f, 0.f, 2.f)));
    // First only the left half of the window.
    viewport->setSize(0.f, 0.f, 0.5f, 1.f);
    render();
    EXPECT_TRUE(pixelIs(16, 32, 128, 0, 0, 3));

    // A second viewport on the right half shows the same stage: its data is new while
    // the stage's changes were taken by the first.
    ViewportRecPtr right = Viewport::create();
    right->setSize(0.5f, 0.f, 1.f, 1.f);
    right->setRoot(root);
    right->setCamera(camera);
    right->setBackground(background);
    window->addPort(right);
    // Two frames: in the second nothing changed for either viewport's data.
    render();
    render();
    EXPECT_TRUE(pixelIs(16, 32, 128, 0, 0, 3));
    EXPECT_TRUE(pixelIs(48, 32, 128, 0, 0, 3)) << "the right viewport reads its own G-buffer";
    for(int x : {2, 8, 24, 30})
    {
        const RGBA left = readPixel(x, 40), right = readPixel(x + 32, 40);
        EXPECT_NEAR(left[0], right[0], 2) << "both halves alike at " << x;
    }

    // A change reaches both viewports' data.
    addLight(pointLight(Color3f(0.f, 0.f, 0.6f), Pnt3f(0.f, 0.f, 2.f)));
    render();
    EXPECT_TRUE(pixelIs(16, 32, 128, 0, 153, 3));
    EXPECT_TRUE(pixelIs(48, 32, 128, 0, 153, 3));

    // Another render action gets data of its own.
    RenderActionRefPtr other = RenderAction::create();
    commitChanges();
    window->render(other);
    EXPECT_TRUE(pixelIs(16, 32, 128, 0, 153, 3));
    EXPECT_TRUE(pixelIs(48, 32, 128, 0, 153, 3));
}

TEST_F(DeferredMappingStageGLTest, ASpotOfNinetyDegreesLightsOnlyTheHalfAheadOfIt)
{
    // A spot just above the plane's centre, pointing along +x, with a cut-off of exactly 90
    // degrees: its chunk keeps the cone, and the half of the plane behind the light stays
    // dark, where a light without a cone would light it too.
    SpotLightRecPtr spot = SpotLight::create();
    spot->setPosition(Pnt3f(0.f, 0.f, 0.5f));
    spot->setDirection(Vec3f(1.f, 0.f, 0.f));
    spot->setSpotCutOffDeg(90.f);
    spot->setBeacon(root);
    addLight(spot);
    render();
    ASSERT_NE(stageData(), nullptr);
    ASSERT_EQ(stageData()->getMFLightChunks()->size(), 1u);
    EXPECT_EQ(stageData()->getLightChunks(0)->getCutoff(), 90.f);
    EXPECT_GT(readPixel(48, 32)[0], 60) << "ahead of the light";
    EXPECT_LT(readPixel(16, 32)[0], 10) << "behind it";
}

TEST_F(DeferredMappingStageGLTest, LightChunksTakeOverTheLights)
{
    SpotLightRecPtr spot = SpotLight::create();
    spot->setSpotCutOff(0.7853982f);
    spot->setSpotExponent(2.f);
    spot->setDirection(Vec3f(0.f, 0.f, -1.f));
    spot->setLinearAttenuation(0.5f);
    DirectionalLightRecPtr sun = DirectionalLight::create();
    sun->setDirection(Vec3f(0.f, 0.f, -1.f));
    PointLightRecPtr point = pointLight(Color3f(0.1f, 0.2f, 0.3f), Pnt3f(1.f, 2.f, 3.f));
    SpotLightRecPtr  wide  = SpotLight::create();
    wide->setSpotCutOff(2.f);
    stage->pushToLightPrograms(lightProgram);
    for(Light* light : std::vector<Light*>{spot, sun, point, wide})
        stage->pushToLights(light);
    render();
    DeferredMappingStageData* data = stageData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->getMFLightChunks()->size(), 4u);
    ASSERT_EQ(data->getMFShadingStates()->size(), 5u);
    ASSERT_EQ(data->getMFShadingProgramChunks()->size(), 5u);
    EXPECT_NEAR(data->getLightChunks(0)->getCutoff(), 45.f, 1e-3f);
    EXPECT_EQ(data->getLightChunks(0)->getExponent(), 2.f);
    EXPECT_EQ(data->getLightChunks(0)->getLinearAttenuation(), 0.5f);
    EXPECT_EQ(data->getLightChunks(1)->getPosition(), Vec4f(0.f, 0.f, -1.f, 0.f));
    EXPECT_EQ(data->getLightChunks(2)->getPosition(), Vec4f(1.f, 2.f, 3.f, 1.f));
    EXPECT_EQ(data->getLightChunks(2)->getCutoff(), 180.f);
    EXPECT_EQ(data->getLightChunks(2)->getDiffuse(), Color4f(0.1f, 0.2f, 0.3f, 1.f));
    EXPECT_EQ(data->getLightChunks(2)->getBeacon(), root.get());
    // OpenGL takes no cone between 90 and 180 degrees: a wider one lights all around.
    EXPECT_EQ(data->getLightChunks(3)->getCutoff(), 180.f);
    // One program for all lights; the ambient state holds the targets and its program,
    // the light states also their light chunk and the additive blending.
    EXPECT_EQ(data->getShadingProgramChunks(3)->getFragmentShader(0), lightProgram->getFragmentShader(0));
    EXPECT_EQ(data->getShadingStates(0)->getNChunks(), 4u);
    EXPECT_EQ(data->getShadingStates(2)->getNChunks(), 6u);
    EXPECT_EQ(data->getShadingStates(2)->getChunk(DMLightChunk::getStaticClassId(), 0), data->getLightChunks(1));
    EXPECT_EQ(data->getShadingStates(0)->getChunk(BlendChunk::getStaticClassId(), 0), nullptr);
    EXPECT_EQ(data->getBlendChunk()->getSrcFactor(), GLenum(GL_ONE));
    EXPECT_EQ(data->getBlendChunk()->getDestFactor(), GLenum(GL_ONE));
}

TEST_F(DeferredMappingStageGLTest, LightsAndProgramsTheStageCannotUseAreWarnedAboutAndLeftOut)
{
    PointLightRecPtr         red     = pointLight(Color3f(0.5f, 0.f, 0.f), Pnt3f(0.f, 0.f, 2.f));
    TestPointLightRecPtr     derived = TestPointLight::create();
    ShaderProgramChunkRecPtr empty   = ShaderProgramChunk::create();
    derived->setDiffuse(Color4f(0.f, 1.f, 0.f, 1.f));
    derived->setPosition(Pnt3f(0.f, 0.f, 2.f));
    addLight(red);
    stage->pushToLights(nullptr);
    stage->pushToLightPrograms(lightProgram);
    addLight(derived);
    addLight(pointLight(Color3f(0.f, 0.f, 1.f), Pnt3f(0.f, 0.f, 2.f)), empty);
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    EXPECT_TRUE(log.warned("DeferredMappingStage::updateLightChunk: Unknown light type."));
    EXPECT_TRUE(log.warned("light 1 is empty"));
    EXPECT_TRUE(log.warned("the program of light 3 has no fragment shader"));
    // Only the red light was drawn.
    EXPECT_TRUE(pixelIs(32, 32, 128, 0, 0, 3));

    // Programs neither one nor one per light: no light pass, a warning per pass.
    SceneGraphLogCapture inconsistent(LOG_WARNING);
    stage->pushToLightPrograms(lightProgram);
    render();
    // Pass 0 takes the ambient program; each of the four light passes is warned about.
    EXPECT_EQ(inconsistent.count("Number of Lights and LightPrograms inconsistent."), 4u);
    EXPECT_TRUE(pixelIs(32, 32, 0, 0, 0, 3));
    render();
    EXPECT_EQ(inconsistent.count("Number of Lights and LightPrograms inconsistent."), 4u) << "said once per change";
}

TEST_F(DeferredMappingStageGLTest, FormatsAndTypesOfDifferentLengthMakeTheTargetsBothHave)
{
    stage->editMFPixelFormats()->push_back(GL_RGBA);
    addLight(pointLight(Color3f(0.5f, 0.f, 0.f), Pnt3f(0.f, 0.f, 2.f)));
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    EXPECT_EQ(log.count("Number of PixelFormats and PixelTypes inconsistent."), 1u);
    EXPECT_EQ(log.count("DMStage::createGBuffer: IF [GL_RGBA32F] EF [GL_RGBA]"), 3u);
    EXPECT_EQ(stageData()->getGBufferTarget()->getMFColorAttachments()->size(), 3u);
    EXPECT_EQ(stageData()->getGBufferTarget()->getDrawBuffers(2), GLenum(GL_COLOR_ATTACHMENT2));
    EXPECT_TRUE(pixelIs(32, 32, 128, 0, 0, 3));
    render();
    EXPECT_EQ(log.count("Number of PixelFormats and PixelTypes inconsistent."), 1u) << "said once per change";
}

TEST_F(DeferredMappingStageGLTest, TheGBufferFollowsTheViewportAndTheShadingTargetItsOwnSize)
{
    addLight(pointLight(Color3f(0.5f, 0.f, 0.f), Pnt3f(0.f, 0.f, 2.f)));
    render();
    FrameBufferObject* gBuffer = stageData()->getGBufferTarget();
    EXPECT_EQ(gBuffer->getWidth(), Size);
    viewport->setSize(0.f, 0.f, 0.5f, 0.5f);
    render();
    EXPECT_EQ(gBuffer->getWidth(), Size / 2);
    EXPECT_EQ(gBuffer->getHeight(), Size / 2);
    EXPECT_TRUE(pixelIs(16, 16, 128, 0, 0, 3));

    // A shading target set from outside (here of the G-buffer's size) takes the passes,
    // over its whole size.
    FrameBufferObjectRecPtr shading = StagesmithTest::readBackTarget(32);
    stageData()->setShadingTarget(shading);
    render();
    const UInt8* centre = StagesmithTest::imagePixel(StagesmithTest::targetImage(shading), 16, 16);
    EXPECT_NEAR(centre[0], 128, 3);
    EXPECT_EQ(centre[1], 0);
}

} // namespace
