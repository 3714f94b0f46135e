/*
 * Brings a scene file into the model and keeps the nodes it read, so that undo and redo only move
 * existing nodes about. Preparation reads the file; a redo optionally swaps in a fresh scene and
 * then places the loaded nodes, either whole or sorted into the model's own parts. Undo works in
 * the opposite order, taking the loaded nodes out before the former scene returns. Both end by
 * committing the changes and posting the event.
 */
#include "LoadScene.h"

#include "IOSGModel.h"
#include "Logger.h"
#include "NodeTreeChecks.h"
#include "OSGThread.h"
#include "OSGUNodeHelpers.h"

#include <algorithm>
#include <exception>

namespace MODCMD {

namespace {

// The names by which a file saved from a scene model is merged.
const char* const fileRootName = "FILE_ROOT";
const char* const sceneName = "SCENE";
const char* const beaconsName = "BEACONS";
const char* const camerasName = "CAMERAS";
// Unlike beacons and scene nodes, which are added to those already there, the nodes below this
// name replace the model's own.
const char* const pluginDataName = "PLUGIN_DATA";

} // namespace

LoadScene::LoadScene(std::string path, bool replace)
    : m_path(std::move(path))
    , m_replace(replace)
{
    setText(QObject::tr("Load Scene"));
}

bool LoadScene::isUndoable()
{
    return true;
}

void LoadScene::addChildren(std::vector<OSG::NodeRecPtr> nodes, OSG::NodeRecPtr parent)
{
    // A missing parent is worth an error only when there was something to place.
    if (!parent) {
        if (!nodes.empty())
            VLOG_ERROR << "LoadScene::addChildren: The model lacks a node of its layout; " << nodes.size()
                       << " node(s) not placed.";
        return;
    }
    for (const OSG::NodeRecPtr& node : nodes)
        parent->addChild(node);
}

void LoadScene::removeChildren(std::vector<OSG::NodeRecPtr> nodes, OSG::NodeRecPtr parent)
{
    if (!parent)
        return;
    for (const OSG::NodeRecPtr& node : nodes)
        parent->subChild(node);
}

// Returns a separate list of references, so callers can move or remove the children while going
// through it, and removed nodes stay alive as long as the list does.
std::vector<OSG::NodeRecPtr> LoadScene::getChildren(OSG::NodeRecPtr node)
{
    std::vector<OSG::NodeRecPtr> children;
    if (node)
        for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
            children.push_back(node->getChild(i));
    return children;
}

OSG::NodeRecPtr LoadScene::readFile(IOSGModel& model)
{
    const std::vector<INodeReader*> readers = IFileIO::findForFile(model.getReaders(), m_path);
    if (readers.empty()) {
        VLOG_ERROR << "LoadScene::applyRedoChanges: No reader plug-in for the suffix \"" << IFileIO::fileSuffix(m_path)
                   << "\" of " << m_path << "; nothing loaded.";
        return nullptr;
    }
    INodeReader* reader = readers.front();
    VLOG_INFO << "Found loader plugIn for extension(s) " << reader->getFilter();
    OSG::NodeRecPtr node;
    // Whatever a reader plug-in throws ends here as a logged failure with a null node, so callers
    // have one failure case to check.
    try {
        node = reader->read(m_path);
    } catch (const std::exception& e) {
        VLOG_ERROR << "LoadScene::applyRedoChanges: The reader failed on " << m_path << ": " << e.what();
    } catch (...) {
        VLOG_ERROR << "LoadScene::applyRedoChanges: The reader failed on " << m_path << ".";
    }
    if (!node)
        VLOG_ERROR << "LoadScene::applyRedoChanges: Reading " << m_path << " failed; the scene is unchanged.";
    return node;
}

bool LoadScene::prepare()
{
    std::shared_ptr<IOSGModel> model = getModel();
    // A node already loaded is kept, so a repeated call does not read the file again or replace
    // nodes that later commands refer to.
    if (model && !m_loadedNode)
        m_loadedNode = readFile(*model);
    return m_loadedNode != nullptr;
}

void LoadScene::applyRedoChanges()
{
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model)
        return;
    // Run directly, without the model's preparation: the file is read now; nothing is placed when
    // that fails.
    if (!m_loadedNode && !prepare())
        return;
    // Must come before placing, because place asks the model for its scene and beacon nodes and
    // has to get those of the fresh scene.
    if (m_replace && !replaceScene(*model))
        return;
    place(*model);
    OSG::commitChanges();
    postSceneLoaded();
}

bool LoadScene::replaceScene(IOSGModel& model)
{
    OSG::NodeRecPtr fileRoot = model.getFileRootNode();
    // Scene, selection and child order are saved before anything is reset, as undo needs them as
    // they were.
    m_replacedScene = model.getSceneNode();
    m_replacedSelection = model.getSelectedNodes();
    m_fileRootChildren = childrenOf(fileRoot);
    // The first run lets the model build the fresh scene; later redos put that same node back. The
    // selection is cleared first because it belongs to the scene being replaced.
    if (m_freshScene) {
        model.clearSelectedNodes();
        model.setScene(m_freshScene, false);
    } else if (model.resetScene()) {
        m_freshScene = model.getSceneNode();
    } else {
        VLOG_ERROR << "LoadScene::applyRedoChanges: The scene could not be reset; nothing loaded.";
        return false;
    }
    // The fresh scene takes the replaced one's place; the other children of FILE_ROOT keep theirs,
    // so every redo gives the same order and undo can give back the one before.
    std::vector<OSG::NodeRecPtr> order = m_fileRootChildren;
    // With FILE_ROOT's children A, old scene, B, the order becomes A, fresh scene, B.
    std::replace(order.begin(), order.end(), m_replacedScene, m_freshScene);
    setChildOrder(fileRoot, order);
    return true;
}

// Sorts the grandchildren of the loaded root into the lists that place and undo work with. It
// appends to m_sceneNodes and reads the file's tree as it was loaded, so it has to run before the
// nodes are moved out. Parts with other names are passed over.
void LoadScene::collectMergeLists()
{
    for (const OSG::NodeRecPtr& part : getChildren(m_loadedNode)) {
        const std::string name = OSGU::getNodeName(part);
        if (name == sceneName) {
            for (const OSG::NodeRecPtr& child : getChildren(part)) {
                const std::string childName = OSGU::getNodeName(child);
                if (childName == beaconsName)
                    m_beaconNodes = getChildren(child);
                else if (childName != camerasName)
                    m_sceneNodes.push_back(child);
            }
        } else if (name == pluginDataName) {
            m_pluginDataNodes = getChildren(part);
        }
    }
}

void LoadScene::place(IOSGModel& model)
{
    OSG::NodeRecPtr scene = model.getSceneNode();
    // The name of the root decides: a plain file goes under the scene as one node, and nothing is
    // merged.
    if (OSGU::getNodeName(m_loadedNode) != fileRootName) {
        addChildren({m_loadedNode}, scene);
        return;
    }
    // Tells undo to take the nodes out list by list instead of removing the loaded root.
    m_merged = true;
    if (m_collect)
        collectMergeLists();
    OSG::NodeRecPtr pluginData = model.getPluginDataNode();
    addChildren(m_beaconNodes, model.getBeaconsNode());
    addChildren(m_sceneNodes, scene);
    // The former plug-in data must be listed before the node is emptied, or undo would have
    // nothing to bring back.
    m_replacedPluginDataNodes = getChildren(pluginData);
    OSGU::removeAllChildren(pluginData);
    addChildren(m_pluginDataNodes, pluginData);
}

void LoadScene::applyUndoChanges()
{
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model)
        return;
    // From now on redo reuses the lists. The loaded parts gave up their children when these were
    // placed, so collecting again would find them empty.
    m_collect = false;
    OSG::NodeRecPtr scene = model->getSceneNode();
    if (m_merged) {
        OSG::NodeRecPtr pluginData = model->getPluginDataNode();
        removeChildren(m_beaconNodes, model->getBeaconsNode());
        // The loaded plug-in data goes out before the former data returns, so the two are never
        // mixed under the node.
        removeChildren(m_pluginDataNodes, pluginData);
        removeChildren(m_sceneNodes, scene);
        addChildren(m_replacedPluginDataNodes, pluginData);
    } else if (m_loadedNode && scene && m_loadedNode->getParent() == scene) {
        // Reached only while the loaded node still hangs directly under the scene; one that has
        // been moved elsewhere is left there.
        scene->subChild(m_loadedNode);
    }
    // Comes after the removals above, so the fresh scene is put aside without the loaded nodes and
    // the next redo can fill it again. The selection is restored last, once the scene it refers to
    // is back.
    if (m_replace && m_replacedScene) {
        model->setScene(m_replacedScene, false);
        setChildOrder(model->getFileRootNode(), m_fileRootChildren);
        model->setSelectedNodes(m_replacedSelection);
    }
    OSG::commitChanges();
    postSceneLoaded();
}

std::vector<const OSG::FieldContainer*> LoadScene::heldParts() const
{
    // Offers both sides of the exchange, since it depends on whether redo or undo ran last which
    // of them is out of the scene. Entries may be null, for instance the two scenes when nothing
    // was replaced.
    std::vector<OSG::NodeRecPtr> nodes{m_replacedScene, m_freshScene, m_loadedNode};
    for (const std::vector<OSG::NodeRecPtr>* list :
         {&m_sceneNodes, &m_beaconNodes, &m_pluginDataNodes, &m_replacedPluginDataNodes})
        nodes.insert(nodes.end(), list->begin(), list->end());
    return detachedOf(nodes);
}

void LoadScene::postSceneLoaded()
{
    postModelEvents({ModelEvent::initKind6()});
}

} // namespace MODCMD
