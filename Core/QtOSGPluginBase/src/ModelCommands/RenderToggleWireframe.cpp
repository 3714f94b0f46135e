/*
 * Switches wireframe drawing by exchanging the core of the model's appearance node, which leaves
 * the node's children in place. A redo saves the present core and sets a new one from makeCore();
 * undo puts the saved core back. setWireframe() has to be called before the redo, since makeCore()
 * reads the flag at that moment.
 */
#include "RenderToggleWireframe.h"

#include "IOSGModel.h"
#include "Logger.h"
#include "OSGChunkOverrideGroup.h"
#include "OSGGroup.h"
#include "OSGPolygonChunk.h"

namespace MODCMD {

RenderToggleWireframe::RenderToggleWireframe()
{
    setText(QObject::tr("Toggle Wireframe Rendering"));
}

bool RenderToggleWireframe::isUndoable()
{
    return true;
}

void RenderToggleWireframe::setWireframe(bool wireframe)
{
    m_wireframe = wireframe;
}

bool RenderToggleWireframe::getWireframe()
{
    return m_wireframe;
}

OSG::NodeRecPtr RenderToggleWireframe::appearanceNode(const char* step)
{
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model) {
        VLOG_ERROR << "RenderToggleWireframe::" << step << ": Invalid model. Aborting.";
        return nullptr;
    }
    OSG::NodeRecPtr node = model->getAppearanceNode();
    if (!node)
        VLOG_ERROR << "RenderToggleWireframe::" << step << ": OSGModel has no valid Appearance Node. Aborting.";
    return node;
}

OSG::NodeCoreRecPtr RenderToggleWireframe::makeCore() const
{
    // Switching off does not look for an earlier core: a plain group overrides nothing, so the
    // nodes below draw with their own polygon modes.
    if (!m_wireframe) {
        OSG::GroupRecPtr group = OSG::Group::create();
        if (!group)
            VLOG_ERROR << "RenderToggleWireframe::applyRedoChanges: Failed to create Group. Aborting.";
        return group;
    }
    OSG::ChunkOverrideGroupRecPtr overrideGroup = OSG::ChunkOverrideGroup::create();
    OSG::PolygonChunkRecPtr polygon = OSG::PolygonChunk::create();
    if (!overrideGroup || !polygon) {
        VLOG_ERROR << "RenderToggleWireframe::applyRedoChanges: Failed to create Override Chunk. Aborting.";
        return nullptr;
    }
    // The mode is set per side; with the front alone, back faces would still be filled.
    polygon->setFrontMode(GL_LINE);
    polygon->setBackMode(GL_LINE);
    overrideGroup->addChunk(polygon, OSG::State::AutoSlotReplace);
    return overrideGroup;
}

void RenderToggleWireframe::applyRedoChanges()
{
    OSG::NodeRecPtr node = appearanceNode("applyRedoChanges");
    if (!node)
        return;
    // Saved before the exchange; the counted reference keeps the old core alive once the node has
    // let go of it.
    m_backupCore = node->getCore();
    // When no core could be made, the node keeps its present one, and undo then sets that same
    // core again.
    if (OSG::NodeCoreRecPtr core = makeCore())
        node->setCore(core);
}

void RenderToggleWireframe::applyUndoChanges()
{
    // Empty until a redo has found the appearance node, so an undo without one has nothing to set.
    if (!m_backupCore) {
        VLOG_ERROR << "RenderToggleWireframe::applyUndoChanges: No backed-up core to restore. Aborting.";
        return;
    }
    if (OSG::NodeRecPtr node = appearanceNode("applyUndoChanges"))
        node->setCore(m_backupCore);
}

} // namespace MODCMD
