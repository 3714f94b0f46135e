/*
 * Swaps a light node's core, name and beacon in one step and can swap them back. The inputs come
 * through the constructor or the setters, and prepare checks them against the model before the
 * first run. Each redo first saves the node's present state and then changes it; undo relies on
 * that saved state and does nothing unless the node still carries the new core.
 */
#include "LightEdit.h"

#include "ExecuteCommand.h"
#include "Logger.h"
#include "NodeTreeChecks.h"
#include "OSGName.h"

namespace MODCMD {

// Leaves the node, core and beacon empty; they must be set before the command runs, or prepare
// refuses it.
LightEdit::LightEdit()
{
    setText(QObject::tr("Edit Light"));
}

LightEdit::LightEdit(std::string name, std::string lightType, OSG::NodeRecPtr lightNode, OSG::LightRecPtr lightCore,
                     OSG::NodeRecPtr beacon)
    : m_newBeacon(std::move(beacon))
    , m_lightNode(std::move(lightNode))
    , m_newLightCore(std::move(lightCore))
    , m_lightType(std::move(lightType))
    , m_newName(std::move(name))
{
    setText(QObject::tr("Edit Light"));
}

bool LightEdit::isUndoable()
{
    return true;
}

// A redo calls this with the model's BEACONS node, so a group set beforehand lasts only until
// then.
bool LightEdit::setBeaconGroup(OSG::NodeRecPtr beaconGroup)
{
    m_beaconGroup = std::move(beaconGroup);
    return m_beaconGroup != nullptr;
}

OSG::NodeRecPtr LightEdit::getBeaconGroup()
{
    return m_beaconGroup;
}

bool LightEdit::setBeacon(OSG::NodeRecPtr beacon)
{
    m_newBeacon = std::move(beacon);
    return true;
}

bool LightEdit::setLightNode(OSG::NodeRecPtr lightNode)
{
    m_lightNode = std::move(lightNode);
    return true;
}

OSG::NodeRecPtr LightEdit::getLightNode()
{
    return m_lightNode;
}

bool LightEdit::setName(std::string name)
{
    m_newName = std::move(name);
    return true;
}

std::string LightEdit::getName()
{
    return m_newName;
}

bool LightEdit::setLightType(std::string lightType)
{
    m_lightType = std::move(lightType);
    return true;
}

std::string LightEdit::getLightType()
{
    return m_lightType;
}

bool LightEdit::setLightCore(OSG::LightRecPtr lightCore)
{
    m_newLightCore = std::move(lightCore);
    return true;
}

// A redo that goes ahead overwrites this with the core it finds on the node.
bool LightEdit::setOldLightCore(OSG::LightRecPtr lightCore)
{
    m_oldLightCore = std::move(lightCore);
    return true;
}

bool LightEdit::prepare()
{
    if (!m_lightNode || !dynamic_cast<OSG::Light*>(m_lightNode->getCore())) {
        VLOG_WARN << "LightEdit::prepare: " << (m_lightNode ? "The node carries no light" : "No light node given")
                  << "; nothing edited.";
        return false;
    }
    if (!m_newLightCore || !m_newBeacon) {
        VLOG_WARN << "LightEdit::prepare: The new light core or beacon is missing; nothing edited.";
        return false;
    }
    std::shared_ptr<IOSGModel> model = getModel();
    if (refuseLayoutNode(model.get(), m_lightNode, "LightEdit::prepare", "renamed"))
        return false;
    // A model without a BEACONS node passes, since there is then no target whose position could
    // forbid the move.
    OSG::NodeRecPtr beacons = model ? model->getBeaconsNode() : nullptr;
    return !beacons || canMoveUnder(model.get(), m_newBeacon, beacons, "LightEdit::prepare (beacon)");
}

void LightEdit::applyRedoChanges()
{
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model) {
        VLOG_ERROR << "LightEdit::applyRedoChanges: Invalid model. Aborting.";
        return;
    }
    // Checked again before the first change, so a redo either has all it needs or leaves the node
    // untouched.
    OSG::Light* current = m_lightNode ? dynamic_cast<OSG::Light*>(m_lightNode->getCore()) : nullptr;
    if (!current || !m_newLightCore || !m_newBeacon)
        return;
    setBeaconGroup(model->getBeaconsNode());
    const OSG::Char8* name = OSG::getName(m_lightNode);
    // Keeps "no name" apart from an empty name, which m_oldName alone could not do; undo clears
    // the name in the first case and sets it in the second.
    m_hadName = name != nullptr;
    m_oldName = name ? name : "";
    // This reference keeps the old core alive once setCore has taken it off the node.
    m_oldLightCore = current;
    m_oldBeacon = current->getBeacon();

    m_newLightCore->setBeacon(m_newBeacon);
    OSG::setName(m_lightNode, m_newName);
    m_lightNode->setCore(m_newLightCore);
    // The position has to be read before the removal. With the children A, B, C and B as the old
    // beacon, the index is 1 and A, C remain; a beacon that is not a direct child gives -1 and
    // stays where it is.
    m_oldBeaconIndex = m_beaconGroup && m_oldBeacon ? m_beaconGroup->findChild(m_oldBeacon) : -1;
    if (m_oldBeaconIndex >= 0)
        m_beaconGroup->subChild(m_oldBeacon);
    m_newBeaconMove.apply(m_newBeacon, m_beaconGroup, "LightEdit::applyRedoChanges");
}

void LightEdit::applyUndoChanges()
{
    // A node that does not carry the new core was not changed by a redo, or has been changed
    // since, so the saved state does not apply to it.
    if (!m_lightNode || !m_oldLightCore || m_lightNode->getCore() != m_newLightCore)
        return;
    if (m_hadName)
        OSG::setName(m_lightNode, m_oldName);
    else
        OSG::clearName(m_lightNode);
    m_lightNode->setCore(m_oldLightCore);
    if (!m_beaconGroup)
        return;
    // The reverse of the redo order: the new beacon leaves first, so the saved index again counts
    // the children it was taken from.
    m_newBeaconMove.revert(m_newBeacon, m_beaconGroup, "LightEdit::applyUndoChanges");
    // A beacon that lived elsewhere was not moved, so it is not moved back either.
    if (m_oldBeaconIndex >= 0)
        returnChild(m_beaconGroup, m_oldBeacon, m_oldBeaconIndex, "LightEdit::applyUndoChanges");
}

bool executeLightEdit(IOSGModel* model, std::string name, std::string lightType, OSG::NodeRecPtr lightNode,
                      OSG::LightRecPtr lightCore, OSG::NodeRecPtr beacon)
{
    return executeNew<LightEdit>(model, "executeLightEdit", std::move(name), std::move(lightType), std::move(lightNode),
                                 std::move(lightCore), std::move(beacon));
}

} // namespace MODCMD
