// Collects the vertices and primitives of a simple shape and turns them into a
// geometry with one index for all, and the default material.
#pragma once

#include "OSGGeometry.h"
#include "OSGNode.h"

#include <vector>

namespace OSG
{

class SimpleGeoBuilder
{
  public:
    // The largest shape the makers build, in vertices.
    static constexpr UInt64 MaxVertices = UInt64(1) << 24;

    // False, with a warning naming `maker`, when `valid` is false or `vertices` is more
    // than MaxVertices.
    static bool accept(const char* maker, bool valid, Real64 vertices);

    explicit SimpleGeoBuilder(UInt64 vertices);

    // Adds a vertex; returns its number.
    UInt32 vertex(const Pnt3f& position, const Vec3f& normal, const Vec2f& texCoord);
    // Starts a primitive; `add` appends vertices to it.
    void begin(UInt32 type);
    void add(UInt32 vertex);

    GeometryTransitPtr finish();

    // A node with `geo` as its core; null for a null geometry.
    static NodeTransitPtr node(GeometryTransitPtr geo);

  private:
    std::vector<Pnt3f>  _positions;
    std::vector<Vec3f>  _normals;
    std::vector<Vec2f>  _texCoords;
    std::vector<UInt32> _indices;
    std::vector<UInt8>  _types;
    std::vector<UInt32> _lengths;
};

} // namespace OSG
