// The HDR stage's post-processing pass: the scene is halved, quartered, blurred both ways
// and tone-mapped with the blur (and ambient occlusion) into the render target and the
// window; the scene's depth follows, so later drawing can test against the scene.
#include "OSGHDRWithPostprocessingStage.h"

#include "OSGBackground.h"
#include "OSGChunkMaterial.h"
#include "OSGDrawEnv.h"
#include "OSGFrameBufferObject.h"
#include "OSGGL.h"
#include "OSGGLEntryPoint.h"
#include "OSGLog.h"
#include "OSGRenderAction.h"
#include "OSGStageScreenQuad.h"
#include "OSGStateOverride.h"
#include "OSGWindow.h"

namespace OSG
{

namespace
{

const GLEntryPoint DrawBuffersEntry     = {nullptr, "glDrawBuffersARB", "glDrawBuffers", 0x0200};
const GLEntryPoint BindFramebufferEntry = {nullptr, "glBindFramebufferEXT", "glBindFramebuffer", 0x0300};
const GLEntryPoint BlitFramebufferEntry = {nullptr, "glBlitFramebufferEXT", "glBlitFramebuffer", 0x0300};

GLEntryPoint withId(GLEntryPoint entry, const UInt32* id)
{
    entry.functionId = id;
    return entry;
}

// Every pass draws the quad without writing depth.
void drawQuad()
{
    glDepthMask(GL_FALSE);
    drawUnitQuad();
}

State* stateOf(ChunkMaterial* material)
{
    return material != nullptr ? material->getState(0) : nullptr;
}

// The rectangle of the bound frame buffer cleared with the render action's background
// (drawn there, when the background draws).
void clearWithBackground(DrawEnv* env, GLint x, GLint y, GLsizei width, GLsizei height)
{
    auto*       action     = dynamic_cast<RenderAction*>(env->getAction());
    Background* background = action != nullptr ? action->getBackground() : nullptr;
    if(background == nullptr)
        return;
    glViewport(x, y, width, height);
    glScissor(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    background->clear(env);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

void HDRWithPostprocessingStage::postProcess(DrawEnv* env)
{
    FrameBufferObject* target = getRenderTarget();
    if(target != nullptr)
        target->deactivate(env);

    Window* win = env->getWindow();
    if(!win->hasExtOrVersion(_uiFramebufferObjectExt, 0x0300, 0x0200))
    {
        FNOTICE(("Framebuffer objects not supported on Window %p!\n", static_cast<void*>(win)));
        return;
    }
    if(!win->hasExtOrVersion(_uiFramebufferBlitExt, 0x0300, 0x0200))
    {
        FNOTICE(("Framebuffer blit not supported on Window %p!\n", static_cast<void*>(win)));
        return;
    }
    auto drawBuffers =
        reinterpret_cast<PFNGLDRAWBUFFERSPROC>(resolveGLEntryPoint(win, withId(DrawBuffersEntry, &_uiFuncDrawBuffers)));
    auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(
        resolveGLEntryPoint(win, withId(BindFramebufferEntry, &_uiFuncBindFramebuffer)));
    auto blitFramebuffer = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(
        resolveGLEntryPoint(win, withId(BlitFramebufferEntry, &_uiFuncBlitFramebuffer)));

    glColor3f(1.f, 1.f, 1.f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    auto* data = getData<HDRWithPostprocessingStageData>(dynamic_cast<RenderAction*>(env->getAction()));
    if(data == nullptr || data->getShrinkRenderTarget() == nullptr || data->getBlurRenderTarget() == nullptr)
    {
        glPopMatrix();
        return;
    }

    // Shrink to half size.
    FrameBufferObject* shrink = data->getShrinkRenderTarget();
    shrink->activate(env, GL_NONE);
    glViewport(0, 0, shrink->getWidth(), shrink->getHeight());
    env->activateState(stateOf(data->getShrinkMaterial()), nullptr);
    GLboolean depthMask = GL_TRUE, depthTest = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetBooleanv(GL_DEPTH_TEST, &depthTest);
    drawQuad();
    shrink->deactivate(env);

    // Quarter-size copy into blur 0, then blur 0 -> blur 1 across and blur 1 -> blur 0 up.
    FrameBufferObject* blur = data->getBlurRenderTarget();
    // Set only when it differs: the target is not marked changed every frame.
    if(blur->getMFDrawBuffers()->size() != 1 || blur->getDrawBuffers(0) != GL_COLOR_ATTACHMENT0_EXT)
    {
        blur->editMFDrawBuffers()->clear();
        blur->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0_EXT);
    }
    blur->activate(env, GL_NONE);
    glViewport(0, 0, blur->getWidth(), blur->getHeight());
    State* blurState = stateOf(data->getBlurMaterial());
    env->activateState(blurState, nullptr);
    drawQuad();

    StateOverride across, up;
    if(drawBuffers != nullptr && data->getHBlurShader() != nullptr && data->getVBlurShader() != nullptr)
    {
        across.addOverride(data->getHBlurShader()->getClassId(), data->getHBlurShader());
        env->activateState(blurState, &across);
        const GLenum attachment1 = GL_COLOR_ATTACHMENT1_EXT;
        drawBuffers(1, &attachment1);
        drawQuad();

        up.addOverride(data->getVBlurShader()->getClassId(), data->getVBlurShader());
        env->activateState(blurState, &up);
        const GLenum attachment0 = GL_COLOR_ATTACHMENT0_EXT;
        drawBuffers(1, &attachment0);
        drawQuad();
    }
    blur->deactivate(env);

    // Tone mapping over the render target and the window. Without a render target the
    // partition cleared the window's part; with one, all of the target and the window's
    // part are cleared here, with no program of the passes in force, so the copies go over
    // the viewport's background.
    if(target != nullptr)
    {
        env->deactivateState();
        if(getAlwaysUpdatedDefaultFramebuffer())
            clearWithBackground(env, env->getPixelLeft(), env->getPixelBottom(), env->getPixelWidth(),
                                env->getPixelHeight());
        target->activate(env, GL_NONE);
        glViewport(0, 0, target->getWidth(), target->getHeight());
        clearWithBackground(env, 0, 0, target->getWidth(), target->getHeight());
    }
    env->activateState(stateOf(data->getToneMappingMaterial()), nullptr);
    if(target != nullptr)
        drawQuad();
    if(getAlwaysUpdatedDefaultFramebuffer())
    {
        if(target != nullptr)
            target->deactivate(env);
        glViewport(env->getPixelLeft(), env->getPixelBottom(), env->getPixelWidth(), env->getPixelHeight());
        drawQuad();
        if(target != nullptr)
            target->activate(env, GL_NONE);
    }
    env->deactivateState();
    if(depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(depthMask);

    // The scene's depth into the picture's place: the render target from its origin, the
    // window at the viewport. The bindings in force before are put back.
    FrameBufferObject* scene = data->getSceneRenderTarget();
    if(scene != nullptr && scene->getGLId() != 0 && bindFramebuffer != nullptr && blitFramebuffer != nullptr)
    {
        win->validateGLObject(scene->getGLId(), env);
        const GLint w = scene->getWidth(), h = scene->getHeight();
        GLint       x = 0, y = 0;
        GLuint      drawFbo = win->getFramebufferId();
        if(target != nullptr)
        {
            target->deactivate(env);
            win->validateGLObject(target->getGLId(), env);
            drawFbo = win->getGLObjectId(target->getGLId());
        }
        else
        {
            x = env->getPixelLeft();
            y = env->getPixelBottom();
        }
        GLint readBinding = 0, drawBinding = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
        bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, win->getGLObjectId(scene->getGLId()));
        bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, drawFbo);
        blitFramebuffer(0, 0, w, h, x, y, x + w, y + h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, GLuint(readBinding));
        bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, GLuint(drawBinding));
        if(target != nullptr)
            target->activate(env, GL_NONE);
    }
    glPopMatrix();
}

} // namespace OSG
