// Adding a child and moving nodes under a new parent, with exact undo.

#include "ModelTestSupport.h"

#include "LogCapture.h"
#include "NodeAddChild.h"
#include "NodeReparent.h"

#include <QUndoStack>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

// The nodes are hung in directly, not through commands, so each test begins without a step in the
// undo history.
class NodeCommands : public ModelFixture
{
protected:
    // SCENE holds p1 (a, b, c) and p2 (d), and an empty target.
    NodeCommands()
    {
        OSG::Node* scene = model->getSceneNode();
        p1 = makeNamedGroup("p1", scene);
        p2 = makeNamedGroup("p2", scene);
        target = makeNamedGroup("target", scene);
        a = makeNamedGroup("a", p1);
        b = makeNamedGroup("b", p1);
        c = makeNamedGroup("c", p1);
        d = makeNamedGroup("d", p2);
        // Events logged during the setup are dropped, so the lists compared in the tests hold only
        // what the commands sent.
        eventLog.clear();
    }

    // Counted references keep the nodes alive while a command has them out of the tree.
    OSG::NodeRecPtr p1, p2, target, a, b, c, d;
};

TEST_F(NodeCommands, AddChildAppendsAndUndoRemoves)
{
    const std::string before = tree();
    OSG::NodeRecPtr child = makeNamedGroup("child");
    ASSERT_TRUE(MODCMD::executeNodeAddChild(model.get(), p1, child));
    // p1 already has a, b and c at 0 to 2, so the appended child is at 3.
    EXPECT_EQ(p1->getChild(3), child);
    const std::string after = tree();
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0}));
    eventLog.clear();
    stack()->undo();
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(child->getParent(), nullptr);
    // The undo sends one event of the same kind as the command did, so listeners refresh in both
    // directions.
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0}));
    stack()->redo();
    EXPECT_EQ(tree(), after);
    EXPECT_EQ(MODCMD::NodeAddChild().text(), "Add Child");
}

TEST_F(NodeCommands, AddChildOfANodeWithAParentUndoesToItsFormerPlace)
{
    const std::string before = tree();
    // b sits between a and c, so the undo has to put it back at index 1; appending it to p1 would
    // give a, c, b.
    MODCMD::executeNodeAddChild(model.get(), target, b);
    EXPECT_EQ(b->getParent(), target);
    stack()->undo();
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(p1->getChild(1), b);
}

TEST_F(NodeCommands, AddChildWithAMissingNodeIsRefused)
{
    // This leaves one undone step, count 1 and index 0. Pushing any further command would drop it,
    // which is how the checks below notice a refused command that reached the stack.
    model->executeCommand(new MODCMD::NodeAddChild(target, makeNamedGroup("step")));
    stack()->undo();
    const std::string before = tree();
    eventLog.clear();
    VyrTest::LogCapture log;
    EXPECT_FALSE(MODCMD::executeNodeAddChild(model.get(), nullptr, makeNamedGroup("x")));
    EXPECT_FALSE(MODCMD::executeNodeAddChild(model.get(), p1, nullptr));
    EXPECT_EQ(log.count("NodeAddChild::prepare: The parent or the child is missing; nothing to add."), 2u);
    // A node hung below its own descendant would leave the tree.
    EXPECT_FALSE(MODCMD::executeNodeAddChild(model.get(), a, p1));
    EXPECT_TRUE(log.contains("NodeAddChild::prepare: A node cannot be moved below itself."));
    EXPECT_FALSE(MODCMD::executeNodeAddChild(nullptr, p1, a));
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(eventLog.events().empty());
    EXPECT_EQ(stack()->count(), 1); // the redo step survives
    EXPECT_EQ(stack()->index(), 0);

    // Run without the model's check, the command does nothing and still tells the listeners.
    MODCMD::NodeAddChild direct;
    direct.setModel(model);
    // The child stays unset, so neither redo nor undo has anything to move; each still sends one
    // event.
    direct.setParent(p1);
    direct.redo();
    direct.undo();
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0, 0}));
}

TEST_F(NodeCommands, ReparentMovesInOrderAndUndoesToEachFormerPlace)
{
    const std::string before = tree();
    // The nodes come from two parents and not in tree order; the target must take them in the
    // order of the list.
    ASSERT_TRUE(MODCMD::executeNodeReparent(model.get(), target, {c, a, d}));
    ASSERT_EQ(target->getNChildren(), 3u);
    EXPECT_EQ(target->getChild(0), c);
    EXPECT_EQ(target->getChild(1), a);
    EXPECT_EQ(target->getChild(2), d);
    EXPECT_EQ(p1->getNChildren(), 1u);
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0, 2}));
    // Only b is left in p1, so the order of the undo matters: c cannot return to index 2 before a
    // is back at index 0.
    EXPECT_TRUE(undoesAndRedoes(before, tree()));
}

TEST_F(NodeCommands, ReparentSkipsNodesWithoutParentAndPairsTheRestRightly)
{
    const std::string before = tree();
    OSG::NodeRecPtr loose = makeNamedGroup("loose");
    {
        VyrTest::LogCapture log;
        // Two entries that cannot be moved stand before and between two that can. Former parents
        // stored without regard to the gaps would be paired with the wrong nodes on undo.
        MODCMD::executeNodeReparent(model.get(), target, {loose, b, nullptr, d});
        EXPECT_EQ(log.count("NodeReparent::applyRedoChanges: Getting ParentNode during Drag and Drop failed"), 2u);
    }
    EXPECT_EQ(loose->getParent(), nullptr);
    EXPECT_EQ(target->getNChildren(), 2u);
    // The second round shows that a redo leaves the stored places right: entries added again on
    // each redo would break the next undo.
    for (int round = 0; round < 2; ++round) {
        VyrTest::LogCapture log;
        stack()->undo();
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(loose->getParent(), nullptr); // not given the parent of another node
        EXPECT_TRUE(log.contains("NodeReparent::applyUndoChanges: Getting currentNode failed during undo()-command"));
        stack()->redo();
        EXPECT_EQ(b->getParent(), target);
        EXPECT_EQ(d->getParent(), target);
    }
}

TEST_F(NodeCommands, ReparentRefusesMovesBelowTheMovedNode)
{
    const std::string before = tree();
    VyrTest::LogCapture log;
    // a is a child of p1, so hanging p1 below it would cut both off from the scene in a loop. That
    // entry is skipped, and d from the same list is still moved.
    MODCMD::executeNodeReparent(model.get(), a, {p1, d});
    EXPECT_TRUE(log.contains("NodeReparent::applyRedoChanges: A node cannot be moved below itself."));
    EXPECT_EQ(p1->getParent(), model->getSceneNode());
    EXPECT_EQ(d->getParent(), a);
    stack()->undo();
    EXPECT_EQ(tree(), before);

    // The undone step still counts, so the refused calls below may neither add a step nor drop
    // this one.
    const int steps = stack()->count();
    EXPECT_FALSE(MODCMD::executeNodeReparent(model.get(), nullptr, {a}));
    EXPECT_TRUE(log.contains("NodeReparent::prepare: Invalid new parent."));
    EXPECT_FALSE(MODCMD::executeNodeReparent(model.get(), target, {}));
    // All three entries fail: p1 lies above a, the fresh group has no parent and the last is null.
    // One usable node would be enough for the command to run, as in the first call.
    EXPECT_FALSE(MODCMD::executeNodeReparent(model.get(), a, {p1, makeNamedGroup("loose"), nullptr}));
    // The empty list and the list without a usable node end in the same message, hence two.
    EXPECT_EQ(log.count("NodeReparent::prepare: None of the nodes can be moved."), 2u);
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(stack()->count(), steps);
    EXPECT_FALSE(MODCMD::executeNodeReparent(nullptr, target, {a}));
}

TEST_F(NodeCommands, ReparentAccessors)
{
    MODCMD::NodeReparent command;
    EXPECT_EQ(command.text(), "Reparent Node");
    command.setNewParent(target);
    command.setNodes({a, b});
    EXPECT_EQ(command.getNewParent(), target);
    // The list keeps the given order, which is also the order in which a run hangs the nodes under
    // the new parent.
    EXPECT_EQ(command.getNodes(), (std::vector<OSG::NodeRecPtr>{a, b}));
}

} // namespace
