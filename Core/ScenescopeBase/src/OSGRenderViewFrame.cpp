// The render view's frame, its OpenGL set-up and resizing, and its events in both directions.

#include "OSGRenderView.h"

#include "EventSystem.h"
#include "IKernel.h"
#include "IOSGModel.h"
#include "IRenderPipeline.h"
#include "Logger.h"
#include "QtEventClassifier.h"

#include "OSGChangeList.h"
#include "OSGDepthClearBackground.h"
#include "OSGThread.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QTimer>

#include <cstdint>

namespace {

// The render-window resize record (type 1024).
struct ResizeEvent : Event
{
    std::uint64_t reserved = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Tells receivers which view was resized.
    QGLWidget* source = nullptr;
};

// glGetString() returns null on an error, and a std::string must not be built from a null pointer,
// so that case gives an empty text.
std::string glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

GLint glInteger(GLenum name)
{
    // On an error glGetIntegerv() leaves its target untouched, so the zero set here is what gets
    // logged for a name the context does not accept.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

void OSGRenderView::updateScene()
{
    update();
}

// Only asks for a repaint; Qt merges several requests into one paint, which makes this cheap to
// call after each change.
void OSGRenderView::update()
{
    QWidget::update();
}

void OSGRenderView::closeEvent(QCloseEvent* event)
{
    // Stopped before the base class handles the closing, so the timer requests no more redraws of
    // a closed view.
    m_redrawTimer->stop();
    QWidget::closeEvent(event);
}

// Qt calls this with the GL context current, before the first resizeGL() and paintGL(), so the GL
// queries below are valid here.
void OSGRenderView::initializeGL()
{
    m_window->init();
    // paintGL() draws nothing until this is set.
    m_glInitialized = true;
    // The default framebuffer's bit counts, read the compatibility-profile way.
    VLOG_INFO << "Renderer for " << getName() << ":";
    VLOG_INFO << "Vendor: " << glString(GL_VENDOR);
    VLOG_INFO << "Renderer: " << glString(GL_RENDERER);
    VLOG_INFO << "Version: " << glString(GL_VERSION);
    VLOG_INFO << "Shading language versions: " << glString(GL_SHADING_LANGUAGE_VERSION);
    VLOG_INFO << "Color buffer red bits: " << glInteger(GL_RED_BITS);
    VLOG_INFO << "Color buffer green bits: " << glInteger(GL_GREEN_BITS);
    VLOG_INFO << "Color buffer blue bits: " << glInteger(GL_BLUE_BITS);
    VLOG_INFO << "Color buffer alpha bits: " << glInteger(GL_ALPHA_BITS);
    VLOG_INFO << "Depth buffer bits: " << glInteger(GL_DEPTH_BITS);
    VLOG_INFO << "Stencil buffer bits: " << glInteger(GL_STENCIL_BITS);
}

void OSGRenderView::resizeGL(int width, int height)
{
    m_window->resize(width, height);
    if (m_renderTarget)
        m_renderTarget->resizeAll(width, height);
    float x, y, w, h;
    // The overlay's own rectangle is read and set back unchanged; only the window size that goes
    // with it is new.
    m_coordinateSystemOverlay.getSize(x, y, w, h);
    m_coordinateSystemOverlay.setSize(x, y, w, h, width, height, true);

    // The record lives on the stack, so a receiver has to copy what it needs beyond the dispatch.
    ResizeEvent event;
    event.type = EventType::Resize;
    event.width = width;
    event.height = height;
    event.source = this;
    if (m_kernel && m_kernel->getEventSystem())
        m_kernel->getEventSystem()->dispatch(event);
}

// Draws one frame: callback and scene changes first, then each enabled scene port through
// renderPort(), then the gizmo, and last the clean-up that closes the window's frame.
void OSGRenderView::paintGL()
{
    // A view whose construction found no model has nothing to draw.
    if (!m_model || !m_glInitialized)
        return;
    // Called before commitChanges(), so scene changes made in the callback are committed in time
    // for this frame.
    if (m_preRenderCallback)
        m_preRenderCallback();
    OSG::commitChanges();
    if (m_navigator)
        m_navigator->updateCameraTransformation();
    // The statistics of a frame are the sums of its passes, drawn once by the last pass.
    m_statistics->getCollector()->reset();
    // Started once here and not in renderPort(), so all ports and passes of the frame count
    // against one budget.
    m_renderAction->getFrameBudget().startFrame();

    // The last port is the gizmo's; it is drawn once per frame below.
    const OSG::UInt32 scenePorts = m_window->getNPorts() > 0 ? m_window->getNPorts() - 1 : 0;
    // A disabled port (the mono port in quad-buffer stereo) is left out.
    for (OSG::UInt32 i = 0; i < scenePorts; ++i)
        if (m_window->getPort(i)->getEnabled())
            renderPort(m_window->getPort(i));

    // Set again for the gizmo, since renderPort() does not run at all when no scene port is
    // enabled.
    m_renderAction->setWindow(m_window);
    if (m_coordinateSystemVisible)
        m_coordinateSystemOverlay.render(m_renderAction.get(), m_camera);
    // The changes have been committed and drawn by now; left in the list, they would pile up from
    // frame to frame.
    OSG::Thread::getCurrentChangeList()->clear();
    if (m_postRenderCallback)
        m_postRenderCallback();
    if (m_measureFrameTime)
        m_frameTimer.frame();
    // renderPort() activates the window and begins the frame but never ends it, so both closing
    // calls belong here, after the last drawing.
    m_window->frameExit();
    m_window->deactivate();
    if (!m_firstFrameDrawn) {
        m_firstFrameDrawn = true;
        VLOG_INFO << "First frame of " << getName() << " drawn.";
    }
}

// Builds the picture of one port in layers by rendering the same port repeatedly with another
// root, background and traversal mask: each pipeline, then the tools branch, then its front layer.
// The order matters, as each layer is drawn over the ones before.
void OSGRenderView::renderPort(OSG::Viewport* port)
{
    // The counted pointer keeps the port's own background alive while the passes put others in its
    // place; it is put back at the end.
    OSG::BackgroundRecPtr portBackground = port->getBackground();
    m_window->activate();
    m_window->frameInit();
    m_renderAction->setWindow(m_window);

    // Pipelines are told apart by their traversal masks only when there are several; a single one
    // is drawn with the masks already set.
    const bool several = m_renderPipelines && m_renderPipelines->size() > 1;
    // The port's foregrounds (the statistics among them) go over everything, once.
    m_renderAction->setDrawForegrounds(false);
    bool first = true;
    if (m_renderPipelines)
        for (IRenderPipeline* pipeline : *m_renderPipelines) {
            port->setRoot(pipeline->getRoot());
            // With three pipelines the first gets m_background and the other two
            // m_passiveBackground, so the main background is not drawn again over the first
            // picture.
            OSG::Background* background = first ? m_background.get() : m_passiveBackground.get();
            port->setBackground(background);
            m_renderAction->setBackground(background);
            pipeline->setBackground(background);
            if (several) {
                m_renderAction->setTravMask(pipeline->getTraversalMask());
                port->setTravMask(pipeline->getTraversalMask());
            }
            port->render(m_renderAction.get());
            first = false;
        }

    // The tools branch over the pipelines' picture; the whole branch is drawn, in or out of view.
    m_renderAction->setBackground(m_toolsBackground);
    port->setBackground(m_toolsBackground);
    m_stage->setBackground(m_toolsBackground);
    port->setRoot(m_stageNode);
    m_renderAction->setFrustumCulling(false);
    port->render(m_renderAction.get());
    // The action is reused for the front layer, the next port and the next frame, so culling must
    // not stay off.
    m_renderAction->setFrustumCulling(true);

    // The front layer of the tools branch, over everything drawn before.
    const OSG::UInt32 portMask = port->getTravMask();
    // Clears depth but keeps the colours, so the front layer passes the depth test against
    // everything already drawn.
    OSG::DepthClearBackgroundRecPtr depthClear = OSG::DepthClearBackground::create();
    // The root is still m_stageNode from the pass before; the mask alone narrows this pass to the
    // front layer.
    port->setTravMask(FrontLayerMask);
    port->setBackground(depthClear);
    m_stage->setBackground(depthClear);
    // Switched on for this last pass only; in an earlier one the foregrounds would be painted over
    // or drawn twice.
    m_renderAction->setDrawForegrounds(true);
    port->render(m_renderAction.get());
    // Without this the port would stay limited to the front layer in later frames.
    port->setTravMask(portMask);
    m_stage->setBackground(m_toolsBackground);
    port->setBackground(portBackground);
}

// --- events ----------------------------------------------------------------------------------------------

bool OSGRenderView::eventFilter(QObject* watched, QEvent* event)
{
    // With no event system the event goes straight to the base class.
    EventSystem* events = m_kernel ? m_kernel->getEventSystem() : nullptr;
    if (events) {
        QtEventRecord record;
        if (fillQtInputEvent(watched, event, record)) {
            record.type = EventType::Input;
            // A true result means that a receiver has consumed the event: it is accepted and Qt's
            // own handling is cut off. Otherwise it falls through to the base class.
            if (events->dispatch(record)) {
                event->accept();
                return true;
            }
        } else if (fillQtOtherEvent(watched, event, record)) {
            record.type = EventType::QtOther;
            if (events->dispatch(record)) {
                event->accept();
                return true;
            }
        }
    }
    return QGLWidget::eventFilter(watched, event);
}

void OSGRenderView::dragEnterEvent(QDragEnterEvent* event)
{
    setBackgroundRole(QPalette::Highlight);
    // Qt delivers the later move and drop events only if the enter event is accepted.
    event->acceptProposedAction();
}

void OSGRenderView::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void OSGRenderView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

// Pipeline events are passed on to each pipeline, model events update the view. The result is
// false on every path, so the view never claims an event for itself.
bool OSGRenderView::handleEvent(Event& event)
{
    if (event.type == EventType::Pipeline && m_renderPipelines)
        for (IRenderPipeline* pipeline : *m_renderPipelines)
            pipeline->handlePipelineEvent(&event);
    if (event.type != EventType::Model || !m_model)
        return false;
    // The cast relies on the type check just above; a record of another type must not get this
    // far.
    auto& modelEvent = static_cast<ModelEvent&>(event);
    // Events about another model than the one shown here are ignored.
    if (!modelEvent.concerns(m_model->getId()))
        return false;
    switch (modelEvent.kind) {
    case ModelEvent::ContentChanged:
        // The highlight code reads m_selection and not the model, so the copy has to be renewed
        // before the highlight is rebuilt.
        m_selection = m_model->getSelectedNodes();
        // Bounding volumes are cached in the nodes and have to be recomputed after a change of
        // content.
        if (m_root)
            m_root->updateVolume();
        if (OSG::NodeRecPtr tools = m_model->getToolsNode())
            tools->updateVolume();
        updateStereoSettings();
        if (*modelEvent.getValue() == 1)
            refreshSelectionHighlight();
        update();
        break;
    case ModelEvent::SelectionChanged:
        m_selection = m_model->getSelectedNodes();
        refreshSelectionHighlight();
        update();
        break;
    case ModelEvent::RepaintNow:
        // updateGL() paints before it returns, unlike update(), which leaves it to the event loop.
        // A hidden view is not painted.
        if (isVisible())
            updateGL();
        break;
    default:
        break;
    }
    return false;
}
