#pragma once
// Pointer drags on a handle in a 3D view turned into a translation or rotation that is restricted to
// one axis or plane. An interaction shows its handle geometry under a switch (child 0 normal,
// child 1 highlighted while the pointer hovers over it); a drag that starts on the handle is
// followed step by step by the derived classes' computeDrag. Pointer positions are viewport pixels
// as Camera::calcViewRay takes them (from the window's top-left corner). GUI thread only.

#include "OSGLine.h"
#include "OSGMatrix.h"
#include "OSGNode.h"
#include "OSGQuaternion.h"
#include "OSGSwitch.h"
#include "OSGViewport.h"

#include <utility>

namespace OSGU {

// What a single interaction and a group of them answer to pointer input.
class IConstrainedInteractionMethods
{
public:
    virtual ~IConstrainedInteractionMethods() = default;

    // Hover: {the pointer is over the handle, the highlight changed (repaint)}. With a `root`, the
    // handle counts only when it is the nearest geometry of that scene.
    virtual std::pair<bool, bool> updateHighlight(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport,
                                                  OSG::Node* root) = 0;
    // Press: true when the pointer is on the handle and a drag starts.
    virtual bool beginDrag(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport, OSG::Node* root) = 0;
    // Move while pressed: true while the drag goes on. `target` gives the frame of the handle
    // (null: the handle geometry's own node).
    virtual bool drag(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport, OSG::Node* target) = 0;
    // Release: ends the drag and resets the computed transformation.
    virtual bool endDrag() = 0;
};

class IConstrainedInteraction : public IConstrainedInteractionMethods
{
public:
    // `node` becomes child 0 of the interaction's switch node, `highlightNode` (may be null) child 1;
    // the switch node is named `name` when it is neither null nor empty.
    IConstrainedInteraction(OSG::NodeRecPtr node, OSG::NodeRecPtr highlightNode, const char* name);
    ~IConstrainedInteraction() override;
    IConstrainedInteraction(const IConstrainedInteraction&) = delete;
    IConstrainedInteraction& operator=(const IConstrainedInteraction&) = delete;

    std::pair<bool, bool> updateHighlight(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport,
                                          OSG::Node* root) override;
    bool beginDrag(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport, OSG::Node* root) override;
    bool drag(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport, OSG::Node* target) override;
    bool endDrag() override;

    // The translation or rotation the last drag step computed (none here).
    virtual OSG::Vec3f getTranslation() const;
    virtual OSG::Quaternion getRotation() const;
    // Called by beginDrag with the pointer ray once the handle was hit.
    virtual void onBeginDrag(const OSG::Line& startRay);
    // One drag step: the pointer moved by (dx, dy) pixels since the drag start and casts `ray`;
    // `toWorld` is the handle's frame. False ends the drag.
    virtual bool computeDrag(OSG::Int32 dx, OSG::Int32 dy, const OSG::Line& ray, const OSG::Matrix& toWorld);
    // Called by endDrag after a drag.
    virtual void resetTransform();

    // The switch node holding the handle, for the caller's scene.
    OSG::Node* getNode() const { return m_switchNode; }

protected:
    OSG::Vec3f m_viewDirection;
    bool m_active = false;
    OSG::Int32 m_startX = -1;
    OSG::Int32 m_startY = -1;
    OSG::Pnt3f m_grabPoint;
    OSG::SwitchRecPtr m_switch;
    OSG::NodeRecPtr m_switchNode;
    bool m_hasHighlight;

private:
    // Whether the ray hits the handle (first) within `root`; the hit point goes to `hitPoint`.
    bool hitTest(const OSG::Line& ray, OSG::Node* root, OSG::Pnt3f& hitPoint) const;
};

// The ray through the pixel (x, y) of the viewport; false without a viewport, camera or window.
bool calcPointerRay(OSG::Line& ray, OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport);

} // namespace OSGU
