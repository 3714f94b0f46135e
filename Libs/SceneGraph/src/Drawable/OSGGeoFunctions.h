// Functions that compute or reorganise the data of a geometry in place: indices,
// normals, tangents, texture coordinates and primitives. They keep the geometry's shape
// (its triangles and their vertex data) and never change properties other geometries
// may share: new properties replace the old ones in the slots.
#pragma once

#include "OSGGeometry.h"

namespace OSG
{

// Gives every slot the same index: vertices are the distinct combinations of the slots'
// indices. Returns the number of vertices; a geometry that already has a single index
// (or none) is left as it is. -1 for a geometry without positions.
OSG_SYSTEM_DLLMAPPING Int32 createSingleIndex(Geometry* geo);

// Stores vertices with equal values in every slot once and indexes them with a single
// index. Returns the number of vertices left.
OSG_SYSTEM_DLLMAPPING UInt32 createSharedIndex(Geometry* geo);

// Smooth normals: per position, the sum of the normals of the triangles using it,
// weighted by their angles there; stored per position (the normals follow the positions' index).
OSG_SYSTEM_DLLMAPPING void calcVertexNormals(Geometry* geo);
// Normals smoothed only across triangles meeting at the same position whose normals
// differ by at most `creaseAngle` (radians); sharper edges stay sharp.
OSG_SYSTEM_DLLMAPPING void calcVertexNormals(Geometry* geo, Real32 creaseAngle);
// One normal per face (triangle, quad or polygon). In strips and fans each vertex gets
// the normal of the triangle it completes, as OpenGL's flat shading takes it.
OSG_SYSTEM_DLLMAPPING void calcFaceNormals(Geometry* geo);

// Per-vertex tangents (Vec4f: direction and the handedness +1/-1 in w) and binormals
// (Vec3f) from the texture coordinates in `srcTexProp` and the normals in
// `srcNormalProp`, stored into the slots `dstPropTan` and `dstPropBin`.
OSG_SYSTEM_DLLMAPPING void calcVertexTangentsProp(Geometry* geo, UInt32 srcTexProp = Geometry::TexCoordsIndex,
                                                  UInt32 srcNormalProp = Geometry::NormalsIndex,
                                                  UInt32 dstPropTan    = Geometry::TexCoords1Index,
                                                  UInt32 dstPropBin    = Geometry::TexCoords2Index);

// 2D texture coordinates projected from the positions onto the two longest axes of
// their bounding box, scaled to [0, 1], stored into slot `texCoordProp`.
OSG_SYSTEM_DLLMAPPING void calcVertexTexCoordsProp2D(Geometry* geo, UInt32 texCoordProp = Geometry::TexCoordsIndex);

// Rebuilds the triangles as fans around vertices with at least `minFanEdgeCount` edges
// (when `createFans`), triangle strips (when `createStrips`, the best of `iteration`
// tries) and one triangle list for the rest; points and lines stay. `stitchStrips`
// joins the strips into one through degenerate triangles; `colorCode` colours each new
// primitive differently. Returns the number of primitives.
OSG_SYSTEM_DLLMAPPING Int32 createOptimizedPrimitives(Geometry* geo, UInt32 iteration = 1, bool createStrips = true,
                                                      bool createFans = true, UInt32 minFanEdgeCount = 16,
                                                      bool colorCode = false, bool stitchStrips = false);

// Splits every concave polygon into triangles (convex polygons stay).
OSG_SYSTEM_DLLMAPPING void createConvexPrimitives(Geometry* geo);

} // namespace OSG
