// Loading scene files into the model's layout (plain and merged, adding and replacing) and saving
// it, through the test reader and writer plug-ins.

#include "ModelTestSupport.h"

#include "IFileIO.h"
#include "LoadScene.h"
#include "LogCapture.h"
#include "NodeAddChild.h"
#include "OSGUNodeHelpers.h"
#include "SaveScene.h"

#include <QAction>
#include <QUndoStack>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

// A file saved from a scene model: FILE_ROOT with SCENE (BEACONS with two light beacons, CAMERAS
// with a camera beacon, a model) and PLUGIN_DATA (two nodes).
struct SavedModel
{
    // Parents are made before their children, and the order of the calls is the child order that
    // the merge tests expect.
    SavedModel()
    {
        root = makeNamedGroup("FILE_ROOT");
        OSG::NodeRecPtr scene = makeNamedGroup("SCENE", root);
        OSG::NodeRecPtr beacons = makeNamedGroup("BEACONS", scene);
        light1 = makeNamedGroup("light1", beacons);
        light2 = makeNamedGroup("light2", beacons);
        OSG::NodeRecPtr cameras = makeNamedGroup("CAMERAS", scene);
        camera = makeNamedGroup("camera", cameras);
        body = makeNamedGroup("body", scene);
        pluginData = makeNamedGroup("PLUGIN_DATA", root);
        data1 = makeNamedGroup("data1", pluginData);
        data2 = makeNamedGroup("data2", pluginData);
    }
    // Counted pointers keep the nodes alive when a load or an undo leaves them without a parent.
    // The groups without a field, such as CAMERAS, live on through root.
    OSG::NodeRecPtr root, light1, light2, camera, body, pluginData, data1, data2;
};

// The paths need not exist on disk: the test readers record the path they are asked for and hand
// out the node set with setReadResult.
class LoadSaveScene : public ModelFixture
{
protected:
    // Gives false when nothing was loaded, as the tests of failing loads rely on.
    bool load(const std::string& path, bool replace)
    {
        return model->executeCommand(new MODCMD::LoadScene(path, replace));
    }
    // Keeps child order, so comparing the result with a list checks which nodes are there and
    // their sequence in one go.
    std::vector<OSG::NodeRecPtr> children(OSG::Node* node)
    {
        std::vector<OSG::NodeRecPtr> result;
        for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
            result.push_back(node->getChild(i));
        return result;
    }
};

TEST_F(LoadSaveScene, PlainSceneGoesUnderSceneAndUndoRemovesIt)
{
    const std::string before = tree();
    OSG::NodeRecPtr loaded = makeNamedGroup("teapot");
    early()->setReadResult(loaded);
    VyrTest::LogCapture log;
    ASSERT_TRUE(load("/data/teapot.dup", false));
    EXPECT_TRUE(log.contains("Found loader plugIn for extension(s) Early (*.dup)"));
    EXPECT_EQ(loaded->getParent(), model->getSceneNode());
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{6, 0, 2}));
    EXPECT_EQ(stack()->undoText(), "Load Scene");
    const std::string after = tree();

    // Separates the events of the undo from those of the load; both are expected to give the same
    // sequence.
    eventLog.clear();
    stack()->undo();
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{6, 0, 2}));
    stack()->redo();
    EXPECT_EQ(tree(), after);
    EXPECT_EQ(early()->calls().size(), 1u); // read once; redo puts the same node back
}

// Both readers name *.dup, so A.DUP goes to the earlier one, while b.Late fits only the second.
// Case is ignored for the choice alone: the readers receive the path as it was written.
TEST_F(LoadSaveScene, ReaderChosenBySuffixInAnyCaseAndInstanceOrder)
{
    OSG::NodeRecPtr fromEarly = makeNamedGroup("early"), fromLate = makeNamedGroup("late");
    early()->setReadResult(fromEarly);
    late()->setReadResult(fromLate);
    load("/data/A.DUP", false);
    load("/data/b.Late", false);
    EXPECT_EQ(early()->calls(), (std::vector<std::string>{"/data/A.DUP"}));
    EXPECT_EQ(late()->calls(), (std::vector<std::string>{"/data/b.Late"}));
    EXPECT_EQ(fromEarly->getParent(), model->getSceneNode());
    EXPECT_EQ(fromLate->getParent(), model->getSceneNode());
}

// Both load paths take their reader from one rule: the readers whose filter names the file's
// suffix (lower-cased, after the last dot of the file name), in instance order. The command asks
// the first only; the model's loadFile goes on to the next when a reader gives nothing.
TEST_F(LoadSaveScene, BothLoadPathsChooseReadersByOneRule)
{
    struct Case
    {
        const char* path;
        const char* readers; // e: early ("*.dup"), l: late ("*.dup;*.late"), both in that order
    };
    // Only the last suffix counts, so a.late.dup is a dup file and a.dup.late a late one. A dot in
    // a directory name gives no suffix, and the suffix must match as a whole: neither "dupe" nor
    // "du" finds the *.dup readers.
    const Case cases[] = {
        {"/data/scene.dup", "el"},  {"/data/SCENE.DUP", "el"}, {"scene.Dup", "el"}, {"b.LATE", "l"},
        {"a.late.dup", "el"},       {"a.dup.late", "l"},       {"a.tar.gz", ""},    {"noSuffix", ""},
        {"/data.dup/noSuffix", ""}, {"trailingDot.", ""},      {"scene.dupe", ""},  {"scene.du", ""},
    };
    // With both readers giving nothing, loadFile has to go through its whole list; a reader that
    // delivered a node would end the search early.
    early()->setReadResult(nullptr);
    late()->setReadResult(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string chosen;
        // The readers come back as INodeReader pointers, so early() is cast to that interface
        // before the two are compared.
        for (INodeReader* reader : IFileIO::findForFile(model->getReaders(), c.path))
            chosen += reader == dynamic_cast<INodeReader*>(early()) ? 'e' : 'l';
        EXPECT_EQ(chosen, c.readers);

        // What each path asks, told apart by the paths the readers were handed.
        const auto asked = [&](const std::string& path) {
            // Collects one letter per matching call, early's before late's. A reader asked twice
            // for the same path would show up twice and fail the comparison.
            std::string order;
            for (ITestFileIO* reader : {early(), late()})
                for (const std::string& call : reader->calls())
                    if (call == path)
                        order += reader == early() ? 'e' : 'l';
            return order;
        };
        const std::string viaModel = c.path;
        EXPECT_EQ(model->loadFile(viaModel), nullptr);
        EXPECT_EQ(asked(viaModel), c.readers);
        // The readers' call lists keep growing, so the command needs a path of its own. The prefix
        // goes in front and leaves the suffix as it was.
        const std::string viaCommand = std::string(c.path).insert(0, "cmd:");
        EXPECT_FALSE(load(viaCommand, false));
        // The command stops after the first reader: "el" becomes "e", "l" stays, and an empty list
        // stays empty, since substr(0, 1) is valid on an empty string.
        EXPECT_EQ(asked(viaCommand), std::string(c.readers).substr(0, 1));
    }
}

// The parts are treated differently: the file's lights join the model's BEACONS, its body goes
// under SCENE, its plug-in data replaces what the model had, and its cameras are left out.
TEST_F(LoadSaveScene, SavedModelIsMergedPartByPart)
{
    SavedModel file;
    // Something for the file's plug-in data to replace, so that undo has a node to bring back.
    OSG::NodeRecPtr oldData = makeNamedGroup("oldData", model->getPluginDataNode());
    const std::string before = tree();
    early()->setReadResult(file.root);
    load("saved.dup", false);

    EXPECT_EQ(children(model->getBeaconsNode()), (std::vector<OSG::NodeRecPtr>{file.light1, file.light2}));
    EXPECT_EQ(file.body->getParent(), model->getSceneNode());
    // In the model's CAMERAS the camera would have SCENE as its grandparent. It still has a parent
    // and a grandparent here, because file.root keeps the file's remaining groups together.
    EXPECT_NE(file.camera->getParent()->getParent(), model->getSceneNode()); // cameras are not merged
    EXPECT_EQ(children(model->getPluginDataNode()), (std::vector<OSG::NodeRecPtr>{file.data1, file.data2}));
    EXPECT_EQ(oldData->getParent(), nullptr);
    EXPECT_EQ(OSGU::findNodeByName(model->getSceneNode(), "FILE_ROOT", true), nullptr);
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{6, 0, 2}));
    const std::string after = tree();

    // Undo takes out all five and brings the replaced plug-in data back.
    stack()->undo();
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(oldData->getParent(), model->getPluginDataNode());
    stack()->redo();
    EXPECT_EQ(tree(), after);
    // A second undo shows that the redo left the command with all it needs to be taken back again.
    stack()->undo();
    EXPECT_EQ(tree(), before);
}

// Replacing exchanges the SCENE node itself instead of emptying it. The old scene leaves the tree
// with its children still attached, and undo puts that same node back, so pointers to it and its
// content stay right.
TEST_F(LoadSaveScene, ReplacingLoadResetsTheSceneAndUndoBringsItBack)
{
    OSG::NodeRecPtr old = makeNamedGroup("old", model->getSceneNode());
    OSG::NodeRecPtr oldLight = makeNamedGroup("oldLight", model->getBeaconsNode());
    // Also keeps the old scene alive while it is out of the tree.
    const OSG::NodeRecPtr oldScene = model->getSceneNode();
    const std::string before = tree();

    SavedModel file;
    early()->setReadResult(file.root);
    load("saved.dup", true);
    EXPECT_NE(model->getSceneNode(), oldScene);
    EXPECT_EQ(old->getParent(), oldScene);
    // The loaded lights are reachable: they hang under the new scene's BEACONS, which the model
    // hands out.
    EXPECT_EQ(file.light1->getParent(), model->getBeaconsNode());
    EXPECT_EQ(model->getBeaconsNode()->getParent(), model->getSceneNode());
    EXPECT_EQ(file.body->getParent(), model->getSceneNode());
    const std::string after = tree();

    stack()->undo();
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(model->getSceneNode(), oldScene);
    // The model's reference to BEACONS must change back together with the scene; otherwise it
    // would still point into the scene that undo has just removed.
    EXPECT_EQ(oldLight->getParent(), model->getBeaconsNode());
    stack()->redo();
    EXPECT_EQ(tree(), after);
    stack()->undo();
    EXPECT_EQ(tree(), before);
}

// FILE_ROOT may hold more than SCENE and PLUGIN_DATA: the fresh scene takes the old one's place, and
// undo gives back FILE_ROOT's child order, the layout references and the selection.
TEST_F(LoadSaveScene, ReplacingLoadKeepsFileRootsChildOrder)
{
    OSG::NodeRecPtr fileRoot = model->getFileRootNode();
    OSG::NodeRecPtr extra = makeNamedGroup("extra", fileRoot); // SCENE, PLUGIN_DATA, extra
    // Moves PLUGIN_DATA behind extra. A fresh scene appended at the end would then show up at
    // index 2 instead of 0.
    fileRoot->subChild(model->getPluginDataNode());
    fileRoot->addChild(model->getPluginDataNode()); // SCENE, extra, PLUGIN_DATA
    // The selected node lies in the scene that is about to be replaced, so undo has to restore the
    // selection along with the tree.
    OSG::NodeRecPtr picked = makeNamedGroup("picked", model->getSceneNode());
    SetOfNodes selection;
    selection.insert(picked);
    model->setSelectedNodes(selection);
    const OSG::NodeRecPtr oldScene = model->getSceneNode(), oldBeacons = model->getBeaconsNode();
    const std::string before = tree();

    early()->setReadResult(makeNamedGroup("teapot"));
    load("teapot.dup", true);
    EXPECT_EQ(fileRoot->getChild(0), model->getSceneNode());
    EXPECT_EQ(fileRoot->getChild(1), extra);
    const std::string after = tree();
    // The second round starts from a redone load and shows that undo and redo can be repeated
    // without losing order, references or selection.
    for (int round = 0; round < 2; ++round) {
        stack()->undo();
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(model->getSceneNode(), oldScene);
        EXPECT_EQ(model->getBeaconsNode(), oldBeacons);
        EXPECT_EQ(model->getSelectedNodes().size(), 1u);
        stack()->redo();
        EXPECT_EQ(tree(), after);
        EXPECT_EQ(model->getBeaconsNode()->getParent(), model->getSceneNode());
    }
}

// A load that fails must not reach the undo stack at all: QUndoStack drops the steps waiting for
// redo as soon as something is pushed. Two steps with one undone give count 2 and index 1, and
// both numbers must survive.
TEST_F(LoadSaveScene, FailedLoadLeavesSceneAndHistoryAlone)
{
    makeNamedGroup("keep", model->getSceneNode());
    model->executeCommand(new MODCMD::NodeAddChild(model->getSceneNode(), makeNamedGroup("step1")));
    model->executeCommand(new MODCMD::NodeAddChild(model->getSceneNode(), makeNamedGroup("step2")));
    stack()->undo();
    const std::string before = tree();

    struct Case
    {
        const char* path;
        bool throws;
        const char* message;
    };
    // The four ways to fail: the reader gives nothing, the reader throws, no reader knows the
    // suffix, and the path has no suffix.
    const Case cases[] = {
        {"missing.dup", false, "LoadScene::applyRedoChanges: Reading missing.dup failed; the scene is unchanged."},
        {"broken.dup", true, "LoadScene::applyRedoChanges: The reader failed on broken.dup: test plug-in failure"},
        {"scene.xyz", false, "LoadScene::applyRedoChanges: No reader plug-in for the suffix \"xyz\" of scene.xyz"},
        {"noSuffix", false, "No reader plug-in for the suffix \"\" of noSuffix"},
    };
    early()->setReadResult(nullptr);
    late()->setReadResult(nullptr);
    for (const Case& c : cases) {
        early()->setThrows(c.throws);
        eventLog.clear();
        VyrTest::LogCapture log;
        // With replace set, this also shows that the old scene is not reset before the reading has
        // succeeded.
        for (bool replace : {false, true})
            EXPECT_FALSE(load(c.path, replace));
        EXPECT_TRUE(log.contains(c.message)) << c.path;
        EXPECT_EQ(tree(), before) << c.path;
        EXPECT_EQ(stack()->count(), 2) << c.path;
        EXPECT_EQ(stack()->index(), 1) << c.path; // the redo step survives
        EXPECT_TRUE(eventLog.events().empty()) << c.path;
    }
}

TEST_F(LoadSaveScene, EmptyGroupsInASavedModelAreSkipped)
{
    for (const char* emptied : {"SCENE", "PLUGIN_DATA"}) {
        SavedModel file;
        // Emptying SCENE takes out BEACONS, CAMERAS and the body together; the nodes looked at
        // later live on through the fields of file.
        OSGU::removeAllChildren(OSGU::findNodeByName(file.root, emptied, false));
        early()->setReadResult(file.root);
        const std::string before = tree();
        eventLog.clear();
        load("saved.dup", false);
        EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{6, 0, 2})) << emptied;
        if (std::string(emptied) == "SCENE") {
            EXPECT_EQ(file.data1->getParent(), model->getPluginDataNode());
        } else {
            EXPECT_EQ(file.body->getParent(), model->getSceneNode());
            EXPECT_EQ(file.light1->getParent(), model->getBeaconsNode());
        }
        // Brings the model back to its starting state, so the second pass does not build on the
        // first.
        stack()->undo();
        EXPECT_EQ(tree(), before) << emptied;
    }
}

// The add-child step refers to the loaded node itself. If redo read the file again and hung up a
// new node, added would end up below the old one, outside the scene.
TEST_F(LoadSaveScene, StepsAfterALoadFindTheirNodesAgainOnRedo)
{
    OSG::NodeRecPtr loaded = makeNamedGroup("loaded");
    early()->setReadResult(loaded);
    load("a.dup", false);
    OSG::NodeRecPtr added = makeNamedGroup("added");
    model->executeCommand(new MODCMD::NodeAddChild(loaded, added));
    const std::string after = tree();
    stack()->undo();
    stack()->undo();
    stack()->redo();
    stack()->redo();
    EXPECT_EQ(tree(), after);
    EXPECT_EQ(added->getParent()->getParent(), model->getSceneNode());
}

// Calls redo and undo directly, since going through executeCommand would involve the model. The
// missing model has to be noticed before the reader is asked, hence the empty call list.
TEST_F(LoadSaveScene, LoadWithoutModelDoesNothing)
{
    MODCMD::LoadScene command("a.dup", false);
    early()->setReadResult(makeNamedGroup("a"));
    VyrTest::LogCapture log;
    command.redo();
    command.undo();
    EXPECT_TRUE(early()->calls().empty());
    EXPECT_TRUE(eventLog.events().empty());
    EXPECT_TRUE(log.contains("ModelCommand::getModel: Invalid Model"));
}

// A save is run but not put on the undo stack: the count stays at the one step made before. That
// is also why save can be a local object, as a QUndoStack would delete a command pushed to it.
TEST_F(LoadSaveScene, SaveWritesFileRootAndKeepsTheHistory)
{
    model->executeCommand(new MODCMD::NodeAddChild(model->getSceneNode(), makeNamedGroup("step")));
    MODCMD::SaveScene save("/out/scene.OUT");
    EXPECT_EQ(save.text(), "Save Scene");
    VyrTest::LogCapture log;
    EXPECT_TRUE(model->executeCommand(&save));
    EXPECT_TRUE(save.wasSaved());
    EXPECT_TRUE(log.contains("Found writer plugIn for extension(s) Writer (*.out)"));
    EXPECT_EQ(writer()->calls(), (std::vector<std::string>{"/out/scene.OUT"}));
    // What is written is FILE_ROOT, not the model's root above it.
    EXPECT_EQ(writer()->lastWritten(), model->getFileRootNode());
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_TRUE(model->createUndoAction()->isEnabled());
}

TEST_F(LoadSaveScene, FailedSavesAreErrors)
{
    struct Case
    {
        const char* path;
        bool written;
        bool throws;
        const char* message;
    };
    // In the first two cases the writer would succeed if asked, so the failure can only come from
    // the search for a writer. The last one throws although its result is set to true.
    const Case cases[] = {
        {"scene.osb", true, false,
         "SaveScene::applyRedoChanges: No writer plug-in for the suffix \"osb\" of scene.osb"},
        {"scene", true, false, "No writer plug-in for the suffix \"\" of scene"},
        {"full.out", false, false, "SaveScene::applyRedoChanges: Saving full.out failed."},
        {"broken.out", true, true,
         "SaveScene::applyRedoChanges: The writer failed on broken.out: test plug-in failure"},
    };
    for (const Case& c : cases) {
        // The writer is shared by all cases, so both settings are made anew each time.
        writer()->setWriteResult(c.written);
        writer()->setThrows(c.throws);
        MODCMD::SaveScene save(c.path);
        VyrTest::LogCapture log;
        model->executeCommand(&save);
        EXPECT_FALSE(save.wasSaved()) << c.path;
        const std::string line = log.find(c.message);
        // rfind with position 0 tests only the start of the line: it gives 0 if the line begins
        // with ERROR and npos otherwise, so the same text logged at another level fails.
        EXPECT_EQ(line.rfind("ERROR", 0), 0u) << c.path << ": " << line;
    }
}

} // namespace
