/*
 * Builds the main window's widgets and gives them their texts. setupUi() creates the actions
 * first, then the central widget, the bars and the dock, and after that fills the menus. It then
 * calls retranslateUi(), which reaches through the pointers just stored, so anything with a text
 * must exist by that point. The connections to the window's slots follow. The members have no
 * initial values, so setupUi() must run before any of them is used. Everything created ends up
 * below the window in Qt's parent tree, which frees it.
 */
#include "ScenewrightForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The window becomes the parent and frees the action, but that alone shows nothing: the action
// appears once it is added to a menu or tool bar. A checkable action keeps an on/off state and
// reports each change through toggled(bool), which the slots taking a bool rely on.
QAction* makeAction(QMainWindow* window, const char* name, bool checkable = false)
{
    auto* action = new QAction(window);
    action->setObjectName(name);
    action->setCheckable(checkable);
    return action;
}

// The parent only owns the menu. It can be opened from the window once its menuAction() is added
// to the menu bar or to another menu.
QMenu* makeMenu(QWidget* parent, const char* name)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    return menu;
}

} // namespace

void Ui_ScenewrightClass::setupUi(QMainWindow* ScenewrightClass)
{
    // A name the caller has already given the window is kept.
    if (ScenewrightClass->objectName().isEmpty())
        ScenewrightClass->setObjectName("ScenewrightClass");
    ScenewrightClass->resize(1024, 768);
    ScenewrightClass->setDocumentMode(true);
    // Lets a dock area be split in both directions, so docks can stand side by side and above one
    // another in it.
    ScenewrightClass->setDockNestingEnabled(true);

    m_ActionLoad = makeAction(ScenewrightClass, "m_ActionLoad");
    m_ActionSave = makeAction(ScenewrightClass, "m_ActionSave");
    m_ActionExit = makeAction(ScenewrightClass, "m_ActionExit");
    m_ActionAbout = makeAction(ScenewrightClass, "m_ActionAbout");
    // The Help menu that holds this action is disabled further down as well, so both must be
    // enabled before About can be chosen.
    m_ActionAbout->setEnabled(false);
    m_ActionSave_Layout = makeAction(ScenewrightClass, "m_ActionSave_Layout");
    m_ActionLoad_Layout = makeAction(ScenewrightClass, "m_ActionLoad_Layout");
    m_ActionFullScreen = makeAction(ScenewrightClass, "m_ActionFullScreen", true);
    m_ActionRenderWindowFullScreen = makeAction(ScenewrightClass, "m_ActionRenderWindowFullScreen", true);
    m_ActionSideBySideStereoLR = makeAction(ScenewrightClass, "m_ActionSideBySideStereoLR", true);
    m_ActionAddToScene = makeAction(ScenewrightClass, "m_ActionAddToScene");
    m_ActionLoad_Layout_From_File = makeAction(ScenewrightClass, "m_ActionLoad_Layout_From_File");
    m_ActionSave_Layout_As_File = makeAction(ScenewrightClass, "m_ActionSave_Layout_As_File");
    m_ActionHMDEnable = makeAction(ScenewrightClass, "m_ActionHMDEnable", true);
    m_ActionHMDSettings = makeAction(ScenewrightClass, "m_ActionHMDSettings", true);

    // Fills the centre until another widget takes its place. Calling setCentralWidget() again
    // makes Qt delete the previous widget later, after which m_centralWidget and verticalLayout
    // must no longer be used.
    m_centralWidget = new QWidget(ScenewrightClass);
    m_centralWidget->setObjectName("m_centralWidget");
    m_centralWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout = new QVBoxLayout(m_centralWidget);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    ScenewrightClass->setCentralWidget(m_centralWidget);

    m_MenuBar = new QMenuBar(ScenewrightClass);
    m_MenuBar->setObjectName("m_MenuBar");
    m_MenuBar->setGeometry(QRect(0, 0, 1024, 21));
    m_MenuFile = makeMenu(m_MenuBar, "m_MenuFile");
    m_MenuView = makeMenu(m_MenuBar, "m_MenuView");
    m_MenuPlugins = makeMenu(m_MenuBar, "m_MenuPlugins");
    m_MenuWindow = makeMenu(m_MenuBar, "m_MenuWindow");
    m_MenuWindow->setEnabled(true);
    m_MenuHeadMountedDisplay = makeMenu(m_MenuWindow, "m_MenuHeadMountedDisplay");
    m_MenuUndo = makeMenu(m_MenuBar, "m_MenuUndo");
    m_MenuHelp = makeMenu(m_MenuBar, "m_MenuHelp");
    m_MenuHelp->setEnabled(false);
    ScenewrightClass->setMenuBar(m_MenuBar);

    m_MainToolBar = new QToolBar(ScenewrightClass);
    // QMainWindow::saveState() and restoreState() recognise tool bars and docks by object name, so
    // renaming this one or the dock's makes layouts saved earlier lose its place.
    m_MainToolBar->setObjectName("m_MainToolBar");
    ScenewrightClass->addToolBar(Qt::TopToolBarArea, m_MainToolBar);

    m_StatusBar = new QStatusBar(ScenewrightClass);
    m_StatusBar->setObjectName("m_StatusBar");
    ScenewrightClass->setStatusBar(m_StatusBar);

    m_SystemDockWidget = new QDockWidget(ScenewrightClass);
    m_SystemDockWidget->setObjectName("m_SystemDockWidget");
    m_SystemDockWidget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_SystemDockWidget->setMinimumSize(QSize(149, 165));
    m_SystemDockWidget->setFloating(false);
    m_SystemDockWidget->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                                    | QDockWidget::DockWidgetFloatable);
    // Created without a parent; setWidget() below hands it to the dock. In the same way addTab()
    // takes over tabConsole and addLayout() takes over consoleLayout.
    m_SystemDockWidgetContents = new QWidget();
    m_SystemDockWidgetContents->setObjectName("m_SystemDockWidgetContents");
    verticalLayout_4 = new QVBoxLayout(m_SystemDockWidgetContents);
    verticalLayout_4->setObjectName("verticalLayout_4");
    verticalLayout_4->setSpacing(0);
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    tabWidget = new QTabWidget(m_SystemDockWidgetContents);
    tabWidget->setObjectName("tabWidget");
    tabConsole = new QWidget();
    tabConsole->setObjectName("tabConsole");
    horizontalLayout_2 = new QHBoxLayout(tabConsole);
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    consoleLayout = new QVBoxLayout();
    consoleLayout->setObjectName("consoleLayout");
    consoleLayout->setSpacing(6);
    horizontalLayout_2->addLayout(consoleLayout);
    // The page's label is set in retranslateUi(), which looks the page up by its widget.
    tabWidget->addTab(tabConsole, QString());
    verticalLayout_4->addWidget(tabWidget);
    // The contents get their layout before this call, because Qt does not show a dock's widget
    // whose layout is added only afterwards.
    m_SystemDockWidget->setWidget(m_SystemDockWidgetContents);
    ScenewrightClass->addDockWidget(Qt::BottomDockWidgetArea, m_SystemDockWidget);

    // Entries appear in the order they are added, here and in the menus below. View, Plugins and
    // Undo get their place in the bar but no entries from this form.
    m_MenuBar->addAction(m_MenuFile->menuAction());
    m_MenuBar->addAction(m_MenuView->menuAction());
    m_MenuBar->addAction(m_MenuPlugins->menuAction());
    m_MenuBar->addAction(m_MenuWindow->menuAction());
    m_MenuBar->addAction(m_MenuUndo->menuAction());
    m_MenuBar->addAction(m_MenuHelp->menuAction());
    m_MenuFile->addAction(m_ActionLoad);
    m_MenuFile->addAction(m_ActionAddToScene);
    m_MenuFile->addAction(m_ActionSave);
    m_MenuFile->addSeparator();
    m_MenuFile->addAction(m_ActionExit);
    m_MenuWindow->addAction(m_ActionLoad_Layout);
    m_MenuWindow->addAction(m_ActionSave_Layout);
    m_MenuWindow->addAction(m_ActionLoad_Layout_From_File);
    m_MenuWindow->addAction(m_ActionSave_Layout_As_File);
    m_MenuWindow->addAction(m_ActionFullScreen);
    m_MenuWindow->addAction(m_ActionRenderWindowFullScreen);
    m_MenuWindow->addAction(m_ActionSideBySideStereoLR);
    m_MenuWindow->addAction(m_MenuHeadMountedDisplay->menuAction());
    m_MenuHeadMountedDisplay->addAction(m_ActionHMDEnable);
    m_MenuHeadMountedDisplay->addAction(m_ActionHMDSettings);
    m_MenuHelp->addAction(m_ActionAbout);

    // Has to come after the last widget with a text is created, since it dereferences them all
    // without a check.
    retranslateUi(ScenewrightClass);

    // The window is known here only as a QMainWindow, so the slots are looked up by name at run
    // time. A renamed slot or changed signature still compiles; the connection then fails with a
    // warning on Qt's log and the menu entry does nothing. Load, Save, Add files, Exit and About
    // get no connection here.
    QObject::connect(m_ActionSave_Layout, SIGNAL(triggered()), ScenewrightClass, SLOT(saveLayout()));
    QObject::connect(m_ActionLoad_Layout, SIGNAL(triggered()), ScenewrightClass, SLOT(loadLayout()));
    QObject::connect(m_ActionLoad_Layout_From_File, SIGNAL(triggered()), ScenewrightClass, SLOT(loadLayoutFromFile()));
    QObject::connect(m_ActionSave_Layout_As_File, SIGNAL(triggered()), ScenewrightClass, SLOT(saveLayoutAsFile()));
    // toggled(bool) also fires when code calls setChecked() with a different state, not just on a
    // click. Setting the state the action already has calls no slot.
    QObject::connect(m_ActionFullScreen, SIGNAL(toggled(bool)), ScenewrightClass, SLOT(fullScreen(bool)));
    QObject::connect(m_ActionRenderWindowFullScreen, SIGNAL(toggled(bool)), ScenewrightClass,
                     SLOT(renderWindowFullScreen(bool)));
    QObject::connect(m_ActionSideBySideStereoLR, SIGNAL(toggled(bool)), ScenewrightClass,
                     SLOT(sideBySideStereoLR(bool)));
    QObject::connect(m_ActionHMDEnable, SIGNAL(toggled(bool)), ScenewrightClass, SLOT(hmdEnable(bool)));
    QObject::connect(m_ActionHMDSettings, SIGNAL(toggled(bool)), ScenewrightClass, SLOT(hmdSettings(bool)));

    tabWidget->setCurrentIndex(0);
}

void Ui_ScenewrightClass::retranslateUi(QMainWindow* ScenewrightClass)
{
    // Without a matching translation, translate() gives back the source text, so these English
    // strings are also what an untranslated program shows. Changing one breaks its link to
    // existing translations.
    const auto text = [](const char* source) { return QCoreApplication::translate("ScenewrightClass", source); };
    // The program tests find the window by this title to close it, so they must change along with
    // it.
    ScenewrightClass->setWindowTitle(text("Vyr - Velmora"));
    m_ActionLoad->setText(text("Load..."));
    m_ActionSave->setText(text("Save..."));
    m_ActionExit->setText(text("Exit"));
    m_ActionAbout->setText(text("About"));
    m_ActionSave_Layout->setText(text("Save Layout"));
    m_ActionLoad_Layout->setText(text("Load Layout"));
    m_ActionFullScreen->setText(text("Full Screen"));
    // The key name passes through the translation too, so a language can assign another key. The
    // shortcut works because the action also sits in the Window menu; having the window as its
    // parent would not be enough.
    m_ActionFullScreen->setShortcut(QKeySequence(text("F11")));
    m_ActionRenderWindowFullScreen->setText(text("Render Window Full Screen"));
    m_ActionRenderWindowFullScreen->setShortcut(QKeySequence(text("F10")));
    m_ActionSideBySideStereoLR->setText(text("Side-by-Side Stereo (LR)"));
    m_ActionSideBySideStereoLR->setShortcut(QKeySequence(text("F9")));
    m_ActionAddToScene->setText(text("Add files to Scene ..."));
    m_ActionAddToScene->setToolTip(text("Add files to Scene .."));
    m_ActionLoad_Layout_From_File->setText(text("Load Layout From File ..."));
    m_ActionSave_Layout_As_File->setText(text("Save Layout As ..."));
    m_ActionHMDEnable->setText(text("Enable"));
    m_ActionHMDSettings->setText(text("Settings"));
    m_MenuFile->setTitle(text("File"));
    m_MenuView->setTitle(text("View"));
    m_MenuPlugins->setTitle(text("Plugins"));
    m_MenuWindow->setTitle(text("Window"));
    m_MenuHeadMountedDisplay->setTitle(text("Head-Mounted Display (OculusRift)"));
    m_MenuUndo->setTitle(text("Undo"));
    m_MenuHelp->setTitle(text("Help"));
    m_SystemDockWidget->setWindowTitle(text("System"));
    // Finding the index through the widget keeps the label on the right page even if other pages
    // are inserted before it.
    tabWidget->setTabText(tabWidget->indexOf(tabConsole), text("Tab 1"));
}
