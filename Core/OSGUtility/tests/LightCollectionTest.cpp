// The light nodes of a subtree.

#include "OSGULightCollection.h"

#include "GeometryTestUtil.h"
#include "OSGDirectionalLight.h"
#include "OSGGroup.h"
#include "OSGPointLight.h"
#include "OSGSpotLight.h"

#include <gtest/gtest.h>

namespace {

using OSGUTest::nodeWith;

// The sun holds a group and then the spot, and the lamp hangs in the group. Going depth first puts
// the lamp before the spot; level by level, the spot would come first.
TEST(LightCollection, LightsInPreOrderRootIncluded)
{
    OSG::NodeRecPtr sun = nodeWith(OSG::DirectionalLight::create());
    OSG::NodeRecPtr group = nodeWith(OSG::Group::create(), sun);
    OSG::NodeRecPtr lamp = nodeWith(OSG::PointLight::create(), group);
    OSG::NodeRecPtr spot = nodeWith(OSG::SpotLight::create(), sun);
    // A plain group below a light adds nothing to the result.
    nodeWith(OSG::Group::create(), lamp);

    EXPECT_EQ(OSGU::collectLightNodes(sun), (std::vector<OSG::Node*>{sun, lamp, spot}));
    EXPECT_EQ(OSGU::collectLights(sun),
              (std::vector<OSG::NodeCore*>{sun->getCore(), lamp->getCore(), spot->getCore()}));
    // The search only goes down, so the sun above the group is not found.
    EXPECT_EQ(OSGU::collectLightNodes(group), (std::vector<OSG::Node*>{lamp}));
    EXPECT_TRUE(OSGU::collectLightNodes(nullptr).empty());
    EXPECT_TRUE(OSGU::collectLights(nodeWith(OSG::Group::create())).empty());
}

} // namespace
