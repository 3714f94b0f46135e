/*
 * Picks the back buffer for one eye or both, lets the base viewport render into it, and then puts
 * the draw buffer back.
 */
#include "OSGStereoBufferViewport.h"

#include "OSGGL.h"
#include "OSGWindow.h"

namespace OSG
{

StereoBufferViewport::StereoBufferViewport() = default;

StereoBufferViewport::StereoBufferViewport(const StereoBufferViewport& source) : Inherited(source) {}

StereoBufferViewport::~StereoBufferViewport() = default;

void StereoBufferViewport::render(RenderActionBase* action)
{
    if(!getLeftBuffer() && !getRightBuffer())
        return;
    GLboolean stereo = GL_FALSE;
    glGetBooleanv(GL_STEREO, &stereo);
    GLenum buffer = GL_BACK;
    // With both eyes wanted GL_BACK stays, which in a stereo context writes left and right
    // together.
    if(stereo && !(getLeftBuffer() && getRightBuffer()))
        buffer = getLeftBuffer() ? GL_BACK_LEFT : GL_BACK_RIGHT;
    if(Window* win = getParentWindow())
        glBindFramebuffer(GL_FRAMEBUFFER, win->getFramebufferId());
    glDrawBuffer(buffer);
    Inherited::render(action);
    // The draw buffer belongs to the bound framebuffer, so the window's is bound again before the
    // reset.
    if(Window* win = getParentWindow())
        glBindFramebuffer(GL_FRAMEBUFFER, win->getFramebufferId());
    glDrawBuffer(GL_BACK);
}

} // namespace OSG
