#pragma once
// A handle that moves along one line of its frame, or in the plane normal to that line. The drag
// keeps the point first grabbed under the pointer; the translation of a step is the part of the
// pointer's movement since the drag start that the handle has not yet made (the handle normally
// hangs under the transform node the translation is applied to).

#include "OSGPlane.h"
#include "OSGUConstrainedInteraction.h"

namespace OSGU {

class ConstrainedTranslateInteraction : public IConstrainedInteraction
{
public:
    enum Mode
    {
        InPlane = 0,  // in the plane normal to the constraint line
        AlongLine = 1 // along the constraint line
    };

    // The constraint line runs along the plane's normal through normal x distance (in the handle's
    // frame). A plane without a normal is logged; such an interaction moves nothing.
    ConstrainedTranslateInteraction(OSG::NodeRecPtr node, OSG::NodeRecPtr highlightNode, const char* name,
                                    const OSG::Plane& plane, OSG::Int32 mode);

    // The translation of the last drag step, in world coordinates.
    OSG::Vec3f getTranslation() const override;
    void onBeginDrag(const OSG::Line& startRay) override;
    // Ends the drag (false, logged) when the ray is within 5 degrees of parallel to the line (along
    // it) or to the plane (in it).
    bool computeDrag(OSG::Int32 dx, OSG::Int32 dy, const OSG::Line& ray, const OSG::Matrix& toWorld) override;
    void resetTransform() override;

private:
    OSG::Line m_line;
    OSG::Int32 m_mode;
    OSG::Vec3f m_startOffset;
    OSG::Vec3f m_translation;
};

} // namespace OSGU
