// The deferred-mapping stage's depth: the G-buffer pass found where its objects lie, and the
// shading passes, quads at one depth, do not say it. Copied into the target as pixels of depth,
// it goes through the target's depth test like any fragment: it keeps what lies nearer (the
// scene's models drawn before, an earlier pipeline's picture) and whatever depth format, stencil
// part or sample count the target has; the models drawn after the stage meet its objects.
#include "OSGDeferredMappingStage.h"

#include "OSGDrawEnv.h"
#include "OSGFrameBufferObject.h"
#include "OSGGL.h"
#include "OSGRenderAction.h"
#include "OSGWindow.h"

#include <algorithm>

namespace OSG
{

void DeferredMappingStage::copyGBufferDepth(DrawEnv* env, const Vec2f& origin)
{
    Window*                   win  = env->getWindow();
    DeferredMappingStageData* data = getData<DeferredMappingStageData>(dynamic_cast<RenderAction*>(env->getAction()));
    FrameBufferObject*        gBuffer = data != nullptr ? data->getGBufferTarget() : nullptr;
    if(win == nullptr || gBuffer == nullptr || gBuffer->getGLId() == 0)
        return;
    // A target without depth keeps none.
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    if(depthBits == 0)
        return;

    // The partition's rectangle in the G-buffer's pixels (as the programs read it: the pixel less
    // the origin), within the G-buffer.
    const Int32 left = env->getPixelLeft(), bottom = env->getPixelBottom();
    const Int32 fromX = left - static_cast<Int32>(origin[0]), fromY = bottom - static_cast<Int32>(origin[1]);
    const Int32 x0 = std::max(fromX, 0), y0 = std::max(fromY, 0);
    const Int32 x1 = std::min(fromX + env->getPixelWidth(), static_cast<Int32>(gBuffer->getWidth()));
    const Int32 y1 = std::min(fromY + env->getPixelHeight(), static_cast<Int32>(gBuffer->getHeight()));
    if(x1 <= x0 || y1 <= y0)
        return;

    GLint readBinding = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    win->validateGLObject(gBuffer->getGLId(), env);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, win->getGLObjectId(gBuffer->getGLId()));
    // A G-buffer its frame could not draw into holds no depth of this frame.
    if(glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT | GL_PIXEL_MODE_BIT);
        // Depth only, the nearer of the two; an empty G-buffer pixel (depth 1) is never nearer.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        glPixelZoom(1.f, 1.f);
        glPixelTransferf(GL_DEPTH_SCALE, 1.f);
        glPixelTransferf(GL_DEPTH_BIAS, 0.f);
        glWindowPos2i(left + (x0 - fromX), bottom + (y0 - fromY));
        glCopyPixels(x0, y0, x1 - x0, y1 - y0, GL_DEPTH);
        glPopAttrib();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
}

} // namespace OSG
