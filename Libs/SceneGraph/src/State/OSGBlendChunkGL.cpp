// Blending and the alpha test. Separate alpha factors need blend-func-separate (core in
// 1.4); a context without it blends with the colour factors and logs why.
#include "OSGBlendChunk.h"

#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGLog.h"
#include "OSGWindow.h"

namespace OSG
{

namespace
{
UInt32 blendSeparateExtension()
{
    // The function-local static registers the extension once, at the first call, and later calls
    // reuse the id.
    static const UInt32 id = Window::registerExtension("GL_EXT_blend_func_separate");
    return id;
}

bool usesBlending(const BlendChunk* chunk)
{
    // Source GL_ONE with destination GL_ZERO just overwrites the pixel, so blending can stay off.
    // An alpha factor counts only when it is set and differs from that default.
    return chunk->getSrcFactor() != GL_ONE || chunk->getDestFactor() != GL_ZERO ||
           (chunk->getAlphaSrcFactor() != OSG_GL_UNUSED && chunk->getAlphaSrcFactor() != GL_ONE) ||
           (chunk->getAlphaDestFactor() != OSG_GL_UNUSED && chunk->getAlphaDestFactor() != GL_ZERO);
}
} // namespace

void BlendChunk::activate(DrawEnv* pEnv, UInt32)
{
    if(usesBlending(this))
    {
        // One alpha factor is enough to ask for separate blending; the other is filled in below.
        const bool separate = getAlphaSrcFactor() != OSG_GL_UNUSED || getAlphaDestFactor() != OSG_GL_UNUSED;
        Window*    win      = pEnv != nullptr ? pEnv->getWindow() : nullptr;
        if(separate && win != nullptr && win->hasExtOrVersion(blendSeparateExtension(), 0x0104))
        {
            // An unset alpha factor takes its colour counterpart. With colour factors GL_SRC_ALPHA
            // and GL_ONE_MINUS_SRC_ALPHA and only the alpha source set, to GL_ONE, alpha blends
            // with GL_ONE and GL_ONE_MINUS_SRC_ALPHA.
            const GLenum aSrc  = getAlphaSrcFactor() != OSG_GL_UNUSED ? getAlphaSrcFactor() : getSrcFactor();
            const GLenum aDest = getAlphaDestFactor() != OSG_GL_UNUSED ? getAlphaDestFactor() : getDestFactor();
            glBlendFuncSeparate(getSrcFactor(), getDestFactor(), aSrc, aDest);
        }
        else
        {
            if(separate)
            {
                // Shared by all blend chunks, so the warning appears once per process and not at
                // every activation.
                static bool reported = false;
                if(!reported)
                {
                    reported = true;
                    SWARNING << "BlendChunk::activate: separate alpha blend factors need "
                                "GL_EXT_blend_func_separate; blending alpha with the colour factors."
                             << std::endl;
                }
            }
            glBlendFunc(getSrcFactor(), getDestFactor());
        }
        // Only the constant-colour and constant-alpha factors read this value.
        glBlendColor(getColor()[0], getColor()[1], getColor()[2], getColor()[3]);
        glEnable(GL_BLEND);
    }
    // GL_NONE means the equation is left alone. This and the alpha test do not depend on whether
    // blending was enabled above.
    if(getEquation() != GL_NONE)
        glBlendEquation(getEquation());
    if(getAlphaFunc() != GL_NONE)
    {
        glAlphaFunc(getAlphaFunc(), getAlphaValue());
        glEnable(GL_ALPHA_TEST);
    }
}

void BlendChunk::deactivate(DrawEnv*, UInt32)
{
    // Done without asking whether activate enabled blending, since disabling it twice is harmless.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    // The equation and alpha test are undone under the same conditions activate used, so these
    // fields must keep their values between the two calls.
    if(getEquation() != GL_NONE)
        glBlendEquation(GL_FUNC_ADD);
    if(getAlphaFunc() != GL_NONE)
        glDisable(GL_ALPHA_TEST);
}

} // namespace OSG
