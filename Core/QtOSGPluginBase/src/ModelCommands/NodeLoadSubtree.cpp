/*
 * Reads a scene file in prepare and hangs its root under the chosen node on redo. The loaded root
 * is kept by the command, so undo and later redos move the same nodes without touching the file
 * again. While the root is out of the scene, heldParts reports it.
 */
#include "NodeLoadSubtree.h"

#include "ExecuteCommand.h"
#include "Logger.h"
#include "OSGSceneFileHandler.h"

namespace MODCMD {

NodeLoadSubtree::NodeLoadSubtree()
{
    setText(QObject::tr("Load Subtree"));
}

NodeLoadSubtree::NodeLoadSubtree(OSG::NodeRecPtr node, std::string fileName)
    : m_node(std::move(node))
    , m_fileName(std::move(fileName))
{
    setText(QObject::tr("Load Subtree"));
}

bool NodeLoadSubtree::isUndoable()
{
    return true;
}

bool NodeLoadSubtree::setNode(OSG::NodeRecPtr node)
{
    m_node = std::move(node);
    return m_node != nullptr;
}

OSG::NodeRecPtr NodeLoadSubtree::getNode()
{
    return m_node;
}

bool NodeLoadSubtree::setFilename(std::string fileName)
{
    m_fileName = std::move(fileName);
    return true;
}

std::string NodeLoadSubtree::getFilename()
{
    return m_fileName;
}

bool NodeLoadSubtree::prepare()
{
    if (!m_node || m_fileName.empty()) {
        VLOG_WARN << "NodeLoadSubtree::prepare: " << (m_node ? "No file name" : "No node") << " given; nothing loaded.";
        return false;
    }
    // A root already loaded is reused, so later changes to the file do not show up in a redo. A
    // failed read leaves the pointer empty, and the next prepare tries again.
    if (!m_loadedRoot)
        m_loadedRoot = OSG::SceneFileHandler::the()->read(m_fileName.c_str());
    if (!m_loadedRoot)
        VLOG_WARN << "NodeLoadSubtree::prepare: Reading " << m_fileName << " failed; nothing loaded.";
    return m_loadedRoot != nullptr;
}

void NodeLoadSubtree::applyRedoChanges()
{
    // Run directly, without the model's preparation: the file is read now.
    if (!m_loadedRoot && !prepare())
        return;
    m_node->addChild(m_loadedRoot);
}

void NodeLoadSubtree::applyUndoChanges()
{
    // The root is taken out only if it still hangs under this node; moved elsewhere, it stays
    // there.
    if (m_node && m_loadedRoot && m_loadedRoot->getParent() == m_node)
        m_node->subChild(m_loadedRoot);
}

std::vector<const OSG::FieldContainer*> NodeLoadSubtree::heldParts() const
{
    // Before a successful read the entry is empty and detachedOf skips it.
    return detachedOf({m_loadedRoot});
}

bool executeNodeLoadSubtree(IOSGModel* model, OSG::NodeRecPtr node, std::string fileName)
{
    return executeNew<NodeLoadSubtree>(model, "executeNodeLoadSubtree", std::move(node), std::move(fileName));
}

} // namespace MODCMD
