#pragma once
// Test helpers of the input mapping: an action handler that records its calls, and bindings.

#include "ActionHandler.h"
#include "HIInputEvent.h"

#include <map>
#include <string>
#include <vector>

// Records every action call as "<kind> <id> <x>,<y>" and answers as told.
class ActionRecorder : public HI::ActionHandler
{
public:
    explicit ActionRecorder(const std::string& name = "Recorder")
        : HI::ActionHandler(name)
    {}

    bool handleAction(int id, int x, int y, QEvent* event) override
    {
        lastEvent = event;
        return record("action", id, x, y);
    }
    bool startAction(int id, int x, int y, QEvent*) override { return record("start", id, x, y); }
    bool inAction(int id, int x, int y, QEvent*) override { return record("in", id, x, y); }
    bool endAction(int id, int x, int y, QEvent*) override { return record("end", id, x, y); }

    // Answer for a kind ("action", "start", "in", "end"); true unless set otherwise.
    std::map<std::string, bool> answers;
    std::vector<std::string> calls;
    QEvent* lastEvent = nullptr; // of the last plain action

    // The calls without positions, e.g. "start 0".
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> result;
        for (const std::string& call : calls)
            result.push_back(call.substr(0, call.rfind(' ')));
        return result;
    }

private:
    bool record(const char* kind, int id, int x, int y)
    {
        calls.push_back(std::string(kind) + " " + std::to_string(id) + " " + std::to_string(x) + ","
                        + std::to_string(y));
        const auto it = answers.find(kind);
        return it == answers.end() || it->second;
    }
};

inline HI::InputEvent binding(HI::InputEventType type, std::uint32_t buttons = 0, int key = 0,
                              std::uint32_t modifier = 0)
{
    HI::InputEvent e;
    e.m_type = type;
    e.m_mouseButtons = buttons;
    e.m_key = key;
    e.m_modifier = modifier;
    return e;
}
