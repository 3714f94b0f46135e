/*
 * Builds the light node once in prepare, then redo and undo only rearrange nodes that already
 * exist. Two NodeMove members carry the rearranging, one for the chosen node and one for the
 * beacon, and undo reverts them in the opposite order. The setters only store their values;
 * missing ones are found in prepare, which also runs from a redo that was not prepared.
 */
#include "NodeAddLight.h"

#include "ExecuteCommand.h"
#include "Logger.h"
#include "NodeTreeChecks.h"
#include "OSGName.h"

namespace MODCMD {

NodeAddLight::NodeAddLight()
{
    setText(QObject::tr("Add Light"));
}

NodeAddLight::NodeAddLight(OSG::NodeRecPtr node, std::string name, std::string lightType, OSG::LightRecPtr lightCore,
                           OSG::NodeRecPtr beacon)
    : m_node(std::move(node))
    , m_beacon(std::move(beacon))
    , m_lightCore(std::move(lightCore))
    , m_lightType(std::move(lightType))
    , m_name(std::move(name))
{
    setText(QObject::tr("Add Light"));
}

bool NodeAddLight::isUndoable()
{
    return true;
}

bool NodeAddLight::setNode(OSG::NodeRecPtr node)
{
    m_node = std::move(node);
    return m_node != nullptr;
}

OSG::NodeRecPtr NodeAddLight::getNode()
{
    return m_node;
}

bool NodeAddLight::setBeaconGroup(OSG::NodeRecPtr beaconGroup)
{
    m_beaconGroup = std::move(beaconGroup);
    return m_beaconGroup != nullptr;
}

OSG::NodeRecPtr NodeAddLight::getBeaconGroup()
{
    return m_beaconGroup;
}

// An empty core is accepted here and refused later by prepare.
bool NodeAddLight::setLightCore(OSG::LightRecPtr lightCore)
{
    m_lightCore = std::move(lightCore);
    return true;
}

OSG::LightRecPtr NodeAddLight::getLightCore()
{
    return m_lightCore;
}

bool NodeAddLight::setBeacon(OSG::NodeRecPtr beacon)
{
    m_beacon = std::move(beacon);
    return m_beacon != nullptr;
}

OSG::NodeRecPtr NodeAddLight::getBeacon()
{
    return m_beacon;
}

bool NodeAddLight::setName(std::string name)
{
    m_name = std::move(name);
    return true;
}

std::string NodeAddLight::getName()
{
    return m_name;
}

bool NodeAddLight::setLightType(std::string lightType)
{
    m_lightType = std::move(lightType);
    return true;
}

std::string NodeAddLight::getLightType()
{
    return m_lightType;
}

bool NodeAddLight::prepare()
{
    // Once built, the checks are not repeated, and the light node and parent found the first time
    // stay in use for later redos.
    if (m_built)
        return true;
    if (!m_node) {
        VLOG_ERROR << "NodeAddLight:applyRedoChanges: Selected Node hasn't been set!";
        return false;
    }
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model) {
        VLOG_ERROR << "NodeAddLight: Invalid model. Aborting.";
        return false;
    }
    if (refuseLayoutNode(model.get(), m_node, "NodeAddLight::prepare", "put below a light"))
        return false;
    // The parent has to be read before the move: after a redo the node's parent is the light node,
    // while undo must take the light out of this one.
    m_parent = m_node->getParent();
    if (!m_parent) {
        VLOG_ERROR << "NodeAddLight::prepare: The selected node has no parent, so there is no place for a light "
                      "above it.";
        return false;
    }
    m_lightNode = OSG::Node::create();
    if (!m_lightNode || !m_lightCore) {
        VLOG_ERROR << "NodeAddLight::applyRedoChanges: Creating lightNode/Core failed.";
        return false;
    }
    // The group comes from the model each time this point is reached, so one set earlier through
    // setBeaconGroup is replaced.
    setBeaconGroup(model->getBeaconsNode());
    if (!m_beacon || !m_beaconGroup) {
        VLOG_ERROR << "NodeAddLight::applyRedoChanges: Error in lightBeacon or beaconGroup.";
        return false;
    }
    if (!canMoveUnder(model.get(), m_beacon, m_beaconGroup, "NodeAddLight::prepare (beacon)"))
        return false;
    // Set only after the last check, so a refused command goes through all checks again on the
    // next call and undo leaves the tree alone until then.
    m_built = true;
    return true;
}

void NodeAddLight::applyRedoChanges()
{
    // Run directly, without the model's preparation: the checks run now.
    if (!m_built && !prepare())
        return;
    OSG::setName(m_lightNode, m_name);
    m_lightNode->setCore(m_lightCore);
    m_lightCore->setBeacon(m_beacon);
    // The light node is hung in before the node moves below it. With children A, N, B and N
    // chosen, the parent has A, N, B, L here and A, B, L after the move, with N below L.
    m_parent->addChild(m_lightNode);
    m_nodeMove.apply(m_node, m_lightNode, "NodeAddLight::applyRedoChanges");
    m_beaconMove.apply(m_beacon, m_beaconGroup, "NodeAddLight::applyRedoChanges");
}

void NodeAddLight::applyUndoChanges()
{
    if (!m_built)
        return;
    // The reverse of the redo: the beacon may have been the node or one of its relatives.
    m_beaconMove.revert(m_beacon, m_beaconGroup, "NodeAddLight::applyUndoChanges");
    // The light node goes only once the node has been put back. If the revert fails, the node may
    // still hang below the light, and removing the light would take it out of the scene too.
    if (m_nodeMove.revert(m_node, m_lightNode, "NodeAddLight::applyUndoChanges"))
        m_parent->subChild(m_lightNode);
}

bool executeNodeAddLight(IOSGModel* model, OSG::NodeRecPtr node, std::string name, std::string lightType,
                         OSG::LightRecPtr lightCore, OSG::NodeRecPtr beacon)
{
    return executeNew<NodeAddLight>(model, "executeNodeAddLight", std::move(node), std::move(name),
                                    std::move(lightType), std::move(lightCore), std::move(beacon));
}

} // namespace MODCMD
