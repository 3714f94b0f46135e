// Plug-ins that contribute every kind of thing a main window takes in, for the main-window tests:
//  - "TestContributor": three titled widgets (placement codes 1, 0, 0), a tool bar without object
//    name, a menu and a status bar;
//  - "TestSecondContributor": a widget without title, a widget that already has a parent, two
//    menus, a named tool bar and a second status bar.
// With the environment variable VYR_TEST_WINDOW_PROBE naming a folder, TestContributor also probes
// the program it runs in: once the main window is shown it writes a screenshot of it and a report of
// its docks, tool bars, menus and status bar into that folder, then quits through File > Exit.

#include "IQtInteraction.h"
#include "Logger.h"
#include "Plugin.h"
#include "PluginCreate.h"
#include "QtInteractionPluginAPI.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <cstdlib>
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

void writeReport(QMainWindow* window, const QString& folder)
{
    window->screen()->grabWindow(window->winId()).save(folder + "/window.png");
    // The viewer's OpenGL view alone, when there is one.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->inherits("OSGRenderView") && child->isVisible()) {
            const QPoint origin = child->mapTo(window, QPoint(0, 0));
            window->screen()
                ->grabWindow(window->winId(), origin.x(), origin.y(), child->width(), child->height())
                .save(folder + "/view.png");
            break;
        }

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

// Waits for the main window to be shown and painted, reports, then quits through the menu.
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
        writeReport(window, folder);
        quitThroughFileMenu(window);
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
            QTimer::singleShot(0, context, [=] { probe(context, target, 200); });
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
