// Culling, winding, fill modes, smoothing, depth offset and the 32 x 32 stipple.
#include "OSGPolygonChunk.h"

#include "OSGGL.h"

namespace OSG
{

void PolygonChunk::activate(DrawEnv*, UInt32)
{
    if(getCullFace() != GL_NONE)
    {
        glCullFace(getCullFace());
        glEnable(GL_CULL_FACE);
    }
    glFrontFace(getFrontFace());
    glPolygonMode(GL_FRONT, getFrontMode());
    glPolygonMode(GL_BACK, getBackMode());
    if(getSmooth())
        glEnable(GL_POLYGON_SMOOTH);
    if(getOffsetPoint() || getOffsetLine() || getOffsetFill())
    {
        glPolygonOffset(getOffsetFactor(), getOffsetBias());
        if(getOffsetPoint())
            glEnable(GL_POLYGON_OFFSET_POINT);
        if(getOffsetLine())
            glEnable(GL_POLYGON_OFFSET_LINE);
        if(getOffsetFill())
            glEnable(GL_POLYGON_OFFSET_FILL);
    }
    const MFInt32& rows = *getMFStipple();
    if(!rows.empty())
    {
        // Row i of the field is row i of the pattern from the bottom; the highest bit of
        // a row is its leftmost pixel.
        GLubyte mask[32 * 4] = {0};
        for(UInt32 i = 0; i < 32; ++i)
        {
            const UInt32 row = static_cast<UInt32>(rows[i % rows.size()]);
            mask[i * 4 + 0]  = static_cast<GLubyte>(row >> 24);
            mask[i * 4 + 1]  = static_cast<GLubyte>(row >> 16);
            mask[i * 4 + 2]  = static_cast<GLubyte>(row >> 8);
            mask[i * 4 + 3]  = static_cast<GLubyte>(row);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPolygonStipple(mask);
        glEnable(GL_POLYGON_STIPPLE);
    }
}

void PolygonChunk::deactivate(DrawEnv*, UInt32)
{
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_POLYGON_OFFSET_POINT);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_STIPPLE);
}

} // namespace OSG
