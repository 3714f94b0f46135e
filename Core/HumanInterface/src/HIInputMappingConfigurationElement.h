#pragma once
// One row of the input-mapping editor: an action's name and two lines showing its primary and
// secondary binding. Double-clicking a line captures the next button, key, wheel step or touch on
// it as the new binding; a right click while capturing offers inputs a line edit cannot receive.

#include "HIInputMapper.h"

#include "ui_InputMapperConfigElement.h"

#include <QFrame>

class QLineEdit;

namespace HI {
namespace GUI {

class InputMappingConfigurationElement : public QFrame, private Ui_InputMapperConfigElement
{
    Q_OBJECT

public:
    // Writes straight into `action`, which must outlive the row or be detached first.
    InputMappingConfigurationElement(QWidget* parent, InputMapper::ActionEntry* action);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Shows the line's state: the binding's text while read-only, a prompt while capturing.
    void updateLineEdit(QLineEdit* lineEdit, int index);

    // The binding an event stands for while capturing for an action of `mode`; false when it
    // stands for none (mouse releases, key presses, wheel steps of continuous actions, ...).
    static bool captureInputEvent(QEvent* event, int mode, InputEvent& binding);

    // Forgets the action (its mapper is going away) and disables the row.
    void detach();

public slots:
    // The capture menu at a global position for line `id` (0 primary, 1 secondary); true when
    // the event that opened it is dealt with.
    bool showContextMenu(const QPoint& pos, QLineEdit& lineEdit, int id, bool continuousAction);
    // Shows the bindings that are set; a line whose binding is empty keeps its text.
    void updateGUI();

private:
    InputEvent& binding(int index);
    QLineEdit* lineEdit(int index);

    InputMapper::ActionEntry* m_action;
};

} // namespace GUI
} // namespace HI
