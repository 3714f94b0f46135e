/*
 * Collects the vertices and primitives of a simple shape and turns them into a Geometry. A maker
 * first asks accept, then creates a builder sized for its vertex count, adds vertices, opens
 * primitives with begin, fills them with add and ends with finish. Positions, normals and texture
 * coordinates grow in step, so a single index addresses the three of them. node wraps the outcome
 * for the scene graph.
 */
#include "OSGSimpleGeoBuilder.h"

#include "OSGGeoProperties.h"
#include "OSGLog.h"
#include "OSGSimpleMaterial.h"

namespace OSG
{

// The count comes as Real64 so that a number too large for an integer, even infinity, still
// compares properly with the limit; exactly MaxVertices passes.
bool SimpleGeoBuilder::accept(const char* maker, bool valid, Real64 vertices)
{
    if(!valid)
    {
        SWARNING << maker << ": invalid parameters (no subdivisions, fewer than 3 sides, or a size not above 0); "
                 << "nothing made" << std::endl;
        return false;
    }
    if(vertices > Real64(MaxVertices))
    {
        SWARNING << maker << ": " << vertices << " vertices are more than " << MaxVertices << "; nothing made"
                 << std::endl;
        return false;
    }
    return true;
}

SimpleGeoBuilder::SimpleGeoBuilder(UInt64 vertices)
{
    _positions.reserve(vertices);
    _normals.reserve(vertices);
    _texCoords.reserve(vertices);
}

UInt32 SimpleGeoBuilder::vertex(const Pnt3f& position, const Vec3f& normal, const Vec2f& texCoord)
{
    _positions.push_back(position);
    _normals.push_back(normal);
    _texCoords.push_back(texCoord);
    return UInt32(_positions.size() - 1);
}

// Has to precede the first add, which raises the last entry of _lengths.
void SimpleGeoBuilder::begin(UInt32 type)
{
    _types.push_back(UInt8(type));
    _lengths.push_back(0);
}

void SimpleGeoBuilder::add(UInt32 vertex)
{
    _indices.push_back(vertex);
    ++_lengths.back();
}

GeometryTransitPtr SimpleGeoBuilder::finish()
{
    GeoPnt3fPropertyRecPtr  positions = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr  normals   = GeoVec3fProperty::create();
    GeoVec2fPropertyRecPtr  texCoords = GeoVec2fProperty::create();
    GeoUInt32PropertyRecPtr indices   = GeoUInt32Property::create();
    GeoUInt8PropertyRecPtr  types     = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths   = GeoUInt32Property::create();
    positions->editField().setValues(_positions);
    normals->editField().setValues(_normals);
    texCoords->editField().setValues(_texCoords);
    indices->editField().setValues(_indices);
    types->editField().setValues(_types);
    lengths->editField().setValues(_lengths);

    GeometryTransitPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setPositions(positions);
    geo->setNormals(normals);
    geo->setTexCoords(texCoords);
    geo->setIndices(indices);
    geo->setMaterial(getDefaultMaterial());
    return geo;
}

NodeTransitPtr SimpleGeoBuilder::node(GeometryTransitPtr geo)
{
    // A refused shape arrives as null and leaves as null, so the makers need no check of their
    // own.
    if(geo.get() == nullptr)
        return NodeTransitPtr();
    NodeTransitPtr node = Node::create();
    node->setCore(geo.get());
    return node;
}

} // namespace OSG
