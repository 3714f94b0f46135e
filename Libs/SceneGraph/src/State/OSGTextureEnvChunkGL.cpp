// The fixed-function texture environment of the chunk's texture unit. Units past the
// fixed-function ones have no environment: the chunk does nothing there.
#include "OSGTextureEnvChunk.h"

#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGWindow.h"

namespace OSG
{

namespace
{
// Tells whether the window has a fixed-function unit of that number: with a limit of 4, units 0 to
// 3 qualify. Without a draw environment or a window the answer is false, so activate and
// deactivate make no OpenGL call.
bool hasFixedUnit(DrawEnv* env, UInt32 index)
{
    Window* win = env != nullptr ? env->getWindow() : nullptr;
    return win != nullptr && static_cast<Real32>(index) < win->getConstantValue(GL_MAX_TEXTURE_UNITS);
}
} // namespace

void TextureEnvChunk::activate(DrawEnv* pEnv, UInt32 index)
{
    if(!hasFixedUnit(pEnv, index))
        return;
    glActiveTexture(GL_TEXTURE0 + index);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(getEnvMode()));
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, getEnvColor().getValues());
    // The combine functions and scales apply only in GL_COMBINE mode, so they are not set for
    // other modes.
    if(getEnvMode() == GL_COMBINE)
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, static_cast<GLint>(getEnvCombineRGB()));
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, static_cast<GLint>(getEnvCombineAlpha()));
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, getEnvScaleRGB());
        glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, getEnvScaleAlpha());
    }
    if(getPointSprite())
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
    // Unit 0 becomes current again, since the active unit belongs to the whole context and affects
    // later texture calls.
    glActiveTexture(GL_TEXTURE0);
}

void TextureEnvChunk::changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index)
{
    if(old == this)
        return;
    if(dynamic_cast<TextureEnvChunk*>(old) != nullptr)
    {
        // The old chunk must go first: its deactivate sets GL_MODULATE on this same unit and would
        // undo the new mode.
        old->deactivate(pEnv, index);
        activate(pEnv, index);
        return;
    }
    Inherited::changeFrom(pEnv, old, index);
}

void TextureEnvChunk::deactivate(DrawEnv* pEnv, UInt32 index)
{
    if(!hasFixedUnit(pEnv, index))
        return;
    glActiveTexture(GL_TEXTURE0 + index);
    // GL_MODULATE is OpenGL's initial mode.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Only a chunk with point sprites set touches coordinate replacement, here as in activate.
    if(getPointSprite())
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
}

} // namespace OSG
