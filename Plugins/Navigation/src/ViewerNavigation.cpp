#include "ViewerNavigation.h"

#include "ActionDescription.h"
#include "HIManager.h"
#include "IKernel.h"
#include "IOSGModel.h"
#include "IOSGRenderWindow.h"
#include "IOSGViewer.h"
#include "Logger.h"
#include "ModelEvent.h"

#include "HIInputMapper.h"
#include "OSGNavigator.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cmath>

ViewerNavigation::ViewerNavigation(IKernel* kernel, QWidget* renderView, IOSGViewer* viewer)
    : HI::ActionHandler("Navigation")
    , EventHandler(kernel ? kernel->getEventSystem() : nullptr, "Navigation", EventType::Model)
    , m_kernel(kernel)
    , m_renderView(renderView)
    , m_viewer(viewer)
{
    if (renderView)
        renderView->installEventFilter(this);
    // A view attached to an empty scene (a program started without a file) frames the first content
    // as "View entire Scene" would: along the way it looks now.
    OSG::BoxVolume box;
    if (OSG::Navigator* navigator = getNavigator(); navigator && (!sceneBox(box) || box.isEmpty())) {
        m_direction = navigator->getAt() - navigator->getFrom();
        m_up = navigator->getUp();
        if (m_direction.length() < 1e-6f || m_up.cross(m_direction).length() < 1e-6f) {
            m_direction = OSG::Vec3f(0.f, 0.f, -1.f);
            m_up = OSG::Vec3f(0.f, 1.f, 0.f);
        }
        m_awaitingContent = true;
    }
    HIManager* registry = kernel ? kernel->getInputMapperRegistry() : nullptr;
    if (!registry)
        return;
    const std::vector<HI::ActionDescription> actions = {
        {Rotate, "rotate", HI::ActionDescription::Continuous, this},
        {Pan, "pan", HI::ActionDescription::Continuous, this},
        {Zoom, "zoom", HI::ActionDescription::Continuous, this},
        {ZoomIn, "zoom in", HI::ActionDescription::Plain, this},
        {ZoomOut, "zoom out", HI::ActionDescription::Plain, this},
    };
    m_mapper = registry->createInputMapper(this, actions, renderView,
                                           kernel->findConfigFile(HI::ActionHandler::getName(), "binding.xml"));
}

ViewerNavigation::~ViewerNavigation()
{
    if (m_renderView)
        m_renderView->removeEventFilter(this);
    if (HIManager* registry = m_mapper && m_kernel ? m_kernel->getInputMapperRegistry() : nullptr)
        registry->removeInputMapper(this);
}

OSG::Navigator* ViewerNavigation::getNavigator() const
{
    return m_renderView && m_viewer ? m_viewer->getNavigator() : nullptr;
}

bool ViewerNavigation::sceneBox(OSG::BoxVolume& box) const
{
    std::shared_ptr<IOSGModel> model = m_renderView && m_viewer ? m_viewer->getModel() : nullptr;
    OSG::NodeRecPtr scene = model ? model->getSceneNode() : nullptr;
    if (!scene)
        return false;
    scene->getWorldVolume(box);
    return true;
}

bool ViewerNavigation::reset(const OSG::Vec3f& direction, const OSG::Vec3f& up)
{
    OSG::Navigator* navigator = getNavigator();
    if (!navigator)
        return false;
    m_framed = false;
    m_awaitingContent = false;
    m_direction = direction;
    m_up = up;
    OSG::BoxVolume box;
    if (!sceneBox(box) || box.isEmpty()) {
        // Nothing loaded yet, as at every start without a file: not worth a warning.
        VLOG_INFO << "Navigation: the scene is empty; the view stays as it is.";
        m_awaitingContent = true;
        return false;
    }
    if (!OSG::Navigator::isUsableBox(box)) {
        VLOG_WARN << "Navigation: the scene has no bounds that can be framed (" << box << "); the view stays as it is.";
        return false;
    }
    warnIfUnresolvable(box);
    if (!navigator->fit(box, direction, up, FrameMargin))
        return false;
    moved();
    m_framed = true;
    return true;
}

void ViewerNavigation::warnIfUnresolvable(const OSG::BoxVolume& box)
{
    if (OSG::Navigator::isResolvable(box)) {
        m_warnedFor = OSG::BoxVolume();
        return;
    }
    // Said once for a scene, not at every refit of the same one.
    if (box == m_warnedFor)
        return;
    m_warnedFor = box;
    OSG::Vec3f size;
    box.getSize(size);
    OSG::Pnt3f centre;
    box.getCenter(centre);
    VLOG_WARN << "Navigation: the scene cannot be shown: it is " << size.length() << " across at "
              << centre.subZero().length() << " from the origin, where single-precision coordinates lie "
              << OSG::Navigator::coordinateResolution(box) << " apart, so its points cannot be told apart.";
}

void ViewerNavigation::moved()
{
    m_framed = false;
    m_awaitingContent = false;
    if (IOSGRenderWindow* window = m_viewer ? m_viewer->getRenderWindow() : nullptr)
        window->updateStereoSettings();
    if (m_viewer)
        m_viewer->updateScene();
}

bool ViewerNavigation::handleAction(int actionId, int, int, QEvent*)
{
    OSG::Navigator* navigator = getNavigator();
    if (!navigator || (actionId != ZoomIn && actionId != ZoomOut))
        return false;
    OSG::BoxVolume box;
    if (sceneBox(box))
        navigator->setSceneBox(box);
    if (!navigator->zoom(actionId == ZoomIn ? 1.f / WheelStep : WheelStep))
        return false;
    moved();
    return true;
}

bool ViewerNavigation::startAction(int actionId, int x, int y, QEvent*)
{
    OSG::Navigator* navigator = getNavigator();
    if (!navigator || actionId < Rotate || actionId > Zoom)
        return false;
    // The scene may have changed since the last move; its size keeps the clipping planes right.
    OSG::BoxVolume box;
    if (sceneBox(box))
        navigator->setSceneBox(box);
    m_lastX = x;
    m_lastY = y;
    m_dragging = actionId;
    m_dragMoved = false;
    return true;
}

bool ViewerNavigation::inAction(int actionId, int x, int y, QEvent*)
{
    OSG::Navigator* navigator = getNavigator();
    if (!navigator)
        return false;
    const float fromX = static_cast<float>(m_lastX), fromY = static_cast<float>(m_lastY);
    const float toX = static_cast<float>(x), toY = static_cast<float>(y);
    bool changed = false;
    switch (actionId) {
    case Rotate:
        changed = navigator->rotate(fromX, fromY, toX, toY);
        break;
    case Pan:
        changed = navigator->pan(fromX, fromY, toX, toY);
        break;
    case Zoom:
        // Up brings the scene closer.
        changed = navigator->zoom(std::exp((toY - fromY) * ZoomPerPixel));
        break;
    default:
        return false;
    }
    m_lastX = x;
    m_lastY = y;
    if (changed) {
        m_dragMoved = true;
        moved();
    }
    return true;
}

bool ViewerNavigation::endAction(int actionId, int, int, QEvent*)
{
    if (actionId < Rotate || actionId > Zoom)
        return false;
    m_dragging = -1;
    return true;
}

bool ViewerNavigation::eventFilter(QObject* watched, QEvent* event)
{
    // Installed after the view's own filter, which hands the events to the mappers, this one sees
    // them first.
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (watched == m_renderView && (press || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (press) {
            m_pressedAt = mouse->pos();
            m_pressedButton = mouse->button();
        } else if (m_dragging >= 0 && m_dragMoved && mouse->button() == m_pressedButton
                   && mouse->pos() == m_pressedAt) {
            // A drag that moved the view and came back to its start would count as a click for the
            // mappers before ours (the selection's): it ends here, and they never see it.
            if (m_mapper)
                m_mapper->triggerAction(m_dragging);
            m_dragging = -1;
            return true;
        }
    }
    // The view's window takes its new size only when the widget handles the event: refit after it.
    if (watched == m_renderView && event->type() == QEvent::Resize && m_framed)
        queueRefit();
    return false;
}

bool ViewerNavigation::handleEvent(Event& event)
{
    if (event.type != EventType::Model)
        return false;
    const auto& modelEvent = static_cast<const ModelEvent&>(event);
    // The content's bounds are up to date only once the change is complete: refit after it. Only a
    // scene that has bounds now ends the wait (an empty reset would log again for every edit).
    if (m_awaitingContent && modelEvent.kind == ModelEvent::ContentChanged)
        queueRefit();
    // A load, its undo or its redo puts another scene in front of the view: a view framed and not
    // moved since frames what it shows now, instead of looking where the other scene was.
    std::shared_ptr<IOSGModel> model = m_viewer ? m_viewer->getModel() : nullptr;
    if (m_framed && modelEvent.kind == ModelEvent::SceneLoaded && model && modelEvent.concerns(model->getId()))
        queueRefit();
    return false;
}

void ViewerNavigation::queueRefit()
{
    if (m_refitQueued)
        return;
    m_refitQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refitQueued = false;
        OSG::BoxVolume box;
        if (m_framed || (m_awaitingContent && sceneBox(box) && !box.isEmpty()))
            reset(m_direction, m_up);
    });
}
