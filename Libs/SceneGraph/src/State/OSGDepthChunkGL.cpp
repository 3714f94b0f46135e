// Depth test, function, range and writes. Without the chunk the partition's default
// holds: test on, GL_LEQUAL, writes on, range 0..1.
#include "OSGDepthChunk.h"

#include "OSGGL.h"

namespace OSG
{

void DepthChunk::activate(DrawEnv*, UInt32)
{
    if(getEnable())
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    if(getFunc() != GL_NONE)
        glDepthFunc(getFunc());
    if(getNear() >= 0.f && getFar() >= 0.f)
        glDepthRange(getNear(), getFar());
    glDepthMask(getReadOnly() ? GL_FALSE : GL_TRUE);
}

void DepthChunk::deactivate(DrawEnv*, UInt32)
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if(getNear() >= 0.f && getFar() >= 0.f)
        glDepthRange(0.0, 1.0);
    glDepthMask(GL_TRUE);
}

} // namespace OSG
