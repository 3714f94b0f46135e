/*
 * Turns pointer positions into rays and drives the hover highlight and the drag of one handle. A
 * drag runs beginDrag, then drag for each move, then endDrag: beginDrag sets m_active and records
 * the start pixel, the grabbed point and the view direction, and drag hands the current ray to
 * computeDrag, whose answer becomes the new m_active. The base versions of computeDrag,
 * onBeginDrag and resetTransform do nothing, so a derived class has to supply the movement.
 * hitTest serves both hovering and pressing, so the two agree on what counts as touching the
 * handle.
 */
#include "OSGUConstrainedInteraction.h"

#include "OSGCamera.h"
#include "OSGIntersectAction.h"
#include "OSGName.h"

#include <cstring>

namespace OSGU {

bool calcPointerRay(OSG::Line& ray, OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport)
{
    if (!viewport || !viewport->getCamera())
        return false;
    return viewport->getCamera()->calcViewRay(ray, x, y, *viewport);
}

IConstrainedInteraction::IConstrainedInteraction(OSG::NodeRecPtr node, OSG::NodeRecPtr highlightNode, const char* name)
    : m_switch(OSG::Switch::create())
    , m_switchNode(OSG::Node::create())
    , m_hasHighlight(highlightNode != nullptr)
{
    m_switchNode->setCore(m_switch);
    m_switchNode->addChild(node);
    if (highlightNode)
        m_switchNode->addChild(highlightNode);
    if (name && std::strlen(name) > 0)
        OSG::setName(m_switchNode, name);
    m_switch->setChoice(0);
}

IConstrainedInteraction::~IConstrainedInteraction() = default;

bool IConstrainedInteraction::hitTest(const OSG::Line& ray, OSG::Node* root, OSG::Pnt3f& hitPoint) const
{
    OSG::IntersectActionRefPtr action(OSG::IntersectAction::create());
    action->setTravMask(1);
    action->setLine(ray, 1e30f);
    bool hit = false;
    // Without a scene to compare with, the handle is tested on its own, so geometry in front of it
    // does not block the hit.
    if (!root || root == m_switchNode) {
        action->apply(m_switchNode);
        hit = action->didHit();
    } else {
        action->apply(root);
        if (action->didHit() && action->getHitObject()) {
            // Only when the nearest geometry belongs to the handle: what lies in front hides it.
            for (OSG::Node* parent = action->getHitObject()->getParent(); parent && !hit; parent = parent->getParent())
                hit = parent == m_switchNode;
        }
    }
    if (hit)
        hitPoint = action->getHitPoint();
    return hit;
}

std::pair<bool, bool> IConstrainedInteraction::updateHighlight(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport,
                                                               OSG::Node* root)
{
    // Without a highlight node the switch has no child 1 to choose, so hovering is not tested and
    // reports no hit even over the handle.
    if (!m_hasHighlight)
        return {false, false};
    OSG::Line ray;
    if (!calcPointerRay(ray, x, y, viewport))
        return {false, false};
    OSG::Pnt3f hitPoint;
    const bool hit = hitTest(ray, root, hitPoint);
    const OSG::Int32 choice = hit ? 1 : 0;
    const bool changed = m_switch->getChoice() != choice;
    if (changed)
        m_switch->setChoice(choice);
    return {hit, changed};
}

bool IConstrainedInteraction::beginDrag(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport, OSG::Node* root)
{
    m_active = false;
    m_startX = x;
    m_startY = y;
    m_grabPoint.setValues(0.f, 0.f, 0.f);

    OSG::Line ray;
    const bool haveRay = calcPointerRay(ray, x, y, viewport);
    OSG::Line centreRay;
    // The ray through the viewport's centre gives a view direction that does not depend on where
    // the handle was pressed; an 800 x 600 viewport uses pixel (400, 300).
    if (viewport && calcPointerRay(centreRay, viewport->getPixelWidth() / 2, viewport->getPixelHeight() / 2, viewport))
        m_viewDirection = centreRay.getDirection();
    if (!haveRay)
        return false;

    OSG::Pnt3f hitPoint;
    if (hitTest(ray, root, hitPoint)) {
        // The grab point is stored before onBeginDrag, so an override can already read it.
        m_grabPoint = hitPoint;
        onBeginDrag(OSG::Line(ray));
        m_active = true;
    }
    return m_active;
}

bool IConstrainedInteraction::drag(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport, OSG::Node* target)
{
    if (!m_active)
        return false;
    OSG::Line ray;
    // A position that yields no ray skips the step but keeps the drag alive.
    if (!calcPointerRay(ray, x, y, viewport))
        return true;
    OSG::Matrix toWorld;
    if (target)
        toWorld = target->getToWorld();
    else if (m_switchNode->getNChildren() > 0)
        toWorld = m_switchNode->getChild(0)->getToWorld();
    // The differences are start minus current: a pointer gone from x = 100 to 130 passes -30.
    m_active = computeDrag(m_startX - x, m_startY - y, ray, toWorld);
    return m_active;
}

bool IConstrainedInteraction::endDrag()
{
    if (m_active) {
        m_active = false;
        m_startX = -1;
        m_startY = -1;
        m_grabPoint.setValues(0.f, 0.f, 0.f);
        resetTransform();
    }
    return true;
}

OSG::Vec3f IConstrainedInteraction::getTranslation() const
{
    return OSG::Vec3f(0.f, 0.f, 0.f);
}

OSG::Quaternion IConstrainedInteraction::getRotation() const
{
    return OSG::Quaternion();
}

void IConstrainedInteraction::onBeginDrag(const OSG::Line&) {}

bool IConstrainedInteraction::computeDrag(OSG::Int32, OSG::Int32, const OSG::Line&, const OSG::Matrix&)
{
    return false;
}

void IConstrainedInteraction::resetTransform() {}

} // namespace OSGU
