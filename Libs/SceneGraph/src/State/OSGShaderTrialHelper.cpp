// The shader trial helper's side (OSGShaderTrialProcess.h): makes the context it is asked for,
// then compiles, links and draws each program it is sent.
#include "OSGShaderTrialProcess.h"

#include "OSGGL.h"
#include "OSGHelperProcess.h"
#include "OSGOwnStack.h"
#include "OSGShaderTrialProtocol.h"
#include "OSGShaderTrialTargets.h"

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

void limitTo(int resource, rlim_t soft)
{
    rlimit limit{};
    if(::getrlimit(resource, &limit) != 0)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? soft : std::min<rlim_t>(soft, limit.rlim_max);
    ::setrlimit(resource, &limit);
}

template <class GetIvT> bool statusOf(GLuint object, GLenum status, GetIvT getiv)
{
    GLint value = GL_FALSE;
    getiv(object, status, &value);
    return value == GL_TRUE;
}

// Where the trial draws: a buffer of the window's kind, or frame-buffer objects of the formats the
// window draws into, as large as the window's viewport or a band of it (OSGShaderTrialTargets.h),
// in the window's tests, blending and masks; and what over it: as many primitives as the window's
// geometry holds, of its kind, laid out in a grid that covers the viewport once, with the values
// the window gives the program's variables.
class Target
{
  public:
    explicit Target(bool compatibility) : _compatibility(compatibility) {}

    void make()
    {
        glGenVertexArrays(1, &_vertices);
        glBindVertexArray(_vertices);
        glGenBuffers(1, &_buffer);
        GLint dimensions[2] = {0, 0}, renderbuffer = 0;
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dimensions);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
        _mostEdge = std::max(1, std::min({dimensions[0], dimensions[1], renderbuffer > 0 ? renderbuffer : 1}));
        while(glGetError() != GL_NO_ERROR)
        {}
    }

    // The draw of `program` as `request` says, finished: the driver makes the program's machine
    // code at its first draw, and runs it for every pixel the window's draw would. A large viewport
    // is drawn over a band across it and one down it first, each into a target of its own size:
    // where their processor time, spread over the whole viewport, is an ordinary program's, the
    // rest is not drawn; else the whole viewport is, into a target of its size.
    void draw(GLuint program, bool geometry, const Request& request)
    {
        GLint kind = GLint(primitiveKind(request.drawn.mode));
        if(geometry)
            glGetProgramiv(program, GL_GEOMETRY_INPUT_TYPE, &kind);
        GLsizei width = 0, height = 0;
        sizeOf(request.drawn, width, height);
        const Bands                bands = ShaderTrialTargets::mayReadWindowPosition(request.shaders)
                                               ? Bands()
                                               : ShaderTrialTargets::bandsOf(width, height);
        const std::vector<GLfloat> grid =
            layOut(GLenum(kind), std::clamp<UInt64>(request.drawn.primitives, 1, MostPrimitives), width, height);
        feed(program, grid);
        glUseProgram(program);
        const Uniforms uniforms = uniformsOf(program);
        spreadSamplers(program, uniforms);
        setVariables(program, uniforms, request.variables);
        const GLsizei corners = GLsizei(grid.size() / 2);
        if(bands.rectangles.empty() || !sampleIsOrdinary(GLenum(kind), corners, bands, width, height, request))
        {
            drawInto(request.draw, {0, 0, width, height}, width, height, 0);
            clear(request.draw);
            glDrawArrays(GLenum(kind), 0, corners);
            glFinish();
        }
        glUseProgram(0);
        starve();
        while(glGetError() != GL_NO_ERROR)
        {}
    }

  private:
    static constexpr std::size_t MostInputs = 16;
    // The arrays of a geometry of more than some 170 corners lie further apart than a driver takes for
    // parts of one vertex (2,047 bytes at least): the arrays here lie at least this far apart.
    static constexpr std::size_t BlockBytes = 4096;

    struct Uniform
    {
        GLenum type = GL_NONE;
        GLint  size = 0;
    };
    using Uniforms  = std::map<std::string, Uniform>;
    using Bands     = ShaderTrialTargets::Bands;
    using Rectangle = ShaderTrialTargets::Rectangle;

    // The share of the trial's processor time past which the bands' time, spread over the viewport,
    // is more than an ordinary program's: the whole viewport is drawn then, and measured as the
    // window will draw it, so that a program whose cost grows with the viewport passes the trial's
    // bounds as it did drawn whole (each draw of the grid runs its vertex stages again: a program
    // that takes its trial past a third of its bound in them alone may pass it now).
    static constexpr double SampleShare = 1.0 / 16;

    // `part` of the viewport drawn into a target of its size (`use` tells the targets kept side by
    // side apart). A trial without its context would draw nothing and pass: the helper ends instead.
    void drawInto(const ShaderTrialDrawState::State& state, const Rectangle& part, GLsizei width, GLsizei height,
                  int use)
    {
        _targets.drawInto(state, part, width, height, use);
        if(!ShaderTrialContext::isCurrent())
            std::_Exit(NoContext);
    }

    // Clears the target as a window clears before its frame, then sets the window's tests,
    // blending and masks. The window's depth test passes the grid then (against a depth buffer left
    // as it was made, it might pass no pixel at all, and the driver would shade none).
    void clear(const ShaderTrialDrawState::State& state) const
    {
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(~0u);
        glClearDepth(1.0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ShaderTrialDrawState::apply(state, _compatibility);
    }

    // Draws the grid of `corners` over the bands of a viewport of `width` x `height`, each into its
    // own target; true when their processor time, spread over the whole viewport, stays within
    // SampleShare of the trial's. The driver makes the program's code at the call of a first draw
    // of one primitive, finished before the bands are timed with whatever set-up a target's first
    // draw costs the driver: their time leaves both out.
    bool sampleIsOrdinary(GLenum kind, GLsizei corners, const Bands& bands, GLsizei width, GLsizei height,
                          const Request& request)
    {
        const double most = request.seconds * SampleShare;
        if(!(most > 0) || !std::isfinite(most))
            return false;
        // Each target cleared, the last first: the first band's stays bound.
        const std::vector<Rectangle>& parts = bands.rectangles;
        for(std::size_t i = parts.size(); i-- > 0;)
        {
            drawInto(request.draw, parts[i], width, height, int(i) + 1);
            clear(request.draw);
        }
        glDrawArrays(kind, 0, std::min(corners, cornersOf(kind)));
        glFinish();
        const double from = HelperProcess::processorSeconds();
        for(std::size_t i = 0; i < parts.size(); ++i)
        {
            if(i > 0)
                drawInto(request.draw, parts[i], width, height, int(i) + 1);
            glDrawArrays(kind, 0, corners);
        }
        glFinish();
        return (HelperProcess::processorSeconds() - from) / bands.share <= most;
    }

    // The corners of one primitive of `kind`.
    static GLsizei cornersOf(GLenum kind)
    {
        switch(kind)
        {
        case GL_POINTS:
            return 1;
        case GL_LINES:
            return 2;
        case GL_LINES_ADJACENCY:
            return 4;
        case GL_TRIANGLES_ADJACENCY:
            return 6;
        default:
            return 3;
        }
    }

    // The trial's size: the viewport's, within MostPixels and the driver's largest.
    void sizeOf(const DrawnOver& drawn, GLsizei& width, GLsizei& height) const
    {
        double       w      = std::max(1, drawn.width);
        double       h      = std::max(1, drawn.height);
        const double pixels = w * h;
        if(pixels > double(MostPixels))
        {
            const double scale = std::sqrt(double(MostPixels) / pixels);
            w *= scale;
            h *= scale;
        }
        width  = GLsizei(std::clamp(std::lround(w), 1L, long(_mostEdge)));
        height = GLsizei(std::clamp(std::lround(h), 1L, long(_mostEdge)));
    }

    // The corners (x and y between -1 and 1) of `count` primitives of `kind` in a grid of cells as
    // square in pixels as may be, which covers the viewport once: two triangles a cell, a point at
    // its middle, a line across it.
    static std::vector<GLfloat> layOut(GLenum kind, UInt64 count, GLsizei width, GLsizei height)
    {
        const bool   triangles = kind == GL_TRIANGLES || kind == GL_TRIANGLES_ADJACENCY;
        const UInt64 cells     = triangles ? (count + 1) / 2 : count;
        const UInt64 columns   = std::clamp<UInt64>(
            UInt64(std::llround(std::sqrt(double(cells) * double(width) / double(height)))), 1, cells);
        const UInt64         rows = (cells + columns - 1) / columns;
        std::vector<GLfloat> corners;
        const auto           put = [&corners](double x, double y) {
            corners.push_back(GLfloat(x));
            corners.push_back(GLfloat(y));
        };
        UInt64 laid = 0;
        for(UInt64 cell = 0; cell < cells && laid < count; ++cell)
        {
            const double x0 = -1 + 2.0 * double(cell % columns) / double(columns);
            const double x1 = -1 + 2.0 * double(cell % columns + 1) / double(columns);
            const double y0 = -1 + 2.0 * double(cell / columns) / double(rows);
            const double y1 = -1 + 2.0 * double(cell / columns + 1) / double(rows);
            switch(kind)
            {
            case GL_POINTS:
                put((x0 + x1) / 2, (y0 + y1) / 2);
                ++laid;
                break;
            case GL_LINES:
                put(x0, y0), put(x1, y1);
                ++laid;
                break;
            case GL_LINES_ADJACENCY:
                put(x0, y1), put(x0, y0), put(x1, y1), put(x1, y0);
                ++laid;
                break;
            default:
                for(int half = 0; half < 2 && laid < count; ++half, ++laid)
                {
                    const double xs[3] = {x0, x1, half == 0 ? x1 : x0};
                    const double ys[3] = {y0, half == 0 ? y0 : y1, y1};
                    for(int c = 0; c < 3; ++c)
                    {
                        put(xs[c], ys[c]);
                        // With adjacency, each corner's neighbour is the triangle's next corner.
                        if(kind == GL_TRIANGLES_ADJACENCY)
                            put(xs[(c + 1) % 3], ys[(c + 1) % 3]);
                    }
                }
                break;
            }
        }
        return corners;
    }

    // The program's inputs get arrays of the kinds and in the places a scene's geometry gives them
    // (the driver makes the vertex stage's code for the arrays it reads, as they lie): one buffer
    // with an array for each, positions and normals of three values, texture coordinates of two,
    // as the scene graph's drawing hands them over, an input of its own as many values as its
    // type holds; each holds the grid's corners (x, y, 0, 1).
    void feed(GLuint program, const std::vector<GLfloat>& grid)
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
        const auto reads = [&](const char* input) {
            return std::any_of(inputs.begin(), inputs.end(), [&](const auto& i) { return i.first == input; });
        };
        // Each array in the order the scene graph lays its arrays out: the positions first
        // (fixed-function vertex processing reads them too), then the normals and the texture
        // coordinates, then the program's own inputs. An array is 0 for compatibility's own.
        struct Array
        {
            GLint  location;
            GLint  values;
            GLenum own;
        };
        std::vector<Array> arrays;
        if(_compatibility && (count == 0 || reads("gl_Vertex")))
            arrays.push_back({-1, 3, GL_VERTEX_ARRAY});
        if(_compatibility && reads("gl_Normal"))
            arrays.push_back({-1, 3, GL_NORMAL_ARRAY});
        if(_compatibility && reads("gl_MultiTexCoord0"))
            arrays.push_back({-1, 2, GL_TEXTURE_COORD_ARRAY});
        for(const auto& [input, type] : inputs)
        {
            const GLint location = input.compare(0, 3, "gl_") != 0 ? glGetAttribLocation(program, input.c_str()) : -1;
            if(location >= 0)
                arrays.push_back({location, valuesOf(type), GL_NONE});
        }
        if(!_compatibility && count == 0)
            arrays.push_back({0, 4, GL_NONE});
        if(arrays.size() > MostInputs)
            arrays.resize(MostInputs);
        // The arrays, one after the other, each at least BlockBytes from the next.
        const std::size_t        corners = grid.size() / 2;
        std::vector<GLfloat>     data;
        std::vector<std::size_t> offsets;
        for(const Array& array : arrays)
        {
            offsets.push_back(data.size() * sizeof(GLfloat));
            for(std::size_t c = 0; c < corners; ++c)
            {
                const GLfloat corner[4] = {grid[2 * c], grid[2 * c + 1], 0.f, 1.f};
                data.insert(data.end(), corner, corner + array.values);
            }
            const std::size_t bytes = data.size() * sizeof(GLfloat);
            data.resize((bytes / BlockBytes + 1) * BlockBytes / sizeof(GLfloat), 0.f);
        }
        glBindBuffer(GL_ARRAY_BUFFER, _buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(GLfloat)), data.data(), GL_STREAM_DRAW);
        for(std::size_t i = 0; i < arrays.size(); ++i)
        {
            const Array&        array  = arrays[i];
            const GLvoid* const at     = reinterpret_cast<const GLvoid*>(offsets[i]);
            const GLsizei       stride = GLsizei(array.values * sizeof(GLfloat));
            switch(array.own)
            {
            case GL_VERTEX_ARRAY:
                glEnableClientState(GL_VERTEX_ARRAY);
                glVertexPointer(3, GL_FLOAT, stride, at);
                break;
            case GL_NORMAL_ARRAY:
                glEnableClientState(GL_NORMAL_ARRAY);
                glNormalPointer(GL_FLOAT, stride, at);
                break;
            case GL_TEXTURE_COORD_ARRAY:
                glClientActiveTexture(GL_TEXTURE0);
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(2, GL_FLOAT, stride, at);
                break;
            default:
                glEnableVertexAttribArray(GLuint(array.location));
                glVertexAttribPointer(GLuint(array.location), array.values, GL_FLOAT, GL_FALSE, stride, at);
                _fed.push_back(GLuint(array.location));
                break;
            }
        }
    }

    // The program's active uniforms by name (an array by its bare name).
    static Uniforms uniformsOf(GLuint program)
    {
        GLint count = 0, longest = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
        std::string name(static_cast<std::size_t>(std::max(longest, 1)), '\0');
        Uniforms    uniforms;
        for(GLint i = 0; i < count; ++i)
        {
            Uniform uniform;
            GLsizei length = 0;
            glGetActiveUniform(program, GLuint(i), GLsizei(name.size()), &length, &uniform.size, &uniform.type,
                               &name[0]);
            std::string bare = name.substr(0, static_cast<std::size_t>(std::max(length, 0)));
            if(bare.size() > 3 && bare.compare(bare.size() - 3, 3, "[0]") == 0)
                bare.resize(bare.size() - 3);
            uniforms[bare] = uniform;
        }
        return uniforms;
    }

    // Every sampler of the program gets a texture unit of its own: samplers of two types left on one
    // unit (each starts on unit 0) would fail the draw's check, and the driver would make no code
    // for the program at all. The program is in use.
    static void spreadSamplers(GLuint program, const Uniforms& uniforms)
    {
        GLint units = 0;
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
        GLint unit = 0;
        for(const auto& [name, uniform] : uniforms)
        {
            if(unit >= units || !isSampler(uniform.type))
                continue;
            const GLint location = glGetUniformLocation(program, name.c_str());
            if(location < 0)
                continue;
            std::vector<GLint> spread;
            for(GLint element = 0; element < uniform.size && unit < units; ++element)
                spread.push_back(unit++);
            glUniform1iv(location, GLsizei(spread.size()), spread.data());
        }
    }

    // The values the window gives the program's variables; samplers keep the units spread.
    static void setVariables(GLuint program, const Uniforms& uniforms, const std::vector<Variable>& variables)
    {
        for(const Variable& variable : variables)
        {
            auto found = uniforms.find(variable.name);
            if(found == uniforms.end() && !variable.name.empty() && variable.name.back() == ']')
                found = uniforms.find(variable.name.substr(0, variable.name.rfind('[')));
            if(found == uniforms.end() || isSampler(found->second.type))
                continue;
            const GLint location = glGetUniformLocation(program, variable.name.c_str());
            if(location < 0)
                continue;
            switch(variable.kind)
            {
            case Variable::Int:
                glUniform1i(location, variable.integer);
                break;
            case Variable::Matrix:
                glUniformMatrix4fv(location, 1, GL_FALSE, variable.reals);
                break;
            default:
                switch(variable.count)
                {
                case 1:
                    glUniform1fv(location, 1, variable.reals);
                    break;
                case 2:
                    glUniform2fv(location, 1, variable.reals);
                    break;
                case 3:
                    glUniform3fv(location, 1, variable.reals);
                    break;
                default:
                    glUniform4fv(location, 1, variable.reals);
                    break;
                }
                break;
            }
        }
        while(glGetError() != GL_NO_ERROR)
        {}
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

    bool                        _compatibility;
    GLuint                      _vertices = 0;
    GLuint                      _buffer   = 0;
    GLint                       _mostEdge = 1;
    std::vector<GLuint>         _fed;
    ShaderTrialTargets::Targets _targets;
};

// Compiles, links and draws the program; how that ended. A stack that cannot be had ends the
// helper.
Answer tryRequest(const Request& request, Target& target)
{
    GLuint              program  = 0;
    bool                compiled = true, linked = false, geometry = false;
    std::vector<GLuint> shaders;
    const bool          ran = tryRunOnOwnStack(static_cast<std::size_t>(request.compileStackBytes), [&] {
        program = glCreateProgram();
        for(const ShaderText& shader : request.shaders)
        {
            const GLuint object = glCreateShader(shader.type);
            const char*  source = shader.text.c_str();
            glShaderSource(object, 1, &source, nullptr);
            glCompileShader(object);
            compiled = compiled && statusOf(object, GL_COMPILE_STATUS, glGetShaderiv);
            geometry = geometry || shader.type == GL_GEOMETRY_SHADER;
            glAttachShader(program, object);
            shaders.push_back(object);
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
                                   [&] { target.draw(program, geometry, request); }))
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
    Request           request;
    request.compileStackBytes = UInt64(16) << 20;
    request.drawStackBytes    = UInt64(1) << 20;
    request.drawn.width       = 4;
    request.drawn.height      = 4;
    request.shaders           = {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}};
    tryRequest(request, target);
}

// The heap memory freed in a trial that the helper keeps for the next: the next trial's memory
// counts from what the helper holds before it, so a trial may take this much more unseen. An
// ordinary trial frees a few MiB, which the next takes again: giving them back after every trial
// cost the first frame of 100 small programs at 1920 x 1080 a tenth of a second of processor time.
constexpr std::size_t KeptFreeBytes = std::size_t(16) << 20;

bool tell(int out, const std::vector<char>& message)
{
    return HelperProcess::writeAll(out, message.data(), message.size());
}

} // namespace

int serve(int in, int out, bool prepare)
{
    // A crash leaves no core file: the calling program reports it.
    limitTo(RLIMIT_CORE, 0);
    // Started ahead of the window: the driver is loaded while the window is made.
    const bool prepared = prepare && ShaderTrialContext::prepareDriver();
    // Takes `count` bytes of the input; false when it ended first.
    const auto fromIn = [in](char* into, std::size_t count) { return HelperProcess::readAll(in, into, count); };
    ShaderTrialContext::Description wanted;
    bool                            ended = false;
    if(!readMessage(fromIn, ContextMagic, MaxContextBytes, wanted, ended))
        return BadMessage;
    Ready ready;
    ready.made               = ShaderTrialContext::makeCurrent(wanted, ready.note) ? 1 : 0;
    const bool compatibility = wanted.api == ShaderTrialContext::OpenGL &&
                               (wanted.profile == 0 || (wanted.profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0);
    Target target(compatibility);
    if(ready.made != 0)
    {
        target.make();
        // A helper started before the window is told its context as the window starts to draw:
        // its first trial follows at once, and a program of its own would only delay it (the
        // driver makes a context's code at its first program, whichever that is).
        if(!prepared)
            warmUp(wanted, compatibility, target);
    }
    ready.note.resize(std::min<std::size_t>(ready.note.size(), MaxNoteBytes));
    if(!tell(out, frame(ReadyMagic, ready)) || ready.made == 0)
        return ready.made != 0 ? Done : NoContext;
    for(;;)
    {
        Request request;
        if(!readMessage(fromIn, RequestMagic, MaxRequestBytes, request, ended))
            return ended ? Done : BadMessage;
        if(!tell(out, frame(TakenMagic)))
            return Done;
        // A backstop: the calling program ends the trial on its own looks first.
        const double room = std::isfinite(request.seconds) ? std::clamp(request.seconds, 0.0, 1e6) : 1e6;
        limitTo(RLIMIT_CPU, static_cast<rlim_t>(std::ceil(HelperProcess::processorSeconds() + room + 5)));
        AnswerMessage answer;
        answer.outcome = tryRequest(request, target);
        limitTo(RLIMIT_CPU, RLIM_INFINITY);
        // What the trial freed goes back to the system once it is more than a little: the next
        // trial's memory counts from here.
        if(::mallinfo2().fordblks > KeptFreeBytes)
            ::malloc_trim(0);
        if(!tell(out, frame(AnswerMagic, answer)))
            return Done;
    }
}

} // namespace ShaderTrialProcess

} // namespace OSG
