// The scene model's fixed layout: building, testing and adopting trees, replacing the scene part,
// traversal masks, selections, undo actions and reading files through the reader plug-ins.

#include "ModelTestSupport.h"

#include "LogCapture.h"
#include "ModelCommand.h"
#include "OSGTransform.h"
#include "OSGUNodeHelpers.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QUndoStack>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

// The fixture's model already holds its default tree, so a test can start changing it at once. The
// helpers look one level down only, which tells a node in its right place from one that is merely
// somewhere below.
class ModelLayout : public ModelFixture
{
protected:
    // The cast to a reference throws if the model is of another class, so a test cannot go on with
    // a null pointer.
    OSGModel& osgModel() { return dynamic_cast<OSGModel&>(*model); }
    // The false keeps the search to the direct children of parent; tests that want the whole
    // subtree call findNodeByName with true themselves.
    OSG::NodeRecPtr child(OSG::Node* parent, const char* name) { return OSGU::findNodeByName(parent, name, false); }
    // The names come in child order, so comparing the vector checks the order and the number of
    // children as well. An empty vector means a node without children.
    std::vector<std::string> childNames(OSG::Node* parent)
    {
        std::vector<std::string> names;
        for (OSG::UInt32 i = 0; i < parent->getNChildren(); ++i)
            names.push_back(OSGU::getNodeName(parent->getChild(i)));
        return names;
    }
};

// A trivial command whose undoability is chosen by the test.
class PlainCommand : public MODCMD::ModelCommand
{
public:
    // The tests use three mixes: (true) goes onto the undo stack, (false, true) runs and leaves
    // the stack as it was, and (false) runs and empties it.
    PlainCommand(bool undoable, bool keepsHistory = false)
        : m_undoable(undoable)
        , m_keepsHistory(keepsHistory)
    {}
    bool isUndoable() override { return m_undoable; }
    bool keepsUndoHistory() override { return m_keepsHistory; }
    // The counters tell whether the command ran, and how often, without a change in the scene to
    // look for.
    void applyRedoChanges() override { ++redos; }
    void applyUndoChanges() override { ++undos; }
    int redos = 0;
    int undos = 0;

private:
    bool m_undoable;
    bool m_keepsHistory;
};

// The ten are ROOT, two nodes below it, two below RENDER_ROOT, FILE_ROOT, two below that and two
// below SCENE: 1 + 2 + 2 + 1 + 2 + 2.
TEST_F(ModelLayout, DefaultTreeHasTheTenNodes)
{
    OSG::NodeRecPtr root = model->getRootNode();
    ASSERT_TRUE(root);
    EXPECT_EQ(OSGU::getNodeName(root), "ROOT");
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"STAGES", "RENDER_ROOT"}));
    EXPECT_EQ(childNames(model->getRenderRootNode()), (std::vector<std::string>{"APPEARANCE", "TOOLS"}));
    EXPECT_EQ(childNames(model->getAppearanceNode()), (std::vector<std::string>{"FILE_ROOT"}));
    EXPECT_EQ(childNames(model->getFileRootNode()), (std::vector<std::string>{"SCENE", "PLUGIN_DATA"}));
    EXPECT_EQ(childNames(model->getSceneNode()), (std::vector<std::string>{"BEACONS", "CAMERAS"}));
    EXPECT_TRUE(childNames(model->getBeaconsNode()).empty());
    EXPECT_TRUE(childNames(model->getToolsNode()).empty());

    // These compare pointers: the getters must hand out the very nodes of the tree, not others of
    // the same name.
    EXPECT_EQ(model->getStagesNode(), child(root, "STAGES"));
    EXPECT_EQ(model->getRenderRootNode(), child(root, "RENDER_ROOT"));
    EXPECT_EQ(model->getPluginDataNode(), child(model->getFileRootNode(), "PLUGIN_DATA"));
    EXPECT_EQ(model->getBeaconsNode(), child(model->getSceneNode(), "BEACONS"));

    // SCENE has a Transform core and is therefore left out of the loop below, which expects a
    // Group.
    EXPECT_TRUE(dynamic_cast<OSG::Transform*>(model->getSceneNode()->getCore()));
    for (OSG::Node* node :
         {model->getRootNode().get(), model->getRenderRootNode().get(), model->getAppearanceNode().get(),
          model->getStagesNode().get(), model->getFileRootNode().get(), model->getToolsNode().get(),
          model->getPluginDataNode().get(), model->getBeaconsNode().get()}) {
        ASSERT_TRUE(node->getCore());
        EXPECT_EQ(node->getCore()->getType().getName(), "Group") << OSGU::getNodeName(node);
        // STAGES and APPEARANCE have the top bit cleared, 0x7FFFFFFF; the other nodes in the list
        // keep all 32 bits.
        const bool layoutMask = node == model->getStagesNode() || node == model->getAppearanceNode();
        EXPECT_EQ(node->getTravMask(), layoutMask ? 0x7FFFFFFFu : 0xFFFFFFFFu) << OSGU::getNodeName(node);
    }
    EXPECT_EQ(model->getCamerasNodeName(), "CAMERAS");
    EXPECT_EQ(model->getPluginDataNodeName(), "PLUGIN_DATA");
    EXPECT_TRUE(model->getSelectedNodes().empty());
    ModelEvent event(0);
    EXPECT_FALSE(model->handleEvent(event)); // the model consumes no event
    // qt_metacast returns an untyped pointer, so it must be the address of the IOSGModel part
    // itself, which is what model.get() holds. The address of another base would be wrong once
    // cast back to IOSGModel.
    EXPECT_EQ(osgModel().qt_metacast("IOSGModel"), static_cast<void*>(model.get()));
    EXPECT_NE(osgModel().qt_metacast("std::enable_shared_from_this<IOSGModel>"), nullptr);
}

TEST_F(ModelLayout, CheckSceneGraphFindsNodesAmongDirectChildrenOnly)
{
    // This builds a separate tree and leaves the model's own alone, so the trees here can be bent
    // freely.
    OSG::NodeRecPtr tree = osgModel().createDefaultSceneGraph();
    ASSERT_TRUE(tree);
    // With false the tree is only tested; the next test checks that the model then keeps its own
    // tree.
    EXPECT_TRUE(osgModel().checkSceneGraph(tree, false));

    OSG::NodeRecPtr otherRoot = osgModel().createDefaultSceneGraph();
    OSG::setName(otherRoot, "NOT_ROOT");
    EXPECT_FALSE(osgModel().checkSceneGraph(otherRoot, false));

    // Beacons one level too deep.
    OSG::NodeRecPtr deep = osgModel().createDefaultSceneGraph();
    OSG::NodeRecPtr scene = OSGU::findNodeByName(deep, "SCENE", true);
    OSG::NodeRecPtr beacons = OSGU::findNodeByName(scene, "BEACONS", false);
    // A node has one parent, so addChild takes BEACONS away from SCENE. It now sits at
    // SCENE/EXTRA/BEACONS, where a search of the whole subtree would still find it but a search of
    // SCENE's children does not.
    makeNamedGroup("EXTRA", scene)->addChild(beacons);
    EXPECT_FALSE(osgModel().checkSceneGraph(deep, false));
    EXPECT_FALSE(osgModel().checkSceneGraph(nullptr, false));
}

TEST_F(ModelLayout, AdoptionOnlyWhenAskedAndWithLayoutMasks)
{
    // The text of the tree is compared besides the root pointer, so a change inside the model's
    // tree would show as well.
    const std::string before = tree();
    OSG::NodeRecPtr other = osgModel().createDefaultSceneGraph();
    ASSERT_TRUE(osgModel().checkSceneGraph(other, false));
    EXPECT_NE(model->getRootNode(), other);
    EXPECT_EQ(tree(), before);
    // STAGES still has all its bits here: the layout masks are set on adoption, not when a tree is
    // built or tested.
    EXPECT_EQ(OSGU::findNodeByName(other, "STAGES", false)->getTravMask(), 0xFFFFFFFFu);

    model->setSceneGraph(other);
    EXPECT_EQ(model->getRootNode(), other);
    EXPECT_EQ(model->getStagesNode()->getTravMask(), 0x7FFFFFFFu);
    EXPECT_EQ(model->getAppearanceNode()->getTravMask(), 0x7FFFFFFFu);
    // The getter must answer from the adopted tree; a node left over from the former one would
    // take new lights out of the scene.
    EXPECT_EQ(model->getBeaconsNode(), OSGU::findNodeByName(other, "BEACONS", true));

    // A tree without the layout is not adopted.
    model->setSceneGraph(makeNamedGroup("ROOT"));
    // The right root name is not enough: this ROOT has no children, so the tree adopted before
    // stays.
    EXPECT_EQ(model->getRootNode(), other);
}

TEST_F(ModelLayout, LayoutNamesApplyToTreesBuiltLater)
{
    // The name is used when a tree is built and does not rename existing nodes. Until the reset
    // the two therefore differ: the model answers WORLD while its scene node is still called
    // SCENE.
    osgModel().setSceneNodeName("WORLD");
    EXPECT_EQ(model->getSceneNodeName(), "WORLD");
    EXPECT_EQ(OSGU::getNodeName(model->getSceneNode()), "SCENE");
    ASSERT_TRUE(model->resetSceneGraph());
    EXPECT_EQ(OSGU::getNodeName(model->getSceneNode()), "WORLD");
}

TEST_F(ModelLayout, ResetSceneReplacesSceneAndItsBeaconsAndCameras)
{
    // The counted references keep the former nodes alive over the reset. With plain pointers a new
    // node might get the address of a freed one and the comparisons below would mean nothing.
    OSG::NodeRecPtr oldScene = model->getSceneNode();
    OSG::NodeRecPtr oldBeacons = model->getBeaconsNode();
    OSG::NodeRecPtr pluginData = model->getPluginDataNode();
    SetOfNodes selection;
    // The selected node lies inside the scene that is about to go, so a selection kept over the
    // reset would refer to a node outside the tree.
    selection.insert(oldBeacons);
    model->setSelectedNodes(selection);

    ASSERT_TRUE(model->resetScene());
    OSG::NodeRecPtr fileRoot = model->getFileRootNode();
    ASSERT_EQ(fileRoot->getNChildren(), 2u);
    // The new SCENE takes index 0 as the old one did, and PLUGIN_DATA stays the same node at index
    // 1.
    EXPECT_EQ(fileRoot->getChild(0), model->getSceneNode());
    EXPECT_EQ(fileRoot->getChild(1), pluginData);
    EXPECT_NE(model->getSceneNode(), oldScene);
    EXPECT_EQ(oldScene->getParent(), nullptr);
    // Lights and cameras added from now on must reach the new scene.
    EXPECT_NE(model->getBeaconsNode(), oldBeacons);
    EXPECT_EQ(model->getBeaconsNode()->getParent(), model->getSceneNode());
    EXPECT_TRUE(model->getSelectedNodes().empty());
}

TEST_F(ModelLayout, SetSceneTestsTheLayoutWhenAsked)
{
    OSG::NodeRecPtr oldScene = model->getSceneNode();
    OSG::NodeRecPtr oldBeacons = model->getBeaconsNode();
    // The name is right, but BEACONS and CAMERAS are missing below it, so the layout test has to
    // refuse it.
    OSG::NodeRecPtr bare = makeNamedGroup("SCENE");
    {
        VyrTest::LogCapture log;
        model->setScene(bare, true);
        EXPECT_TRUE(log.contains("OSGModel::setScene: Scene does not have default layout. Aborting."));
    }
    EXPECT_EQ(model->getSceneNode(), oldScene);
    EXPECT_EQ(model->getBeaconsNode(), oldBeacons);
    // SCENE comes last after the refused call, so the order of these two children is not fixed;
    // reach them through the getters or by name, not by index.
    EXPECT_EQ(childNames(model->getFileRootNode()), (std::vector<std::string>{"PLUGIN_DATA", "SCENE"}));
    EXPECT_EQ(bare->getParent(), nullptr);

    OSG::NodeRecPtr proper = osgModel().createDefaultScene();
    model->setScene(proper, true);
    EXPECT_EQ(model->getSceneNode(), proper);
    EXPECT_EQ(model->getBeaconsNode(), OSGU::findNodeByName(proper, "BEACONS", false));
    EXPECT_EQ(oldScene->getParent(), nullptr);

    VyrTest::LogCapture log;
    // Null is refused even with the layout test switched off, and the scene set before stays.
    model->setScene(nullptr, false);
    EXPECT_EQ(model->getSceneNode(), proper);
    EXPECT_TRUE(log.contains("OSGModel::setScene: Invalid scene node."));
}

TEST_F(ModelLayout, TraversalMasks)
{
    OSG::NodeRecPtr fileRoot = model->getFileRootNode();
    // The nodes start with full masks, so without this first call the check below would pass even
    // if the second one did nothing. With true the mask goes to the whole subtree, down to BEACONS
    // two levels below.
    model->setTravMask(fileRoot, 0x4, true);
    model->setTravMask(fileRoot, 0xFFFFFFFF, true);
    for (OSG::Node* node :
         {fileRoot.get(), model->getSceneNode().get(), model->getBeaconsNode().get(), model->getPluginDataNode().get()})
        EXPECT_EQ(node->getTravMask(), 0xFFFFFFFFu);
    // With false only the given node changes, so BEACONS below SCENE keeps its full mask.
    model->setTravMask(model->getSceneNode(), 0x2, false);
    EXPECT_EQ(model->getSceneNode()->getTravMask(), 0x2u);
    EXPECT_EQ(model->getBeaconsNode()->getTravMask(), 0xFFFFFFFFu);
    // No check follows: with a null node the call only has to return.
    model->setTravMask(nullptr, 0x2, true);

    model->setTravMask(model->getBeaconsNode(), 0x1, false);
    // Before this call BEACONS has 0x1, SCENE 0x2 and APPEARANCE its layout mask 0x7FFFFFFF. With
    // false the nodes above BEACONS are opened and BEACONS keeps 0x1; with true it is opened too.
    // APPEARANCE lies on the path, so it ends with all 32 bits and loses its layout mask.
    model->makePathVisible(model->getBeaconsNode(), false);
    EXPECT_EQ(model->getBeaconsNode()->getTravMask(), 0x1u);
    EXPECT_EQ(model->getSceneNode()->getTravMask(), 0xFFFFFFFFu);
    EXPECT_EQ(model->getAppearanceNode()->getTravMask(), 0xFFFFFFFFu);
    model->makePathVisible(model->getBeaconsNode(), true);
    EXPECT_EQ(model->getBeaconsNode()->getTravMask(), 0xFFFFFFFFu);
}

TEST_F(ModelLayout, Selections)
{
    OSG::NodeRecPtr a = model->getSceneNode(), b = model->getBeaconsNode(), c = model->getToolsNode();
    SetOfNodes ab;
    ab.insert(a);
    ab.insert(b);
    model->setSelectedNodes(ab);
    SetOfNodes cOnly;
    cOnly.insert(c);
    // Removing a node that is not selected changes nothing, so the size stays 2.
    model->removeSelectedNodes(cOnly);
    EXPECT_EQ(model->getSelectedNodes().size(), 2u);
    model->addSelectedNodes(cOnly);
    // Both nodes of ab are selected already, so the set ends with a, b and c: 3 entries, not 5.
    model->addSelectedNodes(ab);
    EXPECT_EQ(model->getSelectedNodes().size(), 3u);
    SetOfNodes aOnly;
    aOnly.insert(a);
    model->removeSelectedNodes(aOnly);
    EXPECT_EQ(model->getSelectedNodes().find(a), model->getSelectedNodes().end());
    // The selection is {b, c} here and is replaced, not extended: the size becomes 1, not 3.
    model->setSelectedNodes(aOnly);
    EXPECT_EQ(model->getSelectedNodes().size(), 1u);
    model->clearSelectedNodes();
    EXPECT_TRUE(model->getSelectedNodes().empty());

    EXPECT_TRUE(model->getSelectedChunks().empty());
}

TEST_F(ModelLayout, UndoActionsAreMadeOnce)
{
    QAction* undo = model->createUndoAction();
    ASSERT_TRUE(undo);
    // Asking again gives the action made before, so every menu shows the same one and no second
    // action is left behind.
    EXPECT_EQ(model->createUndoAction(), undo);
    EXPECT_EQ(model->createRedoAction(), model->createRedoAction());
    QAction* clear = model->createClearUndoAction();
    EXPECT_EQ(clear->text(), "Clear Undo-Cue");
    EXPECT_EQ(model->createClearUndoAction(), clear);
    EXPECT_FALSE(undo->isEnabled());

    // An undoable command must come from new, because the undo stack keeps it and deletes it
    // later.
    model->executeCommand(new PlainCommand(true));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(undo->text().startsWith("Undo: ")) << undo->text().toStdString();
    // PlainCommand gives itself no text, which is why the action's text ends in Unknown.
    EXPECT_TRUE(undo->text().endsWith("Unknown")) << undo->text().toStdString();
}

// The actions are the undo stack's own: they carry no keyboard shortcut, in whichever menu they go.
TEST_F(ModelLayout, UndoActionsCarryNoShortcut)
{
    for (QAction* action : {model->createUndoAction(), model->createRedoAction(), model->createClearUndoAction()}) {
        ASSERT_TRUE(action);
        EXPECT_TRUE(action->shortcuts().isEmpty()) << action->text().toStdString();
    }
}

// A menu that shows the actions takes no ownership: the model frees them with itself.
TEST_F(ModelLayout, UndoActionsGoWithTheModel)
{
    QMenu menu;
    // A QPointer turns null when its object is destroyed, which is how the checks at the end see
    // that the actions are gone.
    QPointer<QAction> undo = model->createUndoAction();
    QPointer<QAction> redo = model->createRedoAction();
    QPointer<QAction> clear = model->createClearUndoAction();
    menu.addAction(undo);
    menu.addAction(redo);
    menu.addAction(clear);
    model->executeCommand(new PlainCommand(true));
    // All three must be alive at this point, or the checks after the reset would pass for the
    // wrong reason.
    ASSERT_TRUE(undo && redo && clear);

    // This destroys the model only while no other shared pointer holds it, so the test must not
    // keep a copy.
    model.reset();
    EXPECT_FALSE(undo);
    EXPECT_FALSE(redo);
    EXPECT_FALSE(clear);
    // Qt takes a destroyed action out of the widgets that show it, so the menu is left empty
    // without any call on it.
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(ModelLayout, CommandsThatAreNotUndoableClearTheHistoryUnlessTheyKeepIt)
{
    // The pointer stays usable while the stack holds the command; it must not be followed once the
    // history is cleared further down.
    auto* first = new PlainCommand(true);
    model->executeCommand(first);
    model->executeCommand(new PlainCommand(true));
    EXPECT_EQ(first->redos, 1);
    EXPECT_EQ(stack()->count(), 2); // never merged
    // Index 1 of 2 leaves one step to undo and one to redo, so the checks below can see the loss
    // of either.
    stack()->undo();
    EXPECT_EQ(stack()->index(), 1);

    // A command that is not undoable is run but neither kept nor deleted by the model, so it can
    // be a local object and its counter can be read afterwards.
    PlainCommand keeps(false, true);
    EXPECT_TRUE(model->executeCommand(&keeps));
    EXPECT_EQ(keeps.redos, 1);
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->index(), 1); // the redo step survives too

    PlainCommand clears(false);
    EXPECT_TRUE(model->executeCommand(&clears));
    EXPECT_EQ(clears.redos, 1);
    // A count of 0 means that the undone step is gone as well, not only the one that could still
    // be undone.
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_FALSE(model->createUndoAction()->isEnabled());

    VyrTest::LogCapture log;
    EXPECT_FALSE(model->executeCommand(nullptr));
    EXPECT_TRUE(log.contains("OSGModel::executeCommand: Invalid command."));
}

TEST_F(ModelLayout, AModelWithoutSharedOwnerRunsNoCommand)
{
    // A model made as a plain local object has no shared pointer holding it, so it cannot hand one
    // to a command. executeCommand must refuse before the command runs.
    struct BareModel : OSGModel
    {
        BareModel(EventSystem* events)
            : OSGModel(nullptr, events, "bare", boost::uuids::uuid{})
        {}
    };
    BareModel bare(&events);
    // This one may be a local object although it is undoable: the refusal keeps it off the undo
    // stack, so nothing else deletes it.
    PlainCommand command(true);
    VyrTest::LogCapture log;
    EXPECT_FALSE(bare.executeCommand(&command));
    EXPECT_EQ(command.redos, 0);
    EXPECT_TRUE(log.contains("OSGModel::executeCommand: The model has no shared owner"));
}

TEST_F(ModelLayout, ModelEventsCarryTheModelsIdentifier)
{
    ModelEvent event = ModelEvent::initKind5();
    // The test passes no identifier, so the model's own must be put into the event on its way to
    // the listeners.
    EXPECT_FALSE(model->sendModelEvent(event));
    ASSERT_EQ(eventLog.events().size(), 1u);
    EXPECT_TRUE(eventLog.events()[0].concerns(model->getId()));
    EXPECT_FALSE(model->getId().is_nil());
}

TEST_F(ModelLayout, LoadFileAsksReadersBySuffixInInstanceOrder)
{
    OSG::NodeRecPtr first = makeNamedGroup("first"), second = makeNamedGroup("second");
    early()->setReadResult(first);
    late()->setReadResult(second);
    // Both readers take dup, and the case of the suffix does not matter. The early one comes first
    // in instance order and gives a node, so the late one is not asked.
    EXPECT_EQ(model->loadFile("/data/Model.DUP"), first);
    EXPECT_EQ(model->loadFile("/data/Model.late"), second);
    // One call only: the late reader never saw Model.DUP.
    EXPECT_EQ(late()->calls(), (std::vector<std::string>{"/data/Model.late"}));

    // A reader that gives nothing, or throws, lets the next one try.
    early()->setReadResult(nullptr);
    EXPECT_EQ(model->loadFile("x.dup"), second);
    early()->setThrows(true);
    {
        VyrTest::LogCapture log;
        EXPECT_EQ(model->loadFile("y.dup"), second);
        EXPECT_TRUE(log.contains("OSGModel::loadFile: Reading y.dup failed: test plug-in failure"));
    }
    // Only the part behind the last dot counts, so a.tar.gz is matched by *.gz. The pattern *.
    // matches names without a suffix, such as noSuffix.
    late()->setFilter("Everything (*.dup;*.gz;*.)");
    late()->setReadResult(nullptr);
    EXPECT_EQ(model->loadFile("a.tar.gz"), nullptr);
    EXPECT_EQ(late()->calls().back(), "a.tar.gz");
    model->loadFile("noSuffix");
    EXPECT_EQ(late()->calls().back(), "noSuffix");
    EXPECT_EQ(model->loadFile("z.unknown"), nullptr);
    // No pattern matches z.unknown, so the reader is not asked and its last call is still the one
    // before.
    EXPECT_EQ(late()->calls().back(), "noSuffix");
}

} // namespace
