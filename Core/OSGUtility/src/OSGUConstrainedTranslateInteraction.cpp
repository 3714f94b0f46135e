/*
 * Moves a handle by comparing where the pointer's ray meets the constraint now with where it met
 * it at the first step. The constraint line is kept in the handle's frame and taken to world space
 * at each step, so a handle that has already followed the pointer yields a translation near zero.
 * onBeginDrag marks the start offset as not taken, the first computeDrag to reach the constraint
 * fills it, and later steps subtract it; getTranslation returns the latest result.
 */
#include "OSGUConstrainedTranslateInteraction.h"

#include "Logger.h"

#include <cmath>
#include <limits>

namespace OSGU {

namespace {

// The start offset is not taken yet while its components hold this.
constexpr float NotTaken = std::numeric_limits<float>::max();
// cos 5 degrees and sin 5 degrees: rays closer to parallel to the line or plane end the drag.
constexpr float AlongLineLimit = 0.9961947f;
constexpr float InPlaneLimit = 0.087155744f;

} // namespace

ConstrainedTranslateInteraction::ConstrainedTranslateInteraction(OSG::NodeRecPtr node, OSG::NodeRecPtr highlightNode,
                                                                 const char* name, const OSG::Plane& plane,
                                                                 OSG::Int32 mode)
    : IConstrainedInteraction(node, highlightNode, name)
    , m_line(OSG::Pnt3f(0.f, 0.f, 0.f) + plane.getNormal() * plane.getDistanceFromOrigin(), plane.getNormal())
    , m_mode(mode)
    , m_startOffset(0.f, 0.f, 0.f)
    , m_translation(0.f, 0.f, 0.f)
{
    if (plane.getNormal().length() < 1e-6f)
        VLOG_ERROR << "ConstrainedTranslateInteraction: The plane has no normal; the interaction does not move.";
}

OSG::Vec3f ConstrainedTranslateInteraction::getTranslation() const
{
    return m_translation;
}

void ConstrainedTranslateInteraction::onBeginDrag(const OSG::Line&)
{
    // The offset needs the handle's world matrix, which arrives with computeDrag, so here it is
    // just marked.
    m_startOffset.setValues(NotTaken, NotTaken, NotTaken);
}

void ConstrainedTranslateInteraction::resetTransform()
{
    m_translation.setValues(0.f, 0.f, 0.f);
}

bool ConstrainedTranslateInteraction::computeDrag(OSG::Int32, OSG::Int32, const OSG::Line& ray,
                                                  const OSG::Matrix& toWorld)
{
    OSG::Line line = m_line;
    line.transform(toWorld);
    const OSG::Vec3f& direction = line.getDirection();
    const OSG::Pnt3f& position = line.getPosition();
    if (direction.length() < 1e-6f) {
        VLOG_WARN << "ConstrainedTranslateInteraction::computeDrag: The constraint has no direction; the drag ends.";
        return false;
    }
    const float facing = std::abs(direction.dot(ray.getDirection()));

    if (m_mode == AlongLine) {
        // The negated comparison also ends the drag when facing is NaN.
        if (!(facing < AlongLineLimit)) {
            VLOG_INFO << "ConstrainedTranslateInteraction::computeDrag: The view ray is nearly parallel to the line; "
                         "the drag ends.";
            return false;
        }
        float onLine = 0.f, onRay = 0.f;
        if (!line.getClosestPoints(ray, onLine, onRay))
            return true;
        if (m_startOffset[0] == NotTaken) {
            const OSG::Pnt3f hit = ray.getPosition() + ray.getDirection() * onRay;
            m_startOffset = direction * (hit - position).dot(direction);
        }
        // With a start offset of 1 along the line and the pointer now at 3, the step is 2; once
        // the handle has moved by 2, the pointer is at 1 as seen from its new position and the
        // step is 0.
        m_translation = (position + direction * onLine - m_startOffset) - position;
        return true;
    }
    if (m_mode == InPlane) {
        // Here facing is the cosine of the angle to the normal, thus the sine of the angle to the
        // plane: 0 for a ray lying in it, 1 for one straight onto it.
        if (!(facing > InPlaneLimit)) {
            VLOG_INFO << "ConstrainedTranslateInteraction::computeDrag: The view ray is nearly parallel to the plane; "
                         "the drag ends.";
            return false;
        }
        float along = 0.f;
        if (!OSG::Plane(direction, position).intersect(ray, along))
            return true;
        const OSG::Pnt3f hit = ray.getPosition() + ray.getDirection() * along;
        if (m_startOffset[0] == NotTaken)
            m_startOffset = hit - position;
        m_translation = (hit - m_startOffset) - position;
        return true;
    }
    return false;
}

} // namespace OSGU
