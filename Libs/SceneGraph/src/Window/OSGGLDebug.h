// The OpenGL debug mode of the drawing tests: while it is on, every message of the GL
// (debug output where the context offers KHR_debug, else glGetError after each state
// change and draw) goes to one handler, naming the containers and calls at work when
// it came. The programs never switch it on; then a scope costs one flag test.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGGL.h"

#include <functional>
#include <string>

namespace OSG
{

class FieldContainer;
class Window;

struct OSG_SYSTEM_DLLMAPPING GLDebugMessage
{
    GLenum source   = GL_DEBUG_SOURCE_API;
    GLenum type     = GL_DEBUG_TYPE_ERROR; // every error glGetError finds is of this type
    GLenum severity = GL_DEBUG_SEVERITY_HIGH;
    GLuint id       = 0;
    // The driver's text, or the error's name where glGetError found it.
    std::string text;
    // The scopes at work, innermost first ("activate of LineChunk 'thin' < partition of
    // Viewport #12"); "outside the scene graph's drawing" when there was none. An error
    // the checks find as a scope is entered came "before" that scope.
    std::string origin;

    // An error, or a message of high severity.
    bool isFailure() const;
    // One line: the kind, the text and the origin in brackets.
    std::string toString() const;
};

class OSG_SYSTEM_DLLMAPPING GLDebug
{
  public:
    typedef std::function<void(const GLDebugMessage&)> Handler;

    // Switches the mode on: `handler` gets every message (without one, failures are
    // logged as warnings). Windows whose context is set up from now on report; a
    // HeadlessWindow then makes a debug context.
    static void enable(const Handler& handler = Handler());
    static void disable();
    static bool isEnabled() { return _enabled; }
    // Whether the context set up last reports through glGetError checks (it offers no
    // KHR_debug, or it is ignored).
    static bool usesErrorChecks() { return _enabled && _checks; }

    // Called by the window with its context current when it reads the context: turns
    // on the context's debug output, or the checks.
    static void setupContext(Window* win);

    // Names the GL calls made while it lives: `call` (a literal) of `owner` (may be null).
    class OSG_SYSTEM_DLLMAPPING Scope
    {
      public:
        explicit Scope(const Char8* call, const FieldContainer* owner = nullptr)
        {
            if(_enabled)
                enter(call, owner);
        }
        ~Scope()
        {
            if(_entered)
                leave();
        }
        Scope(const Scope&)            = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        void enter(const Char8* call, const FieldContainer* owner);
        void leave();
        bool _entered = false;
    };

    // GL errors raised while it lives are the business of the code that made it, which
    // reads glGetError itself (it probes what the context knows): they are not reported.
    class OSG_SYSTEM_DLLMAPPING Probe
    {
      public:
        Probe()
        {
            if(_enabled)
                enter();
        }
        ~Probe()
        {
            if(_entered)
                leave();
        }
        Probe(const Probe&)            = delete;
        Probe& operator=(const Probe&) = delete;

      private:
        void enter();
        void leave();
        bool _entered = false;
    };

    // The name of a GL error code ("GL_INVALID_ENUM"), "OpenGL error 0x..." for others.
    static std::string errorName(GLenum error);

  private:
    static bool _enabled;
    static bool _checks;
};

// A container for a log line: its type and name ("LineChunk 'thin'"), the name of the
// core's first node for an unnamed core, else its id ("LineChunk #42"); long names are
// cut.
OSG_SYSTEM_DLLMAPPING std::string describeContainer(const FieldContainer* container);

} // namespace OSG
