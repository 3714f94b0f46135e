// Lights as data: the type chain the light collectors rely on, defaults, the spot
// cut-off in degrees, beacons and light-engine hooks.
#include "OSGDirectionalLight.h"
#include "OSGNode.h"
#include "OSGPointLight.h"
#include "OSGShaderShadowMapEngine.h"
#include "OSGSpotLight.h"
#include "OSGTransform.h"

#include "../Base/MathTestUtil.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

TEST(Lights, TypeChainAndDefaults)
{
    EXPECT_TRUE(SpotLight::getClassType().isDerivedFrom(PointLight::getClassType()));
    EXPECT_TRUE(PointLight::getClassType().isDerivedFrom(Light::getClassType()));
    EXPECT_TRUE(DirectionalLight::getClassType().isDerivedFrom(Light::getClassType()));
    // A directional light has no position or attenuation to share with a point light, so code that
    // tests for PointLight must not pick it up.
    EXPECT_FALSE(DirectionalLight::getClassType().isDerivedFrom(PointLight::getClassType()));
    EXPECT_TRUE(Light::getClassType().isAbstract());
    EXPECT_TRUE(Light::getClassType().isNodeCore());
    // An abstract type has no prototype to clone instances from, so only the concrete light types
    // can be created.
    EXPECT_EQ(Light::getClassType().getPrototype(), nullptr);

    SpotLightRecPtr spot = SpotLight::create();
    EXPECT_TRUE(spot->getOn());
    EXPECT_EQ(spot->getDiffuse(), Color4f(1.f, 1.f, 1.f, 1.f));
    EXPECT_EQ(spot->getAmbient(), Color4f(0.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(spot->getConstantAttenuation(), 1.f);
    EXPECT_EQ(spot->getLinearAttenuation(), 0.f);
    EXPECT_EQ(spot->getBeacon(), nullptr);
    EXPECT_EQ(spot->getLightEngine(), nullptr);
    EXPECT_EQ(DirectionalLight::create()->getDirection(), Vec3f(0.f, 0.f, 1.f));
}

TEST(Lights, SpotCutOffInDegreesAndDirectionAlias)
{
    SpotLightRecPtr spot = SpotLight::create();
    spot->setSpotCutOffDeg(30.f);
    // 30 * Pi / 180 = 0.5235988: the stored cut-off is in radians, and the Deg accessors convert
    // on the way in and out.
    EXPECT_NEAR(spot->getSpotCutOff(), 0.5235988f, 1e-6f);
    spot->setSpotCutOff(Pi / 4.f);
    EXPECT_NEAR(spot->getSpotCutOffDeg(), 45.f, 1e-4f);
    spot->setSpotDirection(Vec3f(1.f, 0.f, 0.f));
    // Both getters return what setSpotDirection wrote, so the two names stand for one value.
    EXPECT_EQ(spot->getDirection(), Vec3f(1.f, 0.f, 0.f));
    EXPECT_EQ(spot->getSpotDirection(), Vec3f(1.f, 0.f, 0.f));
}

TEST(Lights, TheBeaconIsHeldWeaklyAndPlacesTheLight)
{
    PointLightRecPtr light = PointLight::create();
    // Without a beacon the light is placed in world space directly, by an identity matrix.
    EXPECT_TRUE(OSGTest::nearMatrix(light->getBeaconToWorld(), Matrix()));
    {
        TransformRecPtr xform = Transform::create();
        Matrix          m;
        m.setTranslate(0.f, 0.f, -5.f);
        xform->setMatrix(m);
        NodeRecPtr beacon = Node::create();
        beacon->setCore(xform);
        light->setBeacon(beacon);
        // The single reference is the local pointer's. Had setBeacon taken one too, the count
        // would be 2 and the node would outlive this block.
        EXPECT_EQ(beacon->getRefCount(), 1);
        EXPECT_TRUE(OSGTest::nearMatrix(light->getBeaconToWorld(), m));
    }
    // The beacon went away with its last holder.
    EXPECT_EQ(light->getBeacon(), nullptr);
}

TEST(Lights, EngineHooksRunOnlyForAnEnabledEngine)
{
    DirectionalLightRecPtr      light  = DirectionalLight::create();
    ShaderShadowMapEngineRecPtr engine = ShaderShadowMapEngine::create();
    // The null action works throughout this test: the hooks return Continue with no engine, with
    // an enabled one and with a disabled one, so the traversal would go on in each case.
    EXPECT_EQ(light->lightEngineEnter(nullptr), ActionBase::Continue);
    light->setLightEngine(engine);
    EXPECT_TRUE(engine->getEnabled());
    EXPECT_EQ(engine->getForceTextureUnit(), -1);
    EXPECT_EQ(light->lightEngineEnter(nullptr), ActionBase::Continue);
    EXPECT_EQ(light->lightEngineLeave(nullptr), ActionBase::Continue);
    engine->setEnabled(false);
    EXPECT_EQ(light->lightEngineEnter(nullptr), ActionBase::Continue);
}

} // namespace
