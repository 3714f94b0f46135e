// Which colour channels are written, by drawing and by clears made while it is active.
#include "OSGColorMaskChunk.h"

#include "OSGGL.h"

namespace OSG
{

void ColorMaskChunk::activate(DrawEnv*, UInt32)
{
    glColorMask(getMaskR(), getMaskG(), getMaskB(), getMaskA());
}

void ColorMaskChunk::changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index)
{
    if(old == this)
        return;
    activate(pEnv, index);
}

void ColorMaskChunk::deactivate(DrawEnv*, UInt32)
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

} // namespace OSG
