#pragma once
// Reading, rewriting, collecting and combining the vertex data of geometry cores.

#include "OSGGeometry.h"
#include "OSGNode.h"

#include <vector>

namespace OSGU {

// Three corners, in the order of the triangle's corners 0, 1, 2.
struct Triangle
{
    OSG::Pnt3f corners[3];
};

// The node's core as a geometry; null for a null node or another core.
OSG::GeometryRecPtr getGeometryCore(OSG::NodeRecPtr node);
// The geometry cores of the nodes that have one, in order.
std::vector<OSG::GeometryRecPtr> getGeometryCores(std::vector<OSG::NodeRecPtr> nodes);

// Copies of the positions, normals or colours; empty for a null geometry or when the property is
// missing or not stored exactly as 3-float points, vectors or colours.
std::vector<OSG::Pnt3f> getGeometryPositions(OSG::GeometryRecPtr geometry);
std::vector<OSG::Vec3f> getGeometryNormals(OSG::GeometryRecPtr geometry);
std::vector<OSG::Color3f> getGeometryColors(OSG::GeometryRecPtr geometry);

// Replaces every position (colour, read as a point) p by M x p (affine, no division by w), whatever
// type stores it. False for a null geometry or a missing property.
bool transformGeometryPositions(OSG::GeometryRecPtr geometry, const OSG::Matrix& matrix);
bool transformGeometryColors(OSG::GeometryRecPtr geometry, const OSG::Matrix& matrix);

// The geometry nodes of a subtree in pre-order, the root included; only the root unless recursive.
std::vector<OSG::NodeRecPtr> collectGeometryNodes(OSG::NodeRecPtr root, bool recursive);
// Every triangle of every geometry below the root, in world coordinates.
std::vector<Triangle> collectWorldTriangles(OSG::NodeRecPtr root);

// A geometry of `vertexCount` vertices at the origin (colour (0.5, 0.6, 0.9)) with one primitive of
// `type` over the given indices, which it shares. Null (logged) without indices.
OSG::GeometryTransitPtr makePlaceholderGeometry(OSG::UInt64 vertexCount, OSG::UInt8 type,
                                                OSG::GeoIntegralProperty* indices);

// One geometry of a's primitives followed by b's, positions transformed by their matrices, normals
// copied; no colours or texture coordinates. Null (logged) when either lacks positions, indices,
// lengths, normals or types.
OSG::GeometryTransitPtr mergeGeometries(OSG::GeometryRecPtr a, OSG::GeometryRecPtr b, const OSG::Matrix& matrixA,
                                        const OSG::Matrix& matrixB);

} // namespace OSGU
