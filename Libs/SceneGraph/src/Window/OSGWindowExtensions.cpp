// The window's answers about its context: version, extensions, functions, constants.
#include "OSGWindow.h"

#include "OSGGL.h"
#include "OSGGLDebug.h"
#include "OSGLog.h"
#include "OSGWindowRegistry.h"

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <EGL/egl.h>

namespace OSG
{

namespace
{
// What a missing function is replaced by: GL entry points return nothing, an integer
// or a pointer, so a zero return keeps callers on their error paths.
extern "C" UInt64 osgMissingGLFunction()
{
    return 0;
}

// Packs major into the high byte and minor into the low one, so "4.5 (Compatibility Profile)"
// gives 0x0405 and versions compare as plain integers. Text before the first digit is skipped,
// which turns "OpenGL ES 3.2" into 0x0302. A lone major number keeps minor at 0; text without a
// digit gives 0.
UInt32 parseVersion(const char* text)
{
    if(text == nullptr)
        return 0;
    int major = 0, minor = 0;
    // "4.5 (Compatibility Profile) Mesa ..." or "OpenGL ES 3.2 Mesa ..."
    const char* p = text;
    while(*p != '\0' && (*p < '0' || *p > '9'))
        ++p;
    if(std::sscanf(p, "%d.%d", &major, &minor) < 1)
        return 0;
    return static_cast<UInt32>((major << 8) | (minor & 0xFF));
}
} // namespace

// Ids come from the process-wide registry, so one id is good for asking every window. The answer
// itself is worked out per context in hasExtension.
UInt32 Window::registerExtension(const Char8* s)
{
    if(s == nullptr || *s == '\0')
    {
        SWARNING << "Window::registerExtension: no name." << std::endl;
        return invalidExtensionID;
    }
    return WindowRegistry::the().registerExtension(s);
}

// Nothing is looked up here: the entry point is resolved by getFunctionNoCheck on the first
// request in each context. A negative ext means no extension, and 0xFFFF as version means no
// version.
UInt32 Window::registerFunction(const Char8* s, Int32 ext, UInt32 version)
{
    if(s == nullptr || *s == '\0')
    {
        SWARNING << "Window::registerFunction: no name." << std::endl;
        return invalidFunctionID;
    }
    return WindowRegistry::the().registerFunction(s, ext, version);
}

void Window::registerConstant(GLenum)
{
    // Constants are read on first use per context; nothing to prepare.
}

void Window::ignoreExtensions(const Char8* s)
{
    if(s != nullptr)
        WindowRegistry::the().ignore(s);
}

void Window::resetIgnoredExtensions()
{
    WindowRegistry::the().resetIgnored();
}

bool Window::isIgnoredExtension(const Char8* s)
{
    return s != nullptr && WindowRegistry::the().isIgnored(s);
}

const std::string& Window::getRegisteredExtensionName(UInt32 id)
{
    return WindowRegistry::the().extensionName(id);
}

// Reads version and extension names from the current context and drops whatever was cached for the
// one before. Until it has succeeded, _glRead keeps the extension and function queries at "no".
// The context must be current on the calling thread, since glGetString answers for that one.
void Window::setupGL()
{
    forgetGLObjects();
    _extensions.clear();
    _availExtensions.clear();
    _functions.clear();
    _functionsResolved.clear();
    // Clearing this lets getFunction warn again about functions that the new context lacks.
    _functionsReported.clear();
    _constants.clear();

    GLDebug::Probe probe;
    const char*    version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if(version == nullptr)
    {
        SWARNING << "Window::setupGL: no current OpenGL context." << std::endl;
        _glVersion = 0;
        _glRead    = false;
        return;
    }
    _glVersion = parseVersion(version);

    GLint count = 0;
    // GL_NUM_EXTENSIONS exists from GL 3.0 on. For older contexts count stays 0 and the single
    // space-separated string is read instead.
    if(_glVersion >= 0x0300)
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    if(count > 0)
    {
        for(GLint i = 0; i < count; ++i)
        {
            if(const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))
                _extensions.insert(reinterpret_cast<const char*>(name));
        }
    }
    else if(const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)))
    {
        // Splits at spaces: "GL_A GL_B" stores GL_A at the space and GL_B after the loop. The
        // empty check keeps doubled or trailing spaces from storing an empty name.
        std::string all(list), name;
        for(char c : all)
        {
            if(c == ' ')
            {
                if(!name.empty())
                    _extensions.insert(name);
                name.clear();
            }
            else
                name += c;
        }
        if(!name.empty())
            _extensions.insert(name);
    }
    // Errors raised by the queries above (a context without glGetStringi) are ours.
    while(glGetError() != GL_NO_ERROR)
    {}
    _glRead = true;
    GLDebug::setupContext(this);
}

// Brings the cached answers in line with the registry. A changed ignore generation drops both
// extension and function answers, because function availability depends on extensions. Extensions
// registered since the last call get -1, "not asked yet", while earlier answers stay.
void Window::updateExtensionCache()
{
    WindowRegistry& registry = WindowRegistry::the();
    if(_ignoreGeneration != registry.ignoreGeneration())
    {
        _ignoreGeneration = registry.ignoreGeneration();
        _availExtensions.clear();
        _functions.clear();
        _functionsResolved.clear();
    }
    if(_availExtensions.size() < registry.getNumExtensions())
        _availExtensions.resize(registry.getNumExtensions(), -1);
}

bool Window::hasExtension(UInt32 extId)
{
    if(!_glRead)
        return false;
    updateExtensionCache();
    if(extId >= _availExtensions.size())
        return false;
    // The entry has three states: -1 unknown, 0 no, 1 yes. The string lookup therefore runs once
    // per id until the ignore generation changes or setupGL runs.
    if(_availExtensions[extId] < 0)
    {
        const std::string& name = WindowRegistry::the().extensionName(extId);
        _availExtensions[extId] = (_extensions.count(name) != 0 && !WindowRegistry::the().isIgnored(name)) ? 1 : 0;
    }
    return _availExtensions[extId] == 1;
}

// Looks the name up directly, without registering or caching it, so it also works for names that
// have no id.
bool Window::hasExtension(const Char8* s)
{
    if(s == nullptr || !_glRead)
        return false;
    return _extensions.count(s) != 0 && !WindowRegistry::the().isIgnored(s);
}

bool Window::hasExtOrVersion(UInt32 extId, UInt32 version, UInt32)
{
    if(hasExtension(extId))
        return true;
    // An extension denied by the test hook stands for a context without the feature.
    if(extId < WindowRegistry::the().getNumExtensions() &&
       WindowRegistry::the().isIgnored(WindowRegistry::the().extensionName(extId)))
        return false;
    return _glRead && _glVersion >= version;
}

bool Window::hasCommonExtension(UInt32 extId)
{
    // One window with the extension is enough for true; windows whose context has not been read
    // are passed over.
    for(Window* win : WindowRegistry::the().windows())
    {
        if(win->_glRead && win->hasExtension(extId))
            return true;
    }
    return false;
}

Window::GLExtensionFunction Window::getProcAddress(const Char8* name)
{
    // The process links the dispatching GL library, whose entry points serve whatever
    // context is current; names it does not export come from EGL's lookup.
    if(void* sym = dlsym(RTLD_DEFAULT, name))
        return reinterpret_cast<GLExtensionFunction>(sym);
    return reinterpret_cast<GLExtensionFunction>(eglGetProcAddress(name));
}

bool Window::hasFunction(UInt32 funcId)
{
    return getFunctionNoCheck(funcId) != nullptr;
}

// Resolves a function at most once per cache lifetime and returns null if the context does not
// offer it. A found symbol alone proves little, since the GL library can export functions the
// current context does not support. The registered extension and version are therefore checked
// before the address is looked up.
Window::GLExtensionFunction Window::getFunctionNoCheck(UInt32 funcId)
{
    WindowRegistry& registry = WindowRegistry::the();
    if(!_glRead || funcId >= registry.getNumFunctions())
        return nullptr;
    updateExtensionCache();
    if(_functions.size() < registry.getNumFunctions())
    {
        _functions.resize(registry.getNumFunctions(), nullptr);
        _functionsResolved.resize(registry.getNumFunctions(), false);
    }
    if(!_functionsResolved[funcId])
    {
        // A separate flag is needed because null is also a valid result: a missing function is
        // remembered as missing and not searched for again.
        _functionsResolved[funcId]                      = true;
        const WindowRegistry::FunctionRecord& record    = registry.function(funcId);
        bool                                  available = true;
        // A function registered with neither extension nor version skips the checks and depends on
        // the address lookup alone.
        if(record.extension >= 0 || record.version != 0xFFFF)
        {
            available = false;
            if(record.extension >= 0 && hasExtension(static_cast<UInt32>(record.extension)))
                available = true;
            // The version is consulted only when the extension did not settle it. Going through
            // hasExtOrVersion keeps an ignored extension from being let in by the version number.
            if(!available && record.version != 0xFFFF &&
               hasExtOrVersion(record.extension >= 0 ? static_cast<UInt32>(record.extension) : invalidExtensionID,
                               record.version))
                available = true;
        }
        _functions[funcId] = available ? getProcAddress(record.name.c_str()) : nullptr;
    }
    return _functions[funcId];
}

// Substitutes a stub for a missing function, so the result cannot be used to test availability;
// hasFunction is there for that.
Window::GLExtensionFunction Window::getFunction(UInt32 funcId)
{
    GLExtensionFunction func = getFunctionNoCheck(funcId);
    if(func != nullptr)
        return func;
    if(_functionsReported.size() <= funcId)
        _functionsReported.resize(funcId + 1, false);
    // Warns once per function, since callers may ask every frame. The flags outlive a change of
    // the ignored extensions and are reset by setupGL.
    if(!_functionsReported[funcId])
    {
        _functionsReported[funcId] = true;
        const std::string name     = funcId < WindowRegistry::the().getNumFunctions()
                                         ? WindowRegistry::the().function(funcId).name
                                         : std::string("<unregistered>");
        SWARNING << "Window::getFunction: OpenGL function " << name << " (id " << funcId
                 << ") is not available in this context; calls do nothing." << std::endl;
    }
    return reinterpret_cast<GLExtensionFunction>(&osgMissingGLFunction);
}

// The first request asks GL, later ones read the cache. The returned reference points into that
// cache, which setupGL clears, so copy the value if it has to outlast a context change.
const Vec2f& Window::getConstantValuev(GLenum val)
{
    auto it = _constants.find(val);
    if(it != _constants.end())
        return it->second;
    static const Vec2f none(0.f, 0.f);
    // Returned without caching, so a request made too early does not hide the real value once
    // setupGL has run.
    if(!_glRead)
        return none;
    // glGetFloatv writes as many floats as the state has, up to 16 for a matrix. The buffer has
    // room for them although only the first two are kept.
    GLfloat        values[16] = {0.f};
    GLDebug::Probe probe; // a constant the context does not know is an answer here
    glGetFloatv(val, values);
    if(glGetError() != GL_NO_ERROR)
    {
        SWARNING << "Window::getConstantValue: the context has no value 0x" << std::hex << val << std::dec << "."
                 << std::endl;
        // The zeros are cached as well, so an unknown constant is reported once and then reads as
        // 0.
        values[0] = values[1] = 0.f;
    }
    return _constants.emplace(val, Vec2f(values[0], values[1])).first->second;
}

Real32 Window::getConstantValue(GLenum val)
{
    return getConstantValuev(val)[0];
}

// Largest square side that fits textures, renderbuffers and both viewport dimensions. With limits
// of 16384, 8192 and 32768 x 32768 it is 8192.
UInt32 Window::getMaxTargetSide()
{
    const Vec2f& viewport = getConstantValuev(GL_MAX_VIEWPORT_DIMS);
    const Real32 side     = std::min(
            {getConstantValue(GL_MAX_TEXTURE_SIZE), getConstantValue(GL_MAX_RENDERBUFFER_SIZE), viewport[0], viewport[1]});
    // A limit that could not be read counts as 0 and makes the whole result 0, which callers have
    // to treat as "unknown".
    return side >= 1.f ? static_cast<UInt32>(side) : 0;
}

} // namespace OSG
