/*
 * Reads the GL state that shapes a draw (the bound draw buffers' formats, the tests, blending and
 * masks) into a State, sets the tests, blending and masks again from one, and chooses internal
 * formats that match the buffers read. read() goes through readBuffers(), which asks after each
 * attachment; colourFormat() and depthFormat() work on the stored numbers alone and call no GL.
 * read() and apply() need a current context and leave the GL error queue empty, so errors raised
 * before them are dropped too.
 */
#include "OSGShaderTrialDrawState.h"

#include "OSGGL.h"

#include <algorithm>

namespace OSG
{

namespace ShaderTrialDrawState
{

namespace
{

GLint attachmentValue(GLenum attachment, GLenum name)
{
    // GL leaves the value alone when it refuses a query, so a refused one reads as 0, which is
    // also GL_NONE.
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, name, &value);
    return value;
}

UInt8 bits(GLint value)
{
    // Clamped before the cast, which would wrap: 256 would become 0 and read as a missing channel,
    // where now it becomes 255.
    return static_cast<UInt8>(std::clamp<GLint>(value, 0, 255));
}

// What the attachment holds; an attachment without a buffer has all channels 0.
Channels channelsOf(GLenum attachment)
{
    Channels channels;
    // Asked first, since GL refuses the size queries for an attachment without an object.
    if(attachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE)
        return channels;
    channels.red   = bits(attachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE));
    channels.green = bits(attachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE));
    channels.blue  = bits(attachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE));
    channels.alpha = bits(attachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE));
    switch(attachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE))
    {
    case GL_FLOAT:
        channels.type = Channels::Float;
        break;
    case GL_INT:
        channels.type = Channels::Integer;
        break;
    case GL_UNSIGNED_INT:
        channels.type = Channels::Natural;
        break;
    case GL_SIGNED_NORMALIZED:
        channels.type = Channels::Signed;
        break;
    // Unsigned normalized buffers come here, as does the 0 of a refused query.
    default:
        channels.type = Channels::Unsigned;
        break;
    }
    channels.srgb = attachmentValue(attachment, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING) == GL_SRGB ? 1 : 0;
    return channels;
}

// The window's own buffers are named apart from an object's attachments.
GLenum windowAttachment(GLint buffer)
{
    // The draw buffer may name several buffers at once, but an attachment query takes a single
    // one: GL_FRONT_AND_BACK is judged by its front left buffer, and GL_BACK falls to the default,
    // back left.
    switch(buffer)
    {
    case GL_FRONT:
    case GL_FRONT_LEFT:
    case GL_FRONT_AND_BACK:
        return GL_FRONT_LEFT;
    case GL_FRONT_RIGHT:
        return GL_FRONT_RIGHT;
    case GL_BACK_RIGHT:
        return GL_BACK_RIGHT;
    default:
        return GL_BACK_LEFT;
    }
}

void readBuffers(State& state)
{
    GLint frame = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &frame);
    state.windowBuffer = frame == 0 ? 1 : 0;
    GLint samples      = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    state.samples = bits(samples);
    // These names fit a frame-buffer object; the window's own buffers answer to GL_DEPTH and
    // GL_STENCIL, put in their place below.
    GLenum depth = GL_DEPTH_ATTACHMENT, stencil = GL_STENCIL_ATTACHMENT;
    if(state.windowBuffer != 0)
    {
        GLint buffer = GL_BACK;
        glGetIntegerv(GL_DRAW_BUFFER, &buffer);
        state.colourCount = 1;
        state.colour[0]   = channelsOf(windowAttachment(buffer));
        depth             = GL_DEPTH;
        stencil           = GL_STENCIL;
    }
    else
    {
        GLint most = 1;
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &most);
        state.colourCount = 0;
        for(GLint i = 0; i < std::min<GLint>(most, MostColourBuffers); ++i)
        {
            GLint buffer = GL_NONE;
            glGetIntegerv(GL_DRAW_BUFFER0 + i, &buffer);
            // A draw buffer set to GL_NONE keeps its empty slot, so that an index still matches
            // the shader output. The count ends after the last slot with channels: with 0 and 2
            // filled and 1 empty it is 3.
            state.colour[i] = buffer == GL_NONE ? Channels() : channelsOf(static_cast<GLenum>(buffer));
            if(state.colour[i].red + state.colour[i].green + state.colour[i].blue + state.colour[i].alpha > 0)
                state.colourCount = static_cast<UInt8>(i + 1);
        }
    }
    state.depthBits   = 0;
    state.stencilBits = 0;
    // Without a depth buffer depthFloat is not set here; depthFormat() looks at depthBits first
    // and does not read it then.
    if(attachmentValue(depth, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_NONE)
    {
        state.depthBits  = bits(attachmentValue(depth, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE));
        state.depthFloat = attachmentValue(depth, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) == GL_FLOAT ? 1 : 0;
    }
    if(attachmentValue(stencil, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_NONE)
        state.stencilBits = bits(attachmentValue(stencil, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE));
}

UInt32 integer(GLenum name)
{
    // Room for one value: a name for which GL returns several would write past it.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<UInt32>(value);
}

} // namespace

State read(bool compatibility)
{
    State state;
    readBuffers(state);
    state.depthTest   = glIsEnabled(GL_DEPTH_TEST) ? 1 : 0;
    state.depthFunc   = integer(GL_DEPTH_FUNC);
    // Sized for the colour mask's four values; the depth mask fills only the first.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_DEPTH_WRITEMASK, mask);
    state.depthWrite        = mask[0] ? 1 : 0;
    state.stencilTest       = glIsEnabled(GL_STENCIL_TEST) ? 1 : 0;
    state.blend             = glIsEnabled(GL_BLEND) ? 1 : 0;
    // The order in which apply() hands them to glBlendFuncSeparate.
    const GLenum factors[4] = {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA};
    for(int i = 0; i < 4; ++i)
        state.blendFactors[i] = integer(factors[i]);
    state.blendEquations[0] = integer(GL_BLEND_EQUATION_RGB);
    state.blendEquations[1] = integer(GL_BLEND_EQUATION_ALPHA);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    // Red is bit 1, green 2, blue 4 and alpha 8, so all channels written give 15 and all but alpha
    // 7; apply() unpacks the same bits.
    state.colourMask = UInt8((mask[0] ? 1 : 0) | (mask[1] ? 2 : 0) | (mask[2] ? 4 : 0) | (mask[3] ? 8 : 0));
    // A core context has neither alpha test nor shade model and would answer these queries with
    // errors.
    if(compatibility)
    {
        state.alphaTest = glIsEnabled(GL_ALPHA_TEST) ? 1 : 0;
        state.alphaFunc = integer(GL_ALPHA_TEST_FUNC);
        state.flat      = integer(GL_SHADE_MODEL) == GL_FLAT ? 1 : 0;
    }
    while(glGetError() != GL_NO_ERROR)
    {}
    return state;
}

UInt32 colourFormat(const Channels& c)
{
    // Counts up to the last channel present, not how many there are: alpha alone gives 4, and no
    // channel at all gives 1.
    const int  count = c.alpha > 0 ? 4 : c.blue > 0 ? 3 : c.green > 0 ? 2 : 1;
    // The widest channel decides the size for all: 5, 5, 5, 1 has four channels and a widest of 5,
    // hence GL_RGBA8.
    const int  most  = std::max({c.red, c.green, c.blue, c.alpha});
    const auto pick  = [count](GLenum one, GLenum two, GLenum three, GLenum four) {
        const GLenum formats[4] = {one, two, three, four};
        return static_cast<UInt32>(formats[count - 1]);
    };
    switch(c.type)
    {
    case Channels::Float:
        // Tested before the general choice, which would take the widest channel, 11, and give
        // GL_RGB16F.
        if(c.red == 11 && c.green == 11 && c.blue == 10)
            return GL_R11F_G11F_B10F;
        return most <= 16 ? pick(GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F)
                          : pick(GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F);
    case Channels::Integer:
        return most <= 8    ? pick(GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I)
               : most <= 16 ? pick(GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I)
                            : pick(GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I);
    case Channels::Natural:
        return most <= 8    ? pick(GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI)
               : most <= 16 ? pick(GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI)
                            : pick(GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI);
    case Channels::Signed:
        return most <= 8 ? pick(GL_R8_SNORM, GL_RG8_SNORM, GL_RGB8_SNORM, GL_RGBA8_SNORM)
                         : pick(GL_R16_SNORM, GL_RG16_SNORM, GL_RGB16_SNORM, GL_RGBA16_SNORM);
    default:
        if(c.srgb != 0)
            return count == 4 ? GL_SRGB8_ALPHA8 : GL_SRGB8;
        // The packed formats come before the general choice, which would turn 10, 10, 10, 2 into
        // GL_RGBA16 and 5, 6, 5 into GL_RGB8.
        if(c.red == 10 && c.alpha == 2)
            return GL_RGB10_A2;
        if(c.red == 5 && c.green == 6)
            return GL_RGB565;
        return most <= 8 ? pick(GL_R8, GL_RG8, GL_RGB8, GL_RGBA8) : pick(GL_R16, GL_RG16, GL_RGB16, GL_RGBA16);
    }
}

// The tests run from special to general, and the last line takes what is left. 16 bits without
// stencil give GL_DEPTH_COMPONENT16, but 16 bits with stencil give GL_DEPTH24_STENCIL8, as do 32
// fixed-point bits with stencil.
UInt32 depthFormat(const State& state)
{
    if(state.depthBits == 0)
        return state.stencilBits > 0 ? GL_STENCIL_INDEX8 : GL_NONE;
    if(state.depthFloat != 0)
        return state.stencilBits > 0 ? GL_DEPTH32F_STENCIL8 : GL_DEPTH_COMPONENT32F;
    if(state.depthBits <= 16 && state.stencilBits == 0)
        return GL_DEPTH_COMPONENT16;
    if(state.depthBits > 24 && state.stencilBits == 0)
        return GL_DEPTH_COMPONENT32;
    return state.stencilBits > 0 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
}

// Binds no buffer, and of the stencil test sets only the switch: its function and operations stay
// as the context has them. The masks set here also limit a later glClear, so a full clear has to
// come before this call.
void apply(const State& state, bool compatibility)
{
    const auto enable = [](GLenum what, bool on) { on ? glEnable(what) : glDisable(what); };
    enable(GL_DEPTH_TEST, state.depthTest != 0);
    glDepthFunc(state.depthFunc);
    glDepthMask(state.depthWrite != 0 ? GL_TRUE : GL_FALSE);
    enable(GL_STENCIL_TEST, state.stencilTest != 0);
    enable(GL_BLEND, state.blend != 0);
    glBlendFuncSeparate(state.blendFactors[0], state.blendFactors[1], state.blendFactors[2], state.blendFactors[3]);
    glBlendEquationSeparate(state.blendEquations[0], state.blendEquations[1]);
    glColorMask((state.colourMask & 1) != 0, (state.colourMask & 2) != 0, (state.colourMask & 4) != 0,
                (state.colourMask & 8) != 0);
    if(compatibility)
    {
        enable(GL_ALPHA_TEST, state.alphaTest != 0);
        // State holds the comparison but no reference value, so the threshold is 0.5 whatever the
        // context read had.
        glAlphaFunc(state.alphaFunc, 0.5f);
        glShadeModel(state.flat != 0 ? GL_FLAT : GL_SMOOTH);
    }
    while(glGetError() != GL_NO_ERROR)
    {}
}

} // namespace ShaderTrialDrawState

} // namespace OSG
