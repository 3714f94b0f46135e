/*
 * Keeps the layout nodes in one array and their names in another, both indexed by the Layout enum.
 * Trees are built by the createDefault methods, tested by name in checkSceneGraph and only then
 * adopted into the node array; resetScene and setScene exchange just the scene part below the file
 * root. Changes come in as commands through executeCommand, which gives them the model, puts
 * undoable ones into the history and commits the scene graph's changes at the end.
 */
#include "OSGModel.h"

#include "EventSystem.h"
#include "IModelCommand.h"
#include "Logger.h"
#include "OSGGroup.h"
#include "OSGMaterialChunk.h"
#include "OSGName.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGUNodeHelpers.h"

#include <QAction>
#include <QUndoStack>

#include <exception>

namespace {

// Every bit but the highest; checkSceneGraph gives it to the stages and appearance nodes when it
// adopts a tree.
constexpr OSG::UInt32 layoutTravMask = 0x7FFFFFFF;

// With a null core the node comes back without core and name, not as null, so callers must test
// the core as well as the node.
OSG::NodeRecPtr makeNode(OSG::NodeCore* core, const std::string& name)
{
    OSG::NodeRecPtr node = OSG::Node::create();
    if (node && core) {
        node->setCore(core);
        OSG::setName(node, name);
    }
    return node;
}

} // namespace

std::shared_ptr<IOSGModel> OSGModel::create(PluginFactory* pluginFactory, EventSystem* eventSystem,
                                            const std::string& name, const boost::uuids::uuid& id)
{
    // make_shared cannot reach the protected constructor. Building the shared_ptr from the new
    // object also fills the weak reference that executeCommand locks.
    return std::shared_ptr<IOSGModel>(new OSGModel(pluginFactory, eventSystem, name, id));
}

// The names must stand in the order of the Layout enum, since each one is looked up by its enum
// value.
OSGModel::OSGModel(PluginFactory* pluginFactory, EventSystem* eventSystem, const std::string& name,
                   const boost::uuids::uuid& id)
    : QObject(nullptr)
    , IOSGModel(eventSystem, name, id)
    , m_names{"ROOT",  "RENDER_ROOT", "APPEARANCE", "STAGES",  "FILE_ROOT",
              "TOOLS", "SCENE",       "BEACONS",    "CAMERAS", "PLUGIN_DATA"}
    , m_pluginFactory(pluginFactory)
    , m_eventSystem(eventSystem)
{
    m_history = std::make_unique<UndoHistory>();
    m_undoStack = m_history->getStack();
    // Virtual calls made during construction reach OSGModel's own versions, not a subclass's
    // overrides.
    resetSceneGraph();
    makeHighlightMaterial();
    setSelectedNodes(SetOfNodes());
    OSG::commitChanges();
}

OSGModel::~OSGModel()
{
    // Done in the destructor body so that the commands go while all members still exist; left to
    // member destruction, the selections and the highlight material, declared after the history,
    // would be gone before it.
    m_history.reset(); // the undo stack with every command on it
    m_undoStack = nullptr;
}

void OSGModel::makeHighlightMaterial()
{
    m_highlightMaterial = OSG::ChunkMaterial::create();
    OSG::MaterialChunkRecPtr chunk = OSG::MaterialChunk::create();
    if (!m_highlightMaterial || !chunk)
        return;
    OSG::setName(m_highlightMaterial, "HighlightMaterial");
    // Everything but the emission is black, so lights add nothing and the material shows the same
    // red from all sides.
    chunk->setDiffuse(OSG::Color4f(0, 0, 0, 1));
    chunk->setEmission(OSG::Color4f(1, 0, 0, 1));
    chunk->setSpecular(OSG::Color4f(0, 0, 0, 1));
    chunk->setAmbient(OSG::Color4f(0, 0, 0, 1));
    m_highlightMaterial->addChunk(chunk);
}

bool OSGModel::handleEvent(Event&)
{
    return false;
}

EventSystem* OSGModel::getEventSystem()
{
    return m_eventSystem;
}

bool OSGModel::sendModelEvent(ModelEvent& event)
{
    // Overwrites an id the sender may have set, so events sent through this model carry its own
    // id.
    event.setModelId(getId());
    return m_eventSystem ? m_eventSystem->dispatch(event) : false;
}

// The layout getters read the adopted nodes; these are null if the constructor could not build the
// default tree.
OSG::NodeRecPtr OSGModel::getRootNode()
{
    return node(Root);
}
OSG::NodeRecPtr OSGModel::getRenderRootNode()
{
    return node(RenderRoot);
}
OSG::NodeRecPtr OSGModel::getSceneNode()
{
    return node(Scene);
}
OSG::NodeRecPtr OSGModel::getToolsNode()
{
    return node(Tools);
}
OSG::NodeRecPtr OSGModel::getAppearanceNode()
{
    return node(Appearance);
}
OSG::NodeRecPtr OSGModel::getFileRootNode()
{
    return node(FileRoot);
}
OSG::NodeRecPtr OSGModel::getPluginDataNode()
{
    return node(PluginData);
}
OSG::NodeRecPtr OSGModel::getBeaconsNode()
{
    return node(Beacons);
}
OSG::NodeRecPtr OSGModel::getStagesNode()
{
    return node(Stages);
}

// An undoable command passes into the model's ownership: the history takes it, or it is deleted
// when prepare() refuses. One that is not undoable stays the caller's, who can ask it for results
// afterwards. True means that the command was started, not that it succeeded: an exception is
// logged and still ends in true.
bool OSGModel::executeCommand(MODCMD::IModelCommand* command)
{
    if (!command) {
        VLOG_ERROR << "OSGModel::executeCommand: Invalid command.";
        return false;
    }
    std::shared_ptr<IOSGModel> self = weak_from_this().lock();
    if (!self) {
        VLOG_ERROR << "OSGModel::executeCommand: The model has no shared owner (made without OSGModel::create).";
        return false;
    }
    try {
        // Comes before prepare(), so that the command can already look at the model there.
        command->setModel(self);
        if (!command->prepare()) {
            // The command logged why; it leaves the scene and the history as they are.
            if (command->isUndoable())
                delete command;
            return false;
        }
        if (command->isUndoable()) {
            // Pushing onto a QUndoStack runs the command's redo(), so only the other branch calls
            // redo() itself.
            m_history->push(command);
        } else {
            // After a change that cannot be undone, the older steps would no longer fit the scene,
            // so they are dropped before it runs. A command that leaves the scene alone, such as
            // SaveScene, answers true and spares them.
            if (!command->keepsUndoHistory())
                m_undoStack->clear();
            command->redo();
        }
    } catch (const std::exception& e) {
        VLOG_ERROR << "OSGModel::executeCommand: The command failed: " << e.what();
    } catch (...) {
        VLOG_ERROR << "OSGModel::executeCommand: The command failed.";
    }
    // Reached after an exception as well, so edits made before the failure are committed too.
    OSG::commitChanges();
    return true;
}

// An exception counts like a null result: it is logged and the next matching reader gets its turn.
// Null means that no reader matched or none gave a node. The node is only returned here; putting
// it into the scene is up to the caller.
OSG::NodeRecPtr OSGModel::loadFile(std::string path)
{
    // A reader that gives nothing lets the next one that takes the suffix try.
    for (INodeReader* reader : IFileIO::findForFile(getReaders(), path)) {
        VLOG_INFO << "Found loader plugIn for extension(s) " << reader->getFilter();
        try {
            if (OSG::NodeRecPtr loaded = reader->read(path))
                return loaded;
        } catch (const std::exception& e) {
            VLOG_ERROR << "OSGModel::loadFile: Reading " << path << " failed: " << e.what();
        } catch (...) {
            VLOG_ERROR << "OSGModel::loadFile: Reading " << path << " failed.";
        }
    }
    return nullptr;
}

QUndoStack* OSGModel::getUndoStack()
{
    return m_undoStack;
}

void OSGModel::setUndoMemoryBudget(std::size_t bytes)
{
    m_history->setBudget(bytes);
}

std::size_t OSGModel::getUndoMemoryBudget() const
{
    return m_history->getBudget();
}

// The stack makes its actions without a parent and a menu that shows them takes no
// ownership, so the model keeps them and frees them with itself.
QAction* OSGModel::adoptAction(QAction* action)
{
    // As children of the model, the actions are deleted by the QObject base, after the undo stack
    // has gone.
    if (action)
        action->setParent(this);
    return action;
}

QAction* OSGModel::createUndoAction()
{
    // Made on the first call and handed out again later, so several menus share one action. Qt
    // puts the prefix before the text of the command that would be undone.
    if (m_undoStack && !m_undoAction)
        m_undoAction = adoptAction(m_undoStack->createUndoAction(nullptr, tr("Undo: ")));
    return m_undoAction;
}

QAction* OSGModel::createRedoAction()
{
    if (m_undoStack && !m_redoAction)
        m_redoAction = adoptAction(m_undoStack->createRedoAction(nullptr, tr("Redo: ")));
    return m_redoAction;
}

QAction* OSGModel::createClearUndoAction()
{
    // Gets the model as its parent right away, so it does not need adoptAction.
    if (m_undoStack && !m_clearUndoAction)
        m_clearUndoAction = new QAction(tr("Clear Undo-Cue"), this);
    return m_clearUndoAction;
}

// Returns a copy, so a caller can change the selection while walking through the result.
SetOfNodes OSGModel::getSelectedNodes()
{
    return m_selectedNodes;
}
SetOfChunks OSGModel::getSelectedChunks()
{
    return m_selectedChunks;
}

std::string OSGModel::getRootNodeName()
{
    return m_names[Root];
}
std::string OSGModel::getRenderRootNodeName()
{
    return m_names[RenderRoot];
}
std::string OSGModel::getAppearanceNodeName()
{
    return m_names[Appearance];
}
std::string OSGModel::getStagesNodeName()
{
    return m_names[Stages];
}
std::string OSGModel::getFileRootNodeName()
{
    return m_names[FileRoot];
}
std::string OSGModel::getToolsNodeName()
{
    return m_names[Tools];
}
std::string OSGModel::getSceneNodeName()
{
    return m_names[Scene];
}
std::string OSGModel::getBeaconsNodeName()
{
    return m_names[Beacons];
}
std::string OSGModel::getCamerasNodeName()
{
    return m_names[Cameras];
}
std::string OSGModel::getPluginDataNodeName()
{
    return m_names[PluginData];
}

// The adopted root keeps its old name and then fails checkSceneGraph, so setScene with testLayout
// puts the previous scene back until a tree with the new name is adopted.
void OSGModel::setRootNodeName(std::string name)
{
    m_names[Root] = std::move(name);
}
void OSGModel::setRenderRootNodeName(std::string name)
{
    m_names[RenderRoot] = std::move(name);
}
void OSGModel::setAppearanceNodeName(std::string name)
{
    m_names[Appearance] = std::move(name);
}
void OSGModel::setStagesNodeName(std::string name)
{
    m_names[Stages] = std::move(name);
}
void OSGModel::setFileRootNodeName(std::string name)
{
    m_names[FileRoot] = std::move(name);
}
void OSGModel::setToolsNodeName(std::string name)
{
    m_names[Tools] = std::move(name);
}
// A scene passed to setScene with testLayout must carry this name to be accepted.
void OSGModel::setSceneNodeName(std::string name)
{
    m_names[Scene] = std::move(name);
}
// Takes effect in the present tree too: adoptSceneChildren looks for this name the next time a
// scene is set or reset.
void OSGModel::setBeaconsNodeName(std::string name)
{
    m_names[Beacons] = std::move(name);
}
void OSGModel::setCamerasNodeName(std::string name)
{
    m_names[Cameras] = std::move(name);
}
void OSGModel::setPluginDataNodeName(std::string name)
{
    m_names[PluginData] = std::move(name);
}

// The model keeps no list of its own; each call collects the readers through the factory again.
std::list<INodeReader*> OSGModel::getReaders()
{
    return IFileIO::collectReaders(m_pluginFactory);
}

std::list<INodeWriter*> OSGModel::getWriters()
{
    return IFileIO::collectWriters(m_pluginFactory);
}

OSG::NodeRecPtr OSGModel::createDefaultScene()
{
    // A Transform, not a plain Group, so a matrix set on it moves the whole scene along with its
    // beacons and cameras.
    OSG::TransformRecPtr sceneCore = OSG::Transform::create();
    OSG::GroupRecPtr beaconsCore = OSG::Group::create();
    OSG::GroupRecPtr camerasCore = OSG::Group::create();
    OSG::NodeRecPtr scene = makeNode(sceneCore, m_names[Scene]);
    OSG::NodeRecPtr beacons = makeNode(beaconsCore, m_names[Beacons]);
    OSG::NodeRecPtr cameras = makeNode(camerasCore, m_names[Cameras]);
    if (!sceneCore || !beaconsCore || !camerasCore || !scene || !beacons || !cameras) {
        VLOG_ERROR << "OSGModel::createDefaultScene: Failed to create default scene.";
        return nullptr;
    }
    scene->addChild(beacons);
    scene->addChild(cameras);
    return scene;
}

OSG::NodeRecPtr OSGModel::createDefaultSceneGraph()
{
    OSG::NodeRecPtr scene = createDefaultScene();
    if (!scene) {
        VLOG_ERROR << "OSGModel::createDefaultSceneGraph: Failed to create default scene.";
        return nullptr;
    }
    std::array<OSG::NodeRecPtr, LayoutCount> nodes;
    // Leaves out Scene, Beacons and Cameras, which createDefaultScene has already made; their
    // slots in this array stay null.
    for (Layout which : {Root, RenderRoot, Appearance, Stages, FileRoot, Tools, PluginData}) {
        OSG::GroupRecPtr core = OSG::Group::create();
        nodes[which] = makeNode(core, m_names[which]);
        if (!core || !nodes[which]) {
            VLOG_ERROR << "OSGModel::createDefaultSceneGraph: Failed to create default scene.";
            return nullptr;
        }
    }
    // Root holds stages and render root; render root holds appearance and tools; appearance holds
    // the file root with scene and plug-in data. State set on the appearance node therefore
    // reaches the scene but not the tools.
    nodes[Root]->addChild(nodes[Stages]);
    nodes[Root]->addChild(nodes[RenderRoot]);
    nodes[RenderRoot]->addChild(nodes[Appearance]);
    nodes[RenderRoot]->addChild(nodes[Tools]);
    nodes[Appearance]->addChild(nodes[FileRoot]);
    nodes[FileRoot]->addChild(scene);
    nodes[FileRoot]->addChild(nodes[PluginData]);
    return nodes[Root];
}

bool OSGModel::checkSceneGraph(OSG::NodeRecPtr root, bool adopt)
{
    if (!root || OSGU::getNodeName(root) != m_names[Root])
        return false;
    // Each node is looked up among its parent's direct children, parents first.
    static const std::pair<Layout, Layout> lookups[] = {
        {Stages, Root},         {RenderRoot, Root},     {Appearance, RenderRoot},
        {Tools, RenderRoot},    {FileRoot, Appearance}, {Scene, FileRoot},
        {PluginData, FileRoot}, {Beacons, Scene},       {Cameras, Scene},
    };
    // Collected apart from m_nodes, so a tree that fails halfway leaves the model's present nodes
    // untouched.
    std::array<OSG::NodeRecPtr, LayoutCount> found;
    found[Root] = root;
    for (const auto& [which, parent] : lookups) {
        // The parent's slot is already filled, as the table names each parent before its children.
        // A file root hung directly under the render root, for example, is not found under the
        // appearance node, and the whole check fails.
        found[which] = OSGU::findNodeByName(found[parent], m_names[which], false);
        if (!found[which])
            return false;
    }
    if (adopt) {
        m_nodes = found;
        m_nodes[Stages]->setTravMask(layoutTravMask);
        m_nodes[Appearance]->setTravMask(layoutTravMask);
    }
    return true;
}

bool OSGModel::resetSceneGraph()
{
    // The selected nodes belong to the tree that is about to be replaced. The selection stays
    // empty even if building the new tree fails.
    clearSelectedNodes();
    OSG::NodeRecPtr root = createDefaultSceneGraph();
    if (!root) {
        VLOG_ERROR << "OSGModel::resetSceneGraph: Failed to create default tree.";
        return false;
    }
    // The fresh tree passes the same test as one from outside, so a change of the layout must be
    // made both in createDefaultSceneGraph and in the lookup table.
    if (!checkSceneGraph(root, true)) {
        VLOG_ERROR << "OSGModel::resetSceneGraph: Default tree is not valid.";
        return false;
    }
    return true;
}

void OSGModel::adoptSceneChildren()
{
    // Null when the scene has no such child, which can happen after setScene without testLayout;
    // getBeaconsNode() then gives null.
    m_nodes[Beacons] = OSGU::findNodeByName(m_nodes[Scene], m_names[Beacons], false);
    m_nodes[Cameras] = OSGU::findNodeByName(m_nodes[Scene], m_names[Cameras], false);
}

bool OSGModel::resetScene()
{
    clearSelectedNodes();
    // Built before the old scene is taken out, so a failure here leaves the tree as it was.
    OSG::NodeRecPtr scene = createDefaultScene();
    if (!scene) {
        VLOG_ERROR << "OSGModel::resetScene: Failed to create default sceen";
        return false;
    }
    OSG::NodeRecPtr fileRoot = node(FileRoot);
    if (!fileRoot) {
        VLOG_ERROR << "OSGModel::resetScene: The model has no file root.";
        return false;
    }
    // Both children come out and go back in, so that the scene stays ahead of the plug-in data, as
    // in a freshly built tree.
    fileRoot->subChild(m_nodes[Scene]);
    fileRoot->subChild(m_nodes[PluginData]);
    m_nodes[Scene] = scene;
    fileRoot->addChild(scene);
    fileRoot->addChild(m_nodes[PluginData]);
    // The lights and cameras of a scene loaded from now on must go into the new scene.
    adoptSceneChildren();
    return true;
}

void OSGModel::setScene(OSG::NodeRecPtr scene, bool testLayout)
{
    OSG::NodeRecPtr fileRoot = node(FileRoot);
    if (!scene || !fileRoot) {
        VLOG_WARN << "OSGModel::setScene: " << (scene ? "The model has no file root." : "Invalid scene node.");
        return;
    }
    // This reference keeps the old scene alive while it is out of the tree, so that it can be put
    // back if the test fails.
    OSG::NodeRecPtr previous = m_nodes[Scene];
    fileRoot->subChild(previous);
    m_nodes[Scene] = scene;
    fileRoot->addChild(scene);
    // The test starts at the root, so the new scene must already hang in the tree. A scene without
    // a cameras child, for example, fails at the last lookup and is taken out again.
    if (testLayout && !checkSceneGraph(m_nodes[Root], false)) {
        VLOG_WARN << "OSGModel::setScene: Scene does not have default layout. Aborting.";
        fileRoot->subChild(scene);
        m_nodes[Scene] = previous;
        fileRoot->addChild(previous);
    }
    // Runs after both outcomes and reads the children of whichever scene is now in place.
    adoptSceneChildren();
}

void OSGModel::setSceneGraph(OSG::NodeRecPtr root)
{
    // A tree without the layout is ignored without a log entry, and the model keeps its present
    // nodes.
    if (checkSceneGraph(root, false))
        checkSceneGraph(root, true);
}

void OSGModel::addSelectedNodes(SetOfNodes nodes)
{
    for (const OSG::NodeRecPtr& selected : nodes)
        m_selectedNodes.insert(selected);
}

void OSGModel::removeSelectedNodes(SetOfNodes nodes)
{
    if (nodes.empty() || m_selectedNodes.empty())
        return;
    for (const OSG::NodeRecPtr& selected : nodes)
        m_selectedNodes.erase(selected);
}

void OSGModel::setSelectedNodes(SetOfNodes nodes)
{
    // The parameter is this function's own copy, so clearing first does not empty it, even when
    // the caller passed on the present selection.
    clearSelectedNodes();
    addSelectedNodes(std::move(nodes));
}

void OSGModel::clearSelectedNodes()
{
    m_selectedNodes.clear();
}

void OSGModel::setSelectedChunks(SetOfChunks chunks)
{
    m_selectedChunks = std::move(chunks);
}

void OSGModel::clearSelectedChunks()
{
    m_selectedChunks.clear();
}

void OSGModel::setTravMask(OSG::NodeRecPtr target, OSG::UInt32 mask, bool recursive)
{
    if (!target)
        return;
    // Replaces the old mask instead of combining with it, so a recursive call also wipes out masks
    // set on single nodes further down.
    target->setTravMask(mask);
    if (recursive)
        for (OSG::UInt32 i = 0; i < target->getNChildren(); ++i)
            setTravMask(target->getChild(i), mask, true);
}

void OSGModel::makePathVisible(OSG::NodeRecPtr target, bool includeNode)
{
    // The flag matters only for the target itself, since the step to the parent sets it to true.
    // For the scene node with false, the file root, appearance, render root and root get the full
    // mask while the scene keeps its own.
    for (OSG::Node* current = target; current; current = current->getParent(), includeNode = true)
        if (includeNode)
            current->setTravMask(0xFFFFFFFF);
}
