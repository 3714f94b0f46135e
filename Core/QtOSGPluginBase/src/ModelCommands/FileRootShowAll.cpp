/*
 * Makes a subtree visible by overwriting its traversal masks, with m_savedMasks linking redo to
 * undo. Each redo fills the list anew and undo writes it back and empties it.
 */
#include "FileRootShowAll.h"

#include "ExecuteCommand.h"
#include "IOSGModel.h"
#include "Logger.h"

namespace MODCMD {

FileRootShowAll::FileRootShowAll()
{
    setText(QObject::tr("Show all Nodes"));
}

FileRootShowAll::FileRootShowAll(OSG::NodeRecPtr node)
    : m_node(std::move(node))
{
    setText(QObject::tr("Show all Nodes"));
}

bool FileRootShowAll::isUndoable()
{
    return true;
}

void FileRootShowAll::setNode(OSG::NodeRecPtr node)
{
    m_node = std::move(node);
}

bool FileRootShowAll::prepare()
{
    if (!m_node)
        VLOG_WARN << "FileRootShowAll::prepare: No node set.";
    return m_node != nullptr;
}

// Goes down recursively, parent before children: a node with two leaf children gives three
// entries.
void FileRootShowAll::recordMasks(OSG::Node* node)
{
    m_savedMasks.emplace_back(node, node->getTravMask());
    for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
        recordMasks(node->getChild(i));
}

void FileRootShowAll::applyRedoChanges()
{
    // Cleared before the early returns, so an undo after an aborted redo finds no old masks to
    // write back.
    m_savedMasks.clear();
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model) {
        VLOG_ERROR << "FileRootShow::applyRedoChanges: Invalid model. Aborting.";
        return;
    }
    if (!m_node)
        return;
    // Must come before setTravMask(), which overwrites the masks saved here.
    recordMasks(m_node);
    model->setTravMask(m_node, 0xFFFFFFFF, true);
}

void FileRootShowAll::applyUndoChanges()
{
    for (const auto& [node, mask] : m_savedMasks)
        node->setTravMask(mask);
    m_savedMasks.clear();
}

bool executeFileRootShowAll(IOSGModel* model, OSG::NodeRecPtr node)
{
    return executeNew<FileRootShowAll>(model, "executeFileRootShowAll", std::move(node));
}

} // namespace MODCMD
