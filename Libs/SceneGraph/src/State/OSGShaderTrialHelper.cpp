// The shader trial helper's side (OSGShaderTrialProcess.h): makes the context it is asked for,
// then compiles, links and draws each program it is sent.
#include "OSGShaderTrialProcess.h"

#include "OSGGL.h"
#include "OSGHelperProcess.h"
#include "OSGOwnStack.h"
#include "OSGShaderTrialProtocol.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace OSG
{

namespace ShaderTrialProcess
{

namespace
{

using namespace ShaderTrialProtocol;
using HelperProcess::readAll;

void limitTo(int resource, rlim_t soft)
{
    rlimit limit{};
    if(::getrlimit(resource, &limit) != 0)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? soft : std::min<rlim_t>(soft, limit.rlim_max);
    ::setrlimit(resource, &limit);
}

bool readText(int in, std::string& text, UInt64 most)
{
    UInt64 size = 0;
    if(!readAll(in, &size, sizeof(size)) || size > most)
        return false;
    text.assign(static_cast<std::size_t>(size), '\0');
    return size == 0 || readAll(in, &text[0], static_cast<std::size_t>(size));
}

bool readContext(int in, ShaderTrialContext::Description& c)
{
    UInt32 magic = 0;
    if(!readAll(in, &magic, 4) || magic != ContextMagic || !readAll(in, &c.kind, 1) || !readAll(in, &c.api, 1) ||
       !readAll(in, &c.major, 4) || !readAll(in, &c.minor, 4) || !readAll(in, &c.profile, 4) ||
       !readAll(in, &c.flags, 4))
        return false;
    for(Int32* bits : {&c.windowBits.red, &c.windowBits.green, &c.windowBits.blue, &c.windowBits.alpha,
                       &c.windowBits.depth, &c.windowBits.stencil, &c.windowBits.samples, &c.windowConfig})
    {
        if(!readAll(in, bits, 4))
            return false;
    }
    for(std::string* text : {&c.display, &c.deviceFile, &c.deviceExtensions, &c.vendor, &c.renderer, &c.version})
    {
        if(!readText(in, *text, MaxNameBytes))
            return false;
    }
    return true;
}

struct ReadRequest
{
    UInt64                                      compileStackBytes = 0;
    UInt64                                      drawStackBytes    = 0;
    double                                      seconds           = 0;
    ShaderTrialDrawState::State                 draw;
    std::vector<std::pair<UInt32, std::string>> shaders;
};

// False when `in` ended before a request began (`ended`) or held no request.
bool readRequest(int in, ReadRequest& request, bool& ended)
{
    UInt32 magic = 0;
    if(!readAll(in, &magic, 4))
    {
        ended = true;
        return false;
    }
    UInt32 count = 0;
    if(magic != RequestMagic || !readAll(in, &request.compileStackBytes, 8) ||
       !readAll(in, &request.drawStackBytes, 8) || !readAll(in, &request.seconds, 8))
        return false;
    bool read = true;
    ShaderTrialDrawState::visitFields(request.draw,
                                      [&](auto& field) { read = read && readAll(in, &field, sizeof(field)); });
    if(!read || request.draw.colourCount > ShaderTrialDrawState::MostColourBuffers || !readAll(in, &count, 4))
        return false;
    request.shaders.clear();
    UInt64 total = 0;
    for(UInt32 i = 0; i < count; ++i)
    {
        UInt32 type = 0;
        request.shaders.emplace_back();
        if(!readAll(in, &type, 4) || !readText(in, request.shaders.back().second, MaxRequestBytes - total))
            return false;
        request.shaders.back().first = type;
        total += request.shaders.back().second.size();
    }
    return true;
}

template <class GetIvT> bool statusOf(GLuint object, GLenum status, GetIvT getiv)
{
    GLint value = GL_FALSE;
    getiv(object, status, &value);
    return value == GL_TRUE;
}

// Where the trial draws: a few pixels of a buffer of the window's kind, or of frame-buffer
// objects of the formats the window draws into, in the window's tests, blending and masks; and
// a triangle over them (six corners, for the primitives with adjacency).
class Target
{
  public:
    explicit Target(bool compatibility) : _compatibility(compatibility) {}

    void make()
    {
        glGenVertexArrays(1, &_vertices);
        glBindVertexArray(_vertices);
        // Six corners of a triangle over the pixels, each four values, in a block for each input fed.
        const GLfloat corner[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1, -1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
        std::vector<GLfloat> blocks(MostInputs * BlockBytes / sizeof(GLfloat), 0.f);
        for(std::size_t i = 0; i < MostInputs; ++i)
            std::copy(std::begin(corner), std::end(corner),
                      blocks.begin() + std::ptrdiff_t(i * BlockBytes / sizeof(GLfloat)));
        glGenBuffers(1, &_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, _buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(blocks.size() * sizeof(GLfloat)), blocks.data(), GL_STATIC_DRAW);
        while(glGetError() != GL_NO_ERROR)
        {}
    }

    // One draw with `program` in `state`, of the primitive its geometry shader takes (a triangle
    // without one), finished: the driver makes the program's machine code at its first draw.
    void draw(GLuint program, bool geometry, const ShaderTrialDrawState::State& state)
    {
        GLint input = GL_TRIANGLES;
        if(geometry)
            glGetProgramiv(program, GL_GEOMETRY_INPUT_TYPE, &input);
        GLenum  mode    = GL_TRIANGLES;
        GLsizei corners = 3;
        switch(input)
        {
        case GL_POINTS:
            mode = GL_POINTS, corners = 1;
            break;
        case GL_LINES:
            mode = GL_LINES, corners = 2;
            break;
        case GL_LINES_ADJACENCY:
            mode = GL_LINES_ADJACENCY, corners = 4;
            break;
        case GL_TRIANGLES_ADJACENCY:
            mode = GL_TRIANGLES_ADJACENCY, corners = 6;
            break;
        default:
            break;
        }
        bind(state);
        // A trial without its context would draw nothing and pass: the helper ends instead.
        if(!ShaderTrialContext::isCurrent())
            std::_Exit(NoContext);
        glViewport(0, 0, Pixels, Pixels);
        ShaderTrialDrawState::apply(state, _compatibility);
        feed(program);
        glUseProgram(program);
        spreadSamplers(program);
        glDrawArrays(mode, 0, corners);
        glFinish();
        glUseProgram(0);
        starve();
        while(glGetError() != GL_NO_ERROR)
        {}
    }

  private:
    static constexpr GLsizei     Pixels     = 4;
    static constexpr std::size_t MostInputs = 16;
    // The arrays of a geometry of more than some 170 corners lie further apart than a driver takes for
    // parts of one vertex (2,047 bytes at least): blocks this far apart lie as those do.
    static constexpr std::size_t BlockBytes = 4096;

    // The program's inputs get arrays of the kinds and in the places a scene's geometry gives them
    // (the driver makes the vertex stage's code for the arrays it reads, as they lie): one buffer
    // with a block for each array, positions and normals of three values, texture coordinates of
    // two, as the scene graph's drawing hands them over, an input of its own as many values as its
    // type holds.
    void feed(GLuint program)
    {
        GLint count = 0, longest = 0;
        glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
        glGetProgramiv(program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
        std::string                                 name(static_cast<std::size_t>(std::max(longest, 1)), '\0');
        std::vector<std::pair<std::string, GLenum>> inputs;
        for(GLint i = 0; i < count; ++i)
        {
            GLint   size   = 0;
            GLenum  type   = GL_NONE;
            GLsizei length = 0;
            glGetActiveAttrib(program, GLuint(i), GLsizei(name.size()), &length, &size, &type, &name[0]);
            inputs.emplace_back(name.substr(0, static_cast<std::size_t>(std::max(length, 0))), type);
        }
        glBindBuffer(GL_ARRAY_BUFFER, _buffer);
        std::size_t used = 0;
        const auto  next = [&] {
            const std::size_t block = std::min(used++, MostInputs - 1);
            return reinterpret_cast<const GLvoid*>(block * BlockBytes);
        };
        // The positions first (fixed-function vertex processing reads them too), then the normals
        // and the texture coordinates, then the program's own inputs, in the order the scene graph
        // lays its arrays out.
        const auto reads = [&](const char* input) {
            return std::any_of(inputs.begin(), inputs.end(), [&](const auto& i) { return i.first == input; });
        };
        if(_compatibility && (count == 0 || reads("gl_Vertex")))
        {
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(3, GL_FLOAT, 3 * sizeof(GLfloat), next());
        }
        if(_compatibility && reads("gl_Normal"))
        {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 3 * sizeof(GLfloat), next());
        }
        if(_compatibility && reads("gl_MultiTexCoord0"))
        {
            glClientActiveTexture(GL_TEXTURE0);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 2 * sizeof(GLfloat), next());
        }
        for(const auto& [input, type] : inputs)
        {
            const GLint location = input.compare(0, 3, "gl_") != 0 ? glGetAttribLocation(program, input.c_str()) : -1;
            if(location < 0)
                continue;
            const GLint values = valuesOf(type);
            glEnableVertexAttribArray(GLuint(location));
            glVertexAttribPointer(GLuint(location), values, GL_FLOAT, GL_FALSE, GLsizei(values * sizeof(GLfloat)),
                                  next());
            _fed.push_back(GLuint(location));
        }
        if(!_compatibility && count == 0)
        {
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), next());
            _fed.push_back(0);
        }
    }

    // Every sampler of the program gets a texture unit of its own: samplers of two types left on one
    // unit (each starts on unit 0) would fail the draw's check, and the driver would make no code
    // for the program at all. The program is in use.
    static void spreadSamplers(GLuint program)
    {
        GLint count = 0, longest = 0, units = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
        std::string name(static_cast<std::size_t>(std::max(longest, 1)), '\0');
        GLint       unit = 0;
        for(GLint i = 0; i < count && unit < units; ++i)
        {
            GLint   size   = 0;
            GLenum  type   = GL_NONE;
            GLsizei length = 0;
            glGetActiveUniform(program, GLuint(i), GLsizei(name.size()), &length, &size, &type, &name[0]);
            if(!isSampler(type))
                continue;
            const GLint location = glGetUniformLocation(program, name.c_str());
            if(location < 0)
                continue;
            std::vector<GLint> spread;
            for(GLint element = 0; element < size && unit < units; ++element)
                spread.push_back(unit++);
            glUniform1iv(location, GLsizei(spread.size()), spread.data());
        }
    }

    static bool isSampler(GLenum type)
    {
        switch(type)
        {
        case GL_SAMPLER_1D:
        case GL_SAMPLER_2D:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_1D_SHADOW:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_1D_ARRAY:
        case GL_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_1D_ARRAY_SHADOW:
        case GL_SAMPLER_2D_ARRAY_SHADOW:
        case GL_SAMPLER_2D_MULTISAMPLE:
        case GL_SAMPLER_2D_MULTISAMPLE_ARRAY:
        case GL_SAMPLER_CUBE_SHADOW:
        case GL_SAMPLER_BUFFER:
        case GL_SAMPLER_2D_RECT:
        case GL_SAMPLER_2D_RECT_SHADOW:
        case GL_SAMPLER_CUBE_MAP_ARRAY:
        case GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW:
        case GL_INT_SAMPLER_1D:
        case GL_INT_SAMPLER_2D:
        case GL_INT_SAMPLER_3D:
        case GL_INT_SAMPLER_CUBE:
        case GL_INT_SAMPLER_1D_ARRAY:
        case GL_INT_SAMPLER_2D_ARRAY:
        case GL_INT_SAMPLER_2D_MULTISAMPLE:
        case GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY:
        case GL_INT_SAMPLER_BUFFER:
        case GL_INT_SAMPLER_2D_RECT:
        case GL_INT_SAMPLER_CUBE_MAP_ARRAY:
        case GL_UNSIGNED_INT_SAMPLER_1D:
        case GL_UNSIGNED_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_3D:
        case GL_UNSIGNED_INT_SAMPLER_CUBE:
        case GL_UNSIGNED_INT_SAMPLER_1D_ARRAY:
        case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
        case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE:
        case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY:
        case GL_UNSIGNED_INT_SAMPLER_BUFFER:
        case GL_UNSIGNED_INT_SAMPLER_2D_RECT:
        case GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY:
            return true;
        default:
            return false;
        }
    }

    // Takes the arrays of `feed` away again.
    void starve()
    {
        if(_compatibility)
        {
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        for(const GLuint location : _fed)
            glDisableVertexAttribArray(location);
        _fed.clear();
    }

    static GLint valuesOf(GLenum type)
    {
        switch(type)
        {
        case GL_FLOAT:
        case GL_INT:
        case GL_UNSIGNED_INT:
            return 1;
        case GL_FLOAT_VEC2:
        case GL_INT_VEC2:
        case GL_UNSIGNED_INT_VEC2:
            return 2;
        case GL_FLOAT_VEC3:
        case GL_INT_VEC3:
        case GL_UNSIGNED_INT_VEC3:
            return 3;
        default:
            return 4;
        }
    }

    void bind(const ShaderTrialDrawState::State& state)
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
        if(state.windowBuffer != 0 && ShaderTrialContext::useWindowBuffer(bits))
        {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        std::string key(reinterpret_cast<const char*>(&state.colourCount), 1);
        for(int i = 0; i < state.colourCount; ++i)
            key += std::to_string(ShaderTrialDrawState::colourFormat(state.colour[i])) + ' ';
        key += std::to_string(ShaderTrialDrawState::depthFormat(state)) + ' ' + std::to_string(state.samples);
        GLuint& frame = _frames[key];
        if(frame == 0)
            frame = makeFrame(state);
        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        GLenum drawn[ShaderTrialDrawState::MostColourBuffers];
        for(int i = 0; i < state.colourCount; ++i)
        {
            const ShaderTrialDrawState::Channels& c = state.colour[i];
            drawn[i] = c.red + c.green + c.blue + c.alpha > 0 ? GLenum(GL_COLOR_ATTACHMENT0 + i) : GLenum(GL_NONE);
        }
        glDrawBuffers(state.colourCount, drawn);
    }

    GLuint makeFrame(const ShaderTrialDrawState::State& state)
    {
        GLuint frame = 0;
        glGenFramebuffers(1, &frame);
        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        const auto attach = [&](GLenum attachment, GLenum format) {
            GLuint buffer = 0;
            glGenRenderbuffers(1, &buffer);
            glBindRenderbuffer(GL_RENDERBUFFER, buffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, state.samples, format, Pixels, Pixels);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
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
        return frame;
    }

    bool                          _compatibility;
    GLuint                        _vertices = 0;
    GLuint                        _buffer   = 0;
    std::vector<GLuint>           _fed;
    std::map<std::string, GLuint> _frames;
};

// Compiles, links and draws the program; how that ended. A stack that cannot be had ends the
// helper.
Answer tryRequest(const ReadRequest& request, Target& target)
{
    GLuint              program  = 0;
    bool                compiled = true, linked = false, geometry = false;
    std::vector<GLuint> shaders;
    const bool          ran = tryRunOnOwnStack(static_cast<std::size_t>(request.compileStackBytes), [&] {
        program = glCreateProgram();
        for(const auto& [type, text] : request.shaders)
        {
            const GLuint shader = glCreateShader(type);
            const char*  source = text.c_str();
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            compiled = compiled && statusOf(shader, GL_COMPILE_STATUS, glGetShaderiv);
            geometry = geometry || type == GL_GEOMETRY_SHADER;
            glAttachShader(program, shader);
            shaders.push_back(shader);
        }
        if(compiled)
        {
            glLinkProgram(program);
            linked = statusOf(program, GL_LINK_STATUS, glGetProgramiv);
        }
    });
    if(!ran)
        std::_Exit(NoStack);
    // A program the context does not make: the context is gone, and a trial without it would pass.
    if(program == 0)
        std::_Exit(NoContext);
    if(linked && !tryRunOnOwnStack(static_cast<std::size_t>(request.drawStackBytes),
                                   [&] { target.draw(program, geometry, request.draw); }))
        std::_Exit(NoStack);
    for(const GLuint shader : shaders)
        glDeleteShader(shader);
    glDeleteProgram(program);
    while(glGetError() != GL_NO_ERROR)
    {}
    return !compiled ? NotCompiled : !linked ? NotLinked : Drawn;
}

// The driver sets its compiler and code generation up at its first program: a program of a few
// lines is drawn before the first trial (some 60 ms of processor time on llvmpipe), while the
// calling program goes on where the helper was started ahead of it.
void warmUp(const ShaderTrialContext::Description& context, bool compatibility, Target& target)
{
    const std::string version = context.api == ShaderTrialContext::OpenGLES ? "#version 100\nprecision mediump float;\n"
                                : compatibility                             ? "#version 110\n"
                                                                            : "#version 150\n";
    const std::string vertex  = version + (context.api == ShaderTrialContext::OpenGLES
                                               ? "attribute vec4 at;\nvoid main() { gl_Position = at; }\n"
                                           : compatibility ? "void main() { gl_Position = gl_Vertex; }\n"
                                                           : "in vec4 at;\nvoid main() { gl_Position = at; }\n");
    const std::string fragment = version + (context.api == ShaderTrialContext::OpenGLES || compatibility
                                                ? "void main() { gl_FragColor = vec4(1.0); }\n"
                                                : "out vec4 colour;\nvoid main() { colour = vec4(1.0); }\n");
    ReadRequest       request;
    request.compileStackBytes = UInt64(16) << 20;
    request.drawStackBytes    = UInt64(1) << 20;
    request.shaders           = {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}};
    tryRequest(request, target);
}

bool tell(int out, const Writer& w)
{
    return HelperProcess::writeAll(out, w.data().data(), w.data().size());
}

} // namespace

int serve(int in, int out)
{
    // A crash leaves no core file: the calling program reports it.
    limitTo(RLIMIT_CORE, 0);
    ShaderTrialContext::Description wanted;
    if(!readContext(in, wanted))
        return BadMessage;
    std::string why;
    const bool  made          = ShaderTrialContext::makeCurrent(wanted, why);
    const bool  compatibility = wanted.api == ShaderTrialContext::OpenGL &&
                               (wanted.profile == 0 || (wanted.profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0);
    Target target(compatibility);
    if(made)
    {
        target.make();
        warmUp(wanted, compatibility, target);
    }
    Writer ready;
    ready.put<UInt32>(ReadyMagic);
    ready.put<UInt8>(made ? 1 : 0);
    ready.putText(why.substr(0, MaxNoteBytes));
    if(!tell(out, ready) || !made)
        return made ? Done : NoContext;
    for(;;)
    {
        ReadRequest request;
        bool        ended = false;
        if(!readRequest(in, request, ended))
            return ended ? Done : BadMessage;
        Writer taken;
        taken.put<UInt32>(TakenMagic);
        if(!tell(out, taken))
            return Done;
        // A backstop: the calling program ends the trial on its own looks first.
        limitTo(RLIMIT_CPU, static_cast<rlim_t>(std::ceil(HelperProcess::processorSeconds() + request.seconds + 5)));
        const Answer outcome = tryRequest(request, target);
        limitTo(RLIMIT_CPU, RLIM_INFINITY);
        // What the trial freed goes back to the system: the next trial's memory counts from here.
        ::malloc_trim(0);
        Writer answer;
        answer.put<UInt32>(AnswerMagic);
        answer.put<UInt8>(outcome);
        if(!tell(out, answer))
            return Done;
    }
}

} // namespace ShaderTrialProcess

} // namespace OSG
