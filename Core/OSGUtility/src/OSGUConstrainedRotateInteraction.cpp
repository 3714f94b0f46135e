/*
 * Converts the pointer's movement between two rays into a rotation increment about one axis of the
 * handle. onBeginDrag clears the mode and stores the first ray; computeDrag then takes the axis to
 * world space, picks a mode if none is set, and measures the angle from m_previousRay to the
 * current ray with planarAngle or tangentialAngle. It stores the turn in m_rotation and makes the
 * current ray the previous one, so the increments add up over the drag.
 */
#include "OSGUConstrainedRotateInteraction.h"

#include "Logger.h"
#include "OSGPlane.h"
#include "OSGUMatrixHelpers.h"

#include <cmath>

namespace OSGU {

namespace {

// cos 30 degrees: an axis closer than this to the view direction is turned in its plane.
constexpr float PlanarLimit = 0.8660254f;
constexpr float Tiny = 1e-6f;

} // namespace

ConstrainedRotateInteraction::ConstrainedRotateInteraction(OSG::NodeRecPtr node, OSG::NodeRecPtr highlightNode,
                                                           const char* name, OSG::Int32 axisIndex)
    : IConstrainedInteraction(node, highlightNode, name)
    , m_axisIndex(axisIndex)
    , m_localAxis(0.f, 0.f, 0.f)
{
    if (axisIndex >= 0 && axisIndex <= 2)
        m_localAxis[axisIndex] = 1.f;
    else
        VLOG_ERROR << "ConstrainedRotateInteraction: The axis index " << axisIndex
                   << " is not 0, 1 or 2; the interaction does not rotate.";
}

OSG::Quaternion ConstrainedRotateInteraction::getRotation() const
{
    return m_rotation;
}

void ConstrainedRotateInteraction::onBeginDrag(const OSG::Line& startRay)
{
    m_mode = Undecided;
    m_previousRay = startRay;
}

void ConstrainedRotateInteraction::resetTransform()
{
    m_rotation.setIdentity();
}

bool ConstrainedRotateInteraction::planarAngle(const OSG::Line& axis, const OSG::Vec3f& unitAxis, const OSG::Line& ray,
                                               float& angle)
{
    const OSG::Pnt3f centre = axis.getClosestPoint(m_grabPoint);
    // With a factor of 1 the dead zone is the circle through the grabbed point: for a grab radius
    // of 2 the threshold is 4, and a pointer 1.5 from the centre (2.25) does not turn the handle.
    const float threshold = std::max((m_grabPoint - centre).squareLength() * m_radiusFactor, Tiny);
    const OSG::Plane plane(unitAxis, centre);
    OSG::Pnt3f previousHit, currentHit;
    if (!plane.intersect(m_previousRay, previousHit) || !plane.intersect(ray, currentHit)) {
        angle = 0.f;
        return true;
    }
    OSG::Vec3f from = previousHit - centre;
    OSG::Vec3f to = currentHit - centre;
    if (to.squareLength() <= threshold) {
        angle = 0.f;
        return false; // inside the dead zone: the previous ray stays
    }
    from = normalized(from);
    to = normalized(to);
    // Signed angle about the axis: from (1, 0, 0) to (0, 1, 0) about z the cross product gives 1
    // and the dot product 0, so the result is +90 degrees.
    angle = std::atan2(unitAxis.dot(from.cross(to)), from.dot(to));
    return true;
}

float ConstrainedRotateInteraction::tangentialAngle(const OSG::Line& axis, const OSG::Vec3f& unitAxis,
                                                    const OSG::Line& ray) const
{
    const OSG::Vec3f radius = m_grabPoint - axis.getClosestPoint(m_grabPoint);
    const OSG::Plane plane(m_viewDirection, m_grabPoint);
    OSG::Pnt3f currentHit(0.f, 0.f, 0.f), previousHit(0.f, 0.f, 0.f);
    plane.intersect(ray, currentHit);
    plane.intersect(m_previousRay, previousHit);
    const OSG::Vec3f moved = currentHit - previousHit;

    const OSG::Vec3f tangent = normalized(radius.cross(unitAxis));
    float k = 1.f;
    if (tangent.squareLength() > Tiny) {
        // The tangent's sign cancels out, because tangent * k points along the movement either
        // way. With radius (1, 0, 0), axis z and a movement of 0.1 in y, the tangent is -y, k is
        // -0.1 and the angle is atan(0.1), about +0.1.
        k = tangent.dot(moved) / tangent.squareLength();
        if (std::abs(k) <= Tiny)
            k = 0.f;
    }
    const OSG::Vec3f from = normalized(radius);
    const OSG::Vec3f to = normalized(radius + tangent * k);
    return std::atan2(unitAxis.dot(from.cross(to)), from.dot(to));
}

bool ConstrainedRotateInteraction::computeDrag(OSG::Int32, OSG::Int32, const OSG::Line& ray, const OSG::Matrix& toWorld)
{
    OSG::Pnt3f centre;
    toWorld.mult(OSG::Pnt3f(0.f, 0.f, 0.f), centre);
    OSG::Vec3f worldAxis;
    toWorld.mult(m_localAxis, worldAxis);
    // The unit axis measures the angles, so a scaled handle turns as far as the pointer does.
    const OSG::Vec3f unitAxis = normalized(worldAxis);
    const OSG::Line axis(centre, worldAxis);

    if (m_mode == Undecided)
        m_mode = !m_tangentialOnly && std::abs(unitAxis.dot(ray.getDirection())) >= PlanarLimit ? Planar : Tangential;

    float angle = 0.f;
    if (m_mode == Planar) {
        if (!planarAngle(axis, unitAxis, ray, angle)) {
            // The rotation is an increment, so a step without a turn has to clear it or the last
            // turn would be applied again.
            m_rotation.setIdentity();
            return true;
        }
    } else {
        angle = tangentialAngle(axis, unitAxis, ray);
    }

    if (m_localAxis.length() < Tiny)
        m_rotation.setIdentity();
    else
        m_rotation.setValueAsAxisRad(normalized(m_localAxis), angle);
    m_previousRay = ray;
    return true;
}

} // namespace OSGU
