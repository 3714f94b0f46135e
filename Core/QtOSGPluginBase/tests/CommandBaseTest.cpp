// The command base: its model held weakly, and the model events after every redo and undo.

#include "ModelTestSupport.h"

#include "LogCapture.h"
#include "ModelCommand.h"

#include <QUndoStack>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using ModelTest::ModelFixture;

class Counting : public MODCMD::ModelCommand
{
public:
    bool isUndoable() override { return true; }
    void applyRedoChanges() override { ++redos; }
    void applyUndoChanges() override { ++undos; }
    int redos = 0;
    int undos = 0;
};

using CommandBase = ModelFixture;

TEST_F(CommandBase, RedoAndUndoPostContentThenSelection)
{
    auto* command = new Counting;
    EXPECT_EQ(command->text(), "Unknown");
    model->executeCommand(command);
    EXPECT_EQ(command->redos, 1);
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0, 2}));
    for (const ModelEvent& event : eventLog.events()) {
        EXPECT_TRUE(event.concerns(model->getId()));
        if (event.kind == 0) {
            EXPECT_EQ(event.value, 0u);
        }
    }
    eventLog.clear();
    stack()->undo();
    EXPECT_EQ(command->undos, 1);
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0, 2}));
    eventLog.clear();
    stack()->redo();
    EXPECT_EQ(command->redos, 2);
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0, 2}));
}

TEST_F(CommandBase, HoldsItsModelWeakly)
{
    Counting command;
    EventSystem otherEvents;
    ModelTest::ModelEventLog otherLog(&otherEvents);
    {
        std::shared_ptr<IOSGModel> other = OSGModel::create(nullptr, &otherEvents, "other", boost::uuids::uuid{});
        EXPECT_TRUE(command.setModel(other));
        EXPECT_EQ(command.getModel(), other);
        VyrTest::LogCapture log;
        EXPECT_FALSE(command.setModel(nullptr));
        EXPECT_TRUE(log.contains("ModelCommand::setModel: Invalid Model"));
        EXPECT_EQ(command.getModel(), other); // the earlier model stays
    }
    VyrTest::LogCapture log;
    command.redo();
    EXPECT_EQ(command.redos, 1);
    EXPECT_TRUE(log.contains("ModelCommand::getModel: Invalid Model"));
    EXPECT_TRUE(otherLog.events().empty());
    EXPECT_FALSE(command.afterUndo());
}

TEST_F(CommandBase, NotUndoableByDefault)
{
    class Plain : public MODCMD::ModelCommand
    {
    public:
        void applyRedoChanges() override {}
        void applyUndoChanges() override {}
    };
    model->executeCommand(new Counting);
    Plain plain;
    EXPECT_FALSE(plain.isUndoable());
    model->executeCommand(&plain);
    EXPECT_EQ(stack()->count(), 0);
}

// The slot of a virtual operation in the primary virtual table, read from a pointer to it as the
// Itanium C++ ABI (g++ and clang on Linux) lays it out: one plus the slot's byte offset, then the
// adjustment of `this`, which is 0 for the primary table.
template <class Member>
std::ptrdiff_t slotOf(Member member)
{
    static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t), "a pointer to a member function");
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof(words));
    EXPECT_EQ(words[0] % std::ptrdiff_t(sizeof(void*)), 1) << "not a virtual operation";
    EXPECT_EQ(words[1], 0) << "not in the primary table";
    return words[0] / std::ptrdiff_t(sizeof(void*));
}

// Commands of one deliverable are run by the model code of another, so the order of the command
// interfaces' virtual operations is part of the interface: QUndoCommand's four, then isUndoable,
// then the model-command operations, and what the model commands added after afterUndo.
TEST(CommandInterfaces, VirtualOperationsKeepTheirSlotOrder)
{
    using MODCMD::IModelCommand;
    struct Slot
    {
        const char* name;
        std::ptrdiff_t slot;
    };
    const std::vector<Slot> order = {
        {"undo", slotOf(&IModelCommand::undo)},
        {"redo", slotOf(&IModelCommand::redo)},
        {"id", slotOf(&IModelCommand::id)},
        {"mergeWith", slotOf(&IModelCommand::mergeWith)},
        {"isUndoable", slotOf(&ICommand::isUndoable)},
        {"setModel", slotOf(&IModelCommand::setModel)},
        {"getModel", slotOf(&IModelCommand::getModel)},
        {"applyRedoChanges", slotOf(&IModelCommand::applyRedoChanges)},
        {"afterRedo", slotOf(&IModelCommand::afterRedo)},
        {"applyUndoChanges", slotOf(&IModelCommand::applyUndoChanges)},
        {"afterUndo", slotOf(&IModelCommand::afterUndo)},
        {"keepsUndoHistory", slotOf(&IModelCommand::keepsUndoHistory)},
        {"prepare", slotOf(&IModelCommand::prepare)},
        {"heldBytes", slotOf(&IModelCommand::heldBytes)},
    };
    // The destructor's two entries (complete and deleting) come first.
    EXPECT_EQ(order.front().slot, 2);
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(order[i].slot, order[i - 1].slot + 1) << order[i].name << " does not follow " << order[i - 1].name;
}

} // namespace
