/*
 * Walks the subtree from the root down, carrying the material of the outermost group, and writes
 * every replaced core and geometry material into two records. Undo plays the records back and
 * empties them, so they are filled only between a redo and its undo. heldParts reads the same
 * records to tell which former parts are out of use.
 */
#include "NodeFlushSubtreeMaterialGroups.h"

#include "ExecuteCommand.h"
#include "Logger.h"
#include "OSGGroup.h"

namespace MODCMD {

NodeFlushSubtreeMaterialGroups::NodeFlushSubtreeMaterialGroups()
{
    setText(QObject::tr("Flush Scene Material Groups"));
}

NodeFlushSubtreeMaterialGroups::NodeFlushSubtreeMaterialGroups(OSG::NodeRecPtr node)
{
    setText(QObject::tr("Flush Scene Material Groups"));
    setNode(std::move(node));
}

bool NodeFlushSubtreeMaterialGroups::isUndoable()
{
    return true;
}

bool NodeFlushSubtreeMaterialGroups::setNode(OSG::NodeRecPtr node)
{
    m_node = std::move(node);
    return m_node != nullptr;
}

OSG::NodeRecPtr NodeFlushSubtreeMaterialGroups::getNode()
{
    return m_node;
}

OSG::NodeRecPtr NodeFlushSubtreeMaterialGroups::getNode() const
{
    return m_node;
}

bool NodeFlushSubtreeMaterialGroups::prepare()
{
    if (!m_node)
        VLOG_WARN << "NodeFlushSubtreeMaterialGroups::applyRedoChanges: ERROR: no node set.";
    return m_node != nullptr;
}

void NodeFlushSubtreeMaterialGroups::replaceMaterialGroup(OSG::Node* node, OSG::MaterialGroup* group)
{
    // The record must take its counted pointer before setCore runs, as the node may hold the last
    // reference to the group.
    m_coreRecord.emplace_back(node, group);
    OSG::GroupRecPtr plain = OSG::Group::create();
    node->setCore(plain);
}

void NodeFlushSubtreeMaterialGroups::flushSubtree(OSG::NodeRecPtr node, OSG::MaterialRecPtr material)
{
    // A node without core ends the descent here, so its children are not visited.
    OSG::NodeCore* core = node->getCore();
    if (!core) {
        VLOG_WARN << "NodeFlushSubtreeMaterialGroups::flushSubtree( ... ): node core is NULL!";
        return;
    }
    auto* group = dynamic_cast<OSG::MaterialGroup*>(core);
    // No material means that no group above has supplied one yet; a geometry met in this state
    // keeps its own. With a red group above a blue group above a geometry, red is picked up here,
    // the blue group is merely replaced and the geometry turns red. A group without a material is
    // replaced too, and the next group below may then supply one.
    if (!material) {
        if (group) {
            material = group->getMaterial();
            replaceMaterialGroup(node, group);
        }
    } else if (auto* geometry = dynamic_cast<OSG::Geometry*>(core)) {
        m_materialRecord.emplace_back(geometry, geometry->getMaterial());
        geometry->setMaterial(material);
    } else if (group) {
        replaceMaterialGroup(node, group);
    }
    // The material is a by-value parameter, so a group's material reaches its own children but not
    // its siblings.
    for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
        flushSubtree(node->getChild(i), material);
}

void NodeFlushSubtreeMaterialGroups::applyRedoChanges()
{
    // Each redo records afresh from the present state of the scene.
    m_coreRecord.clear();
    m_materialRecord.clear();
    if (OSG::NodeRecPtr root = getNode())
        flushSubtree(root, nullptr);
    else
        VLOG_WARN << "NodeFlushSubtreeMaterialGroups::applyRedoChanges: ERROR: no node set.";
}

void NodeFlushSubtreeMaterialGroups::applyUndoChanges()
{
    for (auto entry = m_coreRecord.rbegin(); entry != m_coreRecord.rend(); ++entry)
        entry->first->setCore(entry->second);
    // Backward order matters for a shared geometry. If it had material A and was reached under
    // groups B and C, the record holds A, then B; undo sets B and then A, whereas forward order
    // would end with B.
    for (auto entry = m_materialRecord.rbegin(); entry != m_materialRecord.rend(); ++entry)
        entry->first->setMaterial(entry->second);
    m_coreRecord.clear();
    m_materialRecord.clear();
}

std::vector<const OSG::FieldContainer*> NodeFlushSubtreeMaterialGroups::heldParts() const
{
    std::vector<const OSG::FieldContainer*> replaced;
    // A recorded part counts as held only while something else is in its place. Former materials
    // that were empty are skipped, and after an undo both records are empty.
    for (const auto& [node, core] : m_coreRecord)
        if (node->getCore() != core)
            replaced.push_back(core);
    for (const auto& [geometry, material] : m_materialRecord)
        if (material && geometry->getMaterial() != material)
            replaced.push_back(material);
    return replaced;
}

bool executeNodeFlushSubtreeMaterialGroups(IOSGModel* model, OSG::NodeRecPtr node)
{
    return executeNew<NodeFlushSubtreeMaterialGroups>(model, "executeNodeFlushSubtreeMaterialGroups", std::move(node));
}

bool executeNodeFlushSubtreeMaterialGroups(IOSGModel* model, OSG::NodeTransitPtr node)
{
    // The explicit conversion takes over the transit pointer's reference and selects the overload
    // above.
    return executeNodeFlushSubtreeMaterialGroups(model, OSG::NodeRecPtr(node));
}

} // namespace MODCMD
