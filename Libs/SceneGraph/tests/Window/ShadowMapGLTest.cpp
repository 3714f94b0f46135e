// The shadow-map light engine renders a real depth map: a plane whose program asks the
// engine's shadow shader how much light reaches each point comes out dark where an
// occluder stands between it and the light, and lit elsewhere, for a spot and for a
// directional light. Lights without a shadow map are reported once.
#include "GLTestScenes.h"
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGChunkMaterial.h"
#include "OSGDirectionalLight.h"
#include "OSGPointLight.h"
#include "OSGShaderProgramChunk.h"
#include "OSGShaderShadowMapEngine.h"
#include "OSGSpotLight.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

// Shows the engine's shadow factor at each point of the plane: white lit, black shadowed.
const char* const FactorVS = "#version 120\n"
                             "varying vec3 vEye;\n"
                             "void main()\n"
                             "{\n"
                             "    vEye = (gl_ModelViewMatrix * gl_Vertex).xyz;\n"
                             "    gl_Position = ftransform();\n"
                             "}\n";
const char* const FactorFS = "#version 120\n"
                             "float shadowFactor(vec3 eyePosition);\n"
                             "varying vec3 vEye;\n"
                             "void main()\n"
                             "{\n"
                             "    float s = shadowFactor(vEye);\n"
                             "    gl_FragColor = vec4(s, s, s, 1.0);\n"
                             "}\n";

class ShadowMapGLTest : public RenderFixture
{
  protected:
    // Under the light: a plane of 4 x 4 at z = 0 facing the camera and a small red
    // occluder at (0.5, 0, 1), seen by the camera left of where its shadow falls.
    void buildScene(Light* light)
    {
        engine = ShaderShadowMapEngine::create();
        light->setLightEngine(engine);
        light->setBeacon(root);
        lightNode = makeNodeWith(light);
        plane     = makeQuadGeo(-2.f, -2.f, 2.f, 2.f, 0.f);
        lightNode->addChild(makeNodeWith(plane.get()));
        lightNode->addChild(makeUnlitQuad(Color3f(1.f, 0.f, 0.f), 0.4f, -0.1f, 0.6f, 0.1f, 1.f));
        root->addChild(lightNode);
    }

    // The plane's program, once the engine has made its shader and map.
    void showShadowFactor()
    {
        ASSERT_NE(engine->getShadowFragmentProgram(), nullptr);
        ASSERT_NE(engine->getShadowTexChunk(), nullptr);
        ShaderProgramChunkRecPtr program  = ShaderProgramChunk::create();
        ShaderProgramRecPtr      vertex   = ShaderProgram::createVertexShader();
        ShaderProgramRecPtr      fragment = ShaderProgram::createFragmentShader();
        vertex->setProgram(FactorVS);
        fragment->setProgram(FactorFS);
        program->addShader(vertex);
        program->addShader(fragment);
        program->addShader(engine->getShadowFragmentProgram());
        ChunkMaterialRecPtr material = ChunkMaterial::create();
        material->addChunk(program);
        material->addChunk(engine->getShadowTexChunk(), engine->getShadowTextureUnit());
        plane->setMaterial(material);
    }

    void TearDown() override
    {
        lightNode = nullptr;
        plane     = nullptr;
        engine    = nullptr;
        RenderFixture::TearDown();
    }

    ShaderShadowMapEngineRecPtr engine;
    NodeRecPtr                  lightNode;
    GeometryRecPtr              plane;
};

// Window x of a point on the plane z = 0 seen from the camera at (0, 0, 5), 45 degrees.
int windowX(float x)
{
    return static_cast<int>(32.f + x / (5.f * 0.41421356f) * 32.f);
}

TEST_F(ShadowMapGLTest, ASpotLightShadowsThePlaneBehindTheOccluder)
{
    // From (-2, 0, 4) towards the origin: the occluder's shadow falls around x = 1.33.
    SpotLightRecPtr spot = SpotLight::create();
    spot->setPosition(Pnt3f(-2.f, 0.f, 4.f));
    spot->setDirection(Vec3f(2.f, 0.f, -4.f));
    spot->setSpotCutOff(1.f);
    buildScene(spot);
    render();
    showShadowFactor();
    render();
    EXPECT_TRUE(pixelIs(windowX(1.33f), 32, 0, 0, 0)) << "in the shadow";
    EXPECT_TRUE(pixelIs(windowX(-0.8f), 32, 255, 255, 255)) << "lit";
    EXPECT_TRUE(pixelIs(windowX(1.33f), 44, 255, 255, 255)) << "beside the shadow";
    EXPECT_TRUE(pixelIs(windowX(0.62f), 32, 255, 0, 0)) << "the occluder";
    EXPECT_EQ(engine->getShadowTexChunk()->getImage()->getWidth(), Int32(ShaderShadowMapEngine::ShadowMapSize));
    EXPECT_EQ(engine->getShadowTextureUnit(), 7);
}

TEST_F(ShadowMapGLTest, ADirectionalLightShadowsAlongItsDirection)
{
    // Parallel light from (-1, 0, 2): the shadow falls around x = 1.
    DirectionalLightRecPtr sun = DirectionalLight::create();
    sun->setDirection(Vec3f(-1.f, 0.f, 2.f));
    buildScene(sun);
    engine->setForceTextureUnit(3);
    render();
    showShadowFactor();
    render();
    EXPECT_EQ(engine->getShadowTextureUnit(), 3);
    EXPECT_TRUE(pixelIs(windowX(1.f), 32, 0, 0, 0)) << "in the shadow";
    EXPECT_TRUE(pixelIs(windowX(-1.f), 32, 255, 255, 255)) << "lit";
    EXPECT_TRUE(pixelIs(windowX(1.4f), 32, 255, 255, 255)) << "past the shadow";
}

TEST_F(ShadowMapGLTest, APointLightGetsNoShadowMapAndIsReportedOnce)
{
    PointLightRecPtr point = PointLight::create();
    point->setPosition(Pnt3f(0.f, 0.f, 4.f));
    buildScene(point);
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    render();
    EXPECT_EQ(log.count("ShaderShadowMapEngine: only directional and spot lights"), 1u);
    EXPECT_EQ(engine->getShadowTexChunk(), nullptr);
    // The scene itself is drawn as ever.
    EXPECT_TRUE(pixelIs(windowX(0.62f), 32, 255, 0, 0));
}

} // namespace
