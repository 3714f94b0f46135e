/*
 * Checks the handler list outside a dispatch: double and unknown registrations, reordering and
 * lookup by name. The order is compared as a list of names, and errors are read back from the
 * captured log. No event is sent, so the handlers need no calls vector.
 */
#include "EventSystem.h"
#include "LogCapture.h"
#include "RecordingHandler.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> names(const EventSystem& system)
{
    std::vector<std::string> result;
    for (EventHandler* h : system.getHandlers())
        result.push_back(h->getName());
    return result;
}

using Names = std::vector<std::string>;

TEST(HandlerList, DoubleRegistrationLogsOnceAndKeepsOneEntry)
{
    VyrTest::LogCapture capture;
    EventSystem system;
    {
        RecordingHandler a(&system, "A", 1, nullptr);
        // The constructor has registered the handler already, so this second call is the one that
        // logs.
        system.registerHandler(&a);
        EXPECT_EQ(capture.count("EventHandler A 0x"), 1u);
        EXPECT_TRUE(capture.contains(" already registered.\n"));
        EXPECT_EQ(system.getHandlers().size(), 1u);
    }
    // The destructor removes the single entry. A second entry would have stayed behind as a
    // dangling pointer.
    EXPECT_TRUE(system.getHandlers().empty());
    EXPECT_FALSE(capture.contains("not found"));
}

TEST(HandlerList, DeregisteringUnknownHandlerLogs)
{
    VyrTest::LogCapture capture;
    EventSystem system, other;
    // Registered with the other system, so the first one does not know it, while the destructor
    // still finds its entry.
    RecordingHandler a(&other, "A", 1, nullptr);
    system.deregisterHandler(&a);
    EXPECT_TRUE(capture.contains("ERROR"));
    EXPECT_TRUE(capture.contains(" not found and not deregistered.\n"));
}

TEST(HandlerList, MoveHandler)
{
    EventSystem system;
    RecordingHandler a(&system, "A", 1, nullptr), b(&system, "B", 1, nullptr), c(&system, "C", 1, nullptr),
        d(&system, "D", 1, nullptr);
    EventSystem elsewhere;
    RecordingHandler stranger(&elsewhere, "X", 1, nullptr);

    // Without a reference the handler moves one place: B is erased at 1 and inserted at 2, behind
    // C.
    EXPECT_TRUE(system.moveHandler(EventSystem::After, &b));
    EXPECT_EQ(names(system), (Names{"A", "C", "B", "D"}));
    EXPECT_TRUE(system.moveHandler(EventSystem::Before, &c));
    EXPECT_EQ(names(system), (Names{"C", "A", "B", "D"}));
    EXPECT_TRUE(system.moveHandler(EventSystem::Before, &c)); // first already
    EXPECT_EQ(names(system), (Names{"C", "A", "B", "D"}));
    // Already before the reference: nothing moves.
    EXPECT_TRUE(system.moveHandler(EventSystem::Before, &a, &d));
    EXPECT_EQ(names(system), (Names{"C", "A", "B", "D"}));
    // D comes from index 3 and takes A's index 1, which pushes A and B up by one.
    EXPECT_TRUE(system.moveHandler(EventSystem::Before, &d, &a));
    EXPECT_EQ(names(system), (Names{"C", "D", "A", "B"}));
    EXPECT_TRUE(system.moveHandler(EventSystem::After, &c, &a));
    EXPECT_EQ(names(system), (Names{"D", "A", "C", "B"}));
    // B at 3 stays where it is although C lies between it and A.
    EXPECT_TRUE(system.moveHandler(EventSystem::After, &b, &a)); // already after
    EXPECT_EQ(names(system), (Names{"D", "A", "C", "B"}));
    // The order between these two moves is B, D, A, C.
    EXPECT_TRUE(system.moveHandler(EventSystem::First, &b));
    EXPECT_TRUE(system.moveHandler(EventSystem::Last, &a));
    EXPECT_EQ(names(system), (Names{"B", "D", "C", "A"}));
    // A handler given as its own reference counts as success and is caught before the erase, after
    // which the reference could no longer be found.
    EXPECT_TRUE(system.moveHandler(EventSystem::Before, &c, &c));
    EXPECT_EQ(names(system), (Names{"B", "D", "C", "A"}));

    // These three calls are refused before the list is touched, so the order checked below is the
    // earlier one.
    EXPECT_FALSE(system.moveHandler(EventSystem::First, nullptr));
    EXPECT_FALSE(system.moveHandler(EventSystem::First, &stranger));
    EXPECT_FALSE(system.moveHandler(EventSystem::Before, &a, &stranger));
    EXPECT_EQ(names(system), (Names{"B", "D", "C", "A"}));
}

TEST(HandlerList, FindHandlerBySubstring)
{
    EventSystem system;
    RecordingHandler first(&system, "InputMapper ('Selection')", 1, nullptr);
    RecordingHandler drop(&system, "DropEventHelper", 2, nullptr);
    EXPECT_EQ(system.findHandler("Drop"), &drop);
    // An empty string is found in any name, so the handler registered first is returned.
    EXPECT_EQ(system.findHandler(""), &first);
    EXPECT_EQ(system.findHandler("missing"), nullptr);
}

} // namespace
