#include "OSGStereoBufferViewport.h"

#include "OSGGL.h"
#include "OSGLog.h"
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
    if(stereo && !(getLeftBuffer() && getRightBuffer()))
        buffer = getLeftBuffer() ? GL_BACK_LEFT : GL_BACK_RIGHT;
    if(Window* win = getParentWindow())
        glBindFramebuffer(GL_FRAMEBUFFER, win->getFramebufferId());
    glDrawBuffer(buffer);
    Inherited::render(action);
    if(Window* win = getParentWindow())
        glBindFramebuffer(GL_FRAMEBUFFER, win->getFramebufferId());
    glDrawBuffer(GL_BACK);
}

void StereoBufferViewport::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void StereoBufferViewport::dump(UInt32, const BitVector) const
{
    SLOG << "Dump StereoBufferViewport NI" << std::endl;
}

void StereoBufferViewport::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
