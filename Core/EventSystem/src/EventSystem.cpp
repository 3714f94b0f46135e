/*
 * Asks an ordered list of handlers about each event and lets that list change while it is being
 * walked. Each running dispatch keeps its position in a Walk on its own stack frame, chained
 * through m_walks, and eraseAt and insertAt correct all those positions. Every removal and every
 * move therefore goes through these two. The list holds plain pointers and deletes none of them.
 */
#include "EventSystem.h"

#include "EventHandler.h"
#include "Logger.h"

#include <algorithm>

namespace {
constexpr std::size_t notFound = static_cast<std::size_t>(-1);
}

std::size_t EventSystem::indexOf(const EventHandler* handler) const
{
    auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
    return it == m_handlers.end() ? notFound : static_cast<std::size_t>(it - m_handlers.begin());
}

// Erasing and inserting keep every running walk on the handler it would take next.
void EventSystem::eraseAt(std::size_t index)
{
    m_handlers.erase(m_handlers.begin() + static_cast<std::ptrdiff_t>(index));
    // With current 1 in A, B, C, erasing A or B lowers it to 0, so the next step takes C at index
    // 1. Erasing C leaves it alone.
    for (Walk* walk = m_walks; walk; walk = walk->outer)
        if (static_cast<long>(index) <= walk->current)
            --walk->current;
}

void EventSystem::insertAt(std::size_t index, EventHandler* handler)
{
    m_handlers.insert(m_handlers.begin() + static_cast<std::ptrdiff_t>(index), handler);
    // Without this step up, a handler pushed from current to current + 1 would be asked twice.
    for (Walk* walk = m_walks; walk; walk = walk->outer)
        if (static_cast<long>(index) <= walk->current)
            ++walk->current;
}

void EventSystem::registerHandler(EventHandler* handler)
{
    if (!handler)
        return;
    if (indexOf(handler) != notFound) {
        VLOG_ERROR << "EventHandler " << handler->getName() << " " << static_cast<const void*>(handler)
                   << " already registered.\n";
        return;
    }
    // An append lands behind every walk's current index, so no position needs correcting.
    m_handlers.push_back(handler);
}

void EventSystem::deregisterHandler(EventHandler* handler)
{
    const std::size_t index = indexOf(handler);
    if (index == notFound) {
        VLOG_ERROR << "EventHandler " << (handler ? handler->getName() : std::string()) << " "
                   << static_cast<const void*>(handler) << " not found and not deregistered.\n";
        return;
    }
    eraseAt(index);
}

bool EventSystem::dispatch(Event& event)
{
    Walk walk{-1, m_walks};
    m_walks = &walk;
    bool handled = false;
    // The next handler is taken after the current one returned, so the list may change meanwhile.
    for (long next = 0; next < static_cast<long>(m_handlers.size()); next = walk.current + 1) {
        // Set before the call, since eraseAt and insertAt adjust this value while the handler
        // runs.
        walk.current = next;
        EventHandler* handler = m_handlers[static_cast<std::size_t>(next)];
        if ((handler->getEventMask() & event.type) == 0)
            continue;
        handled = handler->handleEvent(event);
        if (handled)
            break;
    }
    m_walks = walk.outer;
    return handled;
}

bool EventSystem::moveHandler(unsigned position, EventHandler* handler, EventHandler* reference)
{
    const std::size_t from = indexOf(handler);
    if (!handler || from == notFound)
        return false;
    if (reference && indexOf(reference) == notFound)
        return false;
    if (reference == handler)
        return true;

    std::size_t to = from;
    switch (position) {
    case Before:
        if (reference) {
            // Being anywhere before the reference is enough; the two need not be neighbours.
            if (from < indexOf(reference))
                return true;
            eraseAt(from);
            to = indexOf(reference);
        } else {
            if (from == 0)
                return true;
            eraseAt(from);
            to = from - 1;
        }
        break;
    case After:
        if (reference) {
            if (from > indexOf(reference))
                return true;
            eraseAt(from);
            // Erasing moved the reference down one, so its index is looked up again: moving A
            // after C in A, B, C finds C at 1 and inserts at 2.
            to = indexOf(reference) + 1;
        } else {
            if (from + 1 == m_handlers.size())
                return true;
            eraseAt(from);
            to = from + 1;
        }
        break;
    case First:
        eraseAt(from);
        to = 0;
        break;
    case Last:
        eraseAt(from);
        to = m_handlers.size();
        break;
    // Reached before anything was erased, so an unknown position leaves the list as it was.
    default:
        return false;
    }
    insertAt(to, handler);
    return true;
}

EventHandler* EventSystem::findHandler(const std::string& name) const
{
    for (EventHandler* handler : m_handlers)
        if (handler->getName().find(name) != std::string::npos)
            return handler;
    return nullptr;
}
