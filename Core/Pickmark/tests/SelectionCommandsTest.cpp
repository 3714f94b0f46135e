// The add and remove selection commands: what redo and undo make of the selection, the one model
// event they post each time, and a command whose model is gone.

#include "PickmarkTestSupport.h"

#include "SelectedNodesAdd.h"
#include "SelectedNodesRemove.h"

#include <gtest/gtest.h>

namespace {

using namespace PickmarkTest;

class SelectionCommands : public ::testing::Test
{
protected:
    SelectionCommands()
    {
        a = geometry("A");
        b = geometry("B");
        model.getSceneNode()->addChild(a);
        model.getSceneNode()->addChild(b);
    }

    ModelOnItsOwn m;
    // Bound to the model inside m, so m has to stay declared before it: members are initialised in
    // the order of their declaration.
    IOSGModel& model = *m.model;
    OSG::NodeRecPtr a, b;
};

TEST_F(SelectionCommands, AddRedoUndoRedo)
{
    // Set directly, not by a command: the stack count and the event log below show that this adds
    // neither an undo step nor an event.
    model.setSelectedNodes(setOf({b}));
    ASSERT_TRUE(MODCMD::executeSelectedNodesAdd(&model, setOf({a})));
    EXPECT_EQ(m.selection().size(), 2u);
    EXPECT_EQ(m.stack().count(), 1);
    EXPECT_EQ(m.stack().text(0), "Add Nodes to Selection");
    EXPECT_EQ(m.log.kinds, (std::vector<unsigned>{2}));

    // Emptied so that the next comparison sees the events of the undo alone.
    m.log.kinds.clear();
    m.stack().undo();
    EXPECT_EQ(m.selection().size(), 1u);
    EXPECT_NE(m.selection().find(b), m.selection().end());
    EXPECT_EQ(m.log.kinds, (std::vector<unsigned>{2}));

    m.log.kinds.clear();
    m.stack().redo();
    EXPECT_EQ(m.selection().size(), 2u);
    EXPECT_EQ(m.log.kinds, (std::vector<unsigned>{2}));
}

TEST_F(SelectionCommands, RemoveRedoUndo)
{
    model.setSelectedNodes(setOf({a, b}));
    ASSERT_TRUE(MODCMD::executeSelectedNodesRemove(&model, setOf({a})));
    SetOfNodes after = m.selection();
    EXPECT_EQ(after.size(), 1u);
    EXPECT_NE(after.find(b), after.end());
    EXPECT_EQ(m.stack().text(0), "Remove Nodes from Selection");
    EXPECT_EQ(m.log.kinds, (std::vector<unsigned>{2}));

    m.log.kinds.clear();
    m.stack().undo();
    EXPECT_EQ(m.selection().size(), 2u);
    EXPECT_EQ(m.log.kinds, (std::vector<unsigned>{2}));
}

// Undo gives back the selection as it was before the latest redo, also what the redo did not touch.
TEST_F(SelectionCommands, UndoRestoresTheSelectionOfTheLatestRedo)
{
    model.setSelectedNodes(setOf({b}));
    MODCMD::executeSelectedNodesAdd(&model, setOf({a}));
    m.stack().undo();
    model.setSelectedNodes(SetOfNodes()); // changed behind the stack's back
    // This redo starts from the empty selection and leaves {a}. The undo after it therefore
    // returns to the empty set, not to {b}, the selection before the first run.
    m.stack().redo();
    EXPECT_EQ(m.selection().size(), 1u);
    m.stack().undo();
    EXPECT_TRUE(m.selection().empty());
}

TEST_F(SelectionCommands, AddingSelectedAndRemovingUnselectedNodesIsHarmless)
{
    model.setSelectedNodes(setOf({a}));
    MODCMD::executeSelectedNodesAdd(&model, setOf({a}));
    EXPECT_EQ(m.selection().size(), 1u);
    MODCMD::executeSelectedNodesRemove(&model, setOf({b}));
    EXPECT_EQ(m.selection().size(), 1u);
    // Both commands are on the stack although neither changed the selection: a command without
    // effect still takes an undo step.
    EXPECT_EQ(m.stack().count(), 2);
}

TEST_F(SelectionCommands, NodesCanBeSetAndRead)
{
    MODCMD::SelectedNodesAdd add;
    EXPECT_EQ(add.text(), "Add Nodes to Selection");
    EXPECT_TRUE(add.getNodes().empty());
    add.setNodes(setOf({a, b}));
    const SetOfNodes& own = add.getNodes();
    EXPECT_EQ(own.size(), 2u);
    MODCMD::SelectedNodesRemove remove(setOf({a}));
    EXPECT_TRUE(remove.isUndoable());
    EXPECT_EQ(remove.getNodes().size(), 1u);
}

TEST_F(SelectionCommands, DoNothingWithoutTheirModel)
{
    MODCMD::SelectedNodesAdd add(setOf({a}));
    MODCMD::SelectedNodesRemove remove(setOf({a}));
    {
        // The scope ends before the commands are used and destroys in reverse order: the model
        // handle, the recorder, then the event system. The commands outlive all three, and the
        // test relies on setModel not keeping the model alive.
        EventSystem events;
        ModelEventKinds log(&events);
        std::shared_ptr<IOSGModel> gone = OSGModel::create(nullptr, &events, "gone", boost::uuids::uuid{});
        add.setModel(gone);
        remove.setModel(gone);
    }
    add.redo();
    add.undo();
    remove.redo();
    remove.undo();
    EXPECT_FALSE(add.afterRedo());
    EXPECT_FALSE(remove.afterUndo());
    // m.log listens to the fixture's own event system, so it would catch a command that fell back
    // on the fixture's model, not events of the model that is gone.
    EXPECT_TRUE(m.log.kinds.empty());
}

TEST_F(SelectionCommands, WithoutAModelNothingIsCreated)
{
    // A null model is answered with false, where the same call with a model gives true.
    EXPECT_FALSE(MODCMD::executeSelectedNodesAdd(nullptr, setOf({a})));
    EXPECT_FALSE(MODCMD::executeSelectedNodesRemove(nullptr, setOf({a})));
}

} // namespace
