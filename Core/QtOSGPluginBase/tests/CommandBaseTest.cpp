// The command base: its model held weakly, and the model events after every redo and undo.

#include "ModelTestSupport.h"

#include "LogCapture.h"
#include "ModelCommand.h"

#include <QUndoStack>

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

} // namespace
