// Loading a scene file under a node, deleting a subtree and adding a node with a chosen core type,
// each undone exactly and redone with the same nodes.

#include "ModelTestSupport.h"

#include "LogCapture.h"
#include "NodeAddNode.h"
#include "NodeDeleteSubtree.h"
#include "NodeLoadSubtree.h"
#include "NodeRename.h"
#include "OSGSceneFileHandler.h"
#include "OSGTransform.h"
#include "TempDir.h"

#include <QUndoStack>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

// Runs the subtree commands on a small tree: a parent under the scene node with three named
// children. The tests execute a command, walk the undo stack and compare both the tree's text and
// the node pointers, since equal text alone would not show that the same nodes came back. The
// fixture's children take indices 0 to 2, so a loaded or added node is expected at index 3.
// Refused commands must log a message and leave the stack empty.
class SubtreeCommands : public ModelFixture
{
protected:
    SubtreeCommands()
    {
        parent = makeNamedGroup("parent", model->getSceneNode());
        for (const char* name : {"first", "second", "third"})
            makeNamedGroup(name, parent);
        // Drops whatever the setup recorded, so that a test sees only the events of its own
        // command.
        eventLog.clear();
    }
    // A scene file holding a group "loaded" with one child "inner".
    std::string writeScene(const std::string& name)
    {
        OSG::NodeRecPtr root = makeNamedGroup("loaded");
        makeNamedGroup("inner", root);
        const std::string path = (dir.path() / name).string();
        // ASSERT_TRUE returns without a value and so cannot stand in a function returning a
        // string; a failed write is recorded and the path returned all the same.
        EXPECT_TRUE(OSG::SceneFileHandler::the()->write(root, path.c_str()));
        return path;
    }
    VyrTest::TempDir dir;
    OSG::NodeRecPtr parent;
};

TEST_F(SubtreeCommands, DeleteTakesTheSubtreeOutAndUndoPutsTheSameNodeBackInPlace)
{
    // Counted pointers keep both nodes valid while they are out of the tree, which the parent
    // check below and the comparisons after the undo rely on.
    OSG::NodeRecPtr second = parent->getChild(1);
    OSG::NodeRecPtr below = makeNamedGroup("below", second);
    // Taken after "below" is added, so the comparison also covers what hangs under the deleted
    // node.
    const std::string before = tree();
    ASSERT_TRUE(MODCMD::executeNodeDeleteSubtree(model.get(), parent, second));
    EXPECT_EQ(parent->getNChildren(), 2u);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0, 2}));
    stack()->undo();
    EXPECT_EQ(tree(), before); // back as the second child, with its own subtree
    EXPECT_EQ(parent->getChild(1), second);
    EXPECT_EQ(below->getParent(), second);
    // The delete was the only step, so its undo leaves nothing further to undo.
    EXPECT_EQ(stack()->undoText(), "");
    EXPECT_EQ(stack()->redoText(), "Delete Subtree");
}

TEST_F(SubtreeCommands, DeleteOfANodeThatIsNotAChildIsRefused)
{
    VyrTest::LogCapture log;
    // The first child of parent is a grandchild of the scene node, so the given parent does not
    // match. The next two calls pass a null child and a null parent. Each refusal logs once, which
    // makes the count of 3.
    EXPECT_FALSE(MODCMD::executeNodeDeleteSubtree(model.get(), model->getSceneNode(), parent->getChild(0)));
    EXPECT_FALSE(MODCMD::executeNodeDeleteSubtree(model.get(), parent, nullptr));
    EXPECT_FALSE(MODCMD::executeNodeDeleteSubtree(model.get(), nullptr, parent));
    EXPECT_EQ(log.count("NodeDeleteSubtree::prepare:"), 3u);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(SubtreeCommands, LoadReadsOnceAndRedoHangsTheSameSubtreeBack)
{
    const std::string path = writeScene("part.osg");
    const std::string before = tree();
    ASSERT_TRUE(MODCMD::executeNodeLoadSubtree(model.get(), parent, path));
    OSG::NodeRecPtr loaded = parent->getChild(3);
    EXPECT_EQ(OSGU::getNodeName(loaded), "loaded");
    // A later command works on a node of the loaded subtree.
    OSG::NodeRecPtr inner = loaded->getChild(0);
    // The rename is given the node itself, so its redo shows in the tree only if the load's redo
    // brings back this very node and not a fresh copy.
    MODCMD::executeNodeRename(model.get(), inner, "renamed");
    const std::string after = tree();

    std::filesystem::remove(path); // redo must not need the file again
    // Undo runs from the newest step back, first the rename and then the load; the redos go the
    // other way round.
    stack()->undo();
    stack()->undo();
    EXPECT_EQ(tree(), before);
    stack()->redo();
    stack()->redo();
    EXPECT_EQ(tree(), after);
    EXPECT_EQ(parent->getChild(3), loaded);
    EXPECT_EQ(OSGU::getNodeName(inner), "renamed");
}

TEST_F(SubtreeCommands, LoadingTheSameFileTwiceGivesTwoSubtrees)
{
    const std::string path = writeScene("twice.osb");
    MODCMD::executeNodeLoadSubtree(model.get(), parent, path);
    MODCMD::executeNodeLoadSubtree(model.get(), parent, path);
    // Three children from the fixture and one from each load make 5.
    ASSERT_EQ(parent->getNChildren(), 5u);
    OSG::NodeRecPtr first = parent->getChild(3);
    EXPECT_NE(first, parent->getChild(4));
    // Only the second load is taken back, so index 3 must still hold the first load's node.
    stack()->undo();
    EXPECT_EQ(parent->getNChildren(), 4u);
    EXPECT_EQ(parent->getChild(3), first);
}

TEST_F(SubtreeCommands, ALoadThatReadsNothingIsRefused)
{
    VyrTest::LogCapture log;
    EXPECT_FALSE(MODCMD::executeNodeLoadSubtree(model.get(), parent, (dir.path() / "missing.osb").string()));
    EXPECT_TRUE(log.contains("NodeLoadSubtree::prepare: Reading "));
    EXPECT_FALSE(MODCMD::executeNodeLoadSubtree(model.get(), parent, ""));
    // The file is really written here, so only the null parent can cause the refusal. With the
    // missing file and the empty path that gives three messages with the same ending.
    EXPECT_FALSE(MODCMD::executeNodeLoadSubtree(model.get(), nullptr, writeScene("ok.osg")));
    EXPECT_EQ(log.count("; nothing loaded."), 3u);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(parent->getNChildren(), 3u);
}

TEST_F(SubtreeCommands, AddNodeBuildsTheCoreOnceAndRedoPutsTheSameNodeBack)
{
    ASSERT_TRUE(MODCMD::executeNodeAddNode(model.get(), "xform", "Transform", parent));
    OSG::NodeRecPtr added = parent->getChild(3);
    EXPECT_EQ(OSGU::getNodeName(added), "xform");
    // A raw pointer is enough: added keeps the node alive through the undo, and the node keeps its
    // core.
    OSG::NodeCore* core = added->getCore();
    EXPECT_TRUE(dynamic_cast<OSG::Transform*>(core));
    stack()->undo();
    EXPECT_EQ(parent->getNChildren(), 3u);
    stack()->redo();
    EXPECT_EQ(parent->getChild(3), added);
    EXPECT_EQ(added->getCore(), core);
    EXPECT_EQ(stack()->undoText(), "Add Node");

    MODCMD::executeNodeAddNode(model.get(), "", "Group", parent);
    // Checked first because building a std::string from a null name is undefined. The node is at
    // index 4 since the redo put "xform" back at 3.
    ASSERT_TRUE(OSG::getName(parent->getChild(4)));
    EXPECT_EQ(std::string(OSG::getName(parent->getChild(4))), ""); // an empty name, not none
}

TEST_F(SubtreeCommands, AddNodeRefusesTypesThatAreNoNodeCores)
{
    VyrTest::LogCapture log;
    // ChunkMaterial is a container type but no node core, while the other two name no type at all;
    // all three end in the same message.
    for (const char* type : {"ChunkMaterial", "NoSuchType", ""})
        EXPECT_FALSE(MODCMD::executeNodeAddNode(model.get(), "n", type, parent)) << type;
    EXPECT_EQ(log.count("NodeAddNode::applyRedoChanges: creating the nodeCore failed"), 3u);
    // The type is valid here, so the null parent alone is refused, with a message from prepare in
    // place of the core creation one.
    EXPECT_FALSE(MODCMD::executeNodeAddNode(model.get(), "n", "Group", nullptr));
    EXPECT_TRUE(log.contains("NodeAddNode::prepare: No parent given; nothing added."));
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(parent->getNChildren(), 3u);
}

} // namespace
