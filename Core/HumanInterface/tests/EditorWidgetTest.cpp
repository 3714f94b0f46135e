/*
 * Drives the page for editing input bindings with synthetic Qt events and checks both the texts it
 * shows and the bindings in the mapper behind it. The fixture holds a mapper with one plain and
 * one continuous action. A test builds a page over that mapping, starts a capture on a line with a
 * double-click and sends the input to be bound. Menus are answered from a timer that has to be
 * running before the press that opens them. Further tests cover loading and saving, pages that
 * outlive their mapper, and a key action ended by its modifier.
 */
#include "EventSystem.h"
#include "HIInputMapper.h"
#include "HIInputMappingConfiguration.h"
#include "HIInputMappingConfigurationElement.h"
#include "HIManager.h"
#include "InputTestSupport.h"
#include "LogCapture.h"
#include "QtEventClassifier.h"
#include "TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using HI::ActionDescription;
using HI::InputEvent;
using HI::InputMapper;
using HI::GUI::InputMappingConfiguration;
using HI::GUI::InputMappingConfigurationElement;

// The page with its file dialog replaced by a given answer.
class PageWithoutDialog : public InputMappingConfiguration
{
public:
    using InputMappingConfiguration::InputMappingConfiguration;
    // Set it before the button is clicked, because the question is answered during the click. It
    // stays in force for later questions until it is changed.
    QString answer;
    std::vector<bool> asked; // forSaving of each question

protected:
    QString chooseFile(bool forSaving) override
    {
        // Noted before the answer is given, so a cancelled question counts as well: one save and
        // two loads give true, false, false.
        asked.push_back(forSaving);
        return answer;
    }
};

// Runs `act` on the next popup menu that opens; also closes it when `act` leaves it open.
class MenuDriver : public QObject
{
public:
    // Construct the driver just before the press that opens the menu. The timer starts here and
    // has to tick while that press is still being handled, since the menu runs its own event loop
    // inside it.
    explicit MenuDriver(std::function<void(QMenu*)> act)
        : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A tick that finds no open menu leaves the timer running, so the driver waits as long
            // as the menu needs to appear.
            if (!menu)
                return;
            // Stopped before anything else: the act may process events itself, and another tick
            // would handle the same menu twice. The timer is not started again, so one driver
            // serves one menu.
            m_timer.stop();
            ++opened;
            texts.clear();
            // Copied before the act runs, so the texts can be checked once the menu is closed.
            // Separators are skipped, which means that positions in the list count the real
            // entries.
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    texts.push_back((action->isEnabled() ? "+" : "-") + action->text().toStdString());
            m_act(menu);
            // An act that finds no matching entry would otherwise leave the menu's event loop
            // running, and the test would hang in the press.
            if (menu->isVisible())
                menu->close();
        });
        m_timer.start(5);
    }

    // Picks an entry by its exact text. Making it active and pressing Return triggers it through
    // the menu's own key handling, which also closes the menu. When no text matches, nothing is
    // triggered and the driver closes the menu.
    static std::function<void(QMenu*)> choose(const QString& text)
    {
        return [text](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (action->text() == text) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
        };
    }

    int opened = 0;
    std::vector<std::string> texts; // "+" enabled, "-" disabled

private:
    std::function<void(QMenu*)> m_act;
    // Being a member, the timer ends with the driver, so a driver in an inner block cannot answer
    // a menu opened by a later block.
    QTimer m_timer;
};

class EditorTest : public ::testing::Test
{
protected:
    // Action 0 is plain and action 1 continuous, and the tests address them by these positions. No
    // view is passed, so events reach this mapper through direct calls or the event system.
    EditorTest()
        : handler("OSGViewerWindow")
        , mapper(&events, nullptr, &handler,
                 {{0, "toggle wireframe", ActionDescription::Plain, &handler},
                  {1, "rotate the camera around", ActionDescription::Continuous, &handler}})
    {}

    // The reference points into the mapper's own list, so a test can read what the page bound and
    // can also set a binding behind its back. The index has to be 0 or 1, as the iterator is
    // advanced without a check.
    InputMapper::ActionEntry& action(int index)
    {
        auto it = mapper.getMapping().actions.begin();
        std::advance(it, index);
        return *it;
    }

    // Line `index` (0 primary, 1 secondary) of the row showing `actionName`.
    static QLineEdit* line(QWidget* page, const std::string& actionName, int index)
    {
        // Finds the row by the text of its label, so the order of the rows does not matter.
        // Without a match the result is null, and callers use it directly, so the name has to
        // match exactly.
        for (auto* row : page->findChildren<InputMappingConfigurationElement*>()) {
            if (row->findChild<QLabel*>("lblConfigElement")->text().toStdString() == actionName)
                return row->findChild<QLineEdit*>(index == 0 ? "lineEditConfigElementPrimaryBinding"
                                                             : "lineEditConfigElementSecondaryBinding");
        }
        return nullptr;
    }

    // Sends the double-click event alone. A real mouse sends a press before it, and a line that is
    // already capturing would take that press as its binding.
    static void doubleClick(QLineEdit* edit, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(3, 3), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &event);
    }

    // A line that merely shows its binding is read-only and becomes editable for the time of a
    // capture, so this flag tells the two states apart from outside.
    static bool capturing(QLineEdit* edit) { return !edit->isReadOnly(); }

    VyrTest::LogCapture log;
    VyrTest::TempDir dir;
    // The event system and the handler have to stand before the mapper, which gets their
    // addresses. Destruction runs in reverse, so the mapper goes first.
    EventSystem events;
    ActionRecorder handler;
    InputMapper mapper;
};

TEST_F(EditorTest, PageListsTheActionsAboveTheButtons)
{
    // Bound before the page exists: the lines have to pick up existing bindings when they are
    // built, as no update is called here.
    action(0).primary = binding(HI::MouseClick, Qt::LeftButton, 0, Qt::ControlModifier);
    action(1).secondary = binding(HI::Key, 0, Qt::Key_A, Qt::ShiftModifier);
    std::unique_ptr<InputMappingConfiguration> page(mapper.createConfigurationWidget());
    EXPECT_EQ(page->objectName(), "InputMapperConfigFrame");
    EXPECT_EQ(page->windowTitle(), "Configuration");

    auto* layout = page->findChild<QVBoxLayout*>("verticalLayout");
    // Two action rows, the button row at index 2 and one more item below it. The mapper without
    // actions further down has the last two left.
    ASSERT_EQ(layout->count(), 4);
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i)
        names.push_back(layout->itemAt(i)->widget()->findChild<QLabel*>("lblConfigElement")->text().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"toggle wireframe", "rotate the camera around"}));
    EXPECT_EQ(layout->itemAt(2)->widget()->objectName(), "widget");
    EXPECT_EQ(page->findChild<QPushButton*>("pbLoad")->text(), "Load...");
    EXPECT_EQ(page->findChild<QPushButton*>("pbSave")->text(), "Save...");

    int widest = 0;
    const auto labels = page->findChildren<QLabel*>("lblConfigElement");
    for (QLabel* label : labels)
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(label->text()));
    for (QLabel* label : labels) {
        // Equal minimum and maximum fix the width of a label. The value comes from the longest
        // text, plus 10, and is the same for both rows.
        EXPECT_EQ(label->minimumWidth(), widest + 10);
        EXPECT_EQ(label->maximumWidth(), widest + 10);
        EXPECT_EQ(label->toolTip(), label->text());
    }

    EXPECT_EQ(line(page.get(), "toggle wireframe", 0)->text(), "CTRL + mouse click left button");
    EXPECT_EQ(line(page.get(), "toggle wireframe", 1)->text(), "");
    // The wording depends on the kind of action: a key reads "key press A" for a continuous
    // action, but "key pressed F" for a plain one.
    EXPECT_EQ(line(page.get(), "rotate the camera around", 1)->text(), "SHIFT + key press A");
    EXPECT_EQ(line(page.get(), "toggle wireframe", 0)->toolTip(), "Double click to edit.");
    EXPECT_TRUE(line(page.get(), "toggle wireframe", 0)->isReadOnly());

    // A mapper without actions gives only the button row.
    ActionRecorder nobody("Nobody");
    InputMapper empty(&events, nullptr, &nobody, {});
    std::unique_ptr<InputMappingConfiguration> emptyPage(empty.createConfigurationWidget());
    EXPECT_EQ(emptyPage->findChild<QVBoxLayout*>("verticalLayout")->count(), 2);
    EXPECT_TRUE(emptyPage->findChildren<InputMappingConfigurationElement*>().empty());
}

TEST_F(EditorTest, DoubleClickCapturesTheNextButton)
{
    std::unique_ptr<InputMappingConfiguration> page(mapper.createConfigurationWidget());
    page->show();
    for (int actionIndex : {0, 1}) {
        const std::string name = action(actionIndex).name;
        QLineEdit* edit = line(page.get(), name, 0);
        doubleClick(edit);
        ASSERT_TRUE(capturing(edit));
        EXPECT_EQ(edit->text(), "press button or key");
        EXPECT_TRUE(edit->font().italic());

        QTest::mousePress(edit, Qt::LeftButton, Qt::ControlModifier, QPoint(4, 4));
        EXPECT_FALSE(capturing(edit));
        EXPECT_FALSE(edit->font().italic());
        // The same press means a click for the plain action and the start of a drag for the
        // continuous one.
        const InputEvent expected =
            binding(actionIndex == 0 ? HI::MouseClick : HI::MouseDrag, Qt::LeftButton, 0, Qt::ControlModifier);
        EXPECT_EQ(action(actionIndex).primary, expected);
        EXPECT_EQ(edit->text().toStdString(), InputEvent::toString(expected, actionIndex));
        // This release belongs to the press that was just bound. It arrives when the line is
        // showing again and must leave the new binding alone.
        QTest::mouseRelease(edit, Qt::LeftButton, Qt::ControlModifier, QPoint(4, 4));
        EXPECT_EQ(action(actionIndex).primary, expected);
    }

    // A real double-click on a capturing line binds its first press and captures again.
    QLineEdit* secondary = line(page.get(), "toggle wireframe", 1);
    doubleClick(secondary);
    // The first press binds the middle button and ends the capture. The second press meets a
    // showing line and changes nothing, and the double-click event then opens a new capture, so
    // the line ends up both bound and capturing.
    QTest::mousePress(secondary, Qt::MiddleButton, Qt::NoModifier, QPoint(3, 3));
    QTest::mouseRelease(secondary, Qt::MiddleButton, Qt::NoModifier, QPoint(3, 3));
    QTest::mousePress(secondary, Qt::MiddleButton, Qt::NoModifier, QPoint(3, 3));
    doubleClick(secondary, Qt::MiddleButton);
    QTest::mouseRelease(secondary, Qt::MiddleButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(action(0).secondary, binding(HI::MouseClick, Qt::MiddleButton));
    EXPECT_TRUE(capturing(secondary));
}

TEST_F(EditorTest, KeysBindAtTheirReleaseAndWheelsOnlyForPlainActions)
{
    std::unique_ptr<InputMappingConfiguration> page(mapper.createConfigurationWidget());
    page->show();
    QLineEdit* plain = line(page.get(), "toggle wireframe", 1);
    doubleClick(plain);
    QTest::keyPress(plain, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_TRUE(capturing(plain)); // the press went on to the line edit
    EXPECT_TRUE(action(0).secondary.isEmpty());
    // The release binds the key together with the modifiers its event carries, so Shift and F
    // become one binding.
    QTest::keyRelease(plain, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_FALSE(capturing(plain));
    EXPECT_EQ(action(0).secondary, binding(HI::Key, 0, Qt::Key_F, Qt::ShiftModifier));
    EXPECT_EQ(plain->text(), "SHIFT + key pressed F");

    // Makes a new event for each use, because delivery changes the accepted flag of an event. The
    // positive vertical angle makes it a turn upwards.
    auto wheelUp = [] {
        return QWheelEvent(QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::AltModifier,
                           Qt::NoScrollPhase, false);
    };
    QLineEdit* continuous = line(page.get(), "rotate the camera around", 0);
    doubleClick(continuous);
    QWheelEvent step = wheelUp();
    QCoreApplication::sendEvent(continuous, &step);
    EXPECT_TRUE(capturing(continuous));
    EXPECT_TRUE(action(1).primary.isEmpty());

    // This line still holds SHIFT + F from the first part, so the wheel has to replace an existing
    // binding.
    doubleClick(plain);
    step = wheelUp();
    QCoreApplication::sendEvent(plain, &step);
    EXPECT_EQ(action(0).secondary, binding(HI::MouseWheelUp, 0, 0, Qt::AltModifier));
    EXPECT_EQ(plain->text(), "ALT + mouse wheel up");
}

TEST_F(EditorTest, CaptureMenuOffersTheInputsOfTheActionsKind)
{
    // Key G serves as a marker: it has to come through the first two blocks unchanged, until
    // "none" clears it.
    action(0).primary = binding(HI::Key, 0, Qt::Key_G);
    std::unique_ptr<InputMappingConfiguration> page(mapper.createConfigurationWidget());
    page->show();
    QLineEdit* edit = line(page.get(), "toggle wireframe", 0);

    { // A right click on a showing line opens no menu.
        MenuDriver driver([](QMenu*) {});
        QTest::mousePress(edit, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
        // The wait covers about six ticks of the driver's 5 ms timer, so a menu that opened late
        // would still be noticed.
        QTest::qWait(30);
        EXPECT_EQ(driver.opened, 0);
        EXPECT_FALSE(capturing(edit));
    }
    { // Closing the menu ends the capture and keeps the binding.
        doubleClick(edit);
        MenuDriver driver([](QMenu* menu) { menu->close(); });
        // The press returns after the driver has closed the menu, so the results can be checked
        // straight away.
        QTest::mousePress(edit, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_EQ(driver.opened, 1);
        // The first entry is a disabled hint. Drag, pinch and touch are disabled as well, because
        // the action is a plain one.
        EXPECT_EQ(driver.texts, (std::vector<std::string>{
                                    "-You can press modifiers when selecting a menu entry.", "+mouse double-click left",
                                    "+mouse double-click right", "+mouse right click", "-mouse right drag",
                                    "+mouse hover", "-pinch gesture", "+swipe gesture", "-touch", "+none", "+abort"}));
        EXPECT_FALSE(capturing(edit));
        EXPECT_EQ(action(0).primary, binding(HI::Key, 0, Qt::Key_G));
        EXPECT_EQ(edit->text(), "key pressed G");
    }
    { // "none" clears the binding.
        doubleClick(edit);
        MenuDriver driver(MenuDriver::choose("none"));
        QTest::mousePress(edit, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_TRUE(action(0).primary.isEmpty());
        EXPECT_EQ(edit->text(), "");
        EXPECT_FALSE(capturing(edit));
    }
    { // "abort" keeps capturing, and the right press itself becomes the binding.
        doubleClick(edit);
        MenuDriver driver(MenuDriver::choose("abort"));
        // Control is held during the press that opens the menu, and it has to end up in the
        // binding although the menu came in between.
        QTest::mousePress(edit, Qt::RightButton, Qt::ControlModifier, QPoint(3, 3));
        EXPECT_EQ(action(0).primary, binding(HI::MouseClick, Qt::RightButton, 0, Qt::ControlModifier));
        EXPECT_EQ(edit->text(), "CTRL + mouse click right button");
    }
    { // A continuous action offers drags, pinches and touches.
        QLineEdit* drag = line(page.get(), "rotate the camera around", 1);
        doubleClick(drag);
        MenuDriver driver(MenuDriver::choose("mouse right drag"));
        QTest::mousePress(drag, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
        // Position 0 is the hint, so 1 is the left double-click and 4 the right drag. Both are the
        // reverse of what the plain action showed above.
        EXPECT_EQ(driver.texts[4], "+mouse right drag");
        EXPECT_EQ(driver.texts[1], "-mouse double-click left");
        EXPECT_EQ(action(1).secondary, binding(HI::MouseDrag, Qt::RightButton));
        EXPECT_EQ(drag->text(), "mouse drag right button");
    }
}

TEST_F(EditorTest, CapturedBindingDrivesTheMapperAtTheNextEvent)
{
    std::unique_ptr<InputMappingConfiguration> page(mapper.createConfigurationWidget());
    page->show();
    QLineEdit* edit = line(page.get(), "toggle wireframe", 0);
    doubleClick(edit);
    // The release in this click makes the binding. The click itself must not run the action, which
    // the single entry in the log at the end confirms.
    QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(action(0).primary, binding(HI::Key, 0, Qt::Key_W, Qt::ControlModifier));

    // A plain key action runs at the release, so no press is needed. Nothing tells the mapper
    // about the new binding in between; it has to work from the changed mapping by itself.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(mapper.processEvent(&release));
    EXPECT_EQ(handler.kinds(), std::vector<std::string>{"action 0"});
}

TEST_F(EditorTest, LoadAndSaveButtonsUseTheChosenFile)
{
    action(0).primary = binding(HI::Key, 0, Qt::Key_L);
    action(1).primary = binding(HI::MouseDrag, Qt::LeftButton);
    // Built directly over the mapper's mapping, because createConfigurationWidget would give a
    // page that opens a real file dialog.
    PageWithoutDialog page(&mapper.getMapping());
    page.show();
    // The test does not create the folder "picked", so saving has to.
    const QString file = QString::fromStdString((dir.path() / "picked" / "mine.imcf").string());

    page.answer = file;
    QTest::mouseClick(page.findChild<QPushButton*>("pbSave"), Qt::LeftButton);
    EXPECT_EQ(page.asked, std::vector<bool>{true});

    // Both bindings are changed after the save, so that the load has something to bring back: L in
    // place of X, and the left drag in place of an empty binding.
    action(0).primary = binding(HI::Key, 0, Qt::Key_X);
    action(1).primary = InputEvent();
    QSignalSpy changed(&page, &InputMappingConfiguration::contentChanged);
    page.answer.clear(); // cancelled: nothing happens
    QTest::mouseClick(page.findChild<QPushButton*>("pbLoad"), Qt::LeftButton);
    EXPECT_EQ(action(0).primary.m_key, Qt::Key_X);
    EXPECT_EQ(changed.count(), 0);

    page.answer = file;
    QTest::mouseClick(page.findChild<QPushButton*>("pbLoad"), Qt::LeftButton);
    EXPECT_EQ(page.asked, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(action(0).primary, binding(HI::Key, 0, Qt::Key_L));
    EXPECT_EQ(action(1).primary, binding(HI::MouseDrag, Qt::LeftButton));
    EXPECT_EQ(line(&page, "toggle wireframe", 0)->text(), "key pressed L");
    EXPECT_EQ(line(&page, "rotate the camera around", 0)->text(), "mouse drag left button");

    // A failed load changes neither the bindings nor the texts.
    page.answer = QString::fromStdString(dir.write("broken.xml", "<?xml version=\"1.0\"?>\n<nothing/>"));
    // The file is well-formed XML, but its root holds no elements, so there is nothing to read a
    // binding from.
    QTest::mouseClick(page.findChild<QPushButton*>("pbLoad"), Qt::LeftButton);
    EXPECT_EQ(action(0).primary, binding(HI::Key, 0, Qt::Key_L));
    EXPECT_TRUE(log.contains("broken.xml"));
}

TEST_F(EditorTest, PagesOfARemovedMapperAreDetached)
{
    HIManager registry(&events);
    ActionRecorder viewer("OSGViewerWindow");
    const ConfigFileLocation location(dir.str() + "/default", dir.str() + "/user", "binding.xml", "Scenescope");
    // The registry owns the mapper it returns, while the page belongs to the test and can
    // therefore outlive it.
    InputMapper* removed =
        registry.createInputMapper(&viewer, {{0, "toggle wireframe", 0, &viewer}}, nullptr, location);
    std::unique_ptr<InputMappingConfiguration> kept(removed->createConfigurationWidget());
    kept->show();
    QLineEdit* edit = line(kept.get(), "toggle wireframe", 0);
    // The mapper is removed in the middle of this capture, the state in which the next key would
    // write a binding.
    doubleClick(edit);

    registry.removeInputMapper(&viewer);
    EXPECT_FALSE(kept->isEnabled());
    // Nothing on the page reaches the freed actions any more.
    QTest::keyClick(edit, Qt::Key_Q);
    // This call and the two after it have no expectation of their own: the check is that they get
    // through without touching the freed mapper.
    doubleClick(edit);
    QMetaObject::invokeMethod(kept.get(), "contentChanged");
    kept->findChild<InputMappingConfigurationElement*>()->updateGUI();

    // Destroying the registry detaches the pages of the mappers it still holds.
    std::unique_ptr<HIManager> other = std::make_unique<HIManager>(&events);
    InputMapper* last = other->createInputMapper(&viewer, {{0, "toggle wireframe", 0, &viewer}}, nullptr, location);
    std::unique_ptr<InputMappingConfiguration> page(last->createConfigurationWidget());
    other.reset();
    EXPECT_FALSE(page->isEnabled());
}

// Feeds the events of a widget to the event system, as the render view does.
class ViewFilter : public QObject
{
public:
    explicit ViewFilter(EventSystem* events)
        : m_events(events)
    {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QtEventRecord record;
        record.type = EventType::Input;
        // An event that cannot be turned into a record is not dispatched and goes on to the
        // widget. Returning true, when a handler took the record, keeps the event from the widget.
        return fillQtInputEvent(watched, event, record) && m_events->dispatch(record);
    }

private:
    EventSystem* m_events;
};

TEST_F(EditorTest, ReleasingTheModifierEndsAContinuousKeyAction)
{
    QWidget view;
    ViewFilter filter(&events);
    view.installEventFilter(&filter);
    // The fixture's own mapper listens on the same event system with the same handler, but has no
    // bindings in this test, so id 5 is the one that can appear.
    InputMapper watching(&events, &view, &handler, {{5, "zoom", ActionDescription::Continuous, &handler}});
    watching.getMapping().actions.front().primary = binding(HI::Key, 0, Qt::Key_K, Qt::ControlModifier);
    view.show();

    QTest::keyPress(&view, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(&view, Qt::Key_K, Qt::ControlModifier);
    // The final true marks an auto-repeat, as a held key sends it. It has to continue the running
    // action, not start it a second time.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QString(), true);
    QCoreApplication::sendEvent(&view, &repeat);
    EXPECT_EQ(handler.kinds(), (std::vector<std::string>{"start 5", "in 5"}));
    // Control goes up while K is still down. The binding no longer holds, so the action has to end
    // without waiting for the release of K.
    QTest::keyRelease(&view, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(handler.kinds(), (std::vector<std::string>{"start 5", "in 5", "end 5"}));
}

} // namespace
