#pragma once
// Base of event receivers: registered with an event system under a name and a type mask from
// construction until destruction.

#include "Event.h"

#include <string>

class EventSystem;

class EventHandler
{
public:
    EventHandler(EventSystem* eventSystem, const std::string& name, unsigned mask);
    virtual ~EventHandler();
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    // True when the event has been handled and no later handler shall see it.
    virtual bool handleEvent(Event& event) = 0;

    unsigned getEventMask() const { return m_mask; }
    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
    unsigned m_mask;
    EventSystem* m_eventSystem;
};
