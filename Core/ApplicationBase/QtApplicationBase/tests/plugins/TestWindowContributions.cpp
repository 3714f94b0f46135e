// Plug-ins that contribute every kind of thing a main window takes in, for the main-window tests:
//  - "TestContributor": three titled widgets (placement codes 1, 0, 0), a tool bar without object
//    name, a menu and a status bar;
//  - "TestSecondContributor": a widget without title, a widget that already has a parent, two
//    menus, a named tool bar and a second status bar.
// With the environment variable VYR_TEST_WINDOW_PROBE naming a folder, TestContributor also probes
// the program it runs in: once the main window is shown it writes a screenshot of it and a report of
// its docks, tool bars, menus and status bar into that folder, then quits through File > Exit.
// With VYR_TEST_WINDOW_SCRIPT naming a file, it first plays that file's steps on the viewer's render
// view, one a line, a fifth of a second apart (points are offsets from the view's centre in halves
// of its smaller side, y up):
//   shot NAME [INDEX]                the view (or the INDEXth shown render view, from 0) into NAME.png
//   drag left|middle|right X0 Y0 X1 Y1 [shift|ctrl]
//   wheel STEPS                      at the centre; positive steps turn the wheel up
//   click X Y
//   key NAME                         a key as QKeySequence writes it ("F1")
//   file PATH                        answers the next file dialog with PATH
//   action TEXT                      triggers the main window's action of that text

#include "IQtInteraction.h"
#include "Logger.h"
#include "Plugin.h"
#include "PluginCreate.h"
#include "QtInteractionPluginAPI.h"
#include "SlowMachine.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Deletes what it handed to the main window when the plug-in goes, unless Qt deleted it first.
template <class T>
void deleteOwned(QPointer<T>& object)
{
    delete object.data();
}

QWidget* makePanel(const QString& title, const QColor& colour)
{
    auto* panel = new QLabel(title);
    panel->setWindowTitle(title);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    return panel;
}

// --- the probe --------------------------------------------------------------------------------

QMainWindow* shownMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget))
            if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed())
                return window;
    return nullptr;
}

void reportMenu(QTextStream& out, const QString& path, QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString entry = path + "/" + action->text();
        if (action->menu())
            reportMenu(out, entry, action->menu());
        else
            out << "menu=" << entry << "\n";
    }
    if (menu->actions().isEmpty())
        out << "menu=" << path << "/\n";
}

// The index-th shown render view of the window, in the order of its children.
QWidget* shownRenderView(QMainWindow* window, int index = 0)
{
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->inherits("OSGRenderView") && child->isVisible() && index-- == 0)
            return child;
    return nullptr;
}

// The view as the screen shows it.
bool saveView(QMainWindow* window, QWidget* view, const QString& file)
{
    const QPoint origin = view->mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), origin.x(), origin.y(), view->width(), view->height())
        .save(file);
}

void writeReport(QMainWindow* window, const QString& folder)
{
    window->screen()->grabWindow(window->winId()).save(folder + "/window.png");
    // The viewer's OpenGL view alone, when there is one.
    if (QWidget* view = shownRenderView(window))
        saveView(window, view, folder + "/view.png");

    QFile file(folder + "/report.txt");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    out << "title=" << window->windowTitle() << "\n";
    out << "central=" << (window->centralWidget() ? window->centralWidget()->objectName() : QString()) << "\n";
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
        out << "dock=" << dock->windowTitle() << "|" << (dock->isHidden() ? "hidden" : "shown") << "|"
            << window->dockWidgetArea(dock) << "\n";
    for (QToolBar* toolBar : window->findChildren<QToolBar*>())
        out << "toolbar=" << toolBar->objectName() << "|" << toolBar->windowTitle() << "|"
            << (toolBar->isVisible() ? "shown" : "hidden") << "\n";
    for (QAction* action : window->menuBar()->actions())
        if (action->menu())
            reportMenu(out, action->text(), action->menu());
    if (QStatusBar* bar = window->statusBar())
        for (QLabel* label : bar->findChildren<QLabel*>())
            out << "status=" << label->text() << "\n";
}

// --- the script -------------------------------------------------------------------------------

// A script point in widget pixels.
QPoint scriptPoint(QWidget* view, const QString& x, const QString& y)
{
    const double half = std::min(view->width(), view->height()) / 2.0;
    return QPoint(static_cast<int>(std::lround(view->width() / 2.0 + x.toDouble() * half)),
                  static_cast<int>(std::lround(view->height() / 2.0 - y.toDouble() * half)));
}

void sendMouse(QWidget* view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(view, &event);
}

// Chooses the file in the file dialog once one is shown (the step that opens it comes later and
// waits in the dialog); tries every tenth of a second, as long as a busy machine may take to show it.
void answerFileDialog(QString path, int attemptsLeft)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            dialog->selectFile(path);
            // selectFile leaves the name field alone while it has the focus, and the window system
            // may have given it the focus already: the dialog would then accept an empty name and
            // stay open.
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                name->setText(path);
            QMetaObject::invokeMethod(dialog, "accept");
            return;
        }
    if (attemptsLeft > 0)
        QTimer::singleShot(100, [=] { answerFileDialog(path, attemptsLeft - 1); });
    else
        VLOG_ERROR << "Probe: no file dialog was shown.";
}

// Plays one step; false for a step it does not know.
bool playStep(QMainWindow* window, QWidget* view, const QString& folder, const QStringList& words)
{
    const QString command = words.value(0);
    if (command == "shot" && (words.size() == 2 || words.size() == 3)) {
        QWidget* shown = words.size() == 3 ? shownRenderView(window, words[2].toInt()) : view;
        return shown && saveView(window, shown, folder + "/" + words[1] + ".png");
    }
    if (command == "drag" && words.size() >= 6) {
        const Qt::MouseButton button = words[1] == "middle"  ? Qt::MiddleButton
                                       : words[1] == "right" ? Qt::RightButton
                                                             : Qt::LeftButton;
        const Qt::KeyboardModifiers modifiers = words.value(6) == "shift"  ? Qt::ShiftModifier
                                                : words.value(6) == "ctrl" ? Qt::ControlModifier
                                                                           : Qt::NoModifier;
        const QPoint from = scriptPoint(view, words[2], words[3]), to = scriptPoint(view, words[4], words[5]);
        sendMouse(view, QEvent::MouseButtonPress, from, button, button, modifiers);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i)
            sendMouse(view, QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, button, modifiers);
        sendMouse(view, QEvent::MouseButtonRelease, to, button, Qt::NoButton, modifiers);
        return true;
    }
    if (command == "wheel" && words.size() == 2) {
        const QPoint at(view->width() / 2, view->height() / 2);
        QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, 120 * words[1].toInt()),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
        return true;
    }
    if (command == "click" && words.size() == 3) {
        const QPoint at = scriptPoint(view, words[1], words[2]);
        sendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        sendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        return true;
    }
    if (command == "key" && words.size() == 2) {
        const int key = QKeySequence::fromString(words[1])[0];
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        return true;
    }
    if (command == "file" && words.size() >= 2) {
        answerFileDialog(QStringList(words.mid(1)).join(' '), VyrTest::WindowWaitMilliseconds / 100);
        return true;
    }
    if (command == "action" && words.size() >= 2) {
        // Actions of the viewer's own menus are not the main window's children.
        const QString text = QStringList(words.mid(1)).join(' ');
        for (QWidget* widget : QApplication::allWidgets())
            for (QAction* action : widget->actions())
                if (QString(action->text()).remove('&') == text) {
                    action->trigger();
                    return true;
                }
    }
    return false;
}

// Plays the script's steps from `line` on, a fifth of a second apart, then calls `done`.
void playScript(QMainWindow* window, QString folder, QStringList lines, int line, std::function<void()> done)
{
    QWidget* view = shownRenderView(window);
    for (; line < lines.size(); ++line) {
        const QStringList words = lines[line].split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (!view || !playStep(window, view, folder, words))
            VLOG_ERROR << "Probe: cannot play '" << lines[line].toStdString() << "'.";
        QTimer::singleShot(200, window, [=] { playScript(window, folder, lines, line + 1, done); });
        return;
    }
    done();
}

void quitThroughFileMenu(QMainWindow* window)
{
    // Menu texts may carry mnemonics ("&File", "E&xit").
    const auto plain = [](const QAction* action) { return QString(action->text()).remove('&'); };
    for (QAction* top : window->menuBar()->actions())
        if (top->menu() && plain(top) == "File")
            for (QAction* action : top->menu()->actions())
                if (plain(action) == "Exit") {
                    action->trigger();
                    return;
                }
    VLOG_ERROR << "Probe: File > Exit not found.";
}

// Waits for the main window to be shown and painted (looking every twentieth of a second, as long as
// a busy machine may take to show it), reports, then quits through the menu.
void probe(QObject* context, QString folder, int attemptsLeft)
{
    QMainWindow* window = shownMainWindow();
    if (!window && attemptsLeft > 0) {
        QTimer::singleShot(50, context, [=] { probe(context, folder, attemptsLeft - 1); });
        return;
    }
    if (!window) {
        VLOG_ERROR << "Probe: no main window was shown.";
        QApplication::exit(3);
        return;
    }
    // Give the window time to paint itself before the screenshot.
    QTimer::singleShot(500, context, [=] {
        QStringList script;
        if (const char* name = std::getenv("VYR_TEST_WINDOW_SCRIPT")) {
            QFile file(QString::fromLocal8Bit(name));
            if (file.open(QIODevice::ReadOnly))
                script = QString::fromUtf8(file.readAll()).split('\n');
            else
                VLOG_ERROR << "Probe: no script " << name << ".";
        }
        playScript(window, folder, script, 0, [=] {
            writeReport(window, folder);
            quitThroughFileMenu(window);
        });
    });
}

// --- the plug-ins -----------------------------------------------------------------------------

class TestContributor : public QtInteraction, public Plugin
{
public:
    TestContributor(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
        : Plugin(registration, kernel, info)
    {
        m_alpha = makePanel("Alpha Panel", QColor(200, 60, 60));
        m_beta = makePanel("Beta Panel", QColor(60, 200, 60));
        m_gamma = makePanel("Gamma Panel", QColor(60, 60, 200));
        addWidget(m_alpha, 1);
        addWidget(m_beta, 0);
        addWidget(m_gamma, 0);

        m_toolBar = new QToolBar();
        m_toolBar->addAction("Contributor Action");
        addToolBar(m_toolBar);

        m_menu = new QMenu("Contributor Menu");
        m_menu->addAction("Contributor Item");
        addMenu(m_menu);

        m_statusBar = new QStatusBar();
        m_statusBar->addPermanentWidget(new QLabel("Contributor status"));
        setStatusBar(m_statusBar);

        if (const char* folder = std::getenv("VYR_TEST_WINDOW_PROBE")) {
            const QString target = QString::fromLocal8Bit(folder);
            QObject* context = &m_probeContext;
            QTimer::singleShot(0, context, [=] { probe(context, target, VyrTest::WindowWaitMilliseconds / 50); });
        }
    }

    ~TestContributor() override
    {
        deleteOwned(m_alpha);
        deleteOwned(m_beta);
        deleteOwned(m_gamma);
        deleteOwned(m_toolBar);
        deleteOwned(m_menu);
        deleteOwned(m_statusBar);
    }

private:
    QPointer<QWidget> m_alpha, m_beta, m_gamma;
    QPointer<QToolBar> m_toolBar;
    QPointer<QMenu> m_menu;
    QPointer<QStatusBar> m_statusBar;
    QObject m_probeContext;
};

class TestSecondContributor : public QtInteraction, public Plugin
{
public:
    TestSecondContributor(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
        : Plugin(registration, kernel, info)
    {
        m_untitled = new QLabel("untitled");
        m_holder = std::make_unique<QWidget>();
        addWidget(m_untitled, 0);
        addWidget(new QLabel("parented", m_holder.get()), 0);

        m_toolBar = new QToolBar();
        m_toolBar->setObjectName("SecondTools");
        m_toolBar->addAction("Second Action");
        addToolBar(m_toolBar);

        m_menuA = new QMenu("Second A");
        m_menuA->addAction("Second A Item");
        m_menuB = new QMenu("Second B");
        m_menuB->addAction("Second B Item");
        addMenu(m_menuA);
        addMenu(m_menuB);

        m_statusBar = new QStatusBar();
        setStatusBar(m_statusBar);
    }

    ~TestSecondContributor() override
    {
        deleteOwned(m_untitled);
        deleteOwned(m_toolBar);
        deleteOwned(m_menuA);
        deleteOwned(m_menuB);
        deleteOwned(m_statusBar);
    }

private:
    QPointer<QWidget> m_untitled;
    std::unique_ptr<QWidget> m_holder;
    QPointer<QToolBar> m_toolBar;
    QPointer<QMenu> m_menuA, m_menuB;
    QPointer<QStatusBar> m_statusBar;
};

const boost::uuids::uuid contributorId = {
    {0x5c, 0x1e, 0x0a, 0x61, 0x7d, 0x22, 0x4e, 0x0b, 0x9a, 0x11, 0x30, 0x00, 0x00, 0x00, 0x00, 0x01}};
const boost::uuids::uuid secondContributorId = {
    {0x5c, 0x1e, 0x0a, 0x61, 0x7d, 0x22, 0x4e, 0x0b, 0x9a, 0x11, 0x30, 0x00, 0x00, 0x00, 0x00, 0x02}};

PluginRegistration contributor("TestContributor", &contributorId, &createPlugin<TestContributor, &contributor>,
                               "Contributes one of each", "tests", 1, true, 50000, nullptr);
PluginRegistration secondContributor("TestSecondContributor", &secondContributorId,
                                     &createPlugin<TestSecondContributor, &secondContributor>,
                                     "Contributes the awkward cases", "tests", 1, true, 60000, nullptr);

} // namespace
