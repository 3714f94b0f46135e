#pragma once
// The device-neutral description of one user input: what an action is bound to, what an input
// mapper builds from each Qt event and compares against those bindings, and what mapping files
// store and the editor shows.

#include <cstdint>
#include <string>

class QEvent;
class QMouseEvent;

namespace HI {

enum InputEventType : std::int32_t
{
    InputNone = 0,
    MouseDoubleClick = 1,
    MouseHover = 2,
    MouseDrag = 3,
    MouseWheelUp = 4,
    MouseWheelDown = 5,
    Key = 6,
    MouseClick = 7,
    MouseWheelLeft = 8,
    MouseWheelRight = 9,
    SwipeGesture = 10,
    PinchGesture = 11,
    PanGesture = 12,
    Touch = 13,
};

struct InputEvent
{
    InputEventType m_type = InputNone;
    std::uint32_t m_modifier = 0;     // Qt::KeyboardModifiers
    std::int32_t m_key = 0;           // Qt::Key of a key event
    std::uint32_t m_mouseButtons = 0; // Qt::MouseButtons
    // Transient: only those of the event being dispatched matter. Neither compared nor stored.
    bool m_isStart = false; // press, touch begin, gesture start
    bool m_isEnd = false;   // release, touch end, gesture end

    bool isEmpty() const { return m_type == InputNone; }

    // Type, modifiers, key and buttons; the start and end flags are not compared.
    bool operator==(const InputEvent& other) const;
    bool operator!=(const InputEvent& other) const { return !(*this == other); }

    // Fills `result` from a Qt input or gesture event; `lastPress` is the caller's last kept mouse
    // press, which tells a click from a drag end. True when the event was recognised. An event
    // that is neither an input nor a gesture event leaves `result` untouched.
    static bool fromQEvent(QEvent* event, const QMouseEvent& lastPress, InputEvent& result);

    // The display name of an event type for an action mode (0 plain, 1 continuous).
    static const std::string& typeName(std::int32_t type, std::int32_t mode);

    // The text shown to the user, e.g. "CTRL + mouse click left button".
    static std::string toString(const InputEvent& event, std::int32_t mode);
};

} // namespace HI
