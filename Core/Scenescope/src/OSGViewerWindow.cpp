/*
 * Builds the viewer's frame and passes viewer calls on to the render view inside it. Construction
 * reads the axis and default-view options, looks up the default model, then creates the command
 * factory, scene tree, render view, tool-bar actions and input mapper in that order, because later
 * steps are handed the earlier objects. A view reset travels through the stored directions to the
 * navigation plug-in, at once when the frame is visible and otherwise at the next setVisible.
 * Without a model the widget pointers stay null, and the forwarding methods then log a warning or
 * do nothing.
 */
#include "OSGViewerWindow.h"

#include "CommandFactory.h"
#include "HIManager.h"
#include "IKernel.h"
#include "INavigationPlugin.h"
#include "IOSGModel.h"
#include "IRenderPipeline.h"
#include "Logger.h"
#include "ModelRegistry.h"
#include "OSGRenderView.h"
#include "OSGTreeViewWithoutCores.h"
#include "PluginFactory.h"
#include "RenderManager.h"
#include "TreeViewMainWidget.h"
#include "Uuid.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>

#include <cmath>
#include <sstream>

// Q_INIT_RESOURCE declares a function of the global namespace, so this helper has to stay outside
// the unnamed namespace below. It must run before createActions looks up the icons.
static void registerViewerIcons()
{
    Q_INIT_RESOURCE(ScenescopeBaseMedia);
}

namespace {

// Class identifier under which navigationReset looks for the navigation plug-in's instance. The
// text is parsed on the first call only; later calls return the same object.
const boost::uuids::uuid& navigationClassId()
{
    static const boost::uuids::uuid id = Util::uuidFromString("7E90E8AB-38C0-4a7e-B762-F93000715199", false);
    return id;
}

// Writes three numbers separated by single spaces, the form readOptions parses. (0, 0, -1) gives
// "0 0 -1", the same text setDefaultView passes as the option's default.
std::string vectorText(const OSG::Vec3f& vector)
{
    std::ostringstream text;
    text << vector[0] << " " << vector[1] << " " << vector[2];
    return text.str();
}

} // namespace

// A null kernel, or a registry without an IOSGModel under the default id, ends construction early
// and leaves a frame with no tool bar, tree or render view. The directions start from the axes -3
// and 2, matching the defaults of m_forwardAxis and m_upAxis; readOptions may then replace the
// axes and the default view, while m_viewDirection and m_upDirection wait for a reset.
OSGViewerWindow::OSGViewerWindow(IKernel* kernel, QWidget* parent, const std::string& name, bool indirectRendering,
                                 int stereoMode, const ClusterSettings& clusterSettings)
    : QFrame(parent)
    , HI::ActionHandler("OSGViewerWindow")
    , m_kernel(kernel)
    , m_viewDirection(axisToVector(-3))
    , m_upDirection(axisToVector(2))
    , m_defaultView(axisToVector(-3))
{
    // Comes before the model check, so the axes and the default view are set even when
    // construction stops there.
    readOptions();
    registerViewerIcons();
    setupUi(this);

    std::shared_ptr<IOSGModel> model;
    if (kernel && kernel->getModelRegistry())
        model = std::dynamic_pointer_cast<IOSGModel>(
            kernel->getModelRegistry()->findModel(ModelRegistry::defaultModelId()));
    if (!model) {
        VLOG_ERROR << "OSGViewerWindow::OSGViewerWindow: Failed to create OSGModel. Aborting.";
        return;
    }
    m_model = model;

    m_splitter = new QSplitter(Qt::Horizontal, this);
    // The tree and the render view both receive this factory and the address of m_renderPipelines,
    // so they work on the same commands and the same list.
    m_commandFactory = new CommandFactory(kernel);
    m_commandFactory->setModel(m_model);
    m_treeViewWidget = new TreeViewMainWidget(kernel, &m_renderPipelines, m_commandFactory);
    m_treeViewWidget->setModel(m_model);
    connect(m_treeViewWidget, &TreeViewMainWidget::createRenderPipeline, this, &OSGViewerWindow::createRenderPipeline);

    m_renderView = new OSGRenderView(this, kernel, m_commandFactory, &m_renderPipelines, m_splitter, name, true,
                                     indirectRendering, stereoMode, clusterSettings);
    m_renderView->setModel(m_model);

    // Needs the render view to exist, since the screenshot action is connected directly to it.
    createActions();
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(2);
    policy.setVerticalStretch(2);
    m_renderView->setSizePolicy(policy);
    // The order of insertion sets the places: tree on the left, view on the right.
    m_splitter->addWidget(m_treeViewWidget);
    m_splitter->addWidget(m_renderView);
    m_MainLayout->addWidget(m_toolBar);
    m_MainLayout->addWidget(m_splitter);
    // Hidden to agree with the "Show TreeView" action, which starts unchecked.
    m_treeViewWidget->hide();

    createInputMapper();
}

OSGViewerWindow::OSGViewerWindow(IKernel* kernel, QWidget* parent, const std::string& name,
                                 const ViewerSettings& settings)
    : OSGViewerWindow(kernel, parent, name, settings.indirectRendering, settings.stereoMode, settings.cluster)
{}

// Applies the axis options only when both are present, because setAxes checks them against each
// other; a lone forward axis is ignored. The setters also write their values back to the kernel's
// options.
void OSGViewerWindow::readOptions()
{
    if (!m_kernel)
        return;
    const auto& options = m_kernel->getVariablesMap();
    std::string forward, up;
    if (readOption(options, ViewerOption::ForwardAxis, forward) && readOption(options, ViewerOption::UpAxis, up))
        setAxes(stringToAxis(up), stringToAxis(forward));
    std::string view;
    if (readOption(options, ViewerOption::DefaultView, view)) {
        // Three numbers are required: "1 0 0" sets the view, whereas "1 0" fails at the third
        // extraction and keeps the earlier default. Text after the third number is not looked at.
        std::istringstream numbers(view);
        OSG::Vec3f direction;
        if (numbers >> direction[0] >> direction[1] >> direction[2])
            setDefaultView(direction);
        else
            VLOG_ERROR << "Invalid Vector: " << view;
    }
}

void OSGViewerWindow::createActions()
{
    m_menu = new QMenu(tr("File"));
    m_toolBar = new QToolBar();
    // Actions appear in the tool bar in the order of the calls below, while the parent passed in,
    // menu or tool bar, owns the action and deletes it.
    auto makeAction = [this](const char* text, const char* icon, QObject* parent, bool checkable) {
        auto* action = new QAction(QIcon(QString(":/ScenescopeBaseMedia/") + icon), tr(text), parent);
        action->setCheckable(checkable);
        m_toolBar->addAction(action);
        return action;
    };
    m_showTreeViewAction = makeAction("Show TreeView", "ShowTreeview.svg", m_menu, true);
    m_showWireframeAction = makeAction("Show Wireframe", "ShowWireframe.svg", m_toolBar, true);
    m_showStatisticsAction = makeAction("Show Statistics", "ShowStatistic.svg", m_menu, true);
    m_viewEntireSceneAction = makeAction("View entire Scene", "ShowAll.svg", m_menu, false);
    m_resetViewAction = makeAction("Reset View", "ResetView.svg", m_menu, false);
    m_debuggingAction = makeAction("Debugging", "Debugging.svg", m_menu, false);
    m_screenshotAction = makeAction("Screenshot", "Screenshot.svg", m_menu, false);

    // Without an SVG image reader the icons are empty: the buttons then show their texts.
    if (m_showWireframeAction->icon().pixmap(16, 16).isNull())
        m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // The triggered signal fires when the user activates an action, not when code calls toggle();
    // toggled fires in both cases. Wireframe and statistics use toggled so that the input
    // bindings, which call toggle() in handleAction, reach the same slots as a click.
    connect(m_showTreeViewAction, &QAction::triggered, this, &OSGViewerWindow::showTreeview);
    connect(m_showWireframeAction, &QAction::toggled, this, &OSGViewerWindow::showWireframe);
    connect(m_showStatisticsAction, &QAction::toggled, this, &OSGViewerWindow::showStatistic);
    connect(m_viewEntireSceneAction, &QAction::triggered, this, &OSGViewerWindow::resetViewUsingCurrentOrientation);
    // Picks the overload without arguments, which returns to the default view; the other one needs
    // directions that an action cannot supply.
    connect(m_resetViewAction, &QAction::triggered, this, qOverload<>(&OSGViewerWindow::resetView));
    connect(m_debuggingAction, &QAction::triggered, this, &OSGViewerWindow::debug);
    connect(m_screenshotAction, &QAction::triggered, m_renderView, &OSGRenderView::screenshot);
}

void OSGViewerWindow::createInputMapper()
{
    HIManager* mappers = m_kernel ? m_kernel->getInputMapperRegistry() : nullptr;
    if (!mappers) {
        VLOG_WARN << "OSGViewerWindow: no input-mapper registry; the viewer's actions are not bound.";
        return;
    }
    // The numbers 0 and 1 are the ids handleAction tests, so both places must change together.
    const std::vector<HI::ActionDescription> actions = {
        HI::ActionDescription(0, "toggle wireframe", HI::ActionDescription::Plain, this),
        HI::ActionDescription(1, "toggle statistics", HI::ActionDescription::Plain, this)};
    // The kernel needs no further check here, because a registry could only come from a kernel
    // that is not null.
    mappers->createInputMapper(this, actions, m_renderView, m_kernel->findConfigFile("Scenescope", "binding.xml"));
    m_inputMapperCreated = true;
}

// Teardown goes from users to the things they use. The input mapper, which was given this window
// and the render view, is removed first; the pipelines follow the render view and the tree, which
// both hold the address of their list; the window's share of the model is released last.
OSGViewerWindow::~OSGViewerWindow()
{
    if (m_inputMapperCreated && m_kernel && m_kernel->getInputMapperRegistry())
        m_kernel->getInputMapperRegistry()->removeInputMapper(this);
    // Detached (full screen) or in the splitter: the view goes before the pipelines it draws.
    delete m_renderView;
    m_renderView = nullptr;
    delete m_commandFactory;
    delete m_treeViewWidget;
    // The menu was created without a parent, so no Qt parent deletes it. The actions parented to
    // it go with it.
    delete m_menu;
    for (IRenderPipeline* pipeline : m_renderPipelines)
        delete pipeline;
    m_renderPipelines.clear();
    m_model.reset();
}

// --- actions and slots ---------------------------------------------------------------------------------

bool OSGViewerWindow::handleAction(int actionId, int, int, QEvent*)
{
    // Toggling the action instead of calling the view keeps the button's checked state in step
    // with what is drawn; its toggled signal then runs showWireframe.
    if (actionId == 0 && m_showWireframeAction) {
        m_showWireframeAction->toggle();
        return true;
    }
    if (actionId == 1 && m_showStatisticsAction) {
        m_showStatisticsAction->toggle();
        return true;
    }
    // Other ids, and the two known ones while their action does not exist, are reported as not
    // handled.
    return false;
}

// The result is true with or without a render view, so it does not tell a caller whether anything
// changed. showStatistic and showTreeview follow the same rule.
bool OSGViewerWindow::showWireframe(bool show)
{
    if (IOSGRenderWindow* view = renderWindowFor("showWireframe"))
        show ? view->showWireframe() : view->hideWireframe();
    return true;
}

bool OSGViewerWindow::showStatistic(bool toggle)
{
    if (IOSGRenderWindow* view = renderWindowFor("showStatistic"))
        toggle ? view->showStatistics() : view->hideStatistics();
    return true;
}

bool OSGViewerWindow::showTreeview(bool toggle)
{
    if (m_treeViewWidget)
        m_treeViewWidget->setVisible(toggle);
    QFrame::update();
    return true;
}

bool OSGViewerWindow::debug()
{
    return true;
}

// QWidget's own show and hide end up here, as setVisible is virtual. A reset that resetView had to
// put off runs after the base call, and the flag is cleared first so that it runs once.
void OSGViewerWindow::setVisible(bool visible)
{
    QFrame::setVisible(visible);
    if (m_resetPending) {
        m_resetPending = false;
        navigationReset();
    }
}

// Slot for the scene tree's request for a new render mode. It needs the render view, the model and
// the kernel's render manager, and returns without creating anything when one of them is absent.
void OSGViewerWindow::createRenderPipeline(std::string mode)
{
    VLOG_INFO << "Creating new render mode: " << mode << "\n";
    if (!m_renderView || !m_model || !m_kernel || !m_kernel->getRenderManager())
        return;
    IRenderPipeline* pipeline = m_kernel->getRenderManager()->createRenderPipeline(
        mode, m_kernel, m_model->getSceneNode(), m_renderView->getCamera(),
        m_renderView->getViewport() ? m_renderView->getViewport()->getBackground() : nullptr);
    if (!pipeline)
        return;
    // The check of m_renderView above keeps addRenderPipeline out of its deleting branch, so the
    // pipeline can still be asked for its traversal mask afterwards.
    addRenderPipeline(pipeline);
    if (m_commandFactory)
        m_commandFactory->nodeSetTravMask(pipeline->getTraversalMask(), true);
}

// --- orientation and resets ----------------------------------------------------------------------------

void OSGViewerWindow::resetView()
{
    OSG::Vec3f direction = getDefaultView();
    const float length = direction.length();
    // A default view of 0 0 -5 becomes 0 0 -1. A vector of almost no length is left as it is,
    // which avoids dividing by nearly zero.
    if (length >= 1e-6f)
        direction /= length;
    OSG::Vec3f up = axisToVector(getUpAxis());
    // For unit vectors 0.98 means within about 11.5 degrees of the up axis, in either direction,
    // where that axis no longer fixes the roll of the view. Looking straight along it gives 1, so
    // the forward axis takes over as up; setAxes accepts no forward axis parallel to the up axis.
    if (std::fabs(up.dot(direction)) > 0.98f)
        up = axisToVector(getForwardAxis());
    resetView(direction, up);
}

// The directions are stored first because navigationReset reads them from the members. Several
// requests made while hidden collapse into one reset with the last directions.
void OSGViewerWindow::resetView(OSG::Vec3f viewDirection, OSG::Vec3f upDirection)
{
    m_viewDirection = viewDirection;
    m_upDirection = upDirection;
    if (isVisible())
        navigationReset();
    else
        m_resetPending = true;
}

void OSGViewerWindow::resetViewUsingCurrentOrientation()
{
    OSG::Navigator* navigator = getNavigator();
    if (!navigator) {
        VLOG_WARN << "OSGViewerWindow::resetViewUsingCurrentOrientation: the viewer has no navigator.";
        return;
    }
    // The line of sight runs from the eye to the point looked at and is not normalised here. The
    // user's viewing angle is kept, unlike in resetView(), which goes back to the default view.
    resetView(navigator->getAt() - navigator->getFrom(), navigator->getUp());
}

// Asks the navigation plug-in to carry out the reset with the stored directions. A dynamic_cast of
// null gives null, so the one test covers a missing kernel, factory or instance as well as an
// instance without the navigation interface; nothing happens then.
void OSGViewerWindow::navigationReset()
{
    PluginFactory* factory = m_kernel ? m_kernel->getPluginFactory() : nullptr;
    IPlugin* instance = factory ? factory->findInstance(navigationClassId()) : nullptr;
    if (auto* navigation = dynamic_cast<Navigation::INavigationPlugin*>(instance)) {
        navigation->resetView(this, m_viewDirection, m_upDirection);
        QFrame::update();
    }
}

void OSGViewerWindow::setDefaultView(const OSG::Vec3f& direction)
{
    m_defaultView = direction;
    if (m_kernel)
        writeOptionBack(m_kernel->getVariablesMap(), ViewerOption::DefaultView, vectorText(direction),
                        std::string("0 0 -1"));
}

void OSGViewerWindow::setAxes(int upAxis, int forwardAxis)
{
    // Parallel axes, such as 2 and -2, cannot define an orientation. They are refused before
    // anything is stored, so the earlier axes and options remain.
    if (upAxis == forwardAxis || upAxis == -forwardAxis) {
        VLOG_ERROR << "invalid axes!\n";
        return;
    }
    m_upAxis = upAxis;
    m_forwardAxis = forwardAxis;
    if (!m_kernel)
        return;
    auto& options = m_kernel->getVariablesMap();
    writeOptionBack(options, ViewerOption::ForwardAxis, axisToString(forwardAxis), axisToString(-3));
    writeOptionBack(options, ViewerOption::UpAxis, axisToString(upAxis), axisToString(2));
}

// --- operations carried out by the render view ----------------------------------------------------------

IOSGRenderWindow* OSGViewerWindow::renderWindowFor(const char* operation)
{
    if (!m_renderView)
        VLOG_WARN << "OSGViewerWindow::" << operation << ": the viewer has no render view.";
    return m_renderView;
}

QWidget* OSGViewerWindow::getRenderView()
{
    return m_renderView;
}

IOSGRenderWindow* OSGViewerWindow::getRenderWindow()
{
    return m_renderView;
}

// Shows the tool bar only and hides QWidget::show for callers using this type; the frame itself is
// shown through setVisible. hide() is its counterpart.
void OSGViewerWindow::show()
{
    if (m_toolBar)
        m_toolBar->show();
}

void OSGViewerWindow::hide()
{
    if (m_toolBar)
        m_toolBar->hide();
}

void OSGViewerWindow::setBackgroundColor(const OSG::Color3f& color)
{
    if (IOSGRenderWindow* view = renderWindowFor("setBackgroundColor"))
        view->setBackgroundColor(color);
}

void OSGViewerWindow::setBackground(OSG::BackgroundRecPtr background)
{
    if (IOSGRenderWindow* view = renderWindowFor("setBackground"))
        view->setBackground(background);
}

bool OSGViewerWindow::updateScene()
{
    if (renderWindowFor("updateScene"))
        m_renderView->updateScene();
    return true;
}

void OSGViewerWindow::repaint()
{
    if (renderWindowFor("repaint"))
        m_renderView->repaint();
}

void OSGViewerWindow::setModel(std::shared_ptr<IOSGModel> model)
{
    m_model = model;
    // The command factory first: the render view's pipeline gives the new model's scene its mask
    // through it, and that step belongs to the new model's undo history.
    if (m_treeViewWidget)
        m_treeViewWidget->setModel(model);
    else if (m_commandFactory)
        m_commandFactory->setModel(model);
    if (m_renderView)
        m_renderView->setModel(model);
}

OSG::Viewport* OSGViewerWindow::getViewport()
{
    IOSGRenderWindow* view = renderWindowFor("getViewport");
    return view ? view->getViewport() : nullptr;
}

void OSGViewerWindow::setNavigator(OSG::Navigator* navigator)
{
    if (IOSGRenderWindow* view = renderWindowFor("setNavigator"))
        view->setNavigator(navigator);
}

OSG::Navigator* OSGViewerWindow::getNavigator()
{
    IOSGRenderWindow* view = renderWindowFor("getNavigator");
    return view ? view->getNavigator() : nullptr;
}

// Without a render view the caller's line comes back unchanged.
OSG::Line& OSGViewerWindow::calcViewRay(OSG::Line& line, int x, int y)
{
    if (IOSGRenderWindow* view = renderWindowFor("calcViewRay"))
        return view->calcViewRay(line, x, y);
    return line;
}

void OSGViewerWindow::showCoordinateSystem(bool visible)
{
    if (renderWindowFor("showCoordinateSystem"))
        m_renderView->setCoordinateSystemVisible(visible);
}

// Takes over the pipeline in either case: without a render view it is deleted here, so the caller
// must not use it afterwards unless it knows that a view exists.
void OSGViewerWindow::addRenderPipeline(IRenderPipeline* pipeline)
{
    if (IOSGRenderWindow* view = renderWindowFor("addRenderPipeline"))
        view->addRenderPipeline(pipeline);
    else
        delete pipeline;
}

QWidget* OSGViewerWindow::getTreeView()
{
    return m_treeViewWidget ? m_treeViewWidget->getTreeView() : nullptr;
}

void OSGViewerWindow::setStereoMode(int mode)
{
    if (IOSGRenderWindow* view = renderWindowFor("setStereoMode"))
        view->setStereoMode(mode);
}

void OSGViewerWindow::renderViewHook()
{
    if (renderWindowFor("renderViewHook"))
        m_renderView->renderViewHook();
}

// Takes ownership of the new view and deletes the former one. Null is accepted and leaves the
// viewer without a render view, after which renderWindowFor warns.
void OSGViewerWindow::setRenderWindow(IOSGRenderWindow* renderWindow)
{
    auto* view = dynamic_cast<OSGRenderView*>(renderWindow);
    if (renderWindow && !view) {
        // Only a render view fits the viewer's splitter and the operations that reach its widget.
        VLOG_ERROR << "OSGViewerWindow::setRenderWindow: New render window is not an OSGRenderView; the viewer "
                      "keeps its render view.";
        return;
    }
    // Passing the current view again must end here, or the delete below would destroy the very
    // object being installed.
    if (view == m_renderView)
        return;
    delete m_renderView;
    m_renderView = view;
    if (m_renderView && m_splitter)
        m_splitter->addWidget(m_renderView);
}

void OSGViewerWindow::setFullScreen(bool on, const std::vector<int>& screens)
{
    // A repeated request must do nothing: a second entry would save the null parent of the
    // detached view and lose the way back to the splitter.
    if (!renderWindowFor("setFullScreen") || on == m_fullScreen)
        return;
    m_fullScreen = on;
    if (on) {
        m_savedParent = m_renderView->parentWidget();
        m_savedWindowFlags = m_renderView->windowFlags();
        // A null parent turns the view into a top-level window. Its former flags are kept, with
        // the frame removed.
        m_renderView->setParent(nullptr, m_savedWindowFlags | Qt::FramelessWindowHint);
        const QList<QScreen*> all = QGuiApplication::screens();
        QRect area;
        if (screens.empty()) {
            area = QGuiApplication::primaryScreen()->geometry();
        } else {
            // The window covers the bounding rectangle of the chosen screens: two of 1920x1080
            // side by side give 3840x1080. A screen lying between two chosen ones is covered too.
            for (int index : screens) {
                if (index < 0 || index >= all.size()) {
                    VLOG_WARN << "OSGRenderView::setFullScreen Desktop " << index << " not found.";
                    continue;
                }
                area = area.united(all[index]->geometry());
            }
        }
        m_renderView->setGeometry(area);
    } else {
        // Restores the saved parent and flags; addWidget then appends the view to the splitter, to
        // the right of the tree again.
        m_renderView->setParent(m_savedParent, m_savedWindowFlags);
        if (auto* splitter = qobject_cast<QSplitter*>(m_savedParent))
            splitter->addWidget(m_renderView);
    }
    m_renderView->update();
    // Changing the parent hides a widget in Qt, so the view has to be shown again in both
    // directions.
    m_renderView->show();
    // The window that appears takes the keys, the host's key that leaves it among them.
    if (on) {
        m_renderView->raise();
        m_renderView->activateWindow();
    }
}
