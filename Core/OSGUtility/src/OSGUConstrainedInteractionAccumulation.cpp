/*
 * Fans pointer input out to a list of interactions and folds their results into one transform.
 * Hovering, pressing and releasing reach each non-null entry, while a move stops at the first
 * entry that accepts it. After a drag step, updateTransformMatrix composes the entries' current
 * translations and rotations with the node's matrix; endDrag resets the results of an active drag,
 * so the matrix has to be updated before it. The list keeps raw pointers, so an interaction added
 * as not owned must live as long as it is listed.
 */
#include "OSGUConstrainedInteractionAccumulation.h"

#include "OSGTransform.h"
#include "OSGUConstrainedRotateInteraction.h"

namespace OSGU {

ConstrainedInteractionAccumulation::ConstrainedInteractionAccumulation(OSG::NodeRecPtr transformNode)
    : m_transformNode(transformNode)
{}

ConstrainedInteractionAccumulation::~ConstrainedInteractionAccumulation()
{
    for (const Entry& entry : m_entries)
        if (entry.owned)
            delete entry.interaction;
    m_transformNode = nullptr;
}

void ConstrainedInteractionAccumulation::add(IConstrainedInteraction* interaction, bool owned)
{
    m_entries.push_back({interaction, owned});
}

bool ConstrainedInteractionAccumulation::remove(IConstrainedInteraction* interaction)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->interaction != interaction)
            continue;
        const bool owned = it->owned;
        m_entries.erase(it);
        if (owned)
            delete interaction;
        return true;
    }
    return false;
}

void ConstrainedInteractionAccumulation::setTangentialOnly(bool tangentialOnly)
{
    // The cast gives null for other kinds of interaction and for null entries, which are thus
    // skipped.
    for (const Entry& entry : m_entries)
        if (auto* rotate = dynamic_cast<ConstrainedRotateInteraction*>(entry.interaction))
            rotate->setTangentialOnly(tangentialOnly);
}

std::pair<bool, bool> ConstrainedInteractionAccumulation::updateHighlight(OSG::Int32 x, OSG::Int32 y,
                                                                          OSG::Viewport* viewport, OSG::Node* root)
{
    std::pair<bool, bool> result(false, false);
    for (const Entry& entry : m_entries) {
        if (!entry.interaction)
            continue;
        // The call comes before the results are combined, so a hit on one handle does not keep a
        // later one from dropping its own highlight.
        const std::pair<bool, bool> one = entry.interaction->updateHighlight(x, y, viewport, root);
        result.first = result.first || one.first;
        result.second = result.second || one.second;
    }
    return result;
}

bool ConstrainedInteractionAccumulation::beginDrag(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport, OSG::Node* root)
{
    bool started = false;
    for (const Entry& entry : m_entries)
        if (entry.interaction && entry.interaction->beginDrag(x, y, viewport, root))
            started = true;
    return started;
}

bool ConstrainedInteractionAccumulation::drag(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport, OSG::Node* target)
{
    for (const Entry& entry : m_entries)
        if (entry.interaction && entry.interaction->drag(x, y, viewport, target))
            return true;
    return false;
}

bool ConstrainedInteractionAccumulation::endDrag()
{
    bool ended = false;
    for (const Entry& entry : m_entries)
        if (entry.interaction && entry.interaction->endDrag())
            ended = true;
    return ended;
}

// Starts from the matrix stored in the node, so calling it twice for one drag step applies that
// step twice: a node at x = 5 with a step of 2 goes to 7, then to 9. Without a Transform core it
// starts from no movement and just returns the result.
OSG::Matrix ConstrainedInteractionAccumulation::updateTransformMatrix(OSG::Vec3f* translation,
                                                                      OSG::Quaternion* rotation)
{
    OSG::Vec3f t(0.f, 0.f, 0.f);
    OSG::Quaternion r;
    OSG::Transform* transform = m_transformNode ? dynamic_cast<OSG::Transform*>(m_transformNode->getCore()) : nullptr;
    if (transform) {
        OSG::Vec3f scale;
        OSG::Quaternion scaleOrientation;
        transform->getMatrix().getTransform(t, r, scale, scaleOrientation);
    }
    for (const Entry& entry : m_entries) {
        if (!entry.interaction)
            continue;
        t += entry.interaction->getTranslation();
    }
    for (const Entry& entry : m_entries) {
        if (!entry.interaction)
            continue;
        r.mult(entry.interaction->getRotation());
        // Normalizing after each product stops rounding errors from building up in the stored
        // rotation over many steps.
        r.normalize();
    }
    OSG::Matrix matrix;
    matrix.setTransform(t, r);
    if (transform)
        transform->setMatrix(matrix);
    if (translation)
        *translation = t;
    if (rotation)
        *rotation = r;
    return matrix;
}

} // namespace OSGU
