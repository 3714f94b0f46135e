#pragma once
// Flattens the material groups of a subtree, undoably: every material-group core below (and
// including) the root becomes a plain group, and every geometry below a material group gets the
// outermost group's material, so the subtree looks the same without its material groups. Undo puts
// the material-group cores and the former geometry materials back, last change first, so a
// geometry core reached through several nodes ends with the material it had. Posts one model event
// of kind 0 after redo and undo.

#include "ContentChangeCommand.h"

#include "OSGGeometry.h"
#include "OSGMaterial.h"
#include "OSGMaterialGroup.h"
#include "OSGNode.h"

#include <utility>
#include <vector>

class IOSGModel;

namespace MODCMD {

class NodeFlushSubtreeMaterialGroups : public ContentChangeCommand
{
public:
    NodeFlushSubtreeMaterialGroups();
    explicit NodeFlushSubtreeMaterialGroups(OSG::NodeRecPtr node);

    bool isUndoable() override;
    // False (logged) without root.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;
    // The material groups and materials it took off that are no longer in place.
    std::vector<const OSG::FieldContainer*> heldParts() const override;

    // True when the root is set now.
    virtual bool setNode(OSG::NodeRecPtr node);
    virtual OSG::NodeRecPtr getNode();
    virtual OSG::NodeRecPtr getNode() const;
    // The recursive step: flattens the node's subtree under the material of the group above.
    virtual void flushSubtree(OSG::NodeRecPtr node, OSG::MaterialRecPtr material);

private:
    // Puts a plain group on the node in place of its material group, and records the change.
    void replaceMaterialGroup(OSG::Node* node, OSG::MaterialGroup* group);

    OSG::NodeRecPtr m_node;
    std::vector<std::pair<OSG::NodeRecPtr, OSG::NodeCoreRecPtr>> m_coreRecord;
    std::vector<std::pair<OSG::GeometryRecPtr, OSG::MaterialRecPtr>> m_materialRecord;
};

bool executeNodeFlushSubtreeMaterialGroups(IOSGModel* model, OSG::NodeRecPtr node);
bool executeNodeFlushSubtreeMaterialGroups(IOSGModel* model, OSG::NodeTransitPtr node);

} // namespace MODCMD
