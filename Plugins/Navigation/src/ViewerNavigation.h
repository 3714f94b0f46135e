#pragma once
// The navigation of one viewer: the action handler "Navigation", whose input mapper turns drags and
// wheel steps in the viewer's render view into trackball moves of the view's navigator, and the
// view resets that frame the model's scene. A view that was framed and not moved since stays framed
// when it changes its size, and when a load, its undo or its redo changes the scene. A view attached
// to an empty scene, or reset while it was empty, frames what is first put into it, unless it was
// moved meanwhile.

#include "ActionHandler.h"
#include "EventHandler.h"

#include "OSGBoxVolume.h"
#include "OSGVector.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class IKernel;
class IOSGViewer;
class QWidget;

namespace HI {
class InputMapper;
}

namespace OSG {
class Navigator;
}

class ViewerNavigation : public QObject, public HI::ActionHandler, public EventHandler
{
public:
    // The action ids; the mapping files name the actions.
    enum Action
    {
        Rotate = 0,
        Pan = 1,
        Zoom = 2,
        ZoomIn = 3,
        ZoomOut = 4,
    };
    // How much a wheel step zooms, and how much a pixel of a zoom drag does.
    static constexpr float WheelStep = 1.2f;
    static constexpr float ZoomPerPixel = 0.01f;
    // The framed scene fills the view but this share.
    static constexpr float FrameMargin = 1.1f;

    // Creates the input mapper on the render view's events (bindings from the user's or the shipped
    // "Navigation/binding.xml") when the kernel has an input-mapper registry.
    ViewerNavigation(IKernel* kernel, QWidget* renderView, IOSGViewer* viewer);
    // Removes the mapper (which saves its bindings); the camera stays where it is.
    ~ViewerNavigation() override;
    ViewerNavigation(const ViewerNavigation&) = delete;
    ViewerNavigation& operator=(const ViewerNavigation&) = delete;

    // Frames the model's scene looking along `direction` with `up`, about the scene's centre. A
    // scene without usable bounds (empty, not finite, absurdly large) keeps the camera; one warning.
    // A scene too small for single precision to tell its points apart where it lies is framed as
    // well as it goes, with one warning that says why it cannot be shown.
    bool reset(const OSG::Vec3f& direction, const OSG::Vec3f& up);

    QWidget* getRenderView() const { return m_renderView; }
    IOSGViewer* getViewer() const { return m_viewer; }
    HI::InputMapper* getInputMapper() const { return m_mapper; }
    // The viewer's navigator while its render view lives; null otherwise.
    OSG::Navigator* getNavigator() const;
    // The bounds of the model's scene (the content, not the tool branch) in world coordinates.
    bool sceneBox(OSG::BoxVolume& box) const;

    bool handleAction(int actionId, int x, int y, QEvent* event) override;
    bool startAction(int actionId, int x, int y, QEvent* event) override;
    bool inAction(int actionId, int x, int y, QEvent* event) override;
    bool endAction(int actionId, int x, int y, QEvent* event) override;
    // Content changes of the models: a view reset while the scene was empty and not moved since
    // frames the first content (a primitive created into an empty start scene); a framed view not
    // moved since frames the scene a load of its model, or the undo or redo of one, left.
    bool handleEvent(Event& event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After every move: stereo eyes follow the camera, the view repaints, and the view no longer
    // counts as framed.
    void moved();
    // Resets along the last reset's direction once the events of the moment are handled (the view's
    // new size, the scene's new content), unless one is queued already.
    void queueRefit();
    // Logs once for the box when its points cannot be told apart in single precision.
    void warnIfUnresolvable(const OSG::BoxVolume& box);

    IKernel* m_kernel;
    QPointer<QWidget> m_renderView;
    IOSGViewer* m_viewer;
    HI::InputMapper* m_mapper = nullptr;
    int m_lastX = 0;
    int m_lastY = 0;
    // The drag action running (-1: none), where its button went down and whether it moved the view.
    int m_dragging = -1;
    QPoint m_pressedAt;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    bool m_dragMoved = false;
    bool m_framed = false;
    // The last reset found no content, and the view has not been moved since.
    bool m_awaitingContent = false;
    bool m_refitQueued = false;
    OSG::Vec3f m_direction;
    OSG::Vec3f m_up;
    // The scene the last warning about single precision was for.
    OSG::BoxVolume m_warnedFor;
};
