#pragma once
// The benchmarks' placement of things: a node whose Transform puts its children, or a camera
// whose beacon it is, at a point.

#include "OSGNode.h"
#include "OSGTransform.h"

namespace Bench {

inline OSG::NodeTransitPtr placedAt(float x, float y, float z)
{
    OSG::TransformRecPtr place = OSG::Transform::create();
    OSG::Matrix m;
    m.setTranslate(x, y, z);
    place->setMatrix(m);
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(place);
    return node;
}

} // namespace Bench
