#pragma once
// The form of the viewer program's main window: its actions, the menu bar (File, View, Plugins,
// Window, Undo, Help), the main tool bar, the status bar and the "System" dock whose "Console" page
// takes the log console. The View and Plugins menus are filled with the plug-ins' contributions.

class QAction;
class QDockWidget;
class QHBoxLayout;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class QWidget;

class Ui_ScenewrightClass
{
public:
    QAction* m_ActionLoad;
    QAction* m_ActionSave;
    QAction* m_ActionExit;
    QAction* m_ActionAbout;
    QAction* m_ActionSave_Layout;
    QAction* m_ActionLoad_Layout;
    QAction* m_ActionFullScreen;
    QAction* m_ActionRenderWindowFullScreen;
    QAction* m_ActionSideBySideStereoLR;
    QAction* m_ActionAddToScene;
    QAction* m_ActionLoad_Layout_From_File;
    QAction* m_ActionSave_Layout_As_File;
    QAction* m_ActionHMDEnable;
    QAction* m_ActionHMDSettings;
    QWidget* m_centralWidget;
    QVBoxLayout* verticalLayout;
    QMenuBar* m_MenuBar;
    QMenu* m_MenuFile;
    QMenu* m_MenuView;
    QMenu* m_MenuPlugins;
    QMenu* m_MenuWindow;
    QMenu* m_MenuHeadMountedDisplay;
    QMenu* m_MenuUndo;
    QMenu* m_MenuHelp;
    QToolBar* m_MainToolBar;
    QStatusBar* m_StatusBar;
    QDockWidget* m_SystemDockWidget;
    QWidget* m_SystemDockWidgetContents;
    QVBoxLayout* verticalLayout_4;
    QTabWidget* tabWidget;
    QWidget* tabConsole;
    QHBoxLayout* horizontalLayout_2;
    QVBoxLayout* consoleLayout;

    // Builds the form into the window and connects the Window menu's actions to the window's slots
    // saveLayout(), loadLayout(), loadLayoutFromFile(), saveLayoutAsFile(), fullScreen(bool),
    // renderWindowFullScreen(bool), sideBySideStereoLR(bool), hmdEnable(bool) and hmdSettings(bool).
    void setupUi(QMainWindow* ScenewrightClass);
    // Texts in the translation context "ScenewrightClass".
    void retranslateUi(QMainWindow* ScenewrightClass);
};
