/*
 * Ties registration to the handler's lifetime; with a null event system both steps are skipped and
 * nothing is registered.
 */
#include "EventHandler.h"

#include "EventSystem.h"

EventHandler::EventHandler(EventSystem* eventSystem, const std::string& name, unsigned mask)
    : m_name(name)
    , m_mask(mask)
    , m_eventSystem(eventSystem)
{
    if (m_eventSystem)
        m_eventSystem->registerHandler(this);
}

EventHandler::~EventHandler()
{
    if (m_eventSystem)
        m_eventSystem->deregisterHandler(this);
}
