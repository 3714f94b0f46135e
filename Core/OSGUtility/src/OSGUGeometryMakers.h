#pragma once
// Makers of geometry cores for auxiliary scene content: cone, cylinder and torus arc (the parts of
// arrows and rotation handles), a lat-long ellipsoid drawn as lines, a circle and a flat ring. Each
// returns a new geometry that no node holds yet, without colours or material. Lengths are in scene
// units, angles in radians; resolutions are clamped to 4..64.

#include "OSGGeometry.h"

namespace OSGU {

// Cone with apex (0, height, 0) over a circle of radius |radius| in the plane y = 0.
OSG::GeometryTransitPtr makeIndexedConeGeo(OSG::Real32 height, OSG::Real32 radius, OSG::UInt16 sides, bool bottomCap);

// Cylinder along y from 0 to height (from -height/2 to height/2 when centred).
OSG::GeometryTransitPtr makeIndexedCylinderGeo(OSG::Real32 height, OSG::Real32 radius, OSG::UInt16 sides, bool topCap,
                                               bool bottomCap, bool centred);

// Part of a torus about the z axis, from +x towards +y through `angle` (clamped to [0, 2 pi]); the
// tube radius is at most the major radius. An angle too small for one segment (below pi divided by
// the arc resolution, 0 among them) gives an empty geometry.
OSG::GeometryTransitPtr makeTorusArcGeo(OSG::Real32 majorRadius, OSG::Real32 tubeRadius, OSG::UInt16 arcResolution,
                                        OSG::UInt16 tubeResolution, OSG::Real32 angle, bool startCap, bool endCap);

// Ellipsoid of revolution about y as one line strip per longitude band; null (logged) for
// non-positive axes or resolutions outside 4..65534.
OSG::GeometryTransitPtr makeBorderedLatLongEllipsoidGeo(OSG::Int32 latres, OSG::Int32 longres,
                                                        OSG::Real32 rSemiMajorAxis, OSG::Real32 rSemiMinorAxis);

// Closed circle of 360 segments in the xz plane, starting at (radius, 0, 0).
OSG::GeometryTransitPtr makeCircleGeo(OSG::Real32 radius);

// Flat ring between two circles in the xz plane, 360 steps, without normals.
OSG::GeometryTransitPtr makeRingGeo(OSG::Real32 radius1, OSG::Real32 radius2);

} // namespace OSGU
