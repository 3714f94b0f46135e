// Line width, stipple and smoothing.
#include "OSGLineChunk.h"

#include "OSGGL.h"

namespace OSG
{

void LineChunk::activate(DrawEnv*, UInt32)
{
    glLineWidth(getWidth());
    // A pattern of all ones draws every pixel, so stippling can stay off.
    if(getStipplePattern() != 0xFFFF)
    {
        glLineStipple(getStippleRepeat(), getStipplePattern());
        glEnable(GL_LINE_STIPPLE);
    }
    if(getSmooth())
        glEnable(GL_LINE_SMOOTH);
}

// Resets everything, whatever activate switched on, so later geometry gets plain lines.
void LineChunk::deactivate(DrawEnv*, UInt32)
{
    glLineWidth(1.f);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_LINE_SMOOTH);
}

} // namespace OSG
