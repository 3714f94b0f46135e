// Clearing a partition's rectangle (the partition keeps the clear inside it with the
// scissor): solid colour, gradient, nothing (passive) or depth only.
#include "OSGDepthClearBackground.h"
#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGGradientBackground.h"
#include "OSGPassiveBackground.h"
#include "OSGSolidBackground.h"
#include "OSGWindow.h"

#include <algorithm>
#include <vector>

namespace OSG
{

namespace
{
// The stencil and depth parts every background shares.
GLbitfield depthAndStencil(const Background* background, bool depth)
{
    GLbitfield bits = 0;
    if(depth)
    {
        glClearDepth(background->getClearDepth());
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if(background->getClearStencilBit() >= 0)
    {
        glClearStencil(background->getClearStencilBit());
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    return bits;
}
} // namespace

void SolidBackground::clear(DrawEnv*)
{
    GLbitfield bits = depthAndStencil(this, getClearDepthBuffer());
    if(getClearColorBuffer())
    {
        glClearColor(getColor()[0], getColor()[1], getColor()[2], getAlpha());
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if(bits != 0)
        glClear(bits);
}

void DepthClearBackground::clear(DrawEnv*)
{
    glClear(depthAndStencil(this, true));
}

void PassiveBackground::clear(DrawEnv* pEnv)
{
    if(!getClearFrameBufferObject())
        return;
    // Only a frame-buffer object is cleared, never the window.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    const Window* win = pEnv != nullptr ? pEnv->getWindow() : nullptr;
    if(static_cast<UInt32>(bound) == (win != nullptr ? win->getFramebufferId() : 0u))
        return;
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT | depthAndStencil(this, true));
}

void GradientBackground::clear(DrawEnv* pEnv)
{
    // The lines sorted by position; below the first and above the last their colours
    // go on.
    std::vector<std::pair<Real32, Color3f>> lines;
    for(UInt32 i = 0; i < getMFColor()->size() && i < getMFPosition()->size(); ++i)
        lines.emplace_back(getPosition(i), getColor(i));
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const std::pair<Real32, Color3f>& a, const std::pair<Real32, Color3f>& b) { return a.first < b.first; });
    if(lines.size() < 2)
    {
        const Color3f c = lines.empty() ? Color3f(0.f, 0.f, 0.f) : lines[0].second;
        glClearColor(c[0], c[1], c[2], 1.f);
        glClear(GL_COLOR_BUFFER_BIT | depthAndStencil(this, true));
        return;
    }

    // A tile of a larger image shows its part of one gradient unless the background is
    // drawn per tile.
    Real32 bottom = 0.f, top = 1.f;
    if(!getTile() && pEnv != nullptr && pEnv->getTileFullSize()[0] > 0)
    {
        bottom = pEnv->getTileRegion()[2];
        top    = pEnv->getTileRegion()[3];
    }

    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, bottom, top, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glBegin(GL_QUAD_STRIP);
    const Real32 lowest = std::min(bottom, lines.front().first);
    glColor3fv(lines.front().second.getValues());
    glVertex2f(0.f, lowest);
    glVertex2f(1.f, lowest);
    for(const auto& line : lines)
    {
        glColor3fv(line.second.getValues());
        glVertex2f(0.f, line.first);
        glVertex2f(1.f, line.first);
    }
    const Real32 highest = std::max(top, lines.back().first);
    glVertex2f(0.f, highest);
    glVertex2f(1.f, highest);
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    glColor4f(1.f, 1.f, 1.f, 1.f);

    const GLbitfield bits = depthAndStencil(this, true);
    if(bits != 0)
        glClear(bits);
}

} // namespace OSG
