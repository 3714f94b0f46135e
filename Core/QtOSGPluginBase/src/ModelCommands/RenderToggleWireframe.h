#pragma once
// Switches the drawing of the whole scene between wireframe and filled polygons, undoably, through
// the core of the model's APPEARANCE node: wireframe gives it a chunk-override group whose polygon
// chunk draws front and back faces as lines; filled gives it a plain group. Undo gives the node back
// the core object it had before.

#include "ModelCommand.h"

#include "OSGNode.h"

namespace MODCMD {

class RenderToggleWireframe : public ModelCommand
{
public:
    RenderToggleWireframe();

    bool isUndoable() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

    // True shows the wireframe, false the filled polygons.
    virtual void setWireframe(bool wireframe);
    virtual bool getWireframe();

private:
    // A new core for the requested drawing; null (logged) when it cannot be made.
    OSG::NodeCoreRecPtr makeCore() const;
    // The model's APPEARANCE node; null (logged, naming `step`) without model or node.
    OSG::NodeRecPtr appearanceNode(const char* step);

    OSG::NodeCoreRecPtr m_backupCore;
    bool m_wireframe = true;
};

} // namespace MODCMD
