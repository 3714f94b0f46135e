// Small geometry for the drawing tests, built by hand: an axis-aligned quad and a box
// with normals, both as indexed quads.
#pragma once

#include "OSGGeoProperties.h"
#include "OSGGeometry.h"
#include "OSGNode.h"

namespace OSGTest
{

// A quad from (x0, y0) to (x1, y1) at depth z, facing +z, with texture coordinates 0..1.
inline OSG::GeometryTransitPtr makeQuadGeo(float x0, float y0, float x1, float y1, float z = 0.f)
{
    using namespace OSG;
    GeoPnt3fPropertyRecPtr  pos = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr  nor = GeoVec3fProperty::create();
    GeoVec2fPropertyRecPtr  tex = GeoVec2fProperty::create();
    GeoUInt32PropertyRecPtr idx = GeoUInt32Property::create();
    const Pnt3f corners[4] = {Pnt3f(x0, y0, z), Pnt3f(x1, y0, z), Pnt3f(x1, y1, z), Pnt3f(x0, y1, z)};
    const Vec2f uv[4]      = {Vec2f(0.f, 0.f), Vec2f(1.f, 0.f), Vec2f(1.f, 1.f), Vec2f(0.f, 1.f)};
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

// A box centred at the origin with edges of length `size`, one quad per face, normals
// per face.
inline OSG::GeometryTransitPtr makeBoxGeo(float size)
{
    using namespace OSG;
    const float             h   = size / 2.f;
    GeoPnt3fPropertyRecPtr  pos = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr  nor = GeoVec3fProperty::create();
    const Vec3f             normals[6] = {Vec3f(1, 0, 0),  Vec3f(-1, 0, 0), Vec3f(0, 1, 0),
                                          Vec3f(0, -1, 0), Vec3f(0, 0, 1),  Vec3f(0, 0, -1)};
    for(const Vec3f& n : normals)
    {
        // Two axes spanning the face, chosen so the corners run counter-clockwise seen
        // from outside.
        Vec3f u = (std::abs(n[0]) > 0.5f) ? Vec3f(0, 1, 0) : Vec3f(1, 0, 0);
        Vec3f v = n.cross(u);
        const Vec3f c = n * h;
        const Vec3f corners[4] = {c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h};
        for(const Vec3f& p : corners)
        {
            pos->push_back(Pnt3f(p[0], p[1], p[2]));
            nor->push_back(n);
        }
    }
    GeoUInt8PropertyRecPtr  types   = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    types->push_back(UInt8(GL_QUADS));
    lengths->push_back(UInt32(24));

    GeometryTransitPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(pos);
    geo->setNormals(nor);
    return geo;
}

template <class CoreT> OSG::NodeTransitPtr makeNodeWith(CoreT* core)
{
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(core);
    return node;
}

} // namespace OSGTest
