#include "OSGShaderTrialTargets.h"

#include "OSGShaderTrialContext.h"

namespace OSG
{

namespace ShaderTrialTargets
{

namespace
{

// A large viewport is first drawn over a band across its middle and one down it, each BandPixels
// wide: a viewport of at most SampledFrom pixels is drawn whole. At 1920 x 1080 the bands hold
// 2.3 % of the pixels. Each band is a draw of the whole grid, its vertex stages run again: two
// bands cost the first frame of 100 small programs at 1920 x 1080 a tenth of a second less than
// eight thin ones (bench/shadertrial).
constexpr GLsizei BandPixels  = 16;
constexpr UInt64  SampledFrom = 256 * 256;

} // namespace

Bands bandsOf(GLsizei width, GLsizei height)
{
    Bands bands;
    if(UInt64(width) * UInt64(height) <= SampledFrom || width < 4 * BandPixels || height < 4 * BandPixels)
        return bands;
    bands.rectangles  = {{0, (height - BandPixels) / 2, width, BandPixels},
                         {(width - BandPixels) / 2, 0, BandPixels, height}};
    const double band = BandPixels;
    bands.share       = (band * width + band * height - band * band) / (double(width) * double(height));
    return bands;
}

// gl_FragCoord counts from the corner of the target drawn into, so a band drawn into a target of its
// own size would show such a program other values than the window's pixels would (where its cost
// follows them, another cost): the program is drawn whole instead. Read from the text as the
// preprocessor may join it: any mention, lines joined by a backslash, and names pasted together
// (##) count; a false alarm only draws the whole viewport.
bool mayReadWindowPosition(const std::vector<ShaderTrialProtocol::ShaderText>& shaders)
{
    for(const ShaderTrialProtocol::ShaderText& shader : shaders)
    {
        if(shader.type != GL_FRAGMENT_SHADER)
            continue;
        std::string joined;
        joined.reserve(shader.text.size());
        for(const char c : shader.text)
        {
            if(c != '\\' && c != '\n' && c != '\r')
                joined += c;
        }
        if(joined.find("FragCoord") != std::string::npos || joined.find("##") != std::string::npos)
            return true;
    }
    return false;
}

void Targets::drawInto(const ShaderTrialDrawState::State& state, const Rectangle& part, GLsizei width, GLsizei height,
                       int use)
{
    bind(state, part.width, part.height, use);
    glViewport(-part.x, -part.y, width, height);
}

void Targets::bind(const ShaderTrialDrawState::State& state, GLsizei width, GLsizei height, int use)
{
    ShaderTrialContext::BufferBits        bits;
    const ShaderTrialDrawState::Channels& colour = state.colour[0];
    bits.red                                     = colour.red;
    bits.green                                   = colour.green;
    bits.blue                                    = colour.blue;
    bits.alpha                                   = colour.alpha;
    bits.depth                                   = state.depthBits;
    bits.stencil                                 = state.stencilBits;
    bits.samples                                 = state.samples;
    if(state.windowBuffer != 0 && ShaderTrialContext::useWindowBuffer(bits, width, height, use))
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    std::string key(reinterpret_cast<const char*>(&state.colourCount), 1);
    for(int i = 0; i < state.colourCount; ++i)
        key += std::to_string(ShaderTrialDrawState::colourFormat(state.colour[i])) + ' ';
    key += std::to_string(ShaderTrialDrawState::depthFormat(state)) + ' ' + std::to_string(state.samples) + ' ' +
           std::to_string(use);
    Frame& frame = _frames[key];
    if(frame.frame == 0 || frame.width != width || frame.height != height)
        remake(frame, state, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, frame.frame);
    GLenum drawn[ShaderTrialDrawState::MostColourBuffers];
    for(int i = 0; i < state.colourCount; ++i)
    {
        const ShaderTrialDrawState::Channels& c = state.colour[i];
        drawn[i] = c.red + c.green + c.blue + c.alpha > 0 ? GLenum(GL_COLOR_ATTACHMENT0 + i) : GLenum(GL_NONE);
    }
    glDrawBuffers(state.colourCount, drawn);
}

void Targets::remake(Frame& frame, const ShaderTrialDrawState::State& state, GLsizei width, GLsizei height)
{
    if(frame.frame != 0)
        glDeleteFramebuffers(1, &frame.frame);
    if(!frame.buffers.empty())
        glDeleteRenderbuffers(GLsizei(frame.buffers.size()), frame.buffers.data());
    frame        = Frame();
    frame.width  = width;
    frame.height = height;
    glGenFramebuffers(1, &frame.frame);
    glBindFramebuffer(GL_FRAMEBUFFER, frame.frame);
    const auto attach = [&](GLenum attachment, GLenum format) {
        GLuint buffer = 0;
        glGenRenderbuffers(1, &buffer);
        glBindRenderbuffer(GL_RENDERBUFFER, buffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, state.samples, format, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
        frame.buffers.push_back(buffer);
    };
    for(int i = 0; i < state.colourCount; ++i)
    {
        const ShaderTrialDrawState::Channels& c = state.colour[i];
        if(c.red + c.green + c.blue + c.alpha > 0)
            attach(GL_COLOR_ATTACHMENT0 + i, ShaderTrialDrawState::colourFormat(c));
    }
    const GLenum depth = ShaderTrialDrawState::depthFormat(state);
    if(depth != GL_NONE)
        attach(depth == GL_STENCIL_INDEX8 ? GL_STENCIL_ATTACHMENT
               : state.stencilBits > 0    ? GL_DEPTH_STENCIL_ATTACHMENT
                                          : GL_DEPTH_ATTACHMENT,
               depth);
    while(glGetError() != GL_NO_ERROR)
    {}
}

} // namespace ShaderTrialTargets

} // namespace OSG
