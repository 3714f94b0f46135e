/*
 * Sends hand-made records through a real EventSystem to the helper and to a counting handler
 * behind it. Drops must stop at the helper and be signalled, while other events move on. The
 * second test checks that the helper is registered exactly as long as it lives, whether deleted
 * directly or by its Qt parent.
 */
#include "DropEventHelper.h"
#include "EventSystem.h"
#include "QtEventClassifier.h"

#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A handler behind the helper that counts what reaches it.
class Counter : public EventHandler
{
public:
    Counter(EventSystem* system, unsigned mask)
        : EventHandler(system, "Counter", mask)
    {}
    bool handleEvent(Event&) override
    {
        ++calls;
        // Declining lets dispatch() return false unless the helper took the event.
        return false;
    }
    int calls = 0;
};

QtEventRecord recordOf(std::uint32_t type, QObject* watched, QEvent* event)
{
    QtEventRecord record;
    record.type = type;
    record.watched = watched;
    record.event = event;
    return record;
}

TEST(DropEventHelper, TakesDropsAndLetsOtherEventsPass)
{
    EventSystem system;
    DropEventHelper helper(&system);
    // Created after the helper, so it is offered an event second. Its mask also covers input
    // records, which the helper's does not.
    Counter later(&system, EventType::QtOther | EventType::Input);
    std::vector<const QDropEvent*> seen;
    QObject::connect(&helper, &DropEventHelper::newDropEvent, [&](const QDropEvent* drop) { seen.push_back(drop); });

    QObject watched;
    QMimeData mime;
    QDropEvent drop(QPointF(3, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QtEventRecord dropRecord = recordOf(EventType::QtOther, &watched, &drop);
    EXPECT_TRUE(system.dispatch(dropRecord));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], &drop);
    EXPECT_EQ(later.calls, 0); // dispatch stopped at the helper

    QResizeEvent resize(QSize(10, 10), QSize(5, 5));
    QtEventRecord resizeRecord = recordOf(EventType::QtOther, &watched, &resize);
    EXPECT_FALSE(system.dispatch(resizeRecord));
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(later.calls, 1);

    // Not the helper's type: a drop carried as an input record is never offered to it.
    QtEventRecord inputRecord = recordOf(EventType::Input, &watched, &drop);
    EXPECT_FALSE(system.dispatch(inputRecord));
    EXPECT_EQ(seen.size(), 1u);

    // A record without a Qt event is declined, not dereferenced.
    QtEventRecord empty = recordOf(EventType::QtOther, &watched, nullptr);
    // Called directly, since the null check belongs to the helper and not to dispatch().
    EXPECT_FALSE(helper.handleEvent(empty));
}

TEST(DropEventHelper, RegisteredForItsLifetime)
{
    EventSystem system;
    QObject owner;
    auto* helper = new DropEventHelper(&system, &owner);
    EXPECT_EQ(helper->parent(), &owner);
    // EventHandler is the second base class, so this conversion may change the address;
    // comparisons with registered handlers need the converted pointer.
    EventHandler* asHandler = helper;
    // Part of the name is enough to find the handler.
    EXPECT_EQ(system.findHandler("Drop"), asHandler);
    EXPECT_EQ(asHandler->getName(), "DropEventHelper");
    EXPECT_EQ(asHandler->getEventMask(), 2u);
    EXPECT_EQ(helper->qt_metacast("DropEventHelper"), static_cast<void*>(helper));
    EXPECT_EQ(helper->qt_metacast("EventHandler"), static_cast<void*>(asHandler));

    // Deleting the child first also removes it from owner, which therefore does not delete it
    // again.
    delete helper;
    EXPECT_TRUE(system.getHandlers().empty());

    {
        QObject scope;
        new DropEventHelper(&system, &scope); // owned by its Qt parent
        EXPECT_EQ(system.getHandlers().size(), 1u);
    }
    EXPECT_TRUE(system.getHandlers().empty());
}

} // namespace
