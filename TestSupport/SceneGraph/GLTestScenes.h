// Small geometry for the drawing tests: an axis-aligned indexed quad built by hand, one
// primitive of given points, unlit coloured quads (and the nodes around cores that the
// scenes are made of).
#pragma once

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGNode.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "TestNodes.h"

#include <vector>

namespace OSGTest
{

// A quad from (x0, y0) to (x1, y1) at depth z, facing +z, with texture coordinates 0..1.
inline OSG::GeometryTransitPtr makeQuadGeo(float x0, float y0, float x1, float y1, float z = 0.f)
{
    using namespace OSG;
    GeoPnt3fPropertyRecPtr  pos        = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr  nor        = GeoVec3fProperty::create();
    GeoVec2fPropertyRecPtr  tex        = GeoVec2fProperty::create();
    GeoUInt32PropertyRecPtr idx        = GeoUInt32Property::create();
    const Pnt3f             corners[4] = {Pnt3f(x0, y0, z), Pnt3f(x1, y0, z), Pnt3f(x1, y1, z), Pnt3f(x0, y1, z)};
    const Vec2f             uv[4]      = {Vec2f(0.f, 0.f), Vec2f(1.f, 0.f), Vec2f(1.f, 1.f), Vec2f(0.f, 1.f)};
    for(int i = 0; i < 4; ++i)
    {
        pos->push_back(corners[i]);
        nor->push_back(Vec3f(0.f, 0.f, 1.f));
        tex->push_back(uv[i]);
        idx->push_back(UInt32(i));
    }
    GeoUInt8PropertyRecPtr  types   = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    types->push_back(UInt8(GL_QUADS));
    lengths->push_back(UInt32(4));

    GeometryTransitPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(pos);
    geo->setNormals(nor);
    geo->setTexCoords(tex);
    geo->setIndices(idx);
    return geo;
}

// One primitive of `type` (GL_LINES, GL_POINTS, ...) through `points`, without index.
inline OSG::GeometryTransitPtr makePrimitiveGeo(GLenum type, const std::vector<OSG::Pnt3f>& points)
{
    using namespace OSG;
    GeoPnt3fPropertyRecPtr pos = GeoPnt3fProperty::create();
    for(const Pnt3f& p : points)
        pos->push_back(p);
    GeoUInt8PropertyRecPtr  types   = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    types->push_back(UInt8(type));
    lengths->push_back(UInt32(points.size()));
    GeometryTransitPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(pos);
    return geo;
}

// An unlit material of one colour: what is drawn with it shows exactly that colour.
inline OSG::SimpleMaterialTransitPtr unlitMaterial(const OSG::Color3f& color, OSG::Real32 transparency = 0.f)
{
    OSG::SimpleMaterialTransitPtr mat = OSG::SimpleMaterial::create();
    mat->setLit(false);
    mat->setDiffuse(color);
    mat->setTransparency(transparency);
    return mat;
}

// A node with an unlit quad of one colour from (x0, y0) to (x1, y1) at depth z.
inline OSG::NodeTransitPtr makeUnlitQuad(const OSG::Color3f& color, float x0, float y0, float x1, float y1,
                                         float z = 0.f, OSG::Real32 transparency = 0.f)
{
    OSG::GeometryRecPtr       geo = makeQuadGeo(x0, y0, x1, y1, z);
    OSG::SimpleMaterialRecPtr mat = unlitMaterial(color, transparency);
    geo->setMaterial(mat);
    return makeNodeWith(geo.get());
}

// A red, unlit quad from (-1, -1) to (1, 1) at z = 0.
inline OSG::NodeTransitPtr redQuad()
{
    return makeUnlitQuad(OSG::Color3f(1.f, 0.f, 0.f), -1.f, -1.f, 1.f, 1.f);
}

} // namespace OSGTest
