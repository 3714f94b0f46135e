/*
 * Ties OpenGL errors and debug messages to the scene graph work that caused them. Scopes push a
 * call name and an owner on one shared stack. setupContext either installs a debug callback or
 * sets _checks, which makes entering and leaving a scope poll glGetError. Both ways build a
 * GLDebugMessage whose origin lists that stack and pass it to deliver. enable has to come before
 * setupContext, which otherwise does nothing.
 */
#include "OSGGLDebug.h"

#include "OSGFieldContainer.h"
#include "OSGLog.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "OSGNodeCore.h"
#include "OSGWindow.h"

#include <sstream>

namespace OSG
{

bool GLDebug::_enabled = false;
bool GLDebug::_checks  = false;

namespace
{

// Both pointers are borrowed, so the text and the container must outlive the scope that names
// them.
struct ScopeEntry
{
    const Char8*          call;
    const FieldContainer* owner;
};

// What the mode keeps between calls. Scopes deeper than the array are counted, not named.
struct DebugState
{
    static constexpr UInt32 MaxDepth = 32;

    GLDebug::Handler handler;
    ScopeEntry       scopes[MaxDepth];
    UInt32           depth      = 0;
    UInt32           probeDepth = 0;
};

DebugState& state()
{
    static DebugState s;
    return s;
}

void describeScope(std::ostream& out, const ScopeEntry& e)
{
    out << e.call;
    if(e.owner != nullptr)
        out << " of " << describeContainer(e.owner);
}

// The scopes at work, innermost first; `next`, when given, is the scope about to be
// entered, which the message came before.
std::string originOf(const ScopeEntry* next = nullptr)
{
    const DebugState&  s = state();
    std::ostringstream out;
    if(next != nullptr)
    {
        out << "before ";
        describeScope(out, *next);
        if(s.depth > 0)
            out << " < ";
    }
    else if(s.depth == 0)
        out << "outside the scene graph's drawing";
    // With depth 40 the array holds the 32 outermost scopes, so the eight innermost go unnamed.
    // For two scopes, the inner one is written first, then " < " and the outer one.
    const UInt32 named = s.depth < DebugState::MaxDepth ? s.depth : DebugState::MaxDepth;
    for(UInt32 i = named; i-- > 0;)
    {
        describeScope(out, s.scopes[i]);
        if(i > 0)
            out << " < ";
    }
    return out.str();
}

void deliver(const GLDebugMessage& message)
{
    const DebugState& s = state();
    // A handler replaces the log entirely; without one, failures become warnings and the rest goes
    // to the debug log.
    if(s.handler)
    {
        s.handler(message);
        return;
    }
    if(message.isFailure())
        SWARNING << message.toString() << std::endl;
    else
        SDEBUG << message.toString() << std::endl;
}

// Errors glGetError holds, each reported with the scopes at work (and the one about to
// be entered).
void reportPendingErrors(const ScopeEntry* next)
{
    // A context without a current context answers GL_INVALID_OPERATION forever; the
    // bound keeps that from looping.
    for(int i = 0; i < 16; ++i)
    {
        const GLenum err = glGetError();
        if(err == GL_NO_ERROR)
            return;
        GLDebugMessage message;
        message.text   = GLDebug::errorName(err);
        message.origin = originOf(next);
        deliver(message);
    }
}

void dropPendingErrors()
{
    for(int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {}
}

void GLAPIENTRY onDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                               const GLchar* text, const void*)
{
    // disable leaves the callback installed in the context, so this test is what silences it
    // afterwards.
    if(!GLDebug::isEnabled())
        return;
    // Errors are expected while a probe is at work; other kinds of message still pass.
    if(type == GL_DEBUG_TYPE_ERROR && state().probeDepth > 0)
        return;
    GLDebugMessage message;
    message.source   = source;
    message.type     = type;
    message.severity = severity;
    message.id       = id;
    // A negative length means that the text ends with a null character.
    if(text != nullptr)
        message.text = length >= 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string(text);
    message.origin = originOf();
    deliver(message);
}

const Char8* typeName(GLenum type)
{
    switch(type)
    {
    case GL_DEBUG_TYPE_ERROR:
        return "OpenGL error";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
        return "OpenGL deprecated behaviour";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
        return "OpenGL undefined behaviour";
    case GL_DEBUG_TYPE_PORTABILITY:
        return "OpenGL portability message";
    case GL_DEBUG_TYPE_PERFORMANCE:
        return "OpenGL performance message";
    default:
        return "OpenGL message";
    }
}

} // namespace

bool GLDebugMessage::isFailure() const
{
    // High severity counts as a failure whatever the type, so a severe undefined-behaviour message
    // is logged as a warning too.
    return type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH;
}

std::string GLDebugMessage::toString() const
{
    return std::string(typeName(type)) + ": " + text + " [" + origin + "]";
}

void GLDebug::enable(const Handler& handler)
{
    state().handler = handler;
    _enabled        = true;
}

void GLDebug::disable()
{
    _enabled        = false;
    _checks         = false;
    state().handler = Handler();
}

void GLDebug::setupContext(Window* win)
{
    if(!_enabled || win == nullptr)
        return;
    // Debug output came with 4.3; the checks stand in where it is missing or denied.
    static const UInt32 khrDebug = Window::registerExtension("GL_KHR_debug");
    _checks                      = !win->hasExtOrVersion(khrDebug, 0x0403);
    if(_checks)
    {
        // Errors left from before the set-up would otherwise be blamed on the first scope entered.
        dropPendingErrors();
        return;
    }
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output runs the callback inside the offending call, while the scope stack still
    // describes it.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(&onDebugMessage, nullptr);
    // Switches on messages of every source, type and severity, since low-severity ones are off by
    // default.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
}

void GLDebug::Scope::enter(const Char8* call, const FieldContainer* owner)
{
    DebugState&      s = state();
    const ScopeEntry entry{call, owner};
    // Polling before the push keeps errors of earlier calls from being charged to this scope; they
    // are reported as coming "before" it.
    if(_checks)
        reportPendingErrors(&entry);
    if(s.depth < DebugState::MaxDepth)
        s.scopes[s.depth] = entry;
    // Counts even when the array is full, so that each leave takes back exactly one enter.
    ++s.depth;
    _entered = true;
}

void GLDebug::Scope::leave()
{
    DebugState& s = state();
    // Polls before the depth drops, so that the origin still names this scope.
    if(_checks && _enabled)
        reportPendingErrors(nullptr);
    // The depth is unsigned; going below zero would wrap to a huge value.
    if(s.depth > 0)
        --s.depth;
}

void GLDebug::Probe::enter()
{
    static const ScopeEntry probe{"a probe of the context", nullptr};
    // Reports what was already pending, because leave drops every error it finds and would lose
    // these with the probe's own.
    if(_checks)
        reportPendingErrors(&probe);
    ++state().probeDepth;
    _entered = true;
}

void GLDebug::Probe::leave()
{
    DebugState& s = state();
    if(_checks)
        dropPendingErrors();
    if(s.probeDepth > 0)
        --s.probeDepth;
}

std::string GLDebug::errorName(GLenum error)
{
    switch(error)
    {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: {
        std::ostringstream out;
        out << "OpenGL error 0x" << std::hex << error;
        // Codes not listed above are shown in hexadecimal: 0x507 gives "OpenGL error 0x507".
        return out.str();
    }
    }
}

std::string describeContainer(const FieldContainer* container)
{
    if(container == nullptr)
        return "(none)";
    auto*        self = const_cast<FieldContainer*>(container);
    const Char8* name = getName(dynamic_cast<AttachmentContainer*>(self));
    if(name == nullptr)
    {
        // A core without a name borrows that of its first parent node. If that fails too, the id
        // tells containers of one type apart, as in "Type #12".
        if(auto* core = dynamic_cast<NodeCore*>(self))
        {
            if(core->getNParents() > 0)
                name = getName(core->getParentNode(0));
        }
    }
    std::ostringstream out;
    out << container->getType().getCName();
    if(name == nullptr)
    {
        out << " #" << container->getId();
        return out.str();
    }
    out << " '" << cutForLog(name) << "'";
    return out.str();
}

} // namespace OSG
