#pragma once
// Replaces the core, the name and the beacon of a light node, undoably: the new core gets the new
// beacon, the new beacon goes under the model's BEACONS node and the old beacon comes out of it.
// Undo gives back the old core, the old beacon at its former place, the new beacon at the place it
// had before (out of the scene when it hung nowhere), and the old name, or no name when the light
// had none. Each redo reads the old core, beacon and name anew.
//
// The model refuses (logged) a command without light node, new core or new beacon, one whose node
// carries no light or is a node of the model's fixed layout, and, as every command that moves a node
// does, a new beacon that is a node of the fixed layout or one that BEACONS hangs below.

#include "ModelCommand.h"
#include "NodeTreeChecks.h"

#include "OSGLight.h"
#include "OSGNode.h"

#include <string>

class IOSGModel;

namespace MODCMD {

class LightEdit : public ModelCommand
{
public:
    LightEdit();
    LightEdit(std::string name, std::string lightType, OSG::NodeRecPtr lightNode, OSG::LightRecPtr lightCore,
              OSG::NodeRecPtr beacon);

    bool isUndoable() override;
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

    // True when the node is not empty.
    virtual bool setBeaconGroup(OSG::NodeRecPtr beaconGroup);
    virtual OSG::NodeRecPtr getBeaconGroup();
    // The new beacon.
    virtual bool setBeacon(OSG::NodeRecPtr beacon);
    virtual bool setLightNode(OSG::NodeRecPtr lightNode);
    virtual OSG::NodeRecPtr getLightNode();
    virtual bool setName(std::string name);
    virtual std::string getName();
    virtual bool setLightType(std::string lightType);
    virtual std::string getLightType();
    // The new core.
    virtual bool setLightCore(OSG::LightRecPtr lightCore);
    virtual bool setOldLightCore(OSG::LightRecPtr lightCore);

private:
    OSG::NodeRecPtr m_beaconGroup;
    OSG::NodeRecPtr m_oldBeacon;
    OSG::NodeRecPtr m_newBeacon;
    OSG::NodeRecPtr m_lightNode;
    OSG::LightRecPtr m_oldLightCore;
    OSG::LightRecPtr m_newLightCore;
    std::string m_lightType;
    std::string m_newName;
    std::string m_oldName;
    bool m_hadName = false;
    // Where the old beacon hung before the last redo took it out of BEACONS (-1: it was elsewhere).
    OSG::Int32 m_oldBeaconIndex = -1;
    NodeMove m_newBeaconMove;
};

bool executeLightEdit(IOSGModel* model, std::string name, std::string lightType, OSG::NodeRecPtr lightNode,
                      OSG::LightRecPtr lightCore, OSG::NodeRecPtr beacon);

} // namespace MODCMD
