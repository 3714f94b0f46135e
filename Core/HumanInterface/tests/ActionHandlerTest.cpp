/*
 * Checks that the dispatch calls of a plain handler return false, and that those of a subclass
 * reach the matching override with id and position unchanged. Recorder logs a call as one line of
 * text and accepts it, so a single comparison of the log covers the operation, its arguments and
 * the order of the calls. The last test pins the order of the constructor arguments of an action
 * description.
 */
#include "ActionHandler.h"
#include "ActionDescription.h"

#include <QEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ActionHandler, BaseDeclinesEveryAction)
{
    HI::ActionHandler handler("Plain");
    QEvent event(QEvent::MouseButtonPress);
    EXPECT_EQ(handler.getName(), "Plain");
    EXPECT_FALSE(handler.dispatchAction(0, 1, 2, &event));
    EXPECT_FALSE(handler.dispatchStartAction(0, 1, 2, &event));
    EXPECT_FALSE(handler.dispatchInAction(0, 1, 2, &event));
    EXPECT_FALSE(handler.dispatchEndAction(0, 1, 2, &event));
}

class Recorder : public HI::ActionHandler
{
public:
    Recorder()
        : HI::ActionHandler("Recorder")
    {}
    bool handleAction(int id, int x, int y, QEvent*) override { return record("action", id, x, y); }
    bool startAction(int id, int x, int y, QEvent*) override { return record("start", id, x, y); }
    bool inAction(int id, int x, int y, QEvent*) override { return record("in", id, x, y); }
    bool endAction(int id, int x, int y, QEvent*) override { return record("end", id, x, y); }

    std::vector<std::string> calls;

private:
    // Builds lines such as "action 3 10,20"; the constant true is what the dispatch calls are
    // expected to hand back.
    bool record(const char* what, int id, int x, int y)
    {
        calls.push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(x) + ","
                        + std::to_string(y));
        return true;
    }
};

TEST(ActionHandler, DispatchForwardsToTheHandlingOperation)
{
    Recorder recorder;
    EXPECT_TRUE(recorder.dispatchAction(3, 10, 20, nullptr));
    EXPECT_TRUE(recorder.dispatchStartAction(1, 1, 1, nullptr));
    EXPECT_TRUE(recorder.dispatchInAction(1, 2, 2, nullptr));
    EXPECT_TRUE(recorder.dispatchEndAction(1, 3, 3, nullptr));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"action 3 10,20", "start 1 1,1", "in 1 2,2", "end 1 3,3"}));
}

TEST(ActionDescription, ArgumentOrderIdNameModeHandler)
{
    Recorder recorder;
    const HI::ActionDescription description(10, "TraverseSelectionToNextGeoNode", HI::ActionDescription::Continuous,
                                            &recorder);
    EXPECT_EQ(description.id, 10);
    EXPECT_EQ(description.name, "TraverseSelectionToNextGeoNode");
    // The mode is compared with the number 1, so a changed value of Continuous fails here too.
    EXPECT_EQ(description.mode, 1);
    EXPECT_EQ(description.handler, &recorder);
}

} // namespace
