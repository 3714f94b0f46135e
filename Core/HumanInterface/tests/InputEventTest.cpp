/*
 * Builds Qt events by hand and checks the InputEvent record that InputEvent::fromQEvent() makes of
 * each, then checks how such records compare and how they are worded. In the mouse, key, wheel and
 * touch tests, an event goes with the last mouse press into expectRecord(), which compares the
 * return value and the record with a table row. The last press matters because a release is judged
 * against it: the same event can be a click or the end of a drag. Nothing but one constant press
 * is shared, so the tests can run in any order.
 */
#include "HIInputEvent.h"
#include "InputTestSupport.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

using HI::InputEvent;

// Passed as the last press where there was none. It carries no button, so a release cannot pair
// with it: the left release at (0, 0) below has the same position and is still expected as a drag
// end, not a click.
const QMouseEvent noPress(QEvent::MouseButtonPress, QPointF(0, 0), Qt::NoButton, Qt::NoButton, Qt::NoModifier);

// Hands out ownership, so that a table row can keep its event alive until the loop has used it.
std::unique_ptr<QEvent> mouse(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return std::make_unique<QMouseEvent>(type, pos, button, buttons, modifiers);
}

// The middle button is reported as held on purpose: the wheel rows expect 0 for the buttons, so a
// held button that leaked into the record would fail them.
std::unique_ptr<QEvent> wheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return std::make_unique<QWheelEvent>(QPointF(4.7, 5.2), QPointF(), QPoint(), angleDelta, Qt::MiddleButton,
                                         modifiers, Qt::NoScrollPhase, false);
}

// The rows fill this by position, so the order of the fields must not change without changing
// every row.
struct Expected
{
    // The return value of fromQEvent(), kept apart from the type because the two can differ: a
    // wheel event without delta returns true and still leaves the type at InputNone.
    bool recognised;
    int type;
    bool start;
    bool end;
    std::uint32_t modifier;
    int key;
    std::uint32_t buttons;
};

// Uses EXPECT rather than ASSERT, so one run shows every field that differs; `what` names the row
// in the failure message.
void expectRecord(QEvent* event, const QMouseEvent& lastPress, const Expected& e, const char* what)
{
    InputEvent result;
    result.m_key = 99; // must be reset for every input event
    EXPECT_EQ(InputEvent::fromQEvent(event, lastPress, result), e.recognised) << what;
    EXPECT_EQ(result.m_type, e.type) << what;
    EXPECT_EQ(result.m_isStart, e.start) << what;
    EXPECT_EQ(result.m_isEnd, e.end) << what;
    EXPECT_EQ(result.m_modifier, e.modifier) << what;
    EXPECT_EQ(result.m_key, e.key) << what;
    EXPECT_EQ(result.m_mouseButtons, e.buttons) << what;
}

// A release counts as a click only with the button and the pixel of the last press; otherwise it
// ends a drag. The recorded buttons depend on the event: a press or release stores the button that
// changed, so pressing right while left is held gives right alone. A double-click stores all the
// buttons held, and a move stores 0 even during a drag.
TEST(InputEventFromQt, MouseClickDragAndHover)
{
    // The fractional position shows that whole pixels are compared: (10.2, 20.4) becomes (10, 20),
    // so a release at (10, 20) is a click and one at (11, 20) is not.
    const QMouseEvent press(QEvent::MouseButtonPress, QPointF(10.2, 20.4), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    const auto ctrl = static_cast<std::uint32_t>(Qt::ControlModifier);
    struct Case
    {
        const char* what;
        std::unique_ptr<QEvent> event;
        // A reference, so the press must outlive the table; both presses used here are declared
        // before it.
        const QMouseEvent& lastPress;
        Expected expected;
    };
    const Case cases[] = {
        {"press",
         mouse(QEvent::MouseButtonPress, {3, 4}, Qt::RightButton, Qt::RightButton | Qt::LeftButton,
               Qt::ControlModifier),
         press,
         {true, HI::MouseDrag, true, false, ctrl, 0, Qt::RightButton}},
        {"release at the press",
         mouse(QEvent::MouseButtonRelease, {10, 20}, Qt::LeftButton, Qt::NoButton),
         press,
         {true, HI::MouseClick, false, true, 0, 0, Qt::LeftButton}},
        {"release one pixel away",
         mouse(QEvent::MouseButtonRelease, {11, 20}, Qt::LeftButton, Qt::NoButton),
         press,
         {true, HI::MouseDrag, false, true, 0, 0, Qt::LeftButton}},
        {"release of another button",
         mouse(QEvent::MouseButtonRelease, {10, 20}, Qt::RightButton, Qt::NoButton),
         press,
         {true, HI::MouseDrag, false, true, 0, 0, Qt::RightButton}},
        {"release before any press",
         mouse(QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton, Qt::NoButton),
         noPress,
         {true, HI::MouseDrag, false, true, 0, 0, Qt::LeftButton}},
        {"double-click records the buttons held",
         mouse(QEvent::MouseButtonDblClick, {1, 1}, Qt::LeftButton, Qt::LeftButton | Qt::MiddleButton),
         press,
         {true, HI::MouseDoubleClick, false, false, 0, 0, Qt::LeftButton | Qt::MiddleButton}},
        {"move with a button held",
         mouse(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::LeftButton),
         press,
         {true, HI::MouseDrag, false, false, 0, 0, 0}},
        {"move without buttons",
         mouse(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton, Qt::ControlModifier),
         press,
         {true, HI::MouseHover, false, false, ctrl, 0, 0}},
    };
    for (const Case& c : cases)
        expectRecord(c.event.get(), c.lastPress, c.expected, c.what);
}

// Start and end flags follow the event type, except that an auto-repeated key press sets neither
// and so reads as progress of a key already held.
TEST(InputEventFromQt, KeysWheelsAndTouches)
{
    const auto shift = static_cast<std::uint32_t>(Qt::ShiftModifier);
    QKeyEvent keyPress(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier);
    QKeyEvent keyRelease(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier);
    QKeyEvent autoRepeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(), true);
    // Shift is set here although the row expects modifier 0; without it the row could not show
    // that modifiers are dropped for touches.
    QTouchEvent touchBegin(QEvent::TouchBegin, nullptr, Qt::ShiftModifier);
    QTouchEvent touchUpdate(QEvent::TouchUpdate);
    QTouchEvent touchEnd(QEvent::TouchEnd);
    const struct
    {
        const char* what;
        QEvent* event;
        Expected expected;
    } cases[] = {
        {"key press", &keyPress, {true, HI::Key, true, false, shift, Qt::Key_A, 0}},
        {"key release", &keyRelease, {true, HI::Key, false, true, shift, Qt::Key_A, 0}},
        {"auto-repeat", &autoRepeat, {true, HI::Key, false, false, 0, Qt::Key_A, 0}},
        {"touch begin carries no modifiers", &touchBegin, {true, HI::Touch, true, false, 0, 0, 0}},
        {"touch update", &touchUpdate, {true, HI::Touch, false, false, 0, 0, 0}},
        {"touch end", &touchEnd, {true, HI::Touch, false, true, 0, 0, 0}},
    };
    for (const auto& c : cases)
        expectRecord(c.event, noPress, c.expected, c.what);

    // The sign picks the direction: positive y is up, positive x is left. The last row mixes both
    // axes, and (-120, 30) must come out as right, with the 30 ignored.
    const struct
    {
        QPoint delta;
        int type;
    } wheels[] = {{{0, 120}, HI::MouseWheelUp},
                  {{0, -120}, HI::MouseWheelDown},
                  {{120, 0}, HI::MouseWheelLeft},
                  {{-120, 30}, HI::MouseWheelRight}};
    for (const auto& w : wheels) {
        auto event = wheel(w.delta, Qt::AltModifier);
        // A wheel step has no duration, so it is start and end at once.
        expectRecord(event.get(), noPress, {true, w.type, true, true, Qt::AltModifier, 0, 0}, "wheel step");
    }
    // Still recognised as input, but the record stays empty: even the Alt modifier that the event
    // carries is expected as 0.
    auto still = wheel({0, 0}, Qt::AltModifier);
    expectRecord(still.get(), noPress, {true, HI::InputNone, false, false, 0, 0, 0}, "wheel without delta");
}

// The lists put the gesture that should win last, so taking simply the first entry would fail:
// {pinch, pan, swipe} must give the swipe. A swipe is complete in itself and sets both flags,
// while these pan and pinch objects, which were never started, set neither.
TEST(InputEventFromQt, GesturesByPrecedence)
{
    QSwipeGesture swipe;
    QPanGesture pan;
    QPinchGesture pinch;
    QTapGesture tap;
    const struct
    {
        const char* what;
        QList<QGesture*> gestures;
        bool recognised;
        int type;
        bool start;
        bool end;
    } cases[] = {
        {"swipe whatever else", {&pinch, &pan, &swipe}, true, HI::SwipeGesture, true, true},
        {"pan before pinch", {&pinch, &pan}, true, HI::PanGesture, false, false},
        {"pinch alone", {&pinch}, true, HI::PinchGesture, false, false},
        {"none of the three", {&tap}, false, HI::InputNone, false, false},
    };
    for (const auto& c : cases) {
        QGestureEvent event(c.gestures);
        InputEvent result;
        EXPECT_EQ(InputEvent::fromQEvent(&event, noPress, result), c.recognised) << c.what;
        EXPECT_EQ(result.m_type, c.type) << c.what;
        EXPECT_EQ(result.m_isStart, c.start) << c.what;
        EXPECT_EQ(result.m_isEnd, c.end) << c.what;
    }
}

// A false result has two meanings for the record, so a caller cannot take it as a sign that the
// record was cleared. The record is filled with a key beforehand to make the difference visible:
// it survives the resize event and is wiped by the tablet event.
TEST(InputEventFromQt, OtherEventsAreNotInput)
{
    InputEvent result;
    result.m_type = HI::Key;
    result.m_key = Qt::Key_F;

    // Not an input event at all: the record stays as it was.
    QEvent resize(QEvent::Resize);
    EXPECT_FALSE(InputEvent::fromQEvent(&resize, noPress, result));
    EXPECT_EQ(result.m_type, HI::Key);
    EXPECT_EQ(result.m_key, Qt::Key_F);

    // An input event of no known kind: the record is emptied.
    QTabletEvent tablet(QEvent::TabletMove, QPointF(1, 1), QPointF(1, 1), QTabletEvent::Stylus, QTabletEvent::Pen, 0.5,
                        0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(InputEvent::fromQEvent(&tablet, noPress, result));
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(result.m_key, 0);
}

// Because the flags do not count, one stored binding equals both the press and the release of
// Ctrl+A. Type, key, modifier and buttons do count, and the loop changes them one at a time.
TEST(InputEvent, EqualityIgnoresTheFlags)
{
    InputEvent press;
    press.m_type = HI::Key;
    press.m_key = Qt::Key_A;
    press.m_modifier = Qt::ControlModifier;
    press.m_isStart = true;
    InputEvent release = press;
    release.m_isStart = false;
    release.m_isEnd = true;
    EXPECT_EQ(press, release);

    // The unary plus turns each lambda into a plain function pointer. Without it the four lambdas
    // have different types and the braced list has no common element type to loop over.
    for (auto change : {+[](InputEvent& e) { e.m_type = HI::MouseClick; }, +[](InputEvent& e) { e.m_key = 0; },
                        +[](InputEvent& e) { e.m_modifier = 0; }, +[](InputEvent& e) { e.m_mouseButtons = 1; }}) {
        InputEvent other = press;
        change(other);
        EXPECT_NE(press, other);
    }

    // Emptiness hangs on the type: a modifier alone does not make a record count as input.
    InputEvent empty;
    empty.m_modifier = Qt::ShiftModifier;
    EXPECT_TRUE(empty.isEmpty());
}

// The second argument is the action mode, 0 for a single action and 1 for a continuous one. It can
// change the wording ("key pressed" against "key press") or rule a type out: drag and touch have a
// name in mode 1 but yield the fallback message in mode 0.
TEST(InputEvent, TypeNames)
{
    EXPECT_EQ(InputEvent::typeName(HI::MouseDrag, 1), "mouse drag");
    EXPECT_EQ(InputEvent::typeName(HI::Key, 0), "key pressed");
    EXPECT_EQ(InputEvent::typeName(HI::Key, 1), "key press");
    EXPECT_EQ(InputEvent::typeName(HI::Touch, 1), "touch");
    EXPECT_EQ(InputEvent::typeName(HI::MouseWheelRight, 0), "mouse wheel right");
    EXPECT_EQ(InputEvent::typeName(HI::MouseDrag, 0), "Unknown input event type and mode, please update the map.");
    EXPECT_EQ(InputEvent::typeName(HI::Touch, 0), "Unknown input event type and mode, please update the map.");
    EXPECT_EQ(InputEvent::typeName(HI::InputNone, 1), "");
}

// Modifiers come first in the fixed order CTRL, ALT, SHIFT, whatever else is set: Meta and Keypad
// are in `all` but leave no trace in the text. A combination of buttons has no name and is printed
// as its number, so left (1) with right (2) gives "button 3". The fallback message does not cut
// the text short; the button name still follows it.
TEST(InputEvent, DisplayText)
{
    const std::uint32_t all =
        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier | Qt::KeypadModifier;
    const struct
    {
        InputEvent event;
        int mode;
        std::string text;
    } cases[] = {
        {binding(HI::MouseClick, Qt::LeftButton, 0, Qt::ControlModifier), 0, "CTRL + mouse click left button"},
        {binding(HI::MouseDrag, Qt::RightButton, 0, 0), 1, "mouse drag right button"},
        {binding(HI::Key, 0, Qt::Key_F, 0), 0, "key pressed F"},
        {binding(HI::Key, 0, Qt::Key_A, Qt::ShiftModifier), 1, "SHIFT + key press A"},
        {binding(HI::MouseDrag, Qt::LeftButton, 0, 0), 0,
         "Unknown input event type and mode, please update the map. left button"},
        {binding(HI::MouseDoubleClick, Qt::MiddleButton, 0, all), 0,
         "CTRL + ALT + SHIFT + mouse double-click middle button"},
        {binding(HI::MouseClick, Qt::LeftButton | Qt::RightButton, 0, 0), 0, "mouse click button 3"},
        {binding(HI::MouseWheelUp, 0, 0, 0), 0, "mouse wheel up"},
        {binding(HI::Key, 0, Qt::Key_F5, Qt::ControlModifier), 0, "CTRL + key pressed F5"},
        {InputEvent(), 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputEvent::toString(c.event, c.mode), c.text);
}

} // namespace
