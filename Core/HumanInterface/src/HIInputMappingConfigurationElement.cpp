/*
 * Shows an action's two bindings and lets the user replace them by performing the new input on the
 * line itself. The read-only flag of each line edit is the whole state: read-only means showing,
 * writable means capturing. The event filter turns a double-click into a capture, then takes the
 * binding from the next suitable event or from the context menu, writes it into the action entry
 * and makes the line read-only again. The flag has to be changed before updateLineEdit runs,
 * because that method picks text and colours by it.
 */
#include "HIInputMappingConfigurationElement.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

namespace HI {
namespace GUI {

InputMappingConfigurationElement::InputMappingConfigurationElement(QWidget* parent, InputMapper::ActionEntry* action)
    : QFrame(parent)
    , m_action(action)
{
    setupUi(this);
    const QString name = QString::fromStdString(m_action->name);
    lblConfigElement->setText(name);
    lblConfigElement->setToolTip(name);
    for (int index = 0; index < 2; ++index) {
        lineEdit(index)->installEventFilter(this);
        // Keeps the line edits' own context menus away; the capture menu opens from the filter.
        lineEdit(index)->setContextMenuPolicy(Qt::CustomContextMenu);
        updateLineEdit(lineEdit(index), index);
    }
}

QLineEdit* InputMappingConfigurationElement::lineEdit(int index)
{
    return index == 0 ? lineEditConfigElementPrimaryBinding : lineEditConfigElementSecondaryBinding;
}

// Returns a reference into the action entry, so assigning to it changes the mapping at once, with
// no apply step. It dereferences m_action, so callers check for a detached row first. Index 0 is
// the primary binding and any other value the secondary.
InputEvent& InputMappingConfigurationElement::binding(int index)
{
    return index == 0 ? m_action->primary : m_action->secondary;
}

void InputMappingConfigurationElement::detach()
{
    // A null action is the mark of a detached row: the filter, the menu and both update methods
    // test it before they touch a binding.
    m_action = nullptr;
    setEnabled(false);
}

void InputMappingConfigurationElement::updateLineEdit(QLineEdit* line, int index)
{
    if (!m_action || !line)
        return;
    // Font and palette are copied, changed and set back, so the attributes not named here keep
    // their values.
    QPalette palette = line->palette();
    QFont font = line->font();
    if (line->isReadOnly()) {
        line->setText(QString::fromStdString(InputEvent::toString(binding(index), m_action->mode)));
        line->setCursorPosition(0);
        line->setToolTip(tr("Double click to edit."));
        // The line looks like part of the frame.
        palette.setColor(QPalette::All, QPalette::Base, palette.color(palette.currentColorGroup(), QPalette::Window));
        font.setItalic(false);
    } else {
        line->setText(tr("press button or key"));
        line->setCursorPosition(0);
        line->setToolTip(tr("Press button or key on input device,\nwhich should be mapped on this action.\n"
                            "Right click for some special inputs."));
        // The highlight colour of the current group is written into all groups, so the line keeps
        // its capturing look when the window loses focus.
        palette.setColor(QPalette::All, QPalette::Base,
                         palette.color(palette.currentColorGroup(), QPalette::Highlight));
        font.setItalic(true);
    }
    line->setFont(font);
    line->setPalette(palette);
}

void InputMappingConfigurationElement::updateGUI()
{
    if (!m_action)
        return;
    for (int index = 0; index < 2; ++index)
        if (!binding(index).isEmpty())
            lineEdit(index)->setText(QString::fromStdString(InputEvent::toString(binding(index), m_action->mode)));
}

bool InputMappingConfigurationElement::captureInputEvent(QEvent* event, int mode, InputEvent& result)
{
    // Cleared before any test, so a caller that gets false holds an empty binding and not a
    // leftover one.
    result = InputEvent();
    if (!event || !dynamic_cast<QInputEvent*>(event))
        return false;
    const int qtType = event->type();
    // A coarse range check on Qt's event numbers; the switch below makes the real choice, and
    // types without a case, such as a mouse release, end in its default.
    if (qtType < QEvent::MouseButtonPress || qtType > QEvent::Gesture)
        return false;

    switch (qtType) {
    case QEvent::MouseButtonPress: {
        const QMouseEvent& mouse = static_cast<QMouseEvent&>(*event);
        // The same press means different things by mode: a left press becomes a click for a plain
        // action and a drag for the others.
        result.m_type = mode != ActionDescription::Plain ? MouseDrag : MouseClick;
        result.m_mouseButtons = static_cast<std::uint32_t>(mouse.button());
        result.m_modifier = static_cast<std::uint32_t>(mouse.modifiers());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        const QMouseEvent& mouse = static_cast<QMouseEvent&>(*event);
        result.m_type = MouseDoubleClick;
        // Here the set of all buttons held is stored, unlike the single pressed button above: a
        // left double-click with the right button also down gives 1 | 2 = 3.
        result.m_mouseButtons = static_cast<std::uint32_t>(mouse.buttons());
        result.m_modifier = static_cast<std::uint32_t>(mouse.modifiers());
        return true;
    }
    case QEvent::KeyRelease: {
        // A key is bound at its release, with the modifiers still held then.
        const QKeyEvent& key = static_cast<QKeyEvent&>(*event);
        // For Ctrl+A, letting go of A first binds A with Ctrl, while letting go of Ctrl first
        // binds the Ctrl key itself and ends the capture.
        result.m_type = Key;
        result.m_key = key.key();
        result.m_modifier = static_cast<std::uint32_t>(key.modifiers());
        return true;
    }
    case QEvent::Wheel:
        // A wheel step cannot drive a continuous action.
        if (mode != ActionDescription::Plain)
            return false;
        [[fallthrough]];
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        // Read as the mapper reads them, so a binding and the events it is meant for agree.
        static const QMouseEvent noPress(QEvent::MouseButtonPress, QPointF(0, 0), Qt::NoButton, Qt::NoButton,
                                         Qt::NoModifier);
        InputEvent::fromQEvent(event, noPress, result);
        return true;
    }
    default:
        return false;
    }
}

bool InputMappingConfigurationElement::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_action || !dynamic_cast<QInputEvent*>(event) || event->type() == QEvent::MouseMove)
        return false;
    // Tells which of the two lines got the event; events of other objects pass through untouched.
    const int index = watched == lineEditConfigElementPrimaryBinding     ? 0
                      : watched == lineEditConfigElementSecondaryBinding ? 1
                                                                         : -1;
    if (index < 0)
        return false;
    QLineEdit* line = lineEdit(index);

    // The double-click that starts a capture is consumed, and the button release following it
    // stands for no binding, so neither ends the capture. A double-click made while capturing does
    // not bind itself: its first press already binds a click, which is why the menu offers
    // double-clicks.
    if (event->type() == QEvent::MouseButtonDblClick && line->isReadOnly()) {
        event->accept();
        line->setReadOnly(false);
        updateLineEdit(line, index);
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const QMouseEvent& mouse = static_cast<QMouseEvent&>(*event);
        // True ends the handling here, either because the menu settled the binding or because this
        // row was deleted while it was open, so no member may be touched on that path. False,
        // after an abort or on a line that only shows its binding, falls through to the tests
        // below.
        if (mouse.button() == Qt::RightButton
            && showContextMenu(mouse.globalPos(), *line, index, m_action->mode == ActionDescription::Continuous))
            return true;
    }
    // The menu's event loop may have detached the row.
    if (!m_action || line->isReadOnly())
        return false;

    InputEvent captured;
    if (!captureInputEvent(event, m_action->mode, captured))
        return false; // e.g. a key press reaches the line edit
    binding(index) = captured;
    line->setReadOnly(true);
    updateLineEdit(line, index);
    event->accept();
    line->setStatusTip(QString());
    return true;
}

bool InputMappingConfigurationElement::showContextMenu(const QPoint& pos, QLineEdit& line, int id,
                                                       bool continuousAction)
{
    if (!m_action || line.isReadOnly())
        return false;

    QMenu menu(this);
    menu.addAction(tr("You can press modifiers when selecting a menu entry."))->setEnabled(false);
    menu.addSeparator();
    QAction* doubleClickLeft = menu.addAction(tr("mouse double-click left"));
    QAction* doubleClickRight = menu.addAction(tr("mouse double-click right"));
    QAction* rightClick = menu.addAction(tr("mouse right click"));
    QAction* rightDrag = menu.addAction(tr("mouse right drag"));
    QAction* hover = menu.addAction(tr("mouse hover"));
    QAction* pinch = menu.addAction(tr("pinch gesture"));
    QAction* swipe = menu.addAction(tr("swipe gesture"));
    QAction* touch = menu.addAction(tr("touch"));
    menu.addAction(tr("none")); // chosen, it leaves the empty record
    menu.addSeparator();
    QAction* abort = menu.addAction(tr("abort"));

    // The entries follow the action's mode, so a binding of the wrong kind cannot be chosen;
    // "none" and "abort" stay available in both modes.
    for (QAction* plainOnly : {doubleClickLeft, doubleClickRight, rightClick, hover, swipe})
        plainOnly->setEnabled(!continuousAction);
    for (QAction* continuousOnly : {rightDrag, pinch, touch})
        continuousOnly->setEnabled(continuousAction);

    // The menu runs its own event loop, in which the page may be rebuilt and this row deleted.
    const QPointer<InputMappingConfigurationElement> self(this);
    QAction* chosen = menu.exec(pos);
    // Reporting the event as dealt with makes the filter return at once instead of going on to
    // read the deleted row.
    if (!self)
        return true;
    if (chosen == abort)
        return false; // still capturing: the right-button press itself becomes the binding

    // Closing the menu without a choice gives null: the old binding stays, yet the capture ends
    // below, unlike with "abort".
    if (chosen) {
        InputEvent choice;
        // Read after the menu has closed, so these are the modifiers held while the entry was
        // picked. Only the mouse entries store them: "mouse right drag" with Ctrl held gives a
        // drag with the right button and Ctrl, while touch and the gestures get no modifiers.
        const auto held = static_cast<std::uint32_t>(QGuiApplication::keyboardModifiers());
        auto mouse = [&](InputEventType type, std::uint32_t buttons) {
            choice.m_type = type;
            choice.m_mouseButtons = buttons;
            choice.m_modifier = held;
        };
        if (chosen == doubleClickLeft)
            mouse(MouseDoubleClick, Qt::LeftButton);
        else if (chosen == doubleClickRight)
            mouse(MouseDoubleClick, Qt::RightButton);
        else if (chosen == rightClick)
            mouse(MouseClick, Qt::RightButton);
        else if (chosen == rightDrag)
            mouse(MouseDrag, Qt::RightButton);
        else if (chosen == hover)
            mouse(MouseHover, Qt::NoButton);
        else if (chosen == swipe)
            choice.m_type = SwipeGesture;
        else if (chosen == pinch)
            choice.m_type = PinchGesture;
        else if (chosen == touch)
            choice.m_type = Touch;
        // The row may have been detached while the menu was open; the choice is then dropped, and
        // updateLineEdit below returns without doing anything.
        if (m_action)
            binding(id) = choice;
    }
    line.setReadOnly(true);
    updateLineEdit(&line, id);
    return true;
}

} // namespace GUI
} // namespace HI
