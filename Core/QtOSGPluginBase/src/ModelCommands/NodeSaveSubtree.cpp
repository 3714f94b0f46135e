/*
 * Saves a subtree through a writer plug-in and changes no node. The outcome travels through
 * m_saved, because executeCommand() reports on the command and not on the file.
 */
#include "NodeSaveSubtree.h"

#include "IOSGModel.h"
#include "WriteThroughPlugin.h"

namespace MODCMD {

NodeSaveSubtree::NodeSaveSubtree(OSG::NodeRecPtr node, std::string path)
    : m_path(std::move(path))
    , m_node(std::move(node))
{
    setText(QObject::tr("Save Subtree"));
}

bool NodeSaveSubtree::keepsUndoHistory()
{
    return true;
}

bool NodeSaveSubtree::prepare()
{
    if (!m_node)
        VLOG_WARN << "NodeSaveSubtree::prepare: No node given; nothing saved.";
    return m_node != nullptr;
}

void NodeSaveSubtree::applyRedoChanges()
{
    // Cleared first, so a run without a model does not report an earlier run's success.
    m_saved = false;
    if (std::shared_ptr<IOSGModel> model = getModel())
        m_saved = writeThroughPlugin(*model, m_node, m_path, "NodeSaveSubtree::applyRedoChanges", Logger::LevelWarn);
}

void NodeSaveSubtree::applyUndoChanges() {}

bool executeNodeSaveSubtree(IOSGModel* model, OSG::NodeRecPtr node, std::string path)
{
    if (!model) {
        VLOG_ERROR << "MODCMD::executeNodeSaveSubtree: Invalid model.";
        return false;
    }
    // A local object, so that its result can still be read after the model has run it.
    NodeSaveSubtree command(std::move(node), std::move(path));
    return model->executeCommand(&command) && command.wasSaved();
}

} // namespace MODCMD
