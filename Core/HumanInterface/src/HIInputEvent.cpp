/*
 * Turns Qt input and gesture events into InputEvent values, compares them and renders them as
 * text. The conversion clears the result, then branches on the Qt event type, leaving mouse and
 * gesture events to local helpers. The start and end flags it sets decide whether InputMapper
 * starts, continues, ends or fires an action. The text side is separate: the display string is
 * built around the name looked up by type and action mode.
 */
#include "HIInputEvent.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <map>
#include <utility>

namespace HI {

namespace {

// Wheel direction as Qt 4 reported it: the dominant axis of the angle delta.
void wheelDirection(const QWheelEvent& wheel, int& delta, bool& horizontal)
{
    // The delta and orientation calls are deprecated in Qt 5; the warning is silenced for them
    // alone.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    delta = wheel.delta();
    horizontal = wheel.orientation() == Qt::Horizontal;
    QT_WARNING_POP
}

InputEventType wheelType(int delta, bool horizontal)
{
    // Zero would come out as right or down, so the caller filters it out first.
    if (horizontal)
        return delta > 0 ? MouseWheelLeft : MouseWheelRight;
    return delta > 0 ? MouseWheelUp : MouseWheelDown;
}

void fromMouseEvent(const QMouseEvent& mouse, const QMouseEvent& lastPress, InputEvent& result)
{
    switch (mouse.type()) {
    case QEvent::MouseButtonPress:
        // Whether a press becomes a click is known only at release, so it starts out as a drag.
        result.m_type = MouseDrag;
        result.m_isStart = true;
        break;
    case QEvent::MouseButtonRelease:
        // A click needs the same button at exactly the same position: pressed at (10, 10) and
        // released at (11, 10), it ends a drag instead.
        result.m_type =
            (mouse.button() == lastPress.button() && mouse.pos() == lastPress.pos()) ? MouseClick : MouseDrag;
        result.m_isEnd = true;
        break;
    case QEvent::MouseButtonDblClick:
        // Neither flag is set, so a plain action fires at once instead of waiting for a release.
        result.m_type = MouseDoubleClick;
        break;
    default: // MouseMove
        result.m_type = mouse.buttons() != Qt::NoButton ? MouseDrag : MouseHover;
        break;
    }
    result.m_modifier = static_cast<std::uint32_t>(mouse.modifiers());
    // Clicks and drags record the button that caused the event, everything else the buttons held;
    // so a move (whose causing button is none) records no button even while dragging.
    const bool causingButton = result.m_type == MouseDrag || result.m_type == MouseClick;
    result.m_mouseButtons =
        causingButton ? static_cast<std::uint32_t>(mouse.button()) : static_cast<std::uint32_t>(mouse.buttons());
}

bool fromGestureEvent(QGestureEvent& gestures, InputEvent& result)
{
    // When one event carries several gestures, swipe wins over pan and pan over pinch.
    if (gestures.gesture(Qt::SwipeGesture)) {
        result.m_type = SwipeGesture;
        result.m_isStart = true;
        result.m_isEnd = true;
        return true;
    }
    QGesture* gesture = gestures.gesture(Qt::PanGesture);
    result.m_type = PanGesture;
    if (!gesture) {
        gesture = gestures.gesture(Qt::PinchGesture);
        result.m_type = PinchGesture;
    }
    if (!gesture) {
        // InputMapper ignores the return value and tests for an empty event, so the guessed pinch
        // type must be taken back.
        result.m_type = InputNone;
        return false;
    }
    // An update sets neither flag, which stands for progress.
    result.m_isStart = gesture->state() == Qt::GestureStarted;
    result.m_isEnd = gesture->state() == Qt::GestureFinished;
    return true;
}

} // namespace

bool InputEvent::operator==(const InputEvent& other) const
{
    // Two empty events are equal, so InputMapper drops an empty event before matching; otherwise
    // it would match every unset binding.
    return m_type == other.m_type && m_modifier == other.m_modifier && m_key == other.m_key
           && m_mouseButtons == other.m_mouseButtons;
}

bool InputEvent::fromQEvent(QEvent* event, const QMouseEvent& lastPress, InputEvent& result)
{
    if (!event)
        return false;
    // QGestureEvent does not derive from QInputEvent, hence the separate cast.
    QGestureEvent* gestureEvent = dynamic_cast<QGestureEvent*>(event);
    if (!gestureEvent && !dynamic_cast<QInputEvent*>(event))
        return false;

    // From here on a false return leaves the result empty, with no flags left over from an earlier
    // event.
    result = InputEvent();
    const int qtType = event->type();
    // A coarse numeric filter: it stops a QGestureEvent of type GestureOverride, while unhandled
    // types inside the range reach the default case.
    if (qtType < QEvent::MouseButtonPress || qtType > QEvent::Gesture)
        return false;

    switch (qtType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        fromMouseEvent(static_cast<QMouseEvent&>(*event), lastPress, result);
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const QKeyEvent& key = static_cast<QKeyEvent&>(*event);
        result.m_type = Key;
        result.m_key = key.key();
        result.m_modifier = static_cast<std::uint32_t>(key.modifiers());
        // Auto-repeats neither start nor end the input.
        if (!key.isAutoRepeat()) {
            // A plain action therefore waits for the release after the first press, but fires on
            // every auto-repeat, which has neither flag.
            result.m_isStart = qtType == QEvent::KeyPress;
            result.m_isEnd = qtType == QEvent::KeyRelease;
        }
        return true;
    }
    case QEvent::Wheel: {
        const QWheelEvent& wheel = static_cast<QWheelEvent&>(*event);
        int delta = 0;
        bool horizontal = false;
        wheelDirection(wheel, delta, horizontal);
        // A zero delta leaves the type at InputNone, so the event counts as recognised yet matches
        // nothing in InputMapper.
        if (delta != 0) {
            result.m_type = wheelType(delta, horizontal);
            // A wheel step is complete in itself; with the end flag also set, a plain action does
            // not wait for a release.
            result.m_isStart = true;
            result.m_isEnd = true;
            result.m_modifier = static_cast<std::uint32_t>(wheel.modifiers());
        }
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        // Modifiers are not copied for touch or gestures, so only a binding with modifier 0 equals
        // such an event.
        result.m_type = Touch;
        result.m_isStart = qtType == QEvent::TouchBegin;
        result.m_isEnd = qtType == QEvent::TouchEnd;
        return true;
    case QEvent::Gesture:
        return gestureEvent && fromGestureEvent(*gestureEvent, result);
    default:
        return false;
    }
}

const std::string& InputEvent::typeName(std::int32_t type, std::int32_t mode)
{
    // Static storage keeps the returned references valid after the call.
    static const std::map<std::pair<std::int32_t, std::int32_t>, std::string> names = {
        {{MouseDoubleClick, 0}, "mouse double-click"},
        {{MouseHover, 0}, "mouse hover"},
        {{MouseDrag, 1}, "mouse drag"},
        {{MouseClick, 0}, "mouse click"},
        {{MouseWheelUp, 0}, "mouse wheel up"},
        {{MouseWheelDown, 0}, "mouse wheel down"},
        {{MouseWheelLeft, 0}, "mouse wheel left"},
        {{MouseWheelRight, 0}, "mouse wheel right"},
        {{Key, 1}, "key press"},
        {{Key, 0}, "key pressed"},
        {{SwipeGesture, 0}, "swipe gesture"},
        {{PanGesture, 1}, "pan gesture"},
        {{PinchGesture, 1}, "pinch gesture"},
        {{Touch, 1}, "touch"},
    };
    static const std::string unknown = "Unknown input event type and mode, please update the map.";
    static const std::string none;

    const auto it = names.find({type, mode});
    if (it != names.end())
        return it->second;
    // A known type in a mode without an entry, such as MouseDrag with mode 0, also gets the
    // unknown text; an unset binding shows as blank.
    return type != InputNone ? unknown : none;
}

std::string InputEvent::toString(const InputEvent& event, std::int32_t mode)
{
    std::string text;
    // Just these three modifiers are shown, in fixed order: Control and Shift with the S key in
    // mode 1 give "CTRL + SHIFT + key press S".
    if (event.m_modifier & Qt::ControlModifier)
        text += "CTRL + ";
    if (event.m_modifier & Qt::AltModifier)
        text += "ALT + ";
    if (event.m_modifier & Qt::ShiftModifier)
        text += "SHIFT + ";
    text += typeName(event.m_type, mode);

    switch (event.m_type) {
    case Key:
        text += " " + QKeySequence(event.m_key).toString(QKeySequence::PortableText).toStdString();
        break;
    case MouseDoubleClick:
    case MouseDrag:
    case MouseClick:
        switch (event.m_mouseButtons) {
        case Qt::LeftButton:
            text += " left button";
            break;
        case Qt::RightButton:
            text += " right button";
            break;
        case Qt::MiddleButton:
            text += " middle button";
            break;
        default:
            // Reached by other buttons and by combinations: a double-click with left (1) and right
            // (2) held stores 3 and reads "button 3".
            text += " button " + std::to_string(event.m_mouseButtons);
            break;
        }
        break;
    default:
        break;
    }
    return text;
}

} // namespace HI
