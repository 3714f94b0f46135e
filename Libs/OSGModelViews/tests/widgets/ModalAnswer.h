#pragma once
// Answers the next modal dialog that the code under test runs, as a user would: the test's function
// fills the dialog's widgets, then OK (or Cancel) is clicked with the mouse. A dialog that never
// appears ends the wait after a few seconds with a test failure instead of a hang.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ModalAnswer {

enum class Button
{
    Ok,
    Cancel
};

// Clicks a button of the dialog's button box, the standard one of that role.
inline void click(QDialog& dialog, Button button)
{
    auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(box, nullptr) << dialog.objectName().toStdString();
    QPushButton* pushButton = box->button(button == Button::Ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    ASSERT_NE(pushButton, nullptr);
    QTest::mouseClick(pushButton, Qt::LeftButton);
}

// Schedules the answer; `seen` (when given) is set once the dialog was answered.
inline void next(std::function<void(QDialog&)> fill, Button button = Button::Ok, bool* seen = nullptr)
{
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    // The poll is held by the timer that runs it next, never by itself: it is freed once it
    // stops asking again.
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [=]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++*tries < 500)
                QTimer::singleShot(10, [again = self.lock()]() { (*again)(); });
            else
                ADD_FAILURE() << "no modal dialog appeared";
            return;
        }
        if (fill)
            fill(*dialog);
        if (seen)
            *seen = true;
        click(*dialog, button);
        // A button the user cannot press (disabled OK) leaves the dialog open: close it so the
        // test goes on, and let the test see that it stayed open.
        if (dialog->isVisible())
            QTimer::singleShot(0, [dialog]() { dialog->reject(); });
    };
    QTimer::singleShot(0, [poll]() { (*poll)(); });
}

// The dialog's widget of that type and object name; a test failure when it has none.
template <class Widget>
Widget* widget(QWidget& dialog, const char* name)
{
    auto* found = dialog.findChild<Widget*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace ModalAnswer
