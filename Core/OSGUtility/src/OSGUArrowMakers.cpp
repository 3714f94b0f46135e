/*
 * Builds arrow subtrees from cylinders, cones, spheres and torus arcs, moved into place by
 * transform nodes. The makers work out lengths and offsets first, then create the geometry and
 * hang it under one group. Straight arrows run along y, and the sign of a cone's height decides
 * which way it points; the ring lays its pieces around the z axis and repeats its first arrow by
 * cloning.
 */
#include "OSGUArrowMakers.h"

#include "Logger.h"
#include "OSGSimpleGeometry.h"
#include "OSGUGeometryMakers.h"
#include "OSGUNodeMaking.h"

#include <algorithm>
#include <cmath>

namespace OSGU {

using namespace NodeMaking;

namespace {

constexpr OSG::Real32 TwoPi = 6.2831855f;
// The shaft's share of an arrow, the heads of a double arrow and of a circular arrow (per width).
constexpr OSG::Real32 ShaftShare = 0.618f;
constexpr OSG::Real32 DoubleHeadShare = 0.191f;
constexpr OSG::Real32 CircularHeadLength = 1.236f;
// The share of a sector of the circle that its arc gets; the rest is the gap before the next.
constexpr OSG::Real32 ArcShare = 0.9f;

OSG::NodeTransitPtr geometryNode(const OSG::GeometryTransitPtr& geometry)
{
    // Takes over the reference from the transit pointer and keeps the core alive until the node
    // holds it.
    OSG::GeometryRecPtr core = geometry;
    return nodeWith(core);
}

// A translation along y above the child.
OSG::NodeTransitPtr raised(OSG::Real32 y, OSG::Node* child)
{
    return transformNode(translation(0.f, y, 0.f), child);
}

} // namespace

OSG::NodeTransitPtr makeArrow(OSG::Real32 length, OSG::Real32 headRadius, OSG::UInt16 resolution, bool centred)
{
    const OSG::UInt16 res = clampResolution(resolution);
    const OSG::Real32 headR = std::abs(headRadius);
    const OSG::Real32 r = headR / 2.f;
    // h keeps the sign of the length, absH drops it. Length 1 with head radius 0.2 gives r = 0.1,
    // h = 0.618 and headHeight = 0.382.
    const OSG::Real32 h = ShaftShare * length;
    const OSG::Real32 absL = std::abs(length);
    const OSG::Real32 absH = std::abs(h);
    const bool up = length > 0.f;
    const OSG::Real32 headHeight = up ? absL - absH : -(absL - absH);

    // The shaft starts r inside the foot, so that the ball of radius r ends exactly at the foot.
    // With length 1 and r = 0.1, centring gives shaftY = -0.4 and headY = 0.118, and the cone's
    // tip lands at 0.5.
    OSG::Real32 shaftY, headY;
    if (!centred) {
        shaftY = up ? r : -r;
        headY = up ? absH : -absH;
    } else if (up) {
        shaftY = r - length / 2.f;
        headY = length / 2.f - (absL - absH);
    } else {
        shaftY = absL / 2.f - r;
        headY = absL / 2.f - absH;
    }

    // Shortening by r makes the shaft end where the head begins: 0.1 + 0.518 = 0.618. For length
    // -1 the height is -0.518, which runs it downwards.
    OSG::NodeRecPtr shaft = geometryNode(makeIndexedCylinderGeo(up ? h - r : h + r, r, res, false, false, false));
    OSG::NodeRecPtr head = geometryNode(makeIndexedConeGeo(headHeight, headR, res, true));
    OSG::NodeRecPtr ball = OSG::makeLatLongSphere(res, res, r);

    OSG::NodeTransitPtr arrow = groupNode();
    arrow->addChild(raised(shaftY, shaft));
    arrow->addChild(raised(headY, head));
    arrow->addChild(raised(shaftY, ball));
    return arrow;
}

OSG::NodeTransitPtr makeColoredArrow(OSG::Real32 length, OSG::Real32 headRadius, OSG::UInt16 resolution, bool centred,
                                     const OSG::Color3f& color, bool xray)
{
    OSG::NodeTransitPtr node = coloredGroupNode(color, xray);
    node->addChild(makeArrow(length, headRadius, resolution, centred));
    return node;
}

OSG::NodeTransitPtr makeDoubleArrow(OSG::Real32 length, OSG::Real32 headRadius, OSG::UInt16 resolution, bool centred)
{
    const OSG::UInt16 res = clampResolution(resolution);
    const OSG::Real32 total = std::abs(length);
    const OSG::Real32 headLength = DoubleHeadShare * total;
    const OSG::Real32 shaftLength = total - 2.f * headLength;

    OSG::NodeRecPtr shaft =
        geometryNode(makeIndexedCylinderGeo(shaftLength, headRadius * 0.5f, res, false, false, centred));
    OSG::NodeRecPtr upper = geometryNode(makeIndexedConeGeo(headLength, headRadius, res, true));
    OSG::NodeRecPtr lower = geometryNode(makeIndexedConeGeo(-headLength, headRadius, res, true));

    OSG::NodeTransitPtr arrow = groupNode();
    if (centred)
        arrow->addChild(shaft);
    else
        arrow->addChild(raised(headLength, shaft));
    // Each cone is placed by its base. Uncentred with length 1, the upper one runs from 0.809 to 1
    // and the lower, of negative height, from 0.191 down to 0.
    arrow->addChild(raised(centred ? total / 2.f - headLength : total - headLength, upper));
    arrow->addChild(raised(centred ? -(total / 2.f - headLength) : headLength, lower));
    return arrow;
}

OSG::NodeTransitPtr makeCircularArrows(OSG::Real32 radius, OSG::Real32 width, OSG::UInt16 resolution, OSG::UInt32 count)
{
    const OSG::Real32 r = std::abs(radius);
    const OSG::Real32 w = r <= std::abs(width) ? r : std::abs(width);
    const OSG::UInt16 res = clampResolution(resolution);
    const OSG::UInt32 c = std::min<OSG::UInt32>(std::max<OSG::UInt32>(count, 1), 64);
    // The negated test also refuses a NaN radius, and it comes before the division by r below.
    if (!(r > 0.f)) {
        VLOG_ERROR << "OSGU::makeCircularArrows: The radius " << radius << " leaves no circle to draw the arrows on.";
        return OSG::NodeTransitPtr();
    }
    const OSG::Real32 headLength = CircularHeadLength * w;
    // The heads are taken off the circle first; 0.9 of the rest is shared out as angles in
    // radians. Radius 1, width 0.2 and two arrows give a head length of 0.247 and an arc of about
    // 2.605 in a sector of 3.142.
    const OSG::Real32 arc = ((1.f - (c * headLength) / (r * TwoPi)) * ArcShare * TwoPi) / c;
    // With the width at its limit, the radius, five heads still fit (6.18 of 6.28 radii) but six
    // do not.
    if (!(arc > 0.f)) {
        VLOG_ERROR << "OSGU::makeCircularArrows: " << c << " heads of length " << headLength
                   << " leave no room for arcs on the circle of radius " << r << ".";
        return OSG::NodeTransitPtr();
    }

    OSG::NodeRecPtr arrow = groupNode();
    arrow->addChild(geometryNode(makeTorusArcGeo(r, w / 2.f, res, res, arc, false, false)));
    OSG::NodeRecPtr ball = OSG::makeLatLongSphere(res, res, w / 2.f);
    arrow->addChild(transformNode(translation(r, 0.f, 0.f), ball));
    OSG::NodeRecPtr head = geometryNode(makeIndexedConeGeo(headLength, w, res, true));
    // The translation applies before the turn, so the cone lands at the arc's end with its y axis
    // along the tangent.
    arrow->addChild(transformNode(rotationZ(arc) * translation(r, 0.f, 0.f), head));

    OSG::NodeTransitPtr arrows = groupNode();
    arrows->addChild(arrow);
    for (OSG::UInt32 i = 1; i < c; ++i) {
        // A node has only one parent, so adding the same arrow again would move it; each further
        // place needs a clone.
        OSG::NodeRecPtr copy = OSG::deepCloneTree(arrow);
        arrows->addChild(transformNode(rotationZ((TwoPi / c) * i), copy));
    }
    return arrows;
}

} // namespace OSGU
