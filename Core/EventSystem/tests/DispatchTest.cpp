/*
 * Checks which handlers a dispatch asks and in what order, above all when the list changes during
 * the walk. Each handler adds its name to the shared calls vector before it runs its onEvent
 * action, so the vector shows the order of asking. The system is declared before its handlers,
 * because their destructors still deregister from it.
 */
#include "EventSystem.h"
#include "RecordingHandler.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Calls = std::vector<std::string>;

TEST(Dispatch, MaskSelectsHandlers)
{
    EventSystem system;
    Calls calls;
    RecordingHandler model(&system, "model", EventType::Model, &calls);
    RecordingHandler both(&system, "both", EventType::Model | EventType::Pipeline, &calls);
    RecordingHandler none(&system, "none", 0, &calls);
    RecordingHandler input(&system, "input", EventType::Input, &calls);

    Event event{EventType::Model};
    // Masks 16 and 16 | 256 share bit 16 with the event, masks 0 and 1 do not. The result is false
    // although two handlers were asked, as neither answered true.
    EXPECT_FALSE(system.dispatch(event));
    EXPECT_EQ(calls, (Calls{"model", "both"}));
}

TEST(Dispatch, FirstHandlerAnsweringTrueEndsTheWalk)
{
    EventSystem system;
    Calls calls;
    RecordingHandler a(&system, "A", 16, &calls);
    RecordingHandler b(&system, "B", 16, &calls, true);
    RecordingHandler c(&system, "C", 16, &calls);
    Event event{16};
    EXPECT_TRUE(system.dispatch(event));
    EXPECT_EQ(calls, (Calls{"A", "B"}));
}

TEST(Dispatch, HandlerRemovingItselfKeepsTheWalkValid)
{
    EventSystem system;
    Calls calls;
    RecordingHandler a(&system, "A", 1, &calls);
    auto b = std::make_unique<RecordingHandler>(&system, "B", 1, &calls);
    RecordingHandler c(&system, "C", 1, &calls);
    // The destructor deregisters B while B is being asked: current drops from 1 to 0, and the walk
    // goes on at index 1, where C now stands.
    b->onEvent = [&] { b.reset(); };
    Event event{1};
    system.dispatch(event);
    EXPECT_EQ(calls, (Calls{"A", "B", "C"}));
    EXPECT_EQ(system.getHandlers().size(), 2u);
}

TEST(Dispatch, RemovingEarlierOrLaterHandlersDuringDispatch)
{
    EventSystem system;
    Calls calls;
    auto a = std::make_unique<RecordingHandler>(&system, "A", 1, &calls);
    RecordingHandler b(&system, "B", 1, &calls);
    auto c = std::make_unique<RecordingHandler>(&system, "C", 1, &calls);
    RecordingHandler d(&system, "D", 1, &calls);
    // Runs with current at 1. Erasing A lowers it to 0 and leaves B, C, D; erasing C at index 1
    // does not touch it, so D is next.
    b.onEvent = [&] {
        a.reset();
        c.reset();
    };
    Event event{1};
    system.dispatch(event);
    EXPECT_EQ(calls, (Calls{"A", "B", "D"}));
}

TEST(Dispatch, HandlerRegisteredDuringDispatchIsAsked)
{
    EventSystem system;
    Calls calls;
    std::unique_ptr<RecordingHandler> late;
    RecordingHandler a(&system, "A", 1, &calls);
    a.onEvent = [&] {
        if (!late)
            late = std::make_unique<RecordingHandler>(&system, "late", 1, &calls);
    };
    Event event{1};
    // The loop reads the list size anew at each step and so reaches the entry appended at index 1.
    system.dispatch(event);
    EXPECT_EQ(calls, (Calls{"A", "late"}));
}

TEST(Dispatch, NestedDispatchesKeepTheirOwnWalks)
{
    EventSystem system;
    Calls calls;
    RecordingHandler outer(&system, "outer", 1, &calls);
    auto victim = std::make_unique<RecordingHandler>(&system, "victim", 1 | 2, &calls);
    RecordingHandler inner(&system, "inner", 2, &calls);
    RecordingHandler tail(&system, "tail", 1, &calls);
    // The nested walk stands at 2 and the outer one at 0, so erasing index 1 lowers only the
    // nested position. The outer walk then skips "inner", whose mask 2 does not match, and asks
    // "tail".
    inner.onEvent = [&] { victim.reset(); };
    outer.onEvent = [&] {
        Event nested{2};
        system.dispatch(nested);
    };
    Event event{1};
    system.dispatch(event);
    // The nested walk removes "victim" before the outer walk reaches it.
    EXPECT_EQ(calls, (Calls{"outer", "victim", "inner", "tail"}));
}

} // namespace
