#pragma once
// The kernel's synchronous notification bus: handlers are asked in registration order, each
// whose mask shares a bit with the event's type, until one reports the event handled.

#include "Event.h"

#include <string>
#include <vector>

class EventHandler;

class EventSystem
{
public:
    // Positions of moveHandler.
    enum Position : unsigned
    {
        Before = 0,
        After = 1,
        First = 2,
        Last = 3,
    };

    EventSystem() = default;
    ~EventSystem() = default;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // Appends the handler unless that very object is registered already (logged).
    void registerHandler(EventHandler* handler);
    // Removes the handler (logged when it is not registered). Safe during a dispatch, also for
    // the handler being called.
    void deregisterHandler(EventHandler* handler);

    // Whether a handler reported the event handled. Handlers registered during the dispatch
    // are asked in it when the walk reaches them.
    bool dispatch(Event& event);

    // Moves a registered handler before/after a reference (or one place without one), or to
    // the first/last place. False for a null or unregistered handler or reference.
    bool moveHandler(unsigned position, EventHandler* handler, EventHandler* reference = nullptr);

    // The first handler whose name contains `name`, or null.
    EventHandler* findHandler(const std::string& name) const;

    const std::vector<EventHandler*>& getHandlers() const { return m_handlers; }

private:
    // One running dispatch; walks of nested dispatches are chained, innermost first.
    struct Walk
    {
        long current; // index of the handler being asked, -1 before the first
        Walk* outer;
    };

    std::size_t indexOf(const EventHandler* handler) const;
    void eraseAt(std::size_t index);
    void insertAt(std::size_t index, EventHandler* handler);

    std::vector<EventHandler*> m_handlers;
    Walk* m_walks = nullptr;
};
