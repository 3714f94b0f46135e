/*
 * Sends the four corners of the unit square, using each corner as both texture coordinate and
 * position.
 */
#include "OSGStageScreenQuad.h"

#include "OSGGL.h"

namespace OSG
{

void drawUnitQuad()
{
    // The corners run counter-clockwise, OpenGL's default front face.
    static const float corners[4][2] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    glBegin(GL_QUADS);
    for(const float* c : corners)
    {
        glTexCoord2f(c[0], c[1]);
        glVertex2f(c[0], c[1]);
    }
    glEnd();
}

} // namespace OSG
