/*
 * Gives the viewer window its state and the face it shows to the host, the scene tree and the tool
 * bar. Drawing requests are handed to the render view, whereas the axes, the default view, the
 * full-screen state and a pending reset live here. The pointers to widgets, actions and the
 * command factory begin as null and stay so when construction finds no model, so accessors that
 * return them can return null.
 */
#pragma once
// The viewer's frame widget: a tool bar above a splitter holding the scene tree (hidden at first)
// and the render view. It owns the render view, the scene tree, the command factory and the list of
// render pipelines, binds the "toggle wireframe" and "toggle statistics" actions, keeps the view's
// orientation state, and implements the viewer interface through which the host drives the viewer.

#include "ActionHandler.h"
#include "IOSGRenderWindow.h"
#include "IOSGViewer.h"
#include "ui_OSGViewer.h"
#include "ViewerOptions.h"
#include "ViewerSettingsFile.h"

#include <QFrame>

#include <memory>
#include <string>

class CommandFactory;
class IKernel;
class OSGRenderView;
class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class TreeViewMainWidget;

// QFrame has to stay the first base: moc requires the QObject branch of a multiple inheritance to
// come first.
class OSGViewerWindow : public QFrame, public Ui_OSGViewer, public IOSGViewer, public HI::ActionHandler
{
    Q_OBJECT

public:
    OSGViewerWindow(IKernel* kernel, QWidget* parent, const std::string& name, bool indirectRendering, int stereoMode,
                    const ClusterSettings& clusterSettings);
    // With what the viewer plug-in read from its settings file.
    OSGViewerWindow(IKernel* kernel, QWidget* parent, const std::string& name, const ViewerSettings& settings);
    ~OSGViewerWindow() override;

    virtual QMenu* getMenu() { return m_menu; }
    virtual QToolBar* getToolBar() { return m_toolBar; }

    // --- HI::ActionHandler: 0 toggles wireframe, 1 statistics.
    bool handleAction(int actionId, int x, int y, QEvent* event) override;

    // --- IOSGViewer
    QWidget* getWidget() override { return this; }
    QWidget* getRenderView() override;
    void show() override;
    void hide() override;
    void setBackgroundColor(const OSG::Color3f& color) override;
    void setBackground(OSG::BackgroundRecPtr background) override;
    void setFullScreen(bool on, const std::vector<int>& screens) override;
    bool updateScene() override;
    void repaint() override;
    void setModel(std::shared_ptr<IOSGModel> model) override;
    std::shared_ptr<IOSGModel> getModel() override { return m_model; }
    OSG::Viewport* getViewport() override;
    void setDefaultView(const OSG::Vec3f& direction) override;
    OSG::Vec3f getDefaultView() override { return m_defaultView; }
    void setAxes(int upAxis, int forwardAxis) override;
    int getUpAxis() override { return m_upAxis; }
    int getForwardAxis() override { return m_forwardAxis; }
    void setNavigator(OSG::Navigator* navigator) override;
    OSG::Navigator* getNavigator() override;
    OSG::Line& calcViewRay(OSG::Line& line, int x, int y) override;
    IOSGRenderWindow* getRenderWindow() override;
    void setRenderWindow(IOSGRenderWindow* renderWindow) override;
    // The window just remembers the flag and does not act on it; code that navigates has to ask
    // isNavigationDisabled().
    void setNavigationDisabled(bool disabled) override { m_navigationDisabled = disabled; }
    bool isNavigationDisabled() override { return m_navigationDisabled; }
    void showCoordinateSystem(bool visible) override;
    void addRenderPipeline(IRenderPipeline* pipeline) override;
    QWidget* getTreeView() override;
    void setStereoMode(int mode) override;
    void renderViewHook() override;

    OSGRenderView* getOSGRenderView() const { return m_renderView; }
    QSplitter* getSplitter() const { return m_splitter; }
    CommandFactory* getCommandFactory() const { return m_commandFactory; }
    const IOSGRenderWindow::PipelineList& getRenderPipelines() const { return m_renderPipelines; }
    // The directions of the last requested reset. While isResetPending() is true they have not yet
    // been handed to the navigation plug-in.
    OSG::Vec3f getViewDirection() const { return m_viewDirection; }
    OSG::Vec3f getUpDirection() const { return m_upDirection; }
    bool isResetPending() const { return m_resetPending; }

public slots:
    // These three are connected to checkable actions, so the argument is the new checked state.
    virtual bool showWireframe(bool show);
    virtual bool showStatistic(bool toggle);
    virtual bool showTreeview(bool toggle);
    void resetView(OSG::Vec3f viewDirection, OSG::Vec3f upDirection) override;
    void resetView() override;
    void resetViewUsingCurrentOrientation() override;
    virtual bool debug();
    void setVisible(bool visible) override;
    void createRenderPipeline(std::string mode);

private:
    void readOptions();
    void createActions();
    void createInputMapper();
    void navigationReset();
    // The render window, or null with a WARN naming the operation.
    IOSGRenderWindow* renderWindowFor(const char* operation);

    // Owned by the window and replaced through setRenderWindow, so a pointer obtained from a
    // getter does not survive such a call.
    OSGRenderView* m_renderView = nullptr;
    TreeViewMainWidget* m_treeViewWidget = nullptr;
    CommandFactory* m_commandFactory = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_menu = nullptr;
    // The actions belong to their Qt parents: the tool bar for wireframe, the menu for the others.
    // The destructor therefore does not delete them singly.
    QAction* m_showTreeViewAction = nullptr;
    QAction* m_showWireframeAction = nullptr;
    QAction* m_showStatisticsAction = nullptr;
    QAction* m_resetViewAction = nullptr;
    QAction* m_viewEntireSceneAction = nullptr;
    QAction* m_debuggingAction = nullptr;
    QAction* m_screenshotAction = nullptr;
    // Not owned and possibly null; the methods test it before use.
    IKernel* m_kernel;
    QSplitter* m_splitter = nullptr;
    std::shared_ptr<IOSGModel> m_model;
    bool m_fullScreen = false;
    // The parent and window flags the render view had before full screen. They are meaningful only
    // while m_fullScreen is true.
    QWidget* m_savedParent = nullptr;
    Qt::WindowFlags m_savedWindowFlags;
    bool m_navigationDisabled = false;
    // Set when a reset is requested while the window is not visible; setVisible clears it and
    // carries the reset out.
    bool m_resetPending = false;
    // Signed axis numbers, where the sign gives the direction: -3 is the third axis reversed, 0 0
    // -1. The two values never name the same axis, since setAxes refuses such pairs.
    int m_upAxis = 2;
    int m_forwardAxis = -3;
    // What the last reset asked for, in contrast to m_defaultView, from which resetView() starts.
    OSG::Vec3f m_viewDirection;
    OSG::Vec3f m_upDirection;
    OSG::Vec3f m_defaultView;
    bool m_inputMapperCreated = false;
    // Shared by address with the tree and the render view, so it has to outlive both. The
    // destructor deletes the pipelines still listed.
    IOSGRenderWindow::PipelineList m_renderPipelines;
};
