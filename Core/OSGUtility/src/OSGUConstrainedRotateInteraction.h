#pragma once
// A handle that rotates about one axis of its frame. When the axis points roughly at the viewer
// (within 30 degrees) the pointer is followed around the axis in the plane normal to it (planar
// mode); otherwise the pointer's movement along the tangent of the grabbed point's circle turns it
// (tangential mode). The mode is chosen at the first step of each drag.

#include "OSGUConstrainedInteraction.h"

namespace OSGU {

class ConstrainedRotateInteraction : public IConstrainedInteraction
{
public:
    // `axisIndex` 0, 1, 2 rotates about x, y, z of the handle's frame; any other index is logged
    // and the interaction never rotates.
    ConstrainedRotateInteraction(OSG::NodeRecPtr node, OSG::NodeRecPtr highlightNode, const char* name,
                                 OSG::Int32 axisIndex);

    // The rotation of the last drag step: the increment since the step before, about the local axis.
    OSG::Quaternion getRotation() const override;
    void onBeginDrag(const OSG::Line& startRay) override;
    bool computeDrag(OSG::Int32 dx, OSG::Int32 dy, const OSG::Line& ray, const OSG::Matrix& toWorld) override;
    void resetTransform() override;

    // Forces the tangential mode.
    void setTangentialOnly(bool tangentialOnly) { m_tangentialOnly = tangentialOnly; }

private:
    enum Mode
    {
        Undecided = -1,
        Planar = 0,
        Tangential = 1
    };

    // The angle about the axis (unit, world) by which the pointer turned the grab radius.
    bool planarAngle(const OSG::Line& axis, const OSG::Vec3f& unitAxis, const OSG::Line& ray, float& angle);
    float tangentialAngle(const OSG::Line& axis, const OSG::Vec3f& unitAxis, const OSG::Line& ray) const;

    OSG::Int32 m_axisIndex;
    OSG::Vec3f m_localAxis;
    OSG::Quaternion m_rotation;
    OSG::Int32 m_mode = Undecided;
    OSG::Line m_previousRay;
    bool m_tangentialOnly = false;
    // Scales the squared grab radius inside which the planar mode does not turn (a dead zone
    // around the axis).
    float m_radiusFactor = 1.f;
};

} // namespace OSGU
