#pragma once
// Test handler that records the order in which handlers were asked.

#include "EventHandler.h"

#include <functional>
#include <string>
#include <vector>

class RecordingHandler : public EventHandler
{
public:
    RecordingHandler(EventSystem* system, const std::string& name, unsigned mask, std::vector<std::string>* calls,
                     bool answer = false)
        : EventHandler(system, name, mask)
        , m_calls(calls)
        , m_answer(answer)
    {}

    // The action may delete this handler: everything it needs afterwards is copied first.
    bool handleEvent(Event&) override
    {
        if (m_calls)
            m_calls->push_back(getName());
        const bool answer = m_answer;
        if (onEvent) {
            const std::function<void()> action = onEvent;
            action();
        }
        return answer;
    }

    std::function<void()> onEvent;

private:
    std::vector<std::string>* m_calls;
    bool m_answer;
};
