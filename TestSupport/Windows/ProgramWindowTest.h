#pragma once
// The viewer programs' windows built in process by their tests, with the test plug-ins of the
// plug-in folder beside the test program (see plugins/) and user dialogs answered by the test; the
// menu and drop helpers their tests share.

// The scene graph's headers declare members named like Qt's "emit" macro: they come first.
#include "OSGName.h"
#include "OSGNode.h"
#include "SlowMachine.h"

#include "EventHandler.h"
#include "EventSystem.h"
#include "IOSGModel.h"
#include "IOSGViewer.h"
#include "KernelAPI.h"
#include "LogCapture.h"
#include "MainWindowTestSupport.h"
#include "QtEventClassifier.h"
#include "TempDir.h"

#include <QAction>
#include <QDropEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QStringList>
#include <QtTest/QtTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VyrTest {

// The fixture of a program's window tests; Window is the program's main window class.
template <class Window>
class ProgramWindowTest : public ::testing::Test
{
protected:
    std::unique_ptr<Window> makeWindow(std::vector<std::string> words = {})
    {
        arguments = std::make_unique<Arguments>(std::move(words));
        auto window = std::make_unique<Window>(arguments->argc(), arguments->argv());
        window->setUserDialogs(dialogs);
        return window;
    }

    static IPlugin* instance(Window& window, const std::string& name)
    {
        return instanceNamed(window.getKernel(), name);
    }

    // An existing test scene file; the test reader names its node after the file.
    std::string sceneFile(const std::string& name) const { return dir.write(name + ".tscn", "test scene"); }

    // The URL of an existing test scene file.
    QUrl fileUrl(const std::string& name) const { return QUrl::fromLocalFile(QString::fromStdString(sceneFile(name))); }

    // The names of the nodes a load placed under the model's SCENE node (its beacons and cameras aside).
    static std::vector<std::string> loaded(IOSGModel* model)
    {
        std::vector<std::string> names;
        OSG::NodeRecPtr scene = model ? model->getSceneNode() : OSG::NodeRecPtr();
        for (OSG::UInt32 i = 0; scene && i < scene->getNChildren(); ++i) {
            const char* name = OSG::getName(scene->getChild(i));
            const std::string text = name ? name : "";
            if (text != "BEACONS" && text != "CAMERAS")
                names.push_back(text);
        }
        return names;
    }

    // The Undo menu's undo and redo actions are reached through the menu only: loads scene "a"
    // through the window's load slot and presses the usual undo keys on the shown window while
    // there is a step to undo, and the usual redo keys while there is one to redo; none of them
    // changes the scene, while the menu's own actions do.
    void expectUndoAndRedoWithoutKeys(Window& window, QMenu* undoMenu, IOSGModel* model)
    {
        for (const QAction* action : undoMenu->actions())
            EXPECT_TRUE(action->shortcuts().isEmpty()) << action->text().toStdString();
        dialogs->fileAnswers = {QString::fromStdString(sceneFile("a"))};
        window.load();
        ASSERT_EQ(loaded(model), std::vector<std::string>{"a"});
        ASSERT_TRUE(pressKeys(&window, QKeySequence(Qt::CTRL | Qt::Key_Z)));
        EXPECT_EQ(loaded(model), std::vector<std::string>{"a"});

        undoMenu->actions().value(0)->trigger();
        ASSERT_TRUE(loaded(model).empty());
        for (const QKeySequence& keys :
             {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
            ASSERT_TRUE(pressKeys(&window, keys));
            EXPECT_TRUE(loaded(model).empty()) << keys.toString().toStdString();
        }
        undoMenu->actions().value(1)->trigger();
        EXPECT_EQ(loaded(model), std::vector<std::string>{"a"});
    }

    // Shows the window, waits until it is the active one and presses the first combination of
    // `keys` on it, as a user would. False when the window did not become active.
    static bool pressKeys(QWidget* window, const QKeySequence& keys)
    {
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, VyrTest::WindowWaitMilliseconds))
            return false;
        const int combination = keys[0];
        QTest::keyClick(window, Qt::Key(combination & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(combination & Qt::KeyboardModifierMask));
        return true;
    }

    std::unique_ptr<Arguments> arguments;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    LogCapture log;
    TempDir dir;
};

// The texts of a menu's or a bar's entries, in order ("" for a separator).
inline QStringList entries(const QWidget* menuOrBar)
{
    QStringList texts;
    for (const QAction* action : menuOrBar->actions())
        texts << action->text();
    return texts;
}

// The submenu of the entry with that text, or null.
inline QMenu* submenuTitled(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->text() == title && action->menu())
            return action->menu();
    return nullptr;
}

// Drops the data at (5, 7) onto the render view the way the render view passes a drop on: a type-2
// event record through the kernel's event system. `dropped` takes the address the drop event had, to
// compare with what handlers saw (the event itself is gone on return).
inline void dropOnto(KernelAPI* kernel, QObject* renderView, QMimeData* data, const QEvent*& dropped)
{
    QDropEvent event(QPointF(5, 7), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QtEventRecord record;
    record.type = EventType::QtOther;
    record.watched = renderView;
    record.event = &event;
    kernel->getEventSystem()->dispatch(record);
    dropped = &event;
}

// Drops a URL list onto the render view (see dropOnto).
inline void dropFilesOnto(KernelAPI* kernel, QObject* renderView, const std::vector<QUrl>& urls, const QEvent*& dropped)
{
    QMimeData data;
    data.setUrls(QList<QUrl>(urls.begin(), urls.end()));
    dropOnto(kernel, renderView, &data, dropped);
}

// Remembers the drop events of type 512 it sees.
class DropNoticeHandler : public EventHandler
{
public:
    explicit DropNoticeHandler(EventSystem* events)
        : EventHandler(events, "DropNoticeHandler", EventType::Drop)
    {}
    bool handleEvent(Event& event) override
    {
        seen.push_back(static_cast<QtEventRecord&>(event).event);
        return false;
    }
    std::vector<QEvent*> seen;
};

} // namespace VyrTest
