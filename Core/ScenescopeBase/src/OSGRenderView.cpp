/*
 * Builds and tears down an OpenGL widget that shows a scene model through OpenSG, and carries out
 * the small operations asked of it, such as background, node visibility, statistics, redraw timing
 * and picking. Window, render action, timer, ports and materials are set up first and need no
 * model; scene graph, camera, navigator and the gizmo's port follow only once a model is found.
 * Operations that alter the picture change shared state (the main port, the background, a node's
 * mask) and then call update(). Wireframe and refresh requests go to the model instead, as a
 * command or an event. The destructor undoes the links that reach outside the view, among them the
 * camera beacon in the model's graph.
 */
#include "OSGRenderView.h"

#include "EventSystem.h"
#include "IKernel.h"
#include "IOSGModel.h"
#include "IRenderPipeline.h"
#include "Logger.h"
#include "ModelRegistry.h"
#include "RenderToggleWireframe.h"

#include "OSGBlendChunk.h"
#include "OSGDepthClearBackground.h"
#include "OSGDrawable.h"
#include "OSGGradientBackground.h"
#include "OSGGroup.h"
#include "OSGMaterialChunk.h"
#include "OSGMultiDisplayWindow.h"
#include "OSGName.h"
#include "OSGPassiveWindow.h"
#include "OSGPerspectiveCamera.h"
#include "OSGSolidBackground.h"
#include "OSGTextureObjChunk.h"
#include "OSGThread.h"

#include <QTimer>

namespace {

// The node comes back as a transit pointer, which hands over its only reference: the caller must
// store it in a counting pointer or pass it on.
template <class Core>
OSG::NodeTransitPtr makeNode(const Core& core)
{
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(core);
    return node;
}

} // namespace

// Static, because the constructor calls it for the QGLWidget base before any member exists.
// Options not named here keep QGLFormat's defaults, and these include double buffering, so the
// stereo choice does not turn it off.
QGLFormat OSGRenderView::glFormat(int stereoMode, bool indirectRendering)
{
    QGL::FormatOptions options = stereoMode == STEREO_QUAD_BUFFER ? QGL::StereoBuffers : QGL::DoubleBuffer;
    options |= indirectRendering ? QGL::IndirectRendering : QGL::DirectRendering;
    options |= QGL::DepthBuffer | QGL::Rgba;
    return QGLFormat(options);
}

// Without a model the constructor returns early and leaves a reduced view: no camera, navigator,
// settings panel or gizmo port, and m_constructing still true. The redraw timer is already running
// by then, so code reached from it can meet null members.
OSGRenderView::OSGRenderView(IOSGViewer* viewer, IKernel* kernel, CommandFactory* commandFactory,
                             PipelineList* renderPipelines, QWidget* parent, const std::string& name,
                             bool pipelinesEnabled, bool indirectRendering, int stereoMode,
                             const ClusterSettings& clusterSettings)
    : QGLWidget(glFormat(stereoMode, indirectRendering), parent)
    , EventHandler(kernel ? kernel->getEventSystem() : nullptr, name, EventType::Model | EventType::Pipeline)
    , m_viewer(viewer)
    , m_kernel(kernel)
    , m_commandFactory(commandFactory)
    , m_renderPipelines(renderPipelines)
    , m_pipelinesEnabled(pipelinesEnabled)
    , m_redrawTimer(new QTimer(this))
    , m_coordinateSystemOverlay(kernel, this, viewer)
{
    setWindowTitle(QString::fromStdString(name));

    // Mode 1 sends the drawing to the listed servers through a cluster window; another mode draws
    // locally. Later code sees just m_window, so whatever needs one kind must cast, as the
    // destructor does.
    if (clusterSettings.mode == 1) {
        OSG::MultiDisplayWindowRecPtr cluster = OSG::MultiDisplayWindow::create();
        cluster->setConnectionType(clusterSettings.connectionType);
        cluster->setServiceAddress(clusterSettings.serviceAddress);
        cluster->setServicePort(clusterSettings.servicePort);
        for (const std::string& server : clusterSettings.servers)
            cluster->editMFServers()->push_back(server);
        m_window = cluster;
    } else {
        // A passive window creates no OpenGL context of its own; it draws into the one the widget
        // has made current.
        m_window = OSG::PassiveWindow::create();
    }

    // Must come before createStatistics(), which attaches the statistics collector to this action.
    m_renderAction = OSG::RenderAction::create();
    createStatistics();

    // The widget filters its own events, so eventFilter() sees each one before the regular Qt
    // handlers do.
    installEventFilter(this);
    // 40 ms between ticks gives at most 25 timed redraws a second.
    m_redrawTimer->setInterval(DefaultRedrawInterval);
    connect(m_redrawTimer, &QTimer::timeout, this, &OSGRenderView::updateScene);
    m_redrawTimer->start();
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);

    // Only m_port joins the window here. The side-by-side port and the two eye ports are merely
    // prepared; each eye port writes to one of the left and right buffers.
    m_port = OSG::Viewport::create();
    m_sideBySidePort = OSG::Viewport::create();
    m_leftEyePort = OSG::StereoBufferViewport::create();
    m_leftEyePort->setLeftBuffer(true);
    m_leftEyePort->setRightBuffer(false);
    m_rightEyePort = OSG::StereoBufferViewport::create();
    m_rightEyePort->setLeftBuffer(false);
    m_rightEyePort->setRightBuffer(true);
    m_window->addPort(m_port);

    createMaterials();

    // The cast also yields null when the default model exists but is not an IOSGModel, so both
    // cases end in the error branch below.
    if (kernel && kernel->getModelRegistry())
        m_model = std::dynamic_pointer_cast<IOSGModel>(
            kernel->getModelRegistry()->findModel(ModelRegistry::defaultModelId()));
    if (!m_model) {
        VLOG_ERROR << "OSGRenderView::OSGRenderView: Failed to create OSGModel. Aborting.";
        return;
    }
    m_selection = m_model->getSelectedNodes();
    buildScene();

    createSettingsPanel();
    // Needs the camera from buildScene(). The navigator then gets that camera's beacon, so
    // navigating moves the beacon's transform and the camera with it.
    setCamera(m_camera);
    m_navigator = new OSG::Navigator();
    m_navigator->setViewport(m_port);
    m_navigator->setCameraTransformation(m_camera->getBeacon());
    m_navigator->setClickCenter(false);

    if (m_pipelinesEnabled)
        selectRenderPipeline("FORWARD");

    // The loop reaches only ports the window already holds, so the stereo ports are given the
    // background by hand below.
    for (OSG::UInt32 i = 0; i < m_window->getNPorts(); ++i) {
        m_window->getPort(i)->setRoot(m_root);
        m_window->getPort(i)->setBackground(m_background);
    }
    m_sideBySidePort->setBackground(m_background);
    m_leftEyePort->setBackground(m_background);
    m_rightEyePort->setBackground(m_background);
    setStereoMode(stereoMode);

    m_userTransform = OSG::Transform::create();
    m_userNode = makeNode(m_userTransform);

    // Cleared before applyOptions(), so the options are applied to a view that no longer counts as
    // under construction.
    m_constructing = false;
    applyOptions();
    // Added last because the frame expects the gizmo's port at the end of the list. Coming after
    // the loop above also keeps that loop from replacing the gizmo's root and background with the
    // view's.
    m_coordinateSystemOverlay.addToWindow(m_window);
}

// Requires m_model. The root gets two branches: stage, tools light, tools visit; and headlight,
// scene visit. The visit cores draw the model's nodes without becoming their parents, which
// matters because an OpenSG node has just one parent.
bool OSGRenderView::buildScene()
{
    OSG::GradientBackgroundRecPtr gradient = OSG::GradientBackground::create();
    gradient->addLine(OSG::Color3f(0.8f, 0.8f, 0.8f), 0.f);
    gradient->addLine(OSG::Color3f(0.21f, 0.21f, 0.21f), 1.f);
    m_background = gradient;

    m_headlight = OSG::DirectionalLight::create();
    m_headlight->setDirection(OSG::Vec3f(0.f, 0.f, 1.f));
    m_headlight->setOn(m_headlightOn);
    m_headlightNode = makeNode(m_headlight);
    // An OpenSG light shines only on the nodes below it. With a light of their own, the tools stay
    // lit when the headlight is switched off.
    m_toolsLight = OSG::DirectionalLight::create();
    m_toolsLight->setDirection(OSG::Vec3f(0.f, 0.f, 1.f));
    m_toolsLight->setOn(true);
    m_toolsLightNode = makeNode(m_toolsLight);
    m_sceneVisit = OSG::VisitSubTree::create();
    m_sceneVisit->setSubTreeRoot(m_model->getAppearanceNode());
    m_sceneVisitNode = makeNode(m_sceneVisit);
    m_toolsVisit = OSG::VisitSubTree::create();
    m_toolsVisit->setSubTreeRoot(m_model->getToolsNode());
    m_toolsVisitNode = makeNode(m_toolsVisit);

    m_stage = OSG::SimpleStage::create();
    m_stageNode = makeNode(m_stage);
    OSG::SolidBackgroundRecPtr toolsBackground = OSG::SolidBackground::create();
    // The stage draws over an image that is already there; clearing colour or depth here would
    // wipe the scene or lose its occlusion of the tools.
    toolsBackground->setClearColorBuffer(false);
    toolsBackground->setClearDepthBuffer(false);
    m_toolsBackground = toolsBackground;
    m_stage->setBackground(m_toolsBackground);

    m_root = makeNode(OSG::Group::create());
    m_root->addChild(m_stageNode);
    m_stageNode->addChild(m_toolsLightNode);
    m_toolsLightNode->addChild(m_toolsVisitNode);
    m_root->addChild(m_headlightNode);
    m_headlightNode->addChild(m_sceneVisitNode);

    m_passiveBackground = OSG::PassiveBackground::create();
    m_passiveBackground->setClearFrameBufferObject(true);

    OSG::PerspectiveCameraRecPtr camera = OSG::PerspectiveCamera::create();
    camera->setAspect(1.f);
    // The angle is in radians: 0.7853982 is 45 degrees.
    camera->setFov(0.7853982f);
    camera->setNear(0.01f);
    camera->setFar(1000.f);
    OSG::NodeRecPtr beacon = makeNode(OSG::Transform::create());
    const std::string cameraName = getName() + "_DefaultCamera";
    OSG::setName(camera, cameraName);
    OSG::setName(beacon, cameraName + "_Beacon");
    camera->setBeacon(beacon);
    // The beacon hangs in the model's graph, not under m_root, so it would outlive the view there
    // if the destructor did not take it out.
    if (OSG::NodeRecPtr beacons = m_model->getBeaconsNode())
        beacons->addChild(beacon);
    m_camera = camera;
    return true;
}

void OSGRenderView::createStatistics()
{
    m_statistics = OSG::SimpleStatisticsForeground::create();
    // The r in the format prints the reciprocal of the measured seconds: a draw time of 0.02 s
    // reads as 50 frames per second.
    m_statistics->addElement(OSG::RenderAction::statDrawTime, "Draw FPS: %r.3f");
    m_statistics->addElement(OSG::RenderActionBase::statTravTime, "Trav FPS: %r.3f");
    m_statistics->addElement(OSG::RenderAction::statNStates, " State changes: %d");
    m_statistics->addElement(OSG::RenderAction::statNShaders, "Shader changes: %d");
    m_statistics->addElement(OSG::RenderAction::statNShaderParams, "Shader param changes: %d");
    m_statistics->addElement(OSG::TextureObjChunk::statNTextures, "Textures: %d");
    m_statistics->addElement(OSG::TextureObjChunk::statNTexBytes, " Tex Mem: %MB MB");
    m_statistics->addText("Drawables: (drawn)");
    m_statistics->addElement(OSG::Drawable::statNTriangles, "  tris: %d");
    m_statistics->addElement(OSG::Drawable::statNLines, " lines: %d");
    m_statistics->addElement(OSG::Drawable::statNPoints, "points: %d");
    m_statistics->addElement(OSG::Drawable::statNVertices, " verts: %d");
    // A frame is drawn in several passes (pipelines, tools, front layer): the frame resets the
    // collector once, so the figures are the frame's.
    m_renderAction->setStatCollector(m_statistics->getCollector());
    m_renderAction->setResetStatistics(false);
    // Its passes spend one frame budget together.
    m_renderAction->setResetFrameBudget(false);
}

void OSGRenderView::createMaterials()
{
    // Slot -2 replaces a chunk of the same class.
    constexpr OSG::Int32 replace = -2;
    m_highlightMaterial = OSG::ChunkMaterial::create();
    OSG::setName(m_highlightMaterial, "HighlightMaterial");
    OSG::MaterialChunkRecPtr highlight = OSG::MaterialChunk::create();
    highlight->setDiffuse(OSG::Color4f(0.f, 0.f, 0.f, 1.f));
    // Emission is the only colour that is not black, so highlighted nodes appear in flat red
    // whatever the lights do.
    highlight->setEmission(OSG::Color4f(1.f, 0.f, 0.f, 1.f));
    highlight->setSpecular(OSG::Color4f(0.f, 0.f, 0.f, 1.f));
    highlight->setAmbient(OSG::Color4f(0.f, 0.f, 0.f, 1.f));
    m_highlightMaterial->addChunk(highlight, replace);

    m_overlayMaterial = OSG::ChunkMaterial::create();
    OSG::setName(m_overlayMaterial, "OverlayMaterial");
    OSG::BlendChunkRecPtr blend = OSG::BlendChunk::create();
    blend->setSrcFactor(GL_SRC_ALPHA);
    blend->setDestFactor(GL_ONE_MINUS_SRC_ALPHA);
    m_overlayMaterial->addChunk(blend, replace);
    OSG::MaterialChunkRecPtr overlay = OSG::MaterialChunk::create();
    // OpenGL lighting takes the resulting alpha from the diffuse colour, so this 0.5 sets the
    // blend even though the diffuse colour is black. Over a white pixel the red emission gives 0.5
    // x (1, 0, 0) + 0.5 x (1, 1, 1) = (1, 0.5, 0.5).
    overlay->setDiffuse(OSG::Color4f(0.f, 0.f, 0.f, 0.5f));
    overlay->setEmission(OSG::Color4f(1.f, 0.f, 0.f, 0.5f));
    overlay->setSpecular(OSG::Color4f(0.f, 0.f, 0.f, 0.5f));
    overlay->setAmbient(OSG::Color4f(0.f, 0.f, 0.f, 0.5f));
    m_overlayMaterial->addChunk(overlay, replace);
}

OSGRenderView::~OSGRenderView()
{
    // The editor is held by a guarded pointer and may live on in a docked panel, so it must let go
    // of the camera first.
    if (m_cameraEditor)
        m_cameraEditor->setCamera(nullptr);
    removeEventFilter(this);
    m_redrawTimer->stop();
    // The view deletes whichever navigator is set at this point. setNavigator() only swaps the
    // pointer, so a caller that replaces a navigator has to look after the previous one, and must
    // not delete the one it handed in.
    delete m_navigator;
    m_navigator = nullptr;
    // The context belongs to the widget, so the window has to forget it. The cast gives null for a
    // cluster window, which is then left alone.
    if (auto* passive = dynamic_cast<OSG::PassiveWindow*>(m_window.get()))
        passive->setContext(nullptr);
    // The host may have docked the panel; a dock that went first took the panel with it.
    delete m_settingsPanel.data();
    m_preRenderCallback = nullptr;
    m_postRenderCallback = nullptr;
    if (m_frameTimerCallbackSet)
        m_frameTimer.removeCallback(m_frameTimerCallback);
    // The beacon stays in the model's graph only while a view shows through it.
    if (m_camera && m_camera->getBeacon() && m_camera->getBeacon()->getParent())
        m_camera->getBeacon()->getParent()->subChild(m_camera->getBeacon());
    m_renderAction = nullptr;
    m_model.reset();
}

// --- small operations of the render-window interface --------------------------------------------------

OSG::Line& OSGRenderView::calcViewRay(OSG::Line& line, int x, int y)
{
    // Without a camera or port the line comes back unchanged, so the caller's initial value
    // stands.
    if (m_camera && m_port)
        m_camera->calcViewRay(line, x, y, *m_port);
    return line;
}

void OSGRenderView::mapToGlobal(int& x, int& y, int& width, int& height)
{
    const QPoint origin = QWidget::mapToGlobal(geometry().topLeft());
    x = origin.x();
    y = origin.y();
    width = geometry().width();
    height = geometry().height();
}

void OSGRenderView::setBackgroundColor(const OSG::Color3f& color)
{
    // Replaces the whole background, the default gradient included, instead of tinting it.
    OSG::SolidBackgroundRecPtr background = OSG::SolidBackground::create();
    background->setColor(color);
    setBackground(background);
}

void OSGRenderView::setBackground(OSG::BackgroundRecPtr background)
{
    // A null request keeps the current background; the ports are not left without one.
    if (!background)
        return;
    // The first pipeline clears every frame with the view's background, so the request becomes it.
    m_background = background;
    if (m_port)
        m_port->setBackground(background);
    update();
}

bool OSGRenderView::refreshNode(OSG::NodeRecPtr node)
{
    // The node only decides the result: the whole view is redrawn, and a null node means false and
    // no redraw.
    if (!node)
        return false;
    update();
    return true;
}

bool OSGRenderView::requestRedraw()
{
    update();
    return true;
}

bool OSGRenderView::showNode(OSG::NodeRecPtr node)
{
    // OpenSG visits a node only if its mask shares a bit with the traversal's mask. Setting all
    // bits makes the node visible to every traversal, but does not bring back a narrower mask it
    // had before, such as FrontLayerMask alone.
    if (node)
        node->setTravMask(0xffffffffu);
    update();
    return true;
}

bool OSGRenderView::hideNode(OSG::NodeRecPtr node)
{
    // A zero mask matches no traversal, so the node disappears together with its subtree. The mask
    // sits on the node itself, so the effect is not limited to this view.
    if (node)
        node->setTravMask(0u);
    update();
    return true;
}

bool OSGRenderView::showStatistics()
{
    // The wish is recorded even when there is no port to show the figures in.
    m_statisticsShown = true;
    // findIndex() is negative when the foreground is not yet attached; the test keeps repeated
    // calls from adding it twice.
    if (m_port && m_port->getMFForegrounds()->findIndex(m_statistics) < 0)
        m_port->addForeground(m_statistics);
    update();
    return true;
}

bool OSGRenderView::hideStatistics()
{
    m_statisticsShown = false;
    if (m_port)
        m_port->removeObjFromForegrounds(m_statistics);
    update();
    return true;
}

namespace {

// The switch goes to the model as a command rather than to this view's render action. The command
// is allocated only when there is a model and is not deleted here; false means nothing was sent,
// and the callers then skip the redraw.
bool toggleWireframe(const std::shared_ptr<IOSGModel>& model, bool wireframe)
{
    if (!model)
        return false;
    auto* command = new MODCMD::RenderToggleWireframe();
    command->setWireframe(wireframe);
    model->executeCommand(command);
    return true;
}

} // namespace

bool OSGRenderView::showWireframe()
{
    const bool done = toggleWireframe(m_model, true);
    if (done)
        update();
    return done;
}

bool OSGRenderView::hideWireframe()
{
    const bool done = toggleWireframe(m_model, false);
    if (done)
        update();
    return done;
}

void OSGRenderView::setRedrawTimerActive(bool active)
{
    // Starting a timer that already runs restarts its current interval, so frequent calls postpone
    // the next tick.
    if (active)
        m_redrawTimer->start();
    else
        m_redrawTimer->stop();
}

bool OSGRenderView::isRedrawTimerActive() const
{
    return m_redrawTimer->isActive();
}

int OSGRenderView::getRedrawTimerInterval() const
{
    return m_redrawTimer->interval();
}

void OSGRenderView::setRedrawTimerInterval(int milliseconds)
{
    // A running timer goes on with the new interval and a stopped one stays stopped. With 0, Qt
    // fires whenever its event queue has been worked off.
    m_redrawTimer->setInterval(milliseconds);
}

OSG::Matrix OSGRenderView::getTrackingMatrix()
{
    // A default-constructed OpenSG matrix is the identity, so callers can multiply by it without
    // effect.
    return OSG::Matrix();
}

void OSGRenderView::refreshFromModel()
{
    if (!m_model || !m_model->getEventSystem())
        return;
    // Sent through the model's own event system, so its other listeners are told too. The id lets
    // a receiver tell which model is meant.
    ModelEvent event = ModelEvent::initKind0(0);
    event.setModelId(m_model->getId());
    m_model->getEventSystem()->dispatch(event);
}

OSG::NodeRecPtr OSGRenderView::getRenderRoot()
{
    // The first pipeline's root wins; the model's scene node serves only when no pipeline is
    // installed. The result is null when there is neither pipeline nor model.
    if (m_renderPipelines && !m_renderPipelines->empty())
        return m_renderPipelines->front()->getRoot();
    return m_model ? m_model->getSceneNode() : OSG::NodeRecPtr();
}

QWidget* OSGRenderView::getSettingsPanel()
{
    // The guarded pointer turns null once the dialog is destroyed, for instance along with a dock
    // that held it, so callers must expect null.
    return m_settingsPanel;
}

OSG::IntersectActionRefPtr OSGRenderView::calcIntersect(int x, int y, OSG::NodeRecPtr node)
{
    // The action is created before any check, so the caller always gets an object. Without a
    // camera or a node it is simply never applied and holds no hit.
    OSG::IntersectActionRefPtr action = OSG::IntersectAction::create();
    if (!m_camera) {
        VLOG_WARN << "OSGRenderView::calcIntersect: No camera set";
        return action;
    }
    OSG::Line line;
    calcViewRay(line, x, y);
    // The length limit of 1e30 leaves the ray practically unbounded, so the camera's far plane
    // does not cut off the pick.
    action->setLine(line, 1e30f);
    if (!node && m_model)
        node = m_model->getSceneNode();
    if (node)
        action->apply(node);
    return action;
}
