// The size of what containers hold: each reachable container counted once, and nothing of the
// scene a subtree came from or merely points at.
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "OSGPointLight.h"
#include "OSGReachableSize.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

constexpr UInt32 points      = 100000;
constexpr SizeT  pointsBytes = points * sizeof(Pnt3f);

GeoPnt3fPropertyRecPtr makePositions()
{
    GeoPnt3fPropertyRecPtr positions = GeoPnt3fProperty::create();
    positions->editField().resize(points);
    return positions;
}

NodeRecPtr makeCloud(GeoPnt3fProperty* positions)
{
    GeometryRecPtr geometry = Geometry::create();
    geometry->setPositions(positions);
    NodeRecPtr node = Node::create();
    node->setCore(geometry);
    return node;
}

NodeRecPtr makeGroupNode()
{
    NodeRecPtr node = Node::create();
    node->setCore(GroupRecPtr(Group::create()));
    return node;
}

// Well above the property's values and within a small allowance for the containers around them.
::testing::AssertionResult holdsPoints(SizeT size, SizeT clouds)
{
    if(size >= clouds * pointsBytes && size < clouds * pointsBytes + 4096)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << size << " bytes for " << clouds << " cloud(s) of " << pointsBytes;
}

TEST(ReachableSize, CountsTheDataOfASubtreeOnce)
{
    GeoPnt3fPropertyRecPtr positions = makePositions();
    NodeRecPtr             root      = makeGroupNode();
    root->addChild(makeCloud(positions));
    setName(root, "root");
    EXPECT_TRUE(holdsPoints(getReachableBinSize({root}), 1));

    // A second geometry sharing the positions, and the root named twice among the roots.
    root->addChild(makeCloud(positions));
    EXPECT_TRUE(holdsPoints(getReachableBinSize({root, root->getChild(1), nullptr}), 1));

    root->addChild(makeCloud(makePositions()));
    EXPECT_TRUE(holdsPoints(getReachableBinSize({root}), 2));
    EXPECT_LT(getReachableBinSize({}), 1u);
}

TEST(ReachableSize, LeavesOutParentsAndWeaklyHeldContainers)
{
    // A node under a big cloud: the parent link leads to the cloud, but the node holds nothing of it.
    NodeRecPtr cloud = makeCloud(makePositions());
    NodeRecPtr child = makeGroupNode();
    cloud->addChild(child);
    EXPECT_TRUE(holdsPoints(getReachableBinSize({child}), 0));

    // A light whose beacon is the cloud: the beacon is a weak pointer.
    PointLightRecPtr light = PointLight::create();
    light->setBeacon(cloud);
    NodeRecPtr lamp = Node::create();
    lamp->setCore(light);
    EXPECT_TRUE(holdsPoints(getReachableBinSize({lamp}), 0));
    EXPECT_TRUE(holdsPoints(getReachableBinSize({lamp, cloud}), 1));
}

} // namespace
