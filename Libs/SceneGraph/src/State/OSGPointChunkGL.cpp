// Point size and smoothing (round points).
#include "OSGPointChunk.h"

#include "OSGGL.h"

namespace OSG
{

void PointChunk::activate(DrawEnv*, UInt32)
{
    glPointSize(getSize());
    if(getSmooth())
        glEnable(GL_POINT_SMOOTH);
}

void PointChunk::deactivate(DrawEnv*, UInt32)
{
    glPointSize(1.f);
    glDisable(GL_POINT_SMOOTH);
}

} // namespace OSG
