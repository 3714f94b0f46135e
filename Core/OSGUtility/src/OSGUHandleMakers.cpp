/*
 * Maps the handle shapes onto the torus arc and arrow makers; only the ring needs a node made for
 * it here.
 */
#include "OSGUHandleMakers.h"

#include "OSGGeometry.h"
#include "OSGUArrowMakers.h"
#include "OSGUGeometryMakers.h"
#include "OSGUNodeMaking.h"

namespace OSGU {

OSG::NodeTransitPtr makeHandleGeo(OSG::Real32 radius, OSG::Real32 halfThickness, OSG::UInt16 segments,
                                  OSG::UInt16 rings, OSG::Real32 sweep, bool startCap, bool endCap)
{
    // A full turn takes twice the clamped `segments` steps and a partial sweep proportionally
    // fewer: 16 segments and a sweep of 3.2 give 16 steps.
    OSG::GeometryRecPtr ring = makeTorusArcGeo(radius, halfThickness, segments, rings, sweep, startCap, endCap);
    return NodeMaking::nodeWith(ring);
}

OSG::NodeTransitPtr makeRotationHandles(OSG::Real32 size, OSG::Real32 thickness, OSG::UInt16 segments,
                                        OSG::UInt32 count)
{
    return makeCircularArrows(size, thickness, segments, count);
}

OSG::NodeTransitPtr makeTranslationHandles(OSG::Real32 size, OSG::Real32 thickness, OSG::UInt16 segments, bool centred)
{
    return makeDoubleArrow(size, thickness, segments, centred);
}

} // namespace OSGU
