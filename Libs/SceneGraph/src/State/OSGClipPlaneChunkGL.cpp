// A user clip plane, given in its beacon's frame (the world frame without beacon): the
// equation is handed to OpenGL under viewing x beacon-to-world, so it clips in the eye
// space of the partition's camera.
#include "OSGClipPlaneChunk.h"

#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGNode.h"

namespace OSG
{

void ClipPlaneChunk::activate(DrawEnv* pEnv, UInt32 index)
{
    if(!getEnable() || pEnv == nullptr)
        return;
    Matrix m = pEnv->getCameraViewing();
    if(Node* beacon = getBeacon())
        m.mult(beacon->getToWorld());
    const GLdouble eq[4] = {getEquation()[0], getEquation()[1], getEquation()[2], getEquation()[3]};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(m.getValues());
    glClipPlane(GL_CLIP_PLANE0 + index, eq);
    glPopMatrix();
    glEnable(GL_CLIP_PLANE0 + index);
}

void ClipPlaneChunk::deactivate(DrawEnv*, UInt32 index)
{
    glDisable(GL_CLIP_PLANE0 + index);
}

} // namespace OSG
