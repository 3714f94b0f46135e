// GLSL programs: compiled and linked per context at the first use and again when the
// chunk or one of its shaders changed; uniforms are uploaded at every activation. A
// program is tried before the driver compiles it (OSGShaderTrial.h), unless it is one of the
// project's own (OSGShippedShaders.h). A shader that does not compile, a program that does not
// link, and a program its trial refused are logged (once per change) and leave fixed function in
// force. The window bounds what each program's draws take, and what a frame's builds take
// (OSGProgramDrawTiming.h): a program past its bound, or one its frame has no time left for, draws
// with fixed function.
#include "OSGShaderProgramChunk.h"

#include "OSGDrawEnv.h"
#include "OSGGeometry.h"
#include "OSGGL.h"
#include "OSGGLDebug.h"
#include "OSGLog.h"
#include "OSGOwnStack.h"
#include "OSGProgramDrawTiming.h"
#include "OSGShaderProgramChunkGL.h"
#include "OSGShaderProgramNames.h"
#include "OSGShaderProgramVariableChunk.h"
#include "OSGShaderTrial.h"
#include "OSGShippedShaders.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGWindow.h"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OSG
{

namespace
{

// The extensions programs need, registered at the first use.
struct Extensions
{
    UInt32 shaderExtension         = Window::registerExtension("GL_ARB_shader_objects");
    UInt32 geometryShaderExtension = Window::registerExtension("GL_ARB_geometry_shader4");
};

const Extensions& extensions()
{
    static const Extensions ids;
    return ids;
}

struct ProgramGLData
{
    // The shaders linked last, with the change stamps they had then.
    std::vector<std::pair<const ShaderProgram*, UInt32>> linked;
    // Whether the program is one of the project's own (OSGShippedShaders.h), once told; told
    // again when its shaders change.
    bool shippedKnown = false;
    bool shipped      = false;
    // The values the program's trial for the set it draws with last was asked with: a window's
    // refusal is kept under that trial's key.
    std::vector<ShaderTrial::Variable> drawnWith;
    // The values a trial refused to build the program for: an activation with others builds it again
    // for those (a program shared by materials of other values stays for the values that pass).
    bool                               refusedForValues = false;
    std::vector<ShaderTrial::Variable> refusedFor;
};

bool sameValues(const std::vector<ShaderTrial::Variable>& a, const std::vector<ShaderTrial::Variable>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ShaderTrial::Variable& x, const ShaderTrial::Variable& y) {
                          return x.name == y.name && x.kind == y.kind && x.count == y.count && x.integer == y.integer &&
                                 std::equal(x.reals, x.reals + 16, y.reals);
                      });
}

std::unordered_map<const ShaderProgramChunk*, ProgramGLData>& programTable()
{
    static std::unordered_map<const ShaderProgramChunk*, ProgramGLData> table;
    return table;
}

std::unordered_map<const ShaderProgram*, UInt32>& shaderStamps()
{
    static std::unordered_map<const ShaderProgram*, UInt32> table;
    return table;
}

UInt32 stampOf(const ShaderProgram* shader)
{
    auto it = shaderStamps().find(shader);
    return it != shaderStamps().end() ? it->second : 0;
}

// What is known of a program's uniforms, per context and program.
struct ProgramUniforms
{
    // The chunk that built the program, for messages.
    std::string label;
    // The types of the active uniforms (arrays by their bare name), read at the first
    // lookup.
    bool                                    typesRead = false;
    std::unordered_map<std::string, GLenum> types;
    // Each name asked for: its location (-1 when the program has no such uniform), its
    // type and the variable type last reported as not fitting it.
    struct Slot
    {
        GLint                loc      = -1;
        GLenum               glType   = GL_NONE;
        ShaderVariable::Type reported = ShaderVariable::TypeInvalid;
        // The value the window last uploaded to it, where it took one.
        bool           held = false;
        ShaderVariable value;
    };
    std::unordered_map<std::string, Slot> slots;

    // What the program's uniforms hold, as the window uploaded them: the slots holding a value, in
    // the order first set (samplers left out: the trial gives each a unit of its own), whatever
    // earlier draws left. `changed` since the set in force was judged.
    ShaderProgramChunk*                               chunk = nullptr;
    std::vector<std::pair<const std::string*, Slot*>> held;
    bool                                              changed = false;
    // The program is out of use (glUseProgram(0)) while the set in force is refused.
    bool withheld = false;
    // The values and draw of the trial that let the program be built, until its first activation has
    // uploaded them.
    bool                               builtPending = false;
    std::vector<ShaderTrial::Variable> builtWith;
    ShaderTrial::DrawnOver             builtOver;

    // A set of values the program was judged for: what its trial was asked with, why the window
    // does not draw with it (empty while it does), and the largest draws let through, one for each
    // kind of primitive.
    struct Judged
    {
        std::vector<ShaderTrial::Variable>  variables;
        std::string                         why;
        std::vector<ShaderTrial::DrawnOver> accepted;

        bool accepts(const ShaderTrial::DrawnOver& drawn) const
        {
            const UInt64 pixels = UInt64(drawn.width) * UInt64(drawn.height);
            for(const ShaderTrial::DrawnOver& a : accepted)
            {
                if(ShaderTrialProtocol::primitiveKind(a.mode) == ShaderTrialProtocol::primitiveKind(drawn.mode))
                    return drawn.primitives <= a.primitives && pixels <= UInt64(a.width) * UInt64(a.height);
            }
            return false;
        }

        void accept(const ShaderTrial::DrawnOver& drawn)
        {
            for(ShaderTrial::DrawnOver& a : accepted)
            {
                if(ShaderTrialProtocol::primitiveKind(a.mode) == ShaderTrialProtocol::primitiveKind(drawn.mode))
                {
                    a.primitives = std::max(a.primitives, drawn.primitives);
                    if(UInt64(drawn.width) * UInt64(drawn.height) > UInt64(a.width) * UInt64(a.height))
                    {
                        a.width  = drawn.width;
                        a.height = drawn.height;
                    }
                    return;
                }
            }
            accepted.push_back(drawn);
        }
    };
    // By the values they hold (heldKey); a value edited again and again starts them anew past
    // MostJudged.
    static constexpr std::size_t            MostJudged = 64;
    std::unordered_map<std::string, Judged> judged;
    Judged*                                 inForce = nullptr;
};

typedef std::map<std::pair<const Window*, GLuint>, ProgramUniforms> LocationCache;

LocationCache& locationCache()
{
    static LocationCache cache;
    return cache;
}

struct Source
{
    GLenum      type;
    std::string text;
};

std::vector<Source> collectSources(const ShaderProgramChunk* chunk)
{
    std::vector<Source> sources;
    auto                addList = [&sources](const MFUnrecShaderProgramPtr& list, GLenum type) {
        for(UInt32 i = 0; i < list.size(); ++i)
        {
            if(list[i] != nullptr && !list[i]->getProgram().empty())
                sources.push_back(Source{type, list[i]->getCompileSource()});
        }
    };
    addList(*chunk->getMFVertexShader(), GL_VERTEX_SHADER);
    addList(*chunk->getMFGeometryShader(), GL_GEOMETRY_SHADER);
    addList(*chunk->getMFFragmentShader(), GL_FRAGMENT_SHADER);
    if(const SimpleSHLChunk* shl = dynamic_cast<const SimpleSHLChunk*>(chunk))
    {
        if(!shl->getVertexProgram().empty())
            sources.push_back(Source{GL_VERTEX_SHADER, shl->getVertexProgram()});
        if(!shl->getGeometryProgram().empty())
            sources.push_back(Source{GL_GEOMETRY_SHADER, shl->getGeometryProgram()});
        if(!shl->getFragmentProgram().empty())
            sources.push_back(Source{GL_FRAGMENT_SHADER, shl->getFragmentProgram()});
    }
    return sources;
}

const char* stageName(GLenum type)
{
    switch(type)
    {
    case GL_VERTEX_SHADER:
        return "vertex";
    case GL_GEOMETRY_SHADER:
        return "geometry";
    default:
        return "fragment";
    }
}

// Whether a shader compiled or a program linked (`status`: GL_COMPILE_STATUS or
// GL_LINK_STATUS, asked with the object's getiv call); when not, its info log in `log`.
template <class GetIvT, class GetLogT>
bool succeeded(GLuint object, GLenum status, GetIvT getiv, GetLogT getLog, std::string& log)
{
    GLint value = GL_FALSE;
    getiv(object, status, &value);
    if(value == GL_TRUE)
        return true;
    GLint length = 0;
    getiv(object, GL_INFO_LOG_LENGTH, &length);
    log.assign(length > 0 ? length : 1, '\0');
    getLog(object, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
    return false;
}

// What the window draws a program over in `env`: the viewport, and the primitives of the geometry
// drawn (of the kind its first primitive is; two triangles over the viewport for another draw, as a
// stage's pass over its target).
ShaderTrial::DrawnOver drawnFor(const DrawEnv* env)
{
    ShaderTrial::DrawnOver drawn;
    drawn.width     = std::max<Int32>(1, env->getPixelWidth());
    drawn.height    = std::max<Int32>(1, env->getPixelHeight());
    const auto* geo = dynamic_cast<const Geometry*>(env->getDrawnCore());
    if(geo == nullptr)
        return drawn;
    UInt32 mode       = 0;
    UInt64 primitives = 0;
    for(PrimitiveIterator it = geo->beginPrimitives(); !it.isAtEnd(); ++it)
        addDrawnPrimitives(it.getType(), it.getLength(), mode, primitives);
    if(mode == 0 && primitives == 0)
        return drawn;
    drawn.mode       = mode;
    drawn.primitives = std::max<UInt64>(primitives, 1);
    return drawn;
}

// `var` as the trial takes it; false for a type it does not set.
bool toTrial(const ShaderVariable& var, ShaderTrial::Variable& value)
{
    value.name = var.getName();
    switch(var.getType())
    {
    case ShaderVariable::TypeBool:
    case ShaderVariable::TypeInt:
        value.kind    = ShaderTrial::Variable::Int;
        value.integer = var.getInt();
        return true;
    case ShaderVariable::TypeReal:
    case ShaderVariable::TypeVec2f:
    case ShaderVariable::TypeVec3f:
    case ShaderVariable::TypeVec4f:
        value.kind  = ShaderTrial::Variable::Float;
        value.count = static_cast<UInt8>(ShaderVariable::getNumReals(var.getType()));
        break;
    case ShaderVariable::TypeMatrix:
        value.kind  = ShaderTrial::Variable::Matrix;
        value.count = 16;
        break;
    default:
        return false;
    }
    std::copy(var.getReals(), var.getReals() + value.count, value.reals);
    return true;
}

// The values of `variables` as the window uploads them, after those of `out`: each in turn, so that
// the trial, setting them in turn, ends with what the window's uniforms hold.
void addVariables(const ShaderProgramVariables* variables, std::vector<ShaderTrial::Variable>& out)
{
    if(variables == nullptr)
        return;
    const MFShaderVariable& vars = *variables->getMFVariables();
    for(UInt32 i = 0; i < vars.size(); ++i)
    {
        ShaderTrial::Variable value;
        if(toTrial(vars[i], value))
            out.push_back(std::move(value));
    }
}

// The variable chunk in force for the draw `env` sets up (a state's, which a program's activation
// comes before), null for none.
ShaderProgramVariableChunk* variableChunkInForce(const DrawEnv* env)
{
    return dynamic_cast<ShaderProgramVariableChunk*>(
        env->getChunkInForce(ShaderProgramVariableChunk::getStaticClassId()));
}

// The values the window gives the program of `chunk` when it activates it in `env`, in the order it
// uploads them: its shaders', its own and those of the variable chunk in force. A request that
// cannot carry them all refuses the program (ShaderTrial::judge).
std::vector<ShaderTrial::Variable> variablesFor(const ShaderProgramChunk* chunk, const DrawEnv* env)
{
    std::vector<ShaderTrial::Variable> variables;
    for(const MFUnrecShaderProgramPtr* list :
        {chunk->getMFVertexShader(), chunk->getMFGeometryShader(), chunk->getMFFragmentShader()})
    {
        for(UInt32 i = 0; i < list->size(); ++i)
        {
            if((*list)[i] != nullptr)
                addVariables((*list)[i]->getVariables(), variables);
        }
    }
    if(const auto* shl = dynamic_cast<const SimpleSHLChunk*>(chunk))
        addVariables(shl->getVariables(), variables);
    if(const ShaderProgramVariableChunk* vars = variableChunkInForce(env))
        addVariables(vars->getVariables(), variables);
    return variables;
}

std::vector<ShaderTrial::Shader> shadersOf(const std::vector<Source>& sources)
{
    std::vector<ShaderTrial::Shader> shaders;
    for(const Source& src : sources)
        shaders.push_back(ShaderTrial::Shader{src.type, &src.text});
    return shaders;
}

// What the scene calls the program of `chunk` drawn for `drawnFor`, for the timing's lines.
std::string sourceForLog(const FieldContainer* chunk, const FieldContainer* drawnFor)
{
    return programSourceForLog(dynamic_cast<const ShaderProgramChunk*>(chunk), drawnFor);
}

void logRefusal(const ShaderProgramChunk* chunk, const std::string& why, const DrawEnv* env)
{
    const std::string source = programSourceForLog(chunk, env != nullptr ? env->getDrawnCore() : nullptr);
    SWARNING << "ShaderProgramChunk: " << printableForLog(describeContainer(chunk))
             << " is not compiled: " << cutForLog(why, 400) << "; drawing with fixed function."
             << (source.empty() ? "" : " It is the program " + source + ".") << std::endl;
}

// Whether `sources` may be compiled in the current context: it has what they need, and their trial
// by its driver, drawn as `env` will first draw them (`over`, with the values `with`), let them
// through. When not, why is logged. The project's own programs (`shipped`) are not tried.
bool mayCompile(const ShaderProgramChunk* chunk, const std::vector<Source>& sources, Window* win, DrawEnv* env,
                bool shipped, ShaderTrial::DrawnOver& over, std::vector<ShaderTrial::Variable>& with)
{
    if(!win->hasExtOrVersion(extensions().shaderExtension, 0x0200))
    {
        SWARNING << "ShaderProgramChunk: the context has no GLSL programs (GL_ARB_shader_objects); "
                    "drawing with fixed function."
                 << std::endl;
        return false;
    }
    for(const Source& src : sources)
    {
        if(src.type == GL_GEOMETRY_SHADER && !win->hasExtOrVersion(extensions().geometryShaderExtension, 0x0302))
        {
            SWARNING << "ShaderProgramChunk: the context has no geometry shaders; drawing with fixed function."
                     << std::endl;
            return false;
        }
    }
    // The project's own programs are not tried: their cost follows the data they draw.
    if(shipped)
        return true;
    over                               = drawnFor(env);
    with                               = variablesFor(chunk, env);
    const ShaderTrial::Verdict verdict = ShaderTrial::judge(shadersOf(sources), over, with);
    if(verdict.compile)
        return true;
    // A program the run's total refused is counted at the frame's end, not named.
    if(!verdict.why.empty())
    {
        logRefusal(chunk, verdict.why, env);
        ProgramGLData& data   = programTable()[chunk];
        data.refusedForValues = true;
        data.refusedFor       = with;
    }
    return false;
}

// Whether the program of `chunk` is one of the project's own, as its shaders are now.
bool isShipped(const ShaderProgramChunk* chunk)
{
    ProgramGLData& data = programTable()[chunk];
    if(!data.shippedKnown)
    {
        data.shipped      = ShippedShaders::isShippedProgram(chunk);
        data.shippedKnown = true;
    }
    return data.shipped;
}

// The shaders of `chunk` changed: what the window knew of its program is forgotten.
void forgetProgram(const ShaderProgramChunk* chunk)
{
    ProgramDrawTiming::forgetRefusal(chunk);
    programTable()[chunk].shippedKnown = false;
}

// A shared shader whose text changed since the last link: link again.
void relinkWhereShadersChanged(ShaderProgramChunk* chunk)
{
    ProgramGLData&                                       data = programTable()[chunk];
    std::vector<std::pair<const ShaderProgram*, UInt32>> current;
    for(const MFUnrecShaderProgramPtr* list :
        {chunk->getMFVertexShader(), chunk->getMFGeometryShader(), chunk->getMFFragmentShader()})
    {
        for(UInt32 i = 0; i < list->size(); ++i)
            current.emplace_back((*list)[i], stampOf((*list)[i]));
    }
    if(current == data.linked)
        return;
    data.linked = current;
    forgetProgram(chunk);
    Window::refreshGLObject(chunk->getGLId());
}

// The window refused the program of `chunk` for its draws: its texts and values are kept refused,
// for any chunk that holds them.
void keepRefusal(FieldContainer* container, const std::string& why)
{
    const auto* chunk = dynamic_cast<const ShaderProgramChunk*>(container);
    if(chunk == nullptr)
        return;
    const std::vector<Source> sources = collectSources(chunk);
    ShaderTrial::refuse(shadersOf(sources), programTable()[chunk].drawnWith, why);
}

[[maybe_unused]] const bool timingHandlersSet = [] {
    ProgramDrawTiming::setHandlers(&sourceForLog, &keepRefusal);
    return true;
}();

// " It is the program of <container>, drawn for ..., of the file '...'.": the program of `chunk` as a
// refused one is named, for the lines of a shader that does not compile and a program that does not
// link.
std::string namedForLog(const ShaderProgramChunk* chunk, const DrawEnv* env)
{
    const std::string source = programSourceForLog(chunk, env != nullptr ? env->getDrawnCore() : nullptr);
    return " It is the program of " + printableForLog(describeContainer(chunk)) +
           (source.empty() ? "" : ", " + source) + ".";
}

// The linked program of `chunk`, drawn in `env`, or 0 (with the reason logged).
GLuint buildProgram(const std::vector<Source>& sources, const ShaderProgramChunk* chunk, const DrawEnv* env)
{
    GLuint              program = glCreateProgram();
    bool                ok      = program != 0;
    std::vector<GLuint> shaders;
    for(const Source& src : sources)
    {
        if(!ok)
            break;
        GLuint      shader = glCreateShader(src.type);
        const char* text   = src.text.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        std::string log;
        if(!succeeded(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, log))
        {
            SWARNING << "ShaderProgramChunk: the " << stageName(src.type)
                     << " shader does not compile; drawing with fixed function." << namedForLog(chunk, env)
                     << " The driver says:\n"
                     << log.c_str() << std::endl;
            ok = false;
        }
        shaders.push_back(shader);
        glAttachShader(program, shader);
    }
    if(ok)
    {
        glLinkProgram(program);
        std::string log;
        if(!succeeded(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, log))
        {
            SWARNING << "ShaderProgramChunk: the program does not link; drawing with fixed function."
                     << namedForLog(chunk, env) << " The driver says:\n"
                     << log.c_str() << std::endl;
            ok = false;
        }
    }
    for(GLuint shader : shaders)
    {
        glDetachShader(program, shader);
        glDeleteShader(shader);
    }
    if(!ok)
    {
        if(program != 0)
            glDeleteProgram(program);
        program = 0;
    }
    while(glGetError() != GL_NO_ERROR)
    {}
    return program;
}

void forgetLocations(const Window* win, GLuint program)
{
    locationCache().erase(std::make_pair(win, program));
}

UInt32 handleGL(ShaderProgramChunk* chunk, DrawEnv* env, UInt32 osgId, Window::GLObjectStatusE)
{
    Window* win = env->getWindow();
    GLuint  old = win->getGLObjectId(osgId);
    if(old != 0)
    {
        forgetLocations(win, old);
        glDeleteProgram(old);
    }
    GLuint                             program = 0;
    const std::vector<Source>          sources = collectSources(chunk);
    ShaderTrial::DrawnOver             over;
    std::vector<ShaderTrial::Variable> with;
    programTable()[chunk].refusedForValues = false;
    // The driver's compiler recurses as deep as the program's trees, on a stack of its own.
    if(!sources.empty() && mayCompile(chunk, sources, win, env, isShipped(chunk), over, with))
        runOnOwnStack(ShaderTrial::compilerStackBytes(), [&] { program = buildProgram(sources, chunk, env); });
    // A new program may carry the name of one of an earlier context of this window, whose
    // uniform locations are not its own.
    forgetLocations(win, program);
    win->setGLObjectId(osgId, program);
    if(program != 0)
    {
        ProgramUniforms& uniforms = locationCache()[std::make_pair(win, program)];
        uniforms.label            = describeContainer(chunk);
        uniforms.chunk            = chunk;
        uniforms.builtPending     = true;
        uniforms.builtWith        = std::move(with);
        uniforms.builtOver        = over;
    }
    return 0;
}

void destroyGL(DrawEnv* env, UInt32 glId, Window::GLObjectStatusE)
{
    if(glId == 0)
        return;
    if(env != nullptr)
        forgetLocations(env->getWindow(), glId);
    glDeleteProgram(glId);
}

void readUniformTypes(GLuint program, ProgramUniforms& uniforms)
{
    uniforms.typesRead = true;
    GLint count = 0, maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<GLchar> buffer(static_cast<std::size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
    for(GLint i = 0; i < count; ++i)
    {
        GLsizei length = 0;
        GLint   size   = 0;
        GLenum  type   = GL_NONE;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(buffer.size()), &length, &size, &type,
                           buffer.data());
        std::string name(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
        // An array is listed as "name[0]"; its elements share its type.
        if(name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0)
            name.resize(name.size() - 3);
        uniforms.types[name] = type;
    }
}

// The type the program declares for `name` (an array element by its array), GL_NONE
// when it does not list it.
GLenum uniformType(const ProgramUniforms& uniforms, const std::string& name)
{
    auto it = uniforms.types.find(name);
    if(it == uniforms.types.end() && !name.empty() && name.back() == ']')
        it = uniforms.types.find(name.substr(0, name.rfind('[')));
    return it != uniforms.types.end() ? it->second : GL_NONE;
}

// Whether a uniform of GLSL type `glType` takes the call that uploads a variable of
// `type` (glUniform1i and friends, glUniformMatrix4fv).
bool takes(GLenum glType, ShaderVariable::Type type)
{
    switch(type)
    {
    case ShaderVariable::TypeBool:
    case ShaderVariable::TypeInt:
        switch(glType)
        {
        case GL_INT:
        case GL_BOOL:
            return true;
        case GL_FLOAT:
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4:
        case GL_DOUBLE:
        case GL_DOUBLE_VEC2:
        case GL_DOUBLE_VEC3:
        case GL_DOUBLE_VEC4:
        case GL_INT_VEC2:
        case GL_INT_VEC3:
        case GL_INT_VEC4:
        case GL_UNSIGNED_INT:
        case GL_UNSIGNED_INT_VEC2:
        case GL_UNSIGNED_INT_VEC3:
        case GL_UNSIGNED_INT_VEC4:
        case GL_BOOL_VEC2:
        case GL_BOOL_VEC3:
        case GL_BOOL_VEC4:
        case GL_FLOAT_MAT2:
        case GL_FLOAT_MAT3:
        case GL_FLOAT_MAT4:
        case GL_FLOAT_MAT2x3:
        case GL_FLOAT_MAT2x4:
        case GL_FLOAT_MAT3x2:
        case GL_FLOAT_MAT3x4:
        case GL_FLOAT_MAT4x2:
        case GL_FLOAT_MAT4x3:
            return false;
        default:
            return true; // samplers and images take their unit as an int
        }
    case ShaderVariable::TypeReal:
        return glType == GL_FLOAT || glType == GL_BOOL;
    case ShaderVariable::TypeVec2f:
        return glType == GL_FLOAT_VEC2 || glType == GL_BOOL_VEC2;
    case ShaderVariable::TypeVec3f:
        return glType == GL_FLOAT_VEC3 || glType == GL_BOOL_VEC3;
    case ShaderVariable::TypeVec4f:
        return glType == GL_FLOAT_VEC4 || glType == GL_BOOL_VEC4;
    case ShaderVariable::TypeMatrix:
        return glType == GL_FLOAT_MAT4;
    default:
        return false;
    }
}

const Char8* glslTypeName(GLenum glType)
{
    switch(glType)
    {
    case GL_FLOAT:
        return "float";
    case GL_FLOAT_VEC2:
        return "vec2";
    case GL_FLOAT_VEC3:
        return "vec3";
    case GL_FLOAT_VEC4:
        return "vec4";
    case GL_INT:
        return "int";
    case GL_UNSIGNED_INT:
        return "uint";
    case GL_BOOL:
        return "bool";
    case GL_FLOAT_MAT2:
        return "mat2";
    case GL_FLOAT_MAT3:
        return "mat3";
    case GL_FLOAT_MAT4:
        return "mat4";
    default:
        return "value of another type";
    }
}

// The slot of the uniform to upload `var` to in `program`, null for none. A uniform that the
// variable's type cannot set is reported once (per type), with its name and program, and left alone:
// the call would only raise a GL error.
std::pair<const std::string, ProgramUniforms::Slot>* slotOf(ProgramUniforms& uniforms, GLuint program,
                                                            const ShaderVariable& var)
{
    const std::string& name = var.getName();
    auto               it   = uniforms.slots.find(name);
    if(it == uniforms.slots.end())
    {
        ProgramUniforms::Slot slot;
        slot.loc = glGetUniformLocation(program, name.c_str());
        if(slot.loc >= 0)
        {
            if(!uniforms.typesRead)
                readUniformTypes(program, uniforms);
            slot.glType = uniformType(uniforms, name);
        }
        it = uniforms.slots.emplace(name, slot).first;
    }
    ProgramUniforms::Slot& slot = it->second;
    if(slot.loc < 0)
        return nullptr;
    if(slot.glType == GL_NONE || takes(slot.glType, var.getType()))
        return &*it;
    if(slot.reported != var.getType())
    {
        slot.reported = var.getType();
        SWARNING << "ShaderProgramChunk: the uniform \"" << cutForLog(name) << "\" of "
                 << (uniforms.label.empty() ? std::string("a program") : uniforms.label) << " is a "
                 << glslTypeName(slot.glType) << ", not a " << ShaderVariable::getTypeName(var.getType())
                 << "; it keeps its value." << std::endl;
    }
    return nullptr;
}

// Notes that the uniform of `slot` now holds the value of `var` (see ProgramUniforms::held). A value
// that follows the view (ShaderProgramVariables::markFollowsView: a shadow's matrix as the camera
// moves) is tried as it is at first and changes nothing judged after: a trial at each frame of a
// moving view would hold every frame, and what such a value costs the window bounds.
void hold(ProgramUniforms& uniforms, std::pair<const std::string, ProgramUniforms::Slot>& slot,
          const ShaderVariable& var, bool followsView)
{
    ProgramUniforms::Slot& held = slot.second;
    if(ShaderTrialProtocol::isSampler(held.glType) || (held.held && held.value.equalValue(var)))
        return;
    const bool first = !held.held;
    if(first)
    {
        held.held = true;
        uniforms.held.emplace_back(&slot.first, &held);
    }
    held.value.assignValue(var);
    if(first || !followsView)
        uniforms.changed = true;
}

// The values the program's uniforms hold, as a key and as the trial takes them.
std::string heldKey(const ProgramUniforms& uniforms)
{
    std::string key;
    for(const auto& [name, slot] : uniforms.held)
    {
        const ShaderVariable& value = slot->value;
        key += std::to_string(name->size()) + ':' + *name + char('0' + value.getType());
        const UInt32 reals = ShaderVariable::getNumReals(value.getType());
        if(reals == 0)
        {
            const Int32 integer = value.getInt();
            key.append(reinterpret_cast<const char*>(&integer), sizeof(integer));
        }
        else
            key.append(reinterpret_cast<const char*>(value.getReals()), reals * sizeof(Real32));
    }
    return key;
}

std::vector<ShaderTrial::Variable> heldVariables(const ProgramUniforms& uniforms)
{
    std::vector<ShaderTrial::Variable> variables;
    for(const auto& [name, slot] : uniforms.held)
    {
        ShaderTrial::Variable value;
        if(toTrial(slot->value, value))
        {
            value.name = *name;
            variables.push_back(std::move(value));
        }
    }
    return variables;
}

// The values the program's uniforms hold, as judged for it (not yet, for a set new to it).
ProgramUniforms::Judged& valuesInForce(ProgramUniforms& uniforms)
{
    if(uniforms.inForce != nullptr && !uniforms.changed)
        return *uniforms.inForce;
    std::string key = heldKey(uniforms);
    if(uniforms.judged.size() >= ProgramUniforms::MostJudged && uniforms.judged.count(key) == 0)
        uniforms.judged.clear();
    const auto found = uniforms.judged.try_emplace(std::move(key));
    if(found.second)
        found.first->second.variables = heldVariables(uniforms);
    uniforms.inForce                         = &found.first->second;
    uniforms.changed                         = false;
    programTable()[uniforms.chunk].drawnWith = uniforms.inForce->variables;
    return *uniforms.inForce;
}

// A program built for the values its first activation uploads: they are the set its build's trial
// drew with (variablesFor, in the same order), over what it drew.
void settleBuild(ProgramUniforms& uniforms)
{
    if(!uniforms.builtPending)
        return;
    uniforms.builtPending           = false;
    ProgramUniforms::Judged& judged = uniforms.judged[heldKey(uniforms)];
    judged.variables                = std::move(uniforms.builtWith);
    judged.why.clear();
    judged.accept(uniforms.builtOver);
    uniforms.inForce                         = &judged;
    uniforms.changed                         = false;
    programTable()[uniforms.chunk].drawnWith = judged.variables;
}

// Whether the program of `uniforms`, in use in `env`, may draw over `atDraw` (null: the draw `env`
// sets up, at an activation) with the values it holds. Each set of values it holds, and each draw
// past those its set drew, is judged (ShaderTrial::judge: tried where its trials do not speak for
// it) before it draws; the trial waits for a frame with room for builds, the draw going without the
// program until then. A set refused is named once, and the program draws without it while it holds
// the set. An activation for a geometry leaves it to the geometry's draw to judge what it draws
// over (shaderProgramMayDraw): its primitives are counted once they are drawn.
bool mayDraw(DrawEnv* env, ProgramUniforms& uniforms, const ShaderTrial::DrawnOver* atDraw)
{
    ShaderProgramChunk* const chunk = uniforms.chunk;
    // The project's own programs are not tried, for any values or draw.
    if(chunk == nullptr || isShipped(chunk))
        return true;
    const bool               fresh  = uniforms.changed || uniforms.inForce == nullptr;
    ProgramUniforms::Judged& values = valuesInForce(uniforms);
    if(!values.why.empty())
        return false;
    if(atDraw == nullptr && !fresh && env->getDrawnCore() != nullptr)
        return true;
    const ShaderTrial::DrawnOver drawn = atDraw != nullptr ? *atDraw : drawnFor(env);
    if(values.accepts(drawn))
        return true;
    // A trial is a build: it waits for a frame with room for builds, and is no draw of the program
    // in use, whose timing stops for it.
    ProgramDrawTiming::Program trial;
    trial.chunk    = chunk;
    trial.building = true;
    if(!ProgramDrawTiming::mayUse(env, trial))
        return false;
    ProgramDrawTiming::stopUse();
    ProgramDrawTiming::Build   build(env, trial);
    const std::vector<Source>  sources = collectSources(chunk);
    const ShaderTrial::Verdict verdict = ShaderTrial::judge(shadersOf(sources), drawn, values.variables);
    build.end();
    trial.building = false;
    ProgramDrawTiming::startUse(env, trial);
    if(verdict.compile)
    {
        values.accept(drawn);
        return true;
    }
    // The run's total refused it untried: it is tried once the total has come back (the frame's end
    // counts it).
    if(verdict.why.empty())
        return false;
    values.why = verdict.why;
    SWARNING << "ShaderProgramChunk: " << describeContainer(chunk)
             << " is not drawn with the values it holds now: " << cutForLog(verdict.why, 400)
             << "; drawing with fixed function while it holds them." << std::endl;
    return false;
}

// Puts the program of `uniforms` in use or out of it, as it may draw or not.
void useOrWithhold(GLuint program, ProgramUniforms& uniforms, bool use)
{
    if(use == !uniforms.withheld)
        return;
    glUseProgram(use ? program : 0);
    uniforms.withheld = !use;
}

} // namespace

void uploadShaderVariables(const ShaderProgramVariables* variables, DrawEnv* env)
{
    if(variables == nullptr || env == nullptr || env->getActiveShader() == 0)
        return;
    const GLuint     program  = env->getActiveShader();
    ProgramUniforms& uniforms = locationCache()[std::make_pair(env->getWindow(), program)];
    // A program out of use for the values it held takes new ones in use; they are judged once set.
    if(uniforms.withheld)
    {
        glUseProgram(program);
        uniforms.withheld = false;
    }
    UInt32                  count = 0;
    const MFShaderVariable& vars  = *variables->getMFVariables();
    for(UInt32 i = 0; i < vars.size(); ++i)
    {
        const ShaderVariable& var  = vars[i];
        auto* const           slot = slotOf(uniforms, program, var);
        if(slot == nullptr)
            continue;
        const GLint   loc = slot->second.loc;
        const Real32* r   = var.getReals();
        switch(var.getType())
        {
        case ShaderVariable::TypeBool:
        case ShaderVariable::TypeInt:
            glUniform1i(loc, var.getInt());
            break;
        case ShaderVariable::TypeReal:
            glUniform1f(loc, r[0]);
            break;
        case ShaderVariable::TypeVec2f:
            glUniform2fv(loc, 1, r);
            break;
        case ShaderVariable::TypeVec3f:
            glUniform3fv(loc, 1, r);
            break;
        case ShaderVariable::TypeVec4f:
            glUniform4fv(loc, 1, r);
            break;
        case ShaderVariable::TypeMatrix:
            glUniformMatrix4fv(loc, 1, GL_FALSE, r);
            break;
        default:
            continue;
        }
        hold(uniforms, *slot, var, variables->followsView(var.getName()));
        ++count;
    }
    env->incNumShaderParamChanges(count);
}

void addDrawnPrimitives(UInt32 type, UInt64 corners, UInt32& mode, UInt64& primitives)
{
    if(corners == 0)
        return;
    if(mode == 0 && primitives == 0)
        mode = type;
    if(ShaderTrialProtocol::primitiveKind(type) == ShaderTrialProtocol::primitiveKind(mode))
        primitives += ShaderTrialProtocol::primitivesOf(type, corners);
}

bool shaderProgramMayDraw(DrawEnv* env, UInt32 mode, UInt64 primitives)
{
    const GLuint program = env != nullptr ? env->getActiveShader() : 0;
    if(program == 0)
        return true;
    const auto found = locationCache().find(std::make_pair(env->getWindow(), program));
    if(found == locationCache().end())
        return true;
    ShaderTrial::DrawnOver drawn;
    drawn.width  = std::max<Int32>(1, env->getPixelWidth());
    drawn.height = std::max<Int32>(1, env->getPixelHeight());
    if(primitives > 0)
    {
        drawn.mode       = mode;
        drawn.primitives = primitives;
    }
    const bool use = mayDraw(env, found->second, &drawn);
    useOrWithhold(program, found->second, use);
    return use;
}

namespace
{

// Whether `text` is one a trial will be asked for: the project's own are not tried, so they start
// no helper ahead (a pipeline of its own programs alone runs none).
bool mayBeTried(const std::string& text)
{
    return !text.empty() && !ShippedShaders::isShippedText(text);
}

} // namespace

void shaderProgramGLChanged(const ShaderProgram* shader, BitVector whichField)
{
    const BitVector relink =
        ShaderProgram::ShaderTypeFieldMask | ShaderProgram::ProgramFieldMask | ShaderProgram::DefinesFieldMask;
    if((whichField & relink) != 0)
        ++shaderStamps()[shader];
    if((whichField & ShaderProgram::ProgramFieldMask) != 0 && mayBeTried(shader->getProgram()))
        ShaderTrial::noteProgram();
}

void shaderProgramGLDestroyed(const ShaderProgram* shader)
{
    shaderStamps().erase(shader);
}

void shaderChunkGLChanged(ShaderProgramChunk* chunk, BitVector whichField)
{
    BitVector relink = ShaderProgramChunk::VertexShaderFieldMask | ShaderProgramChunk::GeometryShaderFieldMask |
                       ShaderProgramChunk::FragmentShaderFieldMask;
    if(const SimpleSHLChunk* shl = dynamic_cast<SimpleSHLChunk*>(chunk))
    {
        const BitVector texts = SimpleSHLChunk::VertexProgramFieldMask | SimpleSHLChunk::GeometryProgramFieldMask |
                                SimpleSHLChunk::FragmentProgramFieldMask;
        relink |= texts;
        if((whichField & texts) != 0 && (mayBeTried(shl->getVertexProgram()) || mayBeTried(shl->getGeometryProgram()) ||
                                         mayBeTried(shl->getFragmentProgram())))
            ShaderTrial::noteProgram();
    }
    if((whichField & relink) != 0)
        forgetProgram(chunk);
    if((whichField & relink) != 0 && chunk->getGLId() != 0)
        Window::refreshGLObject(chunk->getGLId());
}

void shaderChunkGLDestroyed(ShaderProgramChunk* chunk)
{
    ProgramDrawTiming::programGone(chunk);
    forgetShaderFiles(chunk);
    if(chunk->getGLId() != 0)
        Window::destroyGLObject(chunk->getGLId());
    programTable().erase(chunk);
}

namespace
{

// The values of the program in use: its shaders', its own, and those of a variable chunk in force
// (an override that stays in force applies to the new program too).
void uploadProgramVariables(const ShaderProgramChunk* chunk, DrawEnv* env)
{
    for(const MFUnrecShaderProgramPtr* list :
        {chunk->getMFVertexShader(), chunk->getMFGeometryShader(), chunk->getMFFragmentShader()})
    {
        for(UInt32 i = 0; i < list->size(); ++i)
        {
            if((*list)[i] != nullptr)
                uploadShaderVariables((*list)[i]->getVariables(), env);
        }
    }
    if(const auto* shl = dynamic_cast<const SimpleSHLChunk*>(chunk))
        uploadShaderVariables(shl->getVariables(), env);
    if(const ShaderProgramVariableChunk* vars = variableChunkInForce(env))
        uploadShaderVariables(vars->getVariables(), env);
}

} // namespace

void ShaderProgramChunk::activate(DrawEnv* pEnv, UInt32)
{
    Window* win = pEnv != nullptr ? pEnv->getWindow() : nullptr;
    if(win == nullptr)
        return;
    if(getGLId() == 0)
    {
        ShaderProgramChunk* self = this;
        setGLId(Window::registerGLObject([self](DrawEnv* env, UInt32 osgId, Window::GLObjectStatusE mode,
                                                UInt64) { return handleGL(self, env, osgId, mode); },
                                         &destroyGL));
    }
    // The draws of the program in use before this one end here, and the window's frame where the
    // action began another (a caller drawing without the window's frame end).
    ProgramDrawTiming::endUse(pEnv);
    relinkWhereShadersChanged(this);
    // A program its trial refused for the values in force then is built again for others.
    const ProgramGLData& data = programTable()[this];
    if(data.refusedForValues && win->isGLObjectUpToDate(getGLId()) && win->getGLObjectId(getGLId()) == 0 &&
       !sameValues(variablesFor(this, pEnv), data.refusedFor))
        Window::refreshGLObject(getGLId());
    ProgramDrawTiming::Program use;
    use.chunk    = this;
    use.building = !win->isGLObjectUpToDate(getGLId()) && !collectSources(this).empty();
    use.shipped  = isShipped(this);
    if(!ProgramDrawTiming::mayUse(pEnv, use))
    {
        glUseProgram(0);
        pEnv->setActiveShader(0);
        return;
    }
    ProgramDrawTiming::Build build(pEnv, use);
    win->validateGLObject(getGLId(), pEnv);
    build.end();

    const GLuint program = win->getGLObjectId(getGLId());
    glUseProgram(program);
    pEnv->setActiveShader(program);
    pEnv->incNumShaderChanges();
    if(program == 0)
        return;
    ProgramDrawTiming::startUse(pEnv, use);
    ProgramUniforms& uniforms = locationCache()[std::make_pair(win, program)];
    uniforms.withheld         = false;
    uploadProgramVariables(this, pEnv);
    settleBuild(uniforms);
    useOrWithhold(program, uniforms, mayDraw(pEnv, uniforms, nullptr));
}

void shaderFrameEnded(const Window* window)
{
    ProgramDrawTiming::frameEnded(window);
}

void shaderWindowGone(const Window* window)
{
    ProgramDrawTiming::windowGone(window);
}

void ShaderProgramChunk::changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index)
{
    if(old == this)
        return;
    // Using the new program replaces the old one.
    if(dynamic_cast<ShaderProgramChunk*>(old) != nullptr)
        activate(pEnv, index);
    else
        Inherited::changeFrom(pEnv, old, index);
}

void ShaderProgramChunk::deactivate(DrawEnv* pEnv, UInt32)
{
    ProgramDrawTiming::stopUse();
    glUseProgram(0);
    if(pEnv != nullptr)
        pEnv->setActiveShader(0);
}

bool ShaderProgramChunk::isRefusedIn(Window* win) const
{
    if(win == nullptr || getGLId() == 0)
        return false;
    if(ProgramDrawTiming::isRefused(this))
        return true;
    // A build pending, or shared shaders changed since the last one: the next use builds anew.
    const auto linked = programTable().find(this);
    if(linked == programTable().end() || !win->isGLObjectUpToDate(getGLId()))
        return false;
    std::vector<std::pair<const ShaderProgram*, UInt32>> current;
    for(const MFUnrecShaderProgramPtr* list : {getMFVertexShader(), getMFGeometryShader(), getMFFragmentShader()})
    {
        for(UInt32 i = 0; i < list->size(); ++i)
            current.emplace_back((*list)[i], stampOf((*list)[i]));
    }
    if(current != linked->second.linked)
        return false;
    return win->getGLObjectId(getGLId()) == 0 && !collectSources(this).empty();
}

namespace
{

// The variables in force changed while the program chunk in force stays: a program its trial refused
// to build for the values in force before is activated again, and built for the values now in force.
void valuesInForceChanged(DrawEnv* env)
{
    if(env == nullptr || env->getActiveShader() != 0)
        return;
    auto* const chunk = dynamic_cast<ShaderProgramChunk*>(env->getChunkInForce(ShaderProgramChunk::getStaticClassId()));
    const auto  found = chunk != nullptr ? programTable().find(chunk) : programTable().end();
    if(found != programTable().end() && found->second.refusedForValues)
        chunk->activate(env);
}

} // namespace

void ShaderProgramVariableChunk::activate(DrawEnv* pEnv, UInt32)
{
    valuesInForceChanged(pEnv);
    uploadShaderVariables(getVariables(), pEnv);
    // The program in use holds other values now, judged before it draws with them.
    if(pEnv == nullptr || pEnv->getActiveShader() == 0)
        return;
    const GLuint program = pEnv->getActiveShader();
    const auto   found   = locationCache().find(std::make_pair(pEnv->getWindow(), program));
    if(found != locationCache().end())
        useOrWithhold(program, found->second, mayDraw(pEnv, found->second, nullptr));
}

void ShaderProgramVariableChunk::changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index)
{
    if(old == this)
        return;
    activate(pEnv, index);
}

void ShaderProgramVariableChunk::deactivate(DrawEnv*, UInt32) {}

} // namespace OSG
