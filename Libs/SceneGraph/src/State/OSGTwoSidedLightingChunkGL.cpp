// Two-sided lighting through OpenGL's light model.
#include "OSGTwoSidedLightingChunk.h"

#include "OSGGL.h"

namespace OSG
{

void TwoSidedLightingChunk::activate(DrawEnv*, UInt32)
{
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
}

void TwoSidedLightingChunk::deactivate(DrawEnv*, UInt32)
{
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}

} // namespace OSG
