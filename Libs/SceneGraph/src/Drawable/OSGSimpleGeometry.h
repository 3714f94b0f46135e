// Makers of simple shapes: geometries with positions, normals, 2D texture coordinates
// and one index for all, the default material, and their nodes. Invalid parameters
// (no subdivisions, fewer than 3 sides or rings, sizes or radii not above 0, or a shape
// of more than 2^24 vertices) give null and a warning.
#pragma once

#include "OSGGeometry.h"
#include "OSGNode.h"

namespace OSG
{

// A rectangle in the z = 0 plane centred at the origin, facing +z, with `hor` x `vert`
// cells. Positions row by row from y = -ysize/2 upwards, x from left to right; texture
// coordinates (x / hor, y / vert); one triangle strip per row with the indices
// (y + 1)(hor + 1) + x, then y (hor + 1) + x, for x = 0 .. hor.
OSG_SYSTEM_DLLMAPPING GeometryTransitPtr makePlaneGeo(Real32 xsize, Real32 ysize, UInt16 hor, UInt16 vert);
OSG_SYSTEM_DLLMAPPING NodeTransitPtr     makePlane(Real32 xsize, Real32 ysize, UInt16 hor, UInt16 vert);

// A box centred at the origin; each face a grid of cells (`hor` along x, `vert` along y,
// `depth` along z), its own vertices with the face's normal.
OSG_SYSTEM_DLLMAPPING GeometryTransitPtr makeBoxGeo(Real32 xsize, Real32 ysize, Real32 zsize, UInt16 hor, UInt16 vert,
                                                    UInt16 depth);
OSG_SYSTEM_DLLMAPPING NodeTransitPtr     makeBox(Real32 xsize, Real32 ysize, Real32 zsize, UInt16 hor, UInt16 vert,
                                                 UInt16 depth);

// A cone along y centred at the origin, apex at +height/2, base circle at -height/2.
OSG_SYSTEM_DLLMAPPING GeometryTransitPtr makeConeGeo(Real32 height, Real32 botradius, UInt16 sides, bool doSide,
                                                     bool doBottom);
OSG_SYSTEM_DLLMAPPING NodeTransitPtr     makeCone(Real32 height, Real32 botradius, UInt16 sides, bool doSide,
                                                  bool doBottom);

// A cylinder along y centred at the origin.
OSG_SYSTEM_DLLMAPPING GeometryTransitPtr makeCylinderGeo(Real32 height, Real32 radius, UInt16 sides, bool doSide,
                                                         bool doTop, bool doBottom);
OSG_SYSTEM_DLLMAPPING NodeTransitPtr makeCylinder(Real32 height, Real32 radius, UInt16 sides, bool doSide, bool doTop,
                                                  bool doBottom);

// A torus around the z axis: a tube of radius `innerRadius` (with `sides` steps around
// it) along a circle of radius `outerRadius` (with `rings` steps).
OSG_SYSTEM_DLLMAPPING GeometryTransitPtr makeTorusGeo(Real32 innerRadius, Real32 outerRadius, UInt16 sides,
                                                      UInt16 rings);
OSG_SYSTEM_DLLMAPPING NodeTransitPtr     makeTorus(Real32 innerRadius, Real32 outerRadius, UInt16 sides, UInt16 rings);

// A sphere around the origin: an icosahedron whose triangles are split in four `depth`
// times (10 * 4^depth + 2 vertices); depth 0 is the icosahedron.
OSG_SYSTEM_DLLMAPPING GeometryTransitPtr makeSphereGeo(UInt16 depth, Real32 radius);
OSG_SYSTEM_DLLMAPPING NodeTransitPtr     makeSphere(UInt16 depth, Real32 radius);

// A sphere around the origin of `latres` bands from the south pole to the north pole
// and `longres` steps around the y axis; (latres + 1) x (longres + 1) vertices.
OSG_SYSTEM_DLLMAPPING GeometryTransitPtr makeLatLongSphereGeo(UInt16 latres, UInt16 longres, Real32 radius);
OSG_SYSTEM_DLLMAPPING NodeTransitPtr     makeLatLongSphere(UInt16 latres, UInt16 longres, Real32 radius);

} // namespace OSG
