#pragma once
// Unlit coloured quads: handles, occluders and picture content of the tests.

#include "OSGGeoProperties.h"
#include "OSGGeometry.h"
#include "OSGNode.h"
#include "OSGSimpleMaterial.h"

namespace OSGUTest {

// An unlit quad of one colour in the plane z, from (x0, y0) to (x1, y1).
inline OSG::NodeTransitPtr makeQuad(float x0, float y0, float x1, float y1, float z, const OSG::Color3f& color)
{
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    positions->push_back(OSG::Pnt3f(x0, y0, z));
    positions->push_back(OSG::Pnt3f(x1, y0, z));
    positions->push_back(OSG::Pnt3f(x1, y1, z));
    positions->push_back(OSG::Pnt3f(x0, y1, z));
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    types->push_back(GL_QUADS);
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    lengths->push_back(4);
    OSG::SimpleMaterialRecPtr material = OSG::SimpleMaterial::create();
    material->setLit(false);
    material->setDiffuse(color);
    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    geometry->setPositions(positions);
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    geometry->setMaterial(material);
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(geometry);
    return node;
}

} // namespace OSGUTest
