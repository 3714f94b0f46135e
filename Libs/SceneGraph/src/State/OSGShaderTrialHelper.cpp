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
       !readAll(in, &request.drawStackBytes, 8) || !readAll(in, &request.seconds, 8) || !readAll(in, &count, 4))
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

// Where the trial draws: a few pixels of colour and depth of a frame-buffer object, and a
// triangle over them (six corners, for the primitives with adjacency).
class Target
{
  public:
    void make()
    {
        glGenFramebuffers(1, &_frame);
        glBindFramebuffer(GL_FRAMEBUFFER, _frame);
        GLuint buffers[2] = {0, 0};
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Pixels, Pixels);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Pixels, Pixels);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        glGenVertexArrays(1, &_vertices);
        glBindVertexArray(_vertices);
        GLuint corners = 0;
        glGenBuffers(1, &corners);
        glBindBuffer(GL_ARRAY_BUFFER, corners);
        const GLfloat at[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1, -1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
        glBufferData(GL_ARRAY_BUFFER, sizeof(at), at, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glViewport(0, 0, Pixels, Pixels);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        while(glGetError() != GL_NO_ERROR)
        {}
    }

    // One draw with `program`, of the primitive its geometry shader takes (a triangle without one),
    // finished: the driver makes the program's machine code at its first draw.
    void draw(GLuint program, bool geometry)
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
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(program);
        glDrawArrays(mode, 0, corners);
        glFinish();
        glUseProgram(0);
        while(glGetError() != GL_NO_ERROR)
        {}
    }

  private:
    static constexpr GLsizei Pixels = 4;

    GLuint _frame    = 0;
    GLuint _vertices = 0;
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
    if(linked &&
       !tryRunOnOwnStack(static_cast<std::size_t>(request.drawStackBytes), [&] { target.draw(program, geometry); }))
        std::_Exit(NoStack);
    for(const GLuint shader : shaders)
        glDeleteShader(shader);
    glDeleteProgram(program);
    while(glGetError() != GL_NO_ERROR)
    {}
    return !compiled ? NotCompiled : !linked ? NotLinked : Drawn;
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
    const bool  made = ShaderTrialContext::makeCurrent(wanted, why);
    Writer      ready;
    ready.put<UInt32>(ReadyMagic);
    ready.put<UInt8>(made ? 1 : 0);
    ready.putText(why.substr(0, MaxNoteBytes));
    if(!tell(out, ready) || !made)
        return made ? Done : NoContext;
    Target target;
    target.make();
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
