// A point light in the picture: a small white quad straight below the light is as bright
// as the light's attenuation over the distance lets it be.
#include "GLTestScenes.h"
#include "GLTestSupport.h"

#include "OSGPointLight.h"
#include "OSGSimpleMaterial.h"

#include <cmath>

using namespace OSG;
using namespace OSGTest;

namespace
{

class PointLightGLTest : public RenderFixture
{
  protected:
    static constexpr float HalfSize = 0.3f;

    // Renders the quad from (-HalfSize, -HalfSize) to (HalfSize, HalfSize) at z = 0, lit
    // only by a white point light at (0, 0, height) with the given attenuation; returns
    // the red of the window's centre.
    int renderLitQuad(float height, Real32 constant, Real32 linear, Real32 quadratic)
    {
        SimpleMaterialRecPtr white = SimpleMaterial::create();
        white->setDiffuse(Color3f(1.f, 1.f, 1.f));
        white->setAmbient(Color3f(0.f, 0.f, 0.f));
        white->setSpecular(Color3f(0.f, 0.f, 0.f));
        GeometryRecPtr quad = makeQuadGeo(-HalfSize, -HalfSize, HalfSize, HalfSize);
        quad->setMaterial(white);

        PointLightRecPtr light = PointLight::create();
        light->setPosition(Pnt3f(0.f, 0.f, height));
        light->setSpecular(Color4f(0.f, 0.f, 0.f, 1.f));
        light->setConstantAttenuation(constant);
        light->setLinearAttenuation(linear);
        light->setQuadraticAttenuation(quadratic);
        NodeRecPtr lightNode = makeNodeWith(light.get());
        lightNode->addChild(makeNodeWith(quad.get()));
        root->clearChildren();
        root->addChild(lightNode);
        render();
        return readPixel(Size / 2, Size / 2)[0];
    }

    // What fixed-function lighting gives at the quad's corners (lighting is per vertex
    // and all four are alike): the cosine of the light's angle over the attenuation.
    static int expectedRed(float height, Real32 constant, Real32 linear, Real32 quadratic)
    {
        const float distance = std::sqrt(height * height + 2.f * HalfSize * HalfSize);
        const float cosine   = height / distance;
        return int(std::lround(255.f * cosine / (constant + linear * distance + quadratic * distance * distance)));
    }
};

TEST_F(PointLightGLTest, BrightnessFallsOffWithDistanceAsTheAttenuationSays)
{
    struct Case
    {
        float  height;
        Real32 constant, linear, quadratic;
    } cases[] = {
        {1.f, 1.f, 0.f, 0.f},    {3.f, 1.f, 0.f, 0.f},   // constant: no fall-off but the angle's
        {1.f, 0.f, 1.f, 0.f},    {2.f, 0.f, 1.f, 0.f},   // linear: half as bright at twice the distance
        {2.f, 0.f, 0.f, 1.f},    {1.5f, 0.f, 0.f, 0.5f}, // quadratic
        {2.f, 0.5f, 0.25f, 0.f}, {3.f, 1.f, 0.5f, 0.25f},
    };
    for(const Case& c : cases)
    {
        const int expected = expectedRed(c.height, c.constant, c.linear, c.quadratic);
        EXPECT_NEAR(renderLitQuad(c.height, c.constant, c.linear, c.quadratic), expected, 4)
            << "light at " << c.height << ", attenuation " << c.constant << " + " << c.linear << " d + " << c.quadratic
            << " d^2";
    }
}

TEST_F(PointLightGLTest, ALightSwitchedOffLeavesItsSubtreeDark)
{
    const int lit = renderLitQuad(1.f, 1.f, 0.f, 0.f);
    EXPECT_GT(lit, 200);
    PointLight* light = dynamic_cast<PointLight*>(root->getChild(0)->getCore());
    ASSERT_NE(light, nullptr);
    light->setOn(false);
    render();
    EXPECT_LT(readPixel(Size / 2, Size / 2)[0], 5);
}

} // namespace
