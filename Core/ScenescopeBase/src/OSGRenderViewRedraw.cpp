// The redraw timer's tick: an idle view does not draw. A tick draws only when something the last
// drawn frame showed may have changed since that frame began; explicit repaints (update, model
// events, requestRedraw) always draw.

#include "OSGRenderView.h"

#include "OSGChangeList.h"
#include "OSGThread.h"

bool OSGRenderView::FrameInputs::operator==(const FrameInputs& other) const
{
    return camera.equals(other.camera, 0.f) && navigation.equals(other.navigation, 0.f) && width == other.width
           && height == other.height && pipelines == other.pipelines;
}

OSGRenderView::FrameInputs OSGRenderView::frameInputs() const
{
    FrameInputs inputs;
    if (m_window) {
        inputs.width = m_window->getWidth();
        inputs.height = m_window->getHeight();
    }
    if (m_camera)
        m_camera->getWorldToScreen(inputs.camera, inputs.width, inputs.height);
    if (m_navigator)
        inputs.navigation = m_navigator->getMatrix();
    if (m_renderPipelines)
        inputs.pipelines = *m_renderPipelines;
    return inputs;
}

bool OSGRenderView::needsRedraw() const
{
    if (!m_firstFrameDrawn || m_anotherFrameNeeded || m_measureFrameTime)
        return true;
    // Edits since the last frame began: between frames, and the frame's own (a stage that built
    // something while drawing gets the frame that shows it).
    if (OSG::Thread::getCurrentChangeList()->getEditCount() != m_drawnEditCount)
        return true;
    return !(frameInputs() == m_drawnInputs);
}

void OSGRenderView::redrawTick()
{
    if (needsRedraw())
        updateScene();
}
