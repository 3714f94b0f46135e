#pragma once
// The benchmarks' camera placement: a beacon node whose Transform puts a camera at a point, looking
// down -z with y up.

#include "OSGNode.h"
#include "OSGTransform.h"

namespace Bench {

inline OSG::NodeTransitPtr beaconAt(float x, float y, float z)
{
    OSG::TransformRecPtr place = OSG::Transform::create();
    OSG::Matrix m;
    m.setTranslate(x, y, z);
    place->setMatrix(m);
    OSG::NodeTransitPtr beacon = OSG::Node::create();
    beacon->setCore(place);
    return beacon;
}

} // namespace Bench
