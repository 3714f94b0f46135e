/*
 * Drives an InputMapper with Qt events and checks which action callbacks it makes. An event is
 * turned into a QtEventRecord, dispatched through the EventSystem to the mapper, compared there
 * with the bindings, and ends up as a line in the ActionRecorder. Actions of mode 0 show up as
 * "action", those of mode 1 as "start", "in" and "end". The result of a dispatch tells whether the
 * event was taken, which is not the same as whether a callback ran, so the tests check both.
 */
#include "EventSystem.h"
#include "HIInputMapper.h"
#include "InputTestSupport.h"
#include "LogCapture.h"
#include "QtEventClassifier.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

using HI::ActionDescription;
using HI::InputEvent;
using HI::InputMapper;
using Strings = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so the kept press, the position and the recorded
// calls start afresh. Within one test they carry over from event to event, and the order of the
// calls matters.
class InputMapperTest : public ::testing::Test
{
protected:
    // A mapper watching `widget` with the given (mode, primary binding) actions, ids 0, 1, ...
    InputMapper& makeMapper(const std::vector<std::pair<int, InputEvent>>& actions, QObject* watched = nullptr)
    {
        // Every description names the same recorder as its handler. This matters for the loop
        // below, which pairs actions and bindings by position: a description dropped for a foreign
        // handler would shift all later bindings.
        std::vector<ActionDescription> descriptions;
        for (std::size_t i = 0; i < actions.size(); ++i)
            descriptions.emplace_back(static_cast<int>(i), "action" + std::to_string(i), actions[i].first, &recorder);
        // On a second call the new mapper is built before the old one is destroyed, so both exist
        // for a moment; no event is sent in between.
        mapper = std::make_unique<InputMapper>(&events, watched, &recorder, descriptions);
        auto it = mapper->getMapping().actions.begin();
        for (const auto& action : actions)
            (it++)->primary = action.second;
        return *mapper;
    }

    // Dispatches a Qt event as the render view's filter does.
    bool send(QEvent&& event, QObject* watched = nullptr)
    {
        // False can mean that the event was not turned into a record or that no handler took it;
        // the tests cannot tell the two apart by the result. A null `watched` means the fixture's
        // own widget, not an event without a source.
        QtEventRecord record;
        record.type = EventType::Input;
        if (!fillQtInputEvent(watched ? watched : &widget, &event, record))
            return false;
        return events.dispatch(record);
    }

    // The button is given both as the one that changed and as held, as Qt reports a press.
    bool press(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        return send(QMouseEvent(QEvent::MouseButtonPress, pos, button, button, Qt::NoModifier));
    }
    // Pass Qt::NoButton for a hover; this is also how the tests tell the mapper that no button is
    // held any more.
    bool move(QPoint pos, Qt::MouseButtons held = Qt::LeftButton)
    {
        return send(QMouseEvent(QEvent::MouseMove, pos, Qt::NoButton, held, Qt::NoModifier));
    }
    // No button is reported as held here, since Qt leaves the released one out of the held set. A
    // running drag is ended on that ground.
    bool release(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        return send(QMouseEvent(QEvent::MouseButtonRelease, pos, button, Qt::NoButton, Qt::NoModifier));
    }
    bool key(QEvent::Type type, int code, bool autoRepeat = false)
    {
        return send(QKeyEvent(type, code, Qt::NoModifier, QString(), autoRepeat));
    }

    VyrTest::LogCapture log;
    EventSystem events;
    QObject widget;
    // Its `calls` hold kind, id and position, as in "start 0 10,10", while kinds() leaves the
    // position out. Setting `answers` for a kind decides what that callback returns, and so
    // whether the action accepts.
    ActionRecorder recorder;
    // Declared last, so it is destroyed first, while the event system, widget and recorder it was
    // given still exist.
    std::unique_ptr<InputMapper> mapper;
};

// An action that names another handler is dropped with one log message, and the others keep their
// order. The mapper lives in an inner block so that the final check can see it leave the event
// system on destruction.
TEST_F(InputMapperTest, RegistersUnderTheHandlerNameAndKeepsOnlyItsOwnActions)
{
    ActionRecorder other("Other");
    const std::vector<ActionDescription> descriptions = {
        {0, "mine", 0, &recorder}, {1, "foreign", 0, &other}, {2, "also mine", 1, &recorder}};
    {
        InputMapper mapper(&events, nullptr, &recorder, descriptions);
        EXPECT_EQ(mapper.getName(), "InputMapper ('Recorder')");
        EXPECT_EQ(mapper.getEventMask(), 1u);
        EXPECT_EQ(events.getHandlers(), (std::vector<EventHandler*>{&mapper}));
        const auto actions = mapper.getActions();
        ASSERT_EQ(actions.size(), 2u);
        EXPECT_EQ(actions.front().name, "mine");
        EXPECT_EQ(actions.back().name, "also mine");
        EXPECT_EQ(actions.back().mode, 1);
        EXPECT_TRUE(actions.back().primary.isEmpty());
        EXPECT_TRUE(actions.back().secondary.isEmpty());
        EXPECT_EQ(log.count("actionHandler is different."), 1u);
    }
    EXPECT_TRUE(events.getHandlers().empty());
}

TEST_F(InputMapperTest, WatchedObjectFiltersEvents)
{
    QObject otherWidget;
    makeMapper({{0, binding(HI::MouseWheelUp)}}, &widget);
    // Builds a new event for each call, because send() takes a temporary.
    auto wheelUp = [] {
        return QWheelEvent(QPointF(1, 1), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
    };
    EXPECT_FALSE(send(wheelUp(), &otherWidget));
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(send(wheelUp(), &widget));
    EXPECT_EQ(recorder.calls, Strings{"action 0 1,1"});

    // Without a watched object, events of every object count.
    makeMapper({{0, binding(HI::MouseWheelUp)}});
    EXPECT_TRUE(send(wheelUp(), &otherWidget));
    // The recorder outlives the change of mapper, so this is one call from the first mapper and
    // one from the second.
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(InputMapperTest, LeftDragStartsContinuesAndEndsAtTheRelease)
{
    makeMapper({{1, binding(HI::MouseDrag, Qt::LeftButton)}});
    EXPECT_TRUE(press({10, 10}));
    EXPECT_TRUE(move({12, 13}));
    EXPECT_TRUE(move({15, 16}));
    // The hold check ends the drag at the release; the release itself finds nothing running.
    EXPECT_FALSE(release({20, 20}));
    // The end carries 20,20 and not the 15,16 of the last move, so the mapper must take over the
    // new position before it ends the drag.
    EXPECT_EQ(recorder.calls, (Strings{"start 0 10,10", "in 0 12,13", "in 0 15,16", "end 0 20,20"}));

    // Hovering afterwards reaches nothing.
    EXPECT_FALSE(move({30, 30}, Qt::NoButton));
    EXPECT_EQ(recorder.calls.size(), 4u);
}

// A press is recorded as the start of a drag, so it does not match a click binding and is not
// taken. The click exists only once the release is compared with the press.
TEST_F(InputMapperTest, PlainClickFiresOnlyOnAReleaseAtThePress)
{
    makeMapper({{0, binding(HI::MouseClick, Qt::LeftButton)}});
    EXPECT_FALSE(press({5, 5}));
    EXPECT_TRUE(release({5, 5}));
    EXPECT_EQ(recorder.calls, Strings{"action 0 5,5"});

    EXPECT_FALSE(press({5, 5}));
    EXPECT_FALSE(release({6, 5})); // a drag end
    EXPECT_EQ(recorder.calls.size(), 1u);
}

// Only the first press is held back. The auto-repeated release, the auto-repeated press and the
// real release each fire, which makes three calls for four events.
TEST_F(InputMapperTest, PlainKeyFiresAtAutoRepeatsAndRelease)
{
    makeMapper({{0, binding(HI::Key, 0, Qt::Key_F)}});
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_F)); // taken, waits for the release
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(key(QEvent::KeyRelease, Qt::Key_F, true));
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_F, true));
    EXPECT_TRUE(key(QEvent::KeyRelease, Qt::Key_F));
    EXPECT_EQ(recorder.kinds(), (Strings{"action 0", "action 0", "action 0"}));
}

// An auto-repeated release is progress, not an end. If it counted as the end, the action would
// stop and start again at each repeat while the key is held down.
TEST_F(InputMapperTest, ContinuousKeyRunsWhileTheKeyIsHeld)
{
    makeMapper({{1, binding(HI::Key, 0, Qt::Key_W)}});
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_W));
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_W, true));
    EXPECT_TRUE(key(QEvent::KeyRelease, Qt::Key_W, true));
    key(QEvent::KeyRelease, Qt::Key_W);
    EXPECT_EQ(recorder.kinds(), (Strings{"start 0", "in 0", "in 0", "end 0"}));
}

TEST_F(InputMapperTest, TwoActionsOnOneInputFireInListOrder)
{
    makeMapper({{0, binding(HI::MouseWheelDown)}, {0, binding(HI::MouseWheelUp)}, {0, binding(HI::MouseWheelDown)}});
    // Both matching actions decline, yet both are asked: a refusal by action 0 must not keep the
    // event from action 2. Only the overall result becomes false.
    recorder.answers["action"] = false;
    EXPECT_FALSE(send(QWheelEvent(QPointF(2, 3), QPointF(), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false)));
    EXPECT_EQ(recorder.calls, (Strings{"action 0 2,3", "action 2 2,3"}));

    // One taker is enough to take the event.
    auto& actions = mapper->getMapping().actions;
    // Action 0 can now be reached through its secondary binding alone, so its next call shows that
    // both bindings are searched. The recorder is not cleared, hence the first two entries of the
    // final list come from the earlier event.
    actions.front().primary = InputEvent();
    actions.front().secondary = binding(HI::MouseWheelUp);
    recorder.answers["action"] = true;
    EXPECT_TRUE(send(QWheelEvent(QPointF(2, 3), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                 Qt::NoScrollPhase, false)));
    EXPECT_EQ(recorder.kinds(), (Strings{"action 0", "action 2", "action 0", "action 1"}));
}

// Whether a start is retried depends on what the next record contains. A move stores no button, so
// it does not equal the left-drag binding and cannot start the drag. An auto-repeated key press
// still carries its key, matches the binding and gets another chance.
TEST_F(InputMapperTest, DeclinedStartIsRetriedByTheNextMatchingProgress)
{
    makeMapper({{1, binding(HI::MouseDrag, Qt::LeftButton)}, {1, binding(HI::Key, 0, Qt::Key_K)}});
    recorder.answers["start"] = false;
    EXPECT_FALSE(press({1, 1}));
    EXPECT_FALSE(move({2, 2})); // not running: the moves do not reach it
    EXPECT_EQ(recorder.calls, Strings{"start 0 1,1"});
    release({2, 2});

    recorder.calls.clear();
    key(QEvent::KeyPress, Qt::Key_K);
    recorder.answers["start"] = true;
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_K, true)); // an in-progress event retries the start
    // The last two entries come from a single event: once the retried start is accepted, the same
    // event is also delivered as progress.
    EXPECT_EQ(recorder.kinds(), (Strings{"start 1", "start 1", "in 1"}));
}

// An action stops only when its end is accepted. With the answer false, the release and the move
// to (3, 3) each send an end in vain; the move to (4, 4) gets it accepted, and the move to (5, 5)
// adds nothing. That makes three ends in all.
TEST_F(InputMapperTest, DeclinedEndKeepsTheActionRunning)
{
    makeMapper({{1, binding(HI::MouseDrag, Qt::LeftButton)}});
    recorder.answers["end"] = false;
    press({1, 1});
    release({1, 1});
    move({3, 3}, Qt::NoButton); // still running, so the hold check tries again
    recorder.answers["end"] = true;
    move({4, 4}, Qt::NoButton);
    move({5, 5}, Qt::NoButton);
    EXPECT_EQ(recorder.kinds(), (Strings{"start 0", "end 0", "end 0", "end 0"}));
}

TEST_F(InputMapperTest, EmptyInputLeavesTheStateAlone)
{
    makeMapper({{0, binding(HI::MouseClick, Qt::LeftButton)}, {0, binding(HI::MouseWheelUp)}});
    press({3, 3});
    // Neither a wheel without delta nor a tablet event is an input; the kept press and position stay.
    EXPECT_FALSE(send(QWheelEvent(QPointF(40, 40), QPointF(), QPoint(), QPoint(0, 0), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false)));
    EXPECT_FALSE(
        send(QTabletEvent(QEvent::TabletPress, QPointF(50, 50), QPointF(50, 50), QTabletEvent::Stylus,
                          QTabletEvent::Pen, 0.5, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton, Qt::LeftButton)));
    // Triggering by id reports the kept position, so 3,3 proves that neither 40,40 nor 50,50 was
    // stored. The release afterwards is a click only if the press was kept as well.
    mapper->triggerAction(1);
    EXPECT_EQ(recorder.calls, Strings{"action 1 3,3"});
    EXPECT_TRUE(release({3, 3}));
    EXPECT_EQ(recorder.calls.back(), "action 0 3,3");
}

// Once an action is bound to touch, mouse presses, releases and moves are reported as taken
// without any callback. Touch events themselves still reach the action.
TEST_F(InputMapperTest, TouchBindingClaimsAllPointerInput)
{
    makeMapper({{0, binding(HI::MouseWheelUp)}, {1, binding(HI::Touch)}});
    EXPECT_TRUE(press({1, 1}));
    EXPECT_TRUE(release({1, 1}));
    EXPECT_TRUE(move({2, 2}, Qt::NoButton));
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_A)); // keys are not claimed
    EXPECT_TRUE(recorder.calls.empty());

    EXPECT_TRUE(send(QTouchEvent(QEvent::TouchBegin)));
    EXPECT_TRUE(send(QTouchEvent(QEvent::TouchUpdate)));
    EXPECT_EQ(recorder.kinds(), (Strings{"start 1", "in 1"}));
}

// One action with a mode other than 0 or 1 must not stop the search: the second action on the same
// wheel step still fires and takes the event.
TEST_F(InputMapperTest, UnknownModeIsReportedAndSkipped)
{
    makeMapper({{7, binding(HI::MouseWheelUp)}, {0, binding(HI::MouseWheelUp)}});
    EXPECT_TRUE(send(QWheelEvent(QPointF(1, 1), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                 Qt::NoScrollPhase, false)));
    EXPECT_EQ(recorder.kinds(), Strings{"action 1"});
    EXPECT_TRUE(log.contains("Unknown action mode 7 detected."));
}

// An action needs no binding to be triggered by id. For mode 0 the trigger fires it at the last
// known position, here 4,4 from the move. For mode 1 it only ends a running action and does not
// start one.
TEST_F(InputMapperTest, TriggerByIdFiresOrEndsAndReportsUnknownIds)
{
    makeMapper({{0, InputEvent()}, {1, binding(HI::MouseDrag, Qt::LeftButton)}});
    move({4, 4}, Qt::NoButton);
    QEvent stale(QEvent::None);
    // Planted so that the null check below means something: the pointer must have been overwritten
    // by the callback.
    recorder.lastEvent = &stale;
    mapper->triggerAction(0); // outside an event: no stale event pointer
    EXPECT_EQ(recorder.lastEvent, nullptr);
    mapper->triggerAction(1); // not running: nothing to end
    press({4, 4});
    mapper->triggerAction(1);
    // The button is still held, but the drag was ended by the trigger, so this move must not add
    // an "in".
    move({5, 5});
    EXPECT_EQ(recorder.kinds(), (Strings{"action 0", "start 1", "end 1"}));
    EXPECT_EQ(recorder.calls.front(), "action 0 4,4");

    mapper->triggerAction(42);
    EXPECT_TRUE(log.contains("invalid action ID."));
}

} // namespace
