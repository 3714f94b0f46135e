/*
 * Finds the transform that moves a node, trying the node itself and then its parent past any
 * switches; failing both, it adds a transform under the parent and reparents the node into it.
 */
#include "OSGUTransformNodeInsertion.h"

#include "IOSGModel.h"
#include "Logger.h"
#include "NodeAddChild.h"
#include "NodeReparent.h"
#include "NodeTreeChecks.h"
#include "OSGSwitch.h"
#include "OSGTransform.h"

namespace OSGU {

namespace {

bool coreIs(const OSG::Node* node, const OSG::FieldContainerType& type)
{
    return node && node->getCore() && node->getCore()->getType().isDerivedFrom(type);
}

} // namespace

OSG::Node* findOrInsertTransformNode(OSG::Node* node, IOSGModel* model)
{
    if (!node || !model) {
        VLOG_WARN << "OSGU::findOrInsertTransformNode: " << (node ? "Invalid model." : "Invalid node.");
        return nullptr;
    }
    if (coreIs(node, OSG::Transform::getClassType()))
        return node;
    OSG::Node* parent = node->getParent();
    // The transform goes above the switches, so a switch keeps its direct children; a null parent
    // ends the climb.
    while (coreIs(parent, OSG::Switch::getClassType())) {
        node = parent;
        parent = parent->getParent();
    }
    if (!parent)
        return nullptr;
    // A transform with more children would move the siblings too.
    if (coreIs(parent, OSG::Transform::getClassType()) && parent->getNChildren() == 1)
        return parent;

    if (MODCMD::isLayoutNode(*model, node)) {
        VLOG_WARN << "OSGU::findOrInsertTransformNode: The node belongs to the model's fixed layout; no transform "
                     "node is put above it.";
        return nullptr;
    }
    OSG::NodeRecPtr inserted = OSG::Node::create();
    inserted->setCore(OSG::Transform::create());
    // Added first, the transform is in the tree before the node moves under it.
    MODCMD::executeNodeAddChild(model, parent, inserted);
    MODCMD::executeNodeReparent(model, inserted, {node});
    return inserted;
}

} // namespace OSGU
