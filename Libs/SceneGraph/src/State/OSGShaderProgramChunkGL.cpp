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
};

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
    };
    std::unordered_map<std::string, Slot> slots;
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

// What the window first draws a program over: the viewport, and the primitives of the geometry the
// program is built for (of the kind its first primitive is; two triangles over the viewport for
// another draw, as a stage's pass over its target).
ShaderTrial::DrawnOver drawnFor(const DrawEnv* env)
{
    ShaderTrial::DrawnOver drawn;
    drawn.width        = std::max<Int32>(1, env->getPixelWidth());
    drawn.height       = std::max<Int32>(1, env->getPixelHeight());
    const auto* geo    = dynamic_cast<const Geometry*>(env->getDrawnCore());
    const auto* types  = geo != nullptr ? geo->getTypes() : nullptr;
    const auto* points = geo != nullptr ? geo->getPositions() : nullptr;
    if(types == nullptr || types->size() == 0 || points == nullptr)
        return drawn;
    const GeoIntegralProperty* lengths = geo->getLengths();
    const GeoIntegralProperty* indices = geo->getIndices();
    const UInt64               all     = indices != nullptr ? indices->size() : points->size();
    drawn.mode                         = types->getValue<UInt32>(0);
    const UInt32 kind                  = ShaderTrialProtocol::primitiveKind(drawn.mode);
    UInt64       primitives            = 0;
    for(SizeT i = 0; i < types->size(); ++i)
    {
        const UInt32 type    = types->getValue<UInt32>(i);
        const UInt64 corners = lengths != nullptr && i < lengths->size() ? lengths->getValue<UInt32>(i) : all;
        if(ShaderTrialProtocol::primitiveKind(type) == kind)
            primitives += ShaderTrialProtocol::primitivesOf(type, corners);
    }
    drawn.primitives = std::max<UInt64>(primitives, 1);
    return drawn;
}

// The values of `variables` as the window sets them, after those of `out`.
void addVariables(const ShaderProgramVariables* variables, std::vector<ShaderTrial::Variable>& out)
{
    if(variables == nullptr)
        return;
    const MFShaderVariable& vars = *variables->getMFVariables();
    for(UInt32 i = 0; i < vars.size() && out.size() < ShaderTrialProtocol::MostVariables; ++i)
    {
        const ShaderVariable& var = vars[i];
        ShaderTrial::Variable value;
        value.name = var.getName();
        switch(var.getType())
        {
        case ShaderVariable::TypeBool:
        case ShaderVariable::TypeInt:
            value.kind    = ShaderTrial::Variable::Int;
            value.integer = var.getInt();
            break;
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
            continue;
        }
        if(value.kind != ShaderTrial::Variable::Int)
            std::copy(var.getReals(), var.getReals() + value.count, value.reals);
        out.push_back(value);
    }
}

// The values the window gives the program of `chunk` when it activates it in `env`: its shaders',
// its own and those of a variable chunk in force.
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
    if(env != nullptr)
    {
        if(auto* vars = dynamic_cast<ShaderProgramVariableChunk*>(
               env->getActiveChunk(ShaderProgramVariableChunk::getStaticClassId())))
            addVariables(vars->getVariables(), variables);
    }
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
// by its driver, drawn as `env` will first draw them, let them through. When not, why is logged.
bool mayCompile(const ShaderProgramChunk* chunk, const std::vector<Source>& sources, Window* win, DrawEnv* env,
                bool shipped)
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
    const ShaderTrial::Verdict verdict =
        ShaderTrial::judge(shadersOf(sources), drawnFor(env), variablesFor(chunk, env));
    if(verdict.compile)
        return true;
    // A program the run's total refused is counted at the frame's end, not named.
    if(!verdict.why.empty())
        logRefusal(chunk, verdict.why, env);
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
    ShaderTrial::refuse(shadersOf(sources), variablesFor(chunk, nullptr), why);
}

[[maybe_unused]] const bool timingHandlersSet = [] {
    ProgramDrawTiming::setHandlers(&sourceForLog, &keepRefusal);
    return true;
}();

// The linked program, or 0 (with the reason logged).
GLuint buildProgram(const std::vector<Source>& sources)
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
                     << " shader does not compile; drawing with fixed function:\n"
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
            SWARNING << "ShaderProgramChunk: the program does not link; drawing with fixed function:\n"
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
    GLuint                    program = 0;
    const std::vector<Source> sources = collectSources(chunk);
    // The driver's compiler recurses as deep as the program's trees, on a stack of its own.
    if(!sources.empty() && mayCompile(chunk, sources, win, env, isShipped(chunk)))
        runOnOwnStack(ShaderTrial::compilerStackBytes(), [&] { program = buildProgram(sources); });
    // A new program may carry the name of one of an earlier context of this window, whose
    // uniform locations are not its own.
    forgetLocations(win, program);
    win->setGLObjectId(osgId, program);
    if(program != 0)
        locationCache()[std::make_pair(win, program)].label = describeContainer(chunk);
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

// The location to upload `var` to in the program, -1 for none. A uniform that the
// variable's type cannot set is reported once (per type), with its name and program,
// and left alone: the call would only raise a GL error.
GLint locationOf(const Window* win, GLuint program, const ShaderVariable& var)
{
    ProgramUniforms&   uniforms = locationCache()[std::make_pair(win, program)];
    const std::string& name     = var.getName();
    auto               it       = uniforms.slots.find(name);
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
    if(slot.loc < 0 || slot.glType == GL_NONE || takes(slot.glType, var.getType()))
        return slot.loc;
    if(slot.reported != var.getType())
    {
        slot.reported = var.getType();
        SWARNING << "ShaderProgramChunk: the uniform \"" << cutForLog(name) << "\" of "
                 << (uniforms.label.empty() ? std::string("a program") : uniforms.label) << " is a "
                 << glslTypeName(slot.glType) << ", not a " << ShaderVariable::getTypeName(var.getType())
                 << "; it keeps its value." << std::endl;
    }
    return -1;
}

} // namespace

void uploadShaderVariables(const ShaderProgramVariables* variables, DrawEnv* env)
{
    if(variables == nullptr || env == nullptr || env->getActiveShader() == 0)
        return;
    const GLuint            program = env->getActiveShader();
    const Window*           win     = env->getWindow();
    UInt32                  count   = 0;
    const MFShaderVariable& vars    = *variables->getMFVariables();
    for(UInt32 i = 0; i < vars.size(); ++i)
    {
        const ShaderVariable& var = vars[i];
        const GLint           loc = locationOf(win, program, var);
        if(loc < 0)
            continue;
        const Real32* r = var.getReals();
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
        ++count;
    }
    env->incNumShaderParamChanges(count);
}

void shaderProgramGLChanged(const ShaderProgram* shader, BitVector whichField)
{
    const BitVector relink =
        ShaderProgram::ShaderTypeFieldMask | ShaderProgram::ProgramFieldMask | ShaderProgram::DefinesFieldMask;
    if((whichField & relink) != 0)
        ++shaderStamps()[shader];
    if((whichField & ShaderProgram::ProgramFieldMask) != 0 && !shader->getProgram().empty())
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
        if((whichField & texts) != 0 && !collectSources(shl).empty())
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
    if(auto* vars = dynamic_cast<ShaderProgramVariableChunk*>(
           env->getActiveChunk(ShaderProgramVariableChunk::getStaticClassId())))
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
    uploadProgramVariables(this, pEnv);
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

void ShaderProgramVariableChunk::activate(DrawEnv* pEnv, UInt32)
{
    uploadShaderVariables(getVariables(), pEnv);
}

void ShaderProgramVariableChunk::changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index)
{
    if(old == this)
        return;
    activate(pEnv, index);
}

void ShaderProgramVariableChunk::deactivate(DrawEnv*, UInt32) {}

} // namespace OSG
