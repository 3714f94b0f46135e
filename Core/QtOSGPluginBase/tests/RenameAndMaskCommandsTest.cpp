// Renaming nodes and giving them traversal masks (hide, show, set, show all), with exact undo and
// the model events each posts.

#include "ModelTestSupport.h"

#include "FileRootShowAll.h"
#include "LogCapture.h"
#include "NodeHide.h"
#include "NodeRename.h"
#include "NodeSetTravMask.h"
#include "NodeShow.h"

#include <QUndoStack>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

// Checks rename and mask commands by running them against a small tree and walking the model's
// undo stack back and forth. The fixture hangs "node" under the scene node and "child" under
// "node", with masks that differ from each other and from the hidden and shown values, then
// empties the event log. The tests compare names, masks or the whole tree after each move, and
// some match the exact sequence of event kinds, so any extra command or event in a test changes
// the expected counts.
class RenameAndMask : public ModelFixture
{
protected:
    RenameAndMask()
    {
        node = makeNamedGroup("node", model->getSceneNode());
        child = makeNamedGroup("child", node);
        node->setTravMask(0x2);
        child->setTravMask(0x4);
        eventLog.clear();
    }
    OSG::NodeRecPtr node, child;
};

TEST_F(RenameAndMask, RenameUndoesToTheFormerNameOrToNoName)
{
    struct Case
    {
        const char* before; // null: the node has no name
        const char* after;
    };
    for (const Case c : {Case{"old", "new"}, Case{nullptr, "named"}, Case{"old", ""}}) {
        OSG::NodeRecPtr target = makeNamedGroup("x", model->getSceneNode());
        if (c.before)
            OSG::setName(target, c.before);
        else
            OSG::clearName(target);
        ASSERT_TRUE(MODCMD::executeNodeRename(model.get(), target, c.after));
        // Must stop the test on null, because the next line builds a std::string from the pointer.
        ASSERT_TRUE(OSG::getName(target));
        EXPECT_EQ(std::string(OSG::getName(target)), c.after);
        stack()->undo();
        if (c.before)
            EXPECT_EQ(std::string(OSG::getName(target)), c.before);
        else
            EXPECT_EQ(OSG::getName(target), nullptr); // not "NoName"
        stack()->redo();
        EXPECT_EQ(std::string(OSG::getName(target)), c.after);
    }
    EXPECT_EQ(stack()->undoText(), "Rename Node");
}

TEST_F(RenameAndMask, RenamePostsKindsZeroAndTwoAndRefusesAMissingNode)
{
    MODCMD::executeNodeRename(model.get(), node, "renamed");
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0, 2}));
    VyrTest::LogCapture log;
    EXPECT_FALSE(MODCMD::executeNodeRename(model.get(), nullptr, "x"));
    EXPECT_TRUE(log.contains("NodeRename::prepare: No node to rename."));
    // The refused rename adds no step; the one counted is the successful rename above.
    EXPECT_EQ(stack()->count(), 1);
}

TEST_F(RenameAndMask, HideShowAndSetMaskUndoToTheFormerMask)
{
    ASSERT_TRUE(MODCMD::executeNodeHide(model.get(), node));
    EXPECT_EQ(node->getTravMask(), 0u);
    EXPECT_EQ(child->getTravMask(), 0x4u); // only the node itself changes
    MODCMD::executeNodeShow(model.get(), node);
    EXPECT_EQ(node->getTravMask(), 0xFFFFFFFFu);
    MODCMD::executeNodeSetTravMask(model.get(), node, 0xFFFFFFFF); // the same value is still a step
    EXPECT_EQ(stack()->count(), 3);
    EXPECT_EQ(stack()->text(0), "Hide Node");
    EXPECT_EQ(stack()->text(1), "Show Node");
    EXPECT_EQ(stack()->text(2), "Set Trav Mask to Node");
    // The mask went 0x2, 0, 0xFFFFFFFF, 0xFFFFFFFF, so this first undo succeeds without a visible
    // change.
    stack()->undo();
    EXPECT_EQ(node->getTravMask(), 0xFFFFFFFFu);
    stack()->undo();
    EXPECT_EQ(node->getTravMask(), 0u);
    stack()->undo();
    EXPECT_EQ(node->getTravMask(), 0x2u);
    // Seventh step in total: three commands, three undos and this redo, which gives the seven
    // zeros expected below.
    stack()->redo();
    EXPECT_EQ(node->getTravMask(), 0u);
    // One kind-0 event per step, no kind 2.
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>(7, 0)));
}

TEST_F(RenameAndMask, MaskCommandsWithoutModelChangeNothing)
{
    // Built directly instead of through an execute helper, so it never receives a model, and redo
    // and undo are called by hand.
    MODCMD::NodeSetTravMask command(node, 0x8);
    VyrTest::LogCapture log;
    command.redo();
    command.undo();
    EXPECT_TRUE(log.contains("NodeSetTravMask::applyRedoChanges: Invalid model. Aborting."));
    EXPECT_TRUE(log.contains("NodeSetTravMask::applyUndoChanges: Invalid model. Aborting."));
    EXPECT_EQ(node->getTravMask(), 0x2u);
    EXPECT_TRUE(eventLog.events().empty());
    EXPECT_FALSE(MODCMD::executeNodeHide(model.get(), nullptr));
    EXPECT_TRUE(log.contains("NodeHide::prepare: No node set."));
}

TEST_F(RenameAndMask, ShowAllShowsEverythingAndUndoGivesEveryNodeItsOwnMask)
{
    OSG::NodeRecPtr hidden = makeNamedGroup("hidden", child);
    // The three nested nodes now hold 0x2, 0x4 and 0, so an undo that wrote one common mask could
    // not restore them all.
    hidden->setTravMask(0);
    const std::string before = tree();
    ASSERT_TRUE(MODCMD::executeFileRootShowAll(model.get(), model->getFileRootNode()));
    EXPECT_EQ(stack()->count(), 1); // undoable, the history is kept
    for (OSG::Node* n : {model->getFileRootNode().get(), node.get(), child.get(), hidden.get()})
        EXPECT_EQ(n->getTravMask(), 0xFFFFFFFFu);
    // Differs from the shown value only in the top bit, so a command reaching this node would be
    // noticed.
    EXPECT_EQ(model->getAppearanceNode()->getTravMask(), 0x7FFFFFFFu); // above FILE_ROOT: untouched
    const std::string after = tree();
    stack()->undo();
    EXPECT_EQ(tree(), before);
    stack()->redo();
    EXPECT_EQ(tree(), after);
    EXPECT_EQ(stack()->undoText(), "Show all Nodes");
}

} // namespace
