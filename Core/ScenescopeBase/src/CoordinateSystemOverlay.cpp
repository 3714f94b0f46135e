#include "CoordinateSystemOverlay.h"

#include "Logger.h"

#include "OSGRenderAction.h"

#include <algorithm>

CoordinateSystemOverlay::CoordinateSystemOverlay(IKernel*, QWidget*, IOSGViewer*)
    : m_viewport(OSG::Viewport::create())
{
    m_viewport->setSize(m_x, m_y, m_x + m_width, m_y + m_height);
}

CoordinateSystemOverlay::~CoordinateSystemOverlay() = default;

void CoordinateSystemOverlay::addToWindow(OSG::Window* window)
{
    if (window)
        window->addPort(m_viewport);
}

bool CoordinateSystemOverlay::setSize(float x, float y, float width, float height, int windowWidth, int windowHeight,
                                      bool keepSquare)
{
    const bool inside =
        x >= 0.f && y >= 0.f && width > 0.f && height > 0.f && x + width <= 1.0001f && y + height <= 1.0001f;
    if (!inside) {
        VLOG_WARN << "CoordinateSystemOverlay::setSize: the rectangle (" << x << ", " << y << ", " << width << ", "
                  << height << ") lies outside the window; the gizmo stays where it was.";
        return false;
    }
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    float left = x, bottom = y, right = x + width, top = y + height;
    if (keepSquare && windowWidth > 0 && windowHeight > 0) {
        const float side = std::min(width * windowWidth, height * windowHeight);
        const float sideX = side / windowWidth, sideY = side / windowHeight;
        // Keep the corner at the window's edge where the rectangle touches it.
        if (x + width >= 0.9999f)
            left = right - sideX;
        else
            right = left + sideX;
        if (y + height >= 0.9999f)
            bottom = top - sideY;
        else
            top = bottom + sideY;
    }
    m_viewport->setSize(left, bottom, right, top);
    return true;
}

void CoordinateSystemOverlay::getSize(float& x, float& y, float& width, float& height) const
{
    x = m_x;
    y = m_y;
    width = m_width;
    height = m_height;
}

void CoordinateSystemOverlay::render(OSG::RenderAction* action, OSG::Camera* camera)
{
    // The gizmo's scene is not built yet: a viewport without root draws nothing.
    if (!action || !camera || !m_viewport->getRoot())
        return;
    m_viewport->render(action);
}
