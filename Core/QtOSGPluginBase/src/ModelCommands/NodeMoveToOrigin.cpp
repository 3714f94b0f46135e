/*
 * Shifts one transform so that the subtree's world box centre lands on the world origin. prepare()
 * turns down what cannot be moved; a redo then computes the shift, inserts a transform node where
 * the core is no transform, and subtracts the shift from the translation in charge. m_oldParent
 * carries that choice over to undo: when set, the inserted node must come out again; when null,
 * the node's own transform gets its saved value back.
 */
#include "NodeMoveToOrigin.h"

#include "ExecuteCommand.h"
#include "Logger.h"
#include "NodeTreeChecks.h"
#include "OSGBoxVolume.h"
#include "OSGComponentTransform.h"
#include "OSGTransform.h"

namespace MODCMD {

NodeMoveToOrigin::NodeMoveToOrigin()
{
    setText(QObject::tr("Move Node to Origin"));
}

NodeMoveToOrigin::NodeMoveToOrigin(OSG::NodeRecPtr node)
    : m_node(std::move(node))
{
    setText(QObject::tr("Move Node to Origin"));
}

bool NodeMoveToOrigin::isUndoable()
{
    return true;
}

bool NodeMoveToOrigin::hasNodeAndCore() const
{
    if (!m_node)
        VLOG_ERROR << "Invalid node (node is NULL).";
    else if (!m_node->getCore())
        VLOG_ERROR << "Invalid node core (node core is NULL).";
    return m_node && m_node->getCore();
}

bool NodeMoveToOrigin::needsTransformAbove() const
{
    return !dynamic_cast<OSG::Transform*>(m_node->getCore());
}

bool NodeMoveToOrigin::prepare()
{
    if (!hasNodeAndCore())
        return false;
    OSG::BoxVolume box;
    m_node->getWorldVolume(box);
    if (box.isEmpty() || !box.isValid()) {
        VLOG_WARN << "NodeMoveToOrigin::prepare: The subtree has no bounds; nothing to move.";
        return false;
    }
    // A node with its own transform keeps its place in the tree, so the parent and layout checks
    // below concern just the nodes that get a transform put above them.
    if (!needsTransformAbove() || m_inserted)
        return true;
    if (!m_node->getParent()) {
        VLOG_ERROR << "NodeMoveToOrigin::prepare: The node has no parent to put a transform node under.";
        return false;
    }
    return !refuseLayoutNode(getModel().get(), m_node, "NodeMoveToOrigin::prepare", "put below a transform node");
}

OSG::Vec3f NodeMoveToOrigin::shiftToOrigin() const
{
    OSG::BoxVolume box;
    m_node->getWorldVolume(box);
    OSG::Pnt3f min, max;
    box.getBounds(min, max);
    const OSG::Vec3f centre = (min + (max - min) * 0.5f).subZero();
    // Multiplying a vector uses the linear part alone, so the parent's translation drops out. With
    // a parent scaled by 2 and a world centre of (4, 0, 0) the shift is (2, 0, 0); subtracting it
    // moves the box by 4 in the world.
    OSG::Matrix toParentFrame;
    if (OSG::Node* parent = m_node->getParent()) {
        toParentFrame = parent->getToWorld();
        toParentFrame.invert();
    }
    // Shifting the translation by d moves the box's world centre by the parent's linear part times d.
    return toParentFrame.mult(centre);
}

void NodeMoveToOrigin::insertTransformAbove()
{
    VLOG_INFO << "Node core is not a transform. Will add transform above.";
    if (!m_inserted) {
        m_inserted = OSG::Node::create();
        m_inserted->setCore(OSG::ComponentTransformRecPtr(OSG::ComponentTransform::create()));
    }
    // On a later redo the kept node still holds the previous shift, which would otherwise be added
    // to the new one.
    static_cast<OSG::ComponentTransform*>(m_inserted->getCore())->setTranslation(OSG::Vec3f(0, 0, 0));
    m_oldParent = m_node->getParent();
    // Must be read before the addChild() calls below, which take the node away from its former
    // parent.
    m_oldIndex = m_oldParent->findChild(m_node);
    m_inserted->addChild(m_node);
    m_oldParent->addChild(m_inserted);
}

void NodeMoveToOrigin::applyRedoChanges()
{
    if (!hasNodeAndCore())
        return;
    m_centre = shiftToOrigin();
    m_oldParent = nullptr;
    if (needsTransformAbove()) {
        if (!m_node->getParent())
            return;
        insertTransformAbove();
    }
    OSG::NodeCore* shifted = m_oldParent ? m_inserted->getCore() : m_node->getCore();
    // Tested first because a ComponentTransform is a Transform too, but keeps its translation as a
    // separate field.
    if (auto* component = dynamic_cast<OSG::ComponentTransform*>(shifted)) {
        m_savedTranslation = component->getTranslation();
        component->setTranslation(m_savedTranslation - m_centre);
    } else if (auto* transform = dynamic_cast<OSG::Transform*>(shifted)) {
        m_savedMatrix = transform->getMatrix();
        OSG::Matrix matrix = m_savedMatrix;
        // matrix[3] is the translation column.
        for (int axis = 0; axis < 3; ++axis)
            matrix[3][axis] -= m_centre[axis];
        transform->setMatrix(matrix);
    }
}

void NodeMoveToOrigin::applyUndoChanges()
{
    if (!hasNodeAndCore())
        return;
    if (m_oldParent) {
        // Redo hung the inserted node last, so the old index still fits: children A, N, B became
        // A, B, T; N returns to index 1, and then the emptied T is removed.
        if (m_node->getParent() == m_inserted
            && returnChild(m_oldParent, m_node, m_oldIndex, "NodeMoveToOrigin::applyUndoChanges"))
            m_oldParent->subChild(m_inserted);
        return;
    }
    if (auto* component = dynamic_cast<OSG::ComponentTransform*>(m_node->getCore()))
        component->setTranslation(m_savedTranslation);
    else if (auto* transform = dynamic_cast<OSG::Transform*>(m_node->getCore()))
        transform->setMatrix(m_savedMatrix);
}

bool executeNodeMoveToOrigin(IOSGModel* model, OSG::NodeRecPtr node)
{
    return executeNew<NodeMoveToOrigin>(model, "executeNodeMoveToOrigin", std::move(node));
}

} // namespace MODCMD
