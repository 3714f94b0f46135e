#pragma once
// Puts a new light above a node, undoably: a new node carrying the light core takes the node as its
// only child and hangs as the last child of the node's former parent, and the light's beacon goes
// under the model's BEACONS node. Undo puts the node back at its former place, takes the light node
// out and puts the beacon back where it hung before (a beacon that hung nowhere is taken out); redo
// after undo reuses the same light node.
//
// The model refuses (logged at ERROR) a command without node, light core or beacon, one on a node
// without parent, one on a node of the model's fixed layout, and one on a model without BEACONS; it
// refuses (logged) a beacon that is a node of the fixed layout or one that BEACONS hangs below, as
// every command that moves a node does.

#include "ModelCommand.h"
#include "NodeTreeChecks.h"

#include "OSGLight.h"
#include "OSGNode.h"

#include <string>

class IOSGModel;

namespace MODCMD {

class NodeAddLight : public ModelCommand
{
public:
    NodeAddLight();
    NodeAddLight(OSG::NodeRecPtr node, std::string name, std::string lightType, OSG::LightRecPtr lightCore,
                 OSG::NodeRecPtr beacon);

    bool isUndoable() override;
    // Checks the nodes and makes the light node once.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

    // The node setters return true when the node is not empty, the text setters when a text is given.
    virtual bool setNode(OSG::NodeRecPtr node);
    virtual OSG::NodeRecPtr getNode();
    virtual bool setBeaconGroup(OSG::NodeRecPtr beaconGroup);
    virtual OSG::NodeRecPtr getBeaconGroup();
    virtual bool setLightCore(OSG::LightRecPtr lightCore);
    virtual OSG::LightRecPtr getLightCore();
    virtual bool setBeacon(OSG::NodeRecPtr beacon);
    virtual OSG::NodeRecPtr getBeacon();
    virtual bool setName(std::string name);
    virtual std::string getName();
    virtual bool setLightType(std::string lightType);
    virtual std::string getLightType();

private:
    OSG::NodeRecPtr m_node;
    OSG::NodeRecPtr m_beaconGroup;
    OSG::NodeRecPtr m_parent;
    OSG::NodeRecPtr m_beacon;
    OSG::NodeRecPtr m_lightNode;
    OSG::LightRecPtr m_lightCore;
    std::string m_lightType;
    std::string m_name;
    bool m_built = false;
    // The node going below the light node, and the beacon going below BEACONS.
    NodeMove m_nodeMove;
    NodeMove m_beaconMove;
};

bool executeNodeAddLight(IOSGModel* model, OSG::NodeRecPtr node, std::string name, std::string lightType,
                         OSG::LightRecPtr lightCore, OSG::NodeRecPtr beacon);

} // namespace MODCMD
