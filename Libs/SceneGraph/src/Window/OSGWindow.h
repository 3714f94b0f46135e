// An OpenGL drawing area with its context (abstract): its viewports (ports), its size,
// the frame around rendering, and the registry of OpenGL extensions, functions,
// constants and lazily created OpenGL objects, answered per context.
#pragma once

#include "OSGVector.h"
#include "OSGWindowBase.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace OSG
{

class DrawEnv;
class RenderActionBase;
class Viewport;

class OSG_SYSTEM_DLLMAPPING Window : public WindowBase
{
  public:
    typedef WindowBase Inherited;

    // What a GL object functor is asked to do.
    enum GLObjectStatusE
    {
        notused      = 0x0001,
        initialize   = 0x0002,
        reinitialize = 0x0003,
        initialized  = 0x0004,
        needrefresh  = 0x0005,
        destroy      = 0x0006,
        finaldestroy = 0x0007
    };

    typedef void (*GLExtensionFunction)(void);
    typedef std::function<void(void)> GLInitFunctor;
    // Creates or updates the GL object(s) of `osgId` for the current context (it calls
    // setGLObjectId); the result is not used.
    typedef std::function<UInt32(DrawEnv* env, UInt32 osgId, GLObjectStatusE mode, UInt64 options)> GLObjectFunctor;
    // Deletes a GL object of a container that may be gone: gets only the GL id.
    typedef std::function<void(DrawEnv* env, UInt32 glId, GLObjectStatusE mode)> GLObjectDestroyFunctor;

    // Class-wide extension and function ids hold this value until they are registered.
    static constexpr UInt32 invalidExtensionID = 0x7FFFFFFF;
    static constexpr UInt32 invalidFunctionID  = 0x7FFFFFFF;

    // ---- ports, drawn in order
    void      addPort(Viewport* const port);
    void      insertPort(UInt32 portIndex, Viewport* const port);
    void      replacePort(UInt32 portIndex, Viewport* const port);
    void      subPort(UInt32 portIndex);
    void      subPortByObj(Viewport* const port);
    void      clearPorts();
    UInt32    getNPorts() const { return static_cast<UInt32>(_mfPort.size()); }
    Viewport* getPort(UInt32 portIndex) const;

    // ---- size
    virtual void resize(int width, int height);
    bool         isResizePending() const { return getResizePending(); }

    // ---- context and frame. `init` makes or takes the context and reads its version
    // and extensions; `frameInit` starts a frame (reads them on first use and deletes GL
    // objects of containers that went away); `render` draws every enabled port.
    virtual void init(GLInitFunctor oFunc = GLInitFunctor());
    virtual void activate()   = 0;
    virtual void deactivate() = 0;
    virtual bool swap()       = 0;
    virtual void terminate();
    virtual void frameInit();
    virtual void frameExit();
    virtual void render(RenderActionBase* action);
    virtual void renderAllViewports(RenderActionBase* action);
    // The GL framebuffer object that stands for the window's own frame buffer (0 for a
    // context with a default frame buffer); frame-buffer objects bind it back.
    virtual UInt32 getFramebufferId() const { return 0; }

    // ---- extension and function registry (class-wide names, answered per context)
    // Same name, same id. Registration is allowed before any context exists.
    static UInt32 registerExtension(const Char8* s);
    // A function available when its extension is present (extId, -1 for none) or the
    // context's version reaches `version` (0xMMmm; 0xFFFF for never).
    static UInt32 registerFunction(const Char8* s, Int32 ext = -1, UInt32 version = 0xFFFF);
    static void   registerConstant(GLenum val);
    // Test hook: the named extensions (separated by blanks or commas) count as missing
    // in every context, also where the core version would provide them. The environment
    // variable OSG_IGNORE_EXTENSIONS is read the same way at first use.
    static void ignoreExtensions(const Char8* s);
    // Back to what OSG_IGNORE_EXTENSIONS says.
    static void               resetIgnoredExtensions();
    static bool               isIgnoredExtension(const Char8* s);
    static const std::string& getRegisteredExtensionName(UInt32 id);

    bool hasExtension(UInt32 extId);
    bool hasExtension(const Char8* s);
    // The extension, or the context's version at least `version` (0xMMmm).
    bool hasExtOrVersion(UInt32 extId, UInt32 version, UInt32 glesVersion = 0xFFFF);
    // True when some initialised window has it (no context needed).
    static bool hasCommonExtension(UInt32 extId);
    // Never null: a function the context lacks logs an error (once) and gives a function
    // that does nothing and returns 0.
    GLExtensionFunction getFunction(UInt32 funcId);
    // As getFunction, but null for a missing function.
    GLExtensionFunction getFunctionNoCheck(UInt32 funcId);
    // Whether the function is there without calling getFunction.
    bool hasFunction(UInt32 funcId);
    // The context's value of a glGet constant (cached; 0 when the context has none).
    Real32       getConstantValue(GLenum val);
    const Vec2f& getConstantValuev(GLenum val);
    // The largest side in pixels of a render target the context takes: the least of
    // GL_MAX_TEXTURE_SIZE, GL_MAX_RENDERBUFFER_SIZE and GL_MAX_VIEWPORT_DIMS (0 before the
    // context was read).
    UInt32 getMaxTargetSide();
    // 0xMMmm of the context, 0 before the context was read.
    UInt32                       getGLVersion() const { return _glVersion; }
    const std::set<std::string>& getExtensions() const { return _extensions; }

    // ---- GL objects, created lazily per context
    static UInt32 registerGLObject(GLObjectFunctor functor, GLObjectDestroyFunctor destroy, UInt32 num = 1);
    // Makes sure the object exists and is up to date in this context (context current).
    void validateGLObject(UInt32 osgId, DrawEnv* env, UInt64 options = 0);
    // Whether validateGLObject would leave the object as it is (made and not outdated).
    bool isGLObjectUpToDate(UInt32 osgId) const;
    // The object must be re-read from its container (every context, next validation).
    static void refreshGLObject(UInt32 osgId);
    // The object must be made anew (every context, next validation).
    static void reinitializeGLObject(UInt32 osgId);
    // The container is gone: every context deletes the object at its next frame.
    static void destroyGLObject(UInt32 osgId, UInt32 num = 1);
    // The container stays, but no context needs the object for now (its holder keeps it out of
    // every drawn scene): every context deletes the object at its next frame, and the next
    // validation makes it anew.
    static void releaseGLObject(UInt32 osgId, UInt32 num = 1);
    // How many contexts hold the object now.
    static UInt32   getNumGLObjectHolders(UInt32 osgId);
    UInt32          getGLObjectId(UInt32 osgId) const;
    void            setGLObjectId(UInt32 osgId, UInt32 glId);
    GLObjectStatusE getGLObjectStatus(UInt32 osgId) const;

    // Resolves a GL function by name in the current context (null when unknown).
    virtual GLExtensionFunction getProcAddress(const Char8* name);

    DrawEnv* getDrawEnv() { return _pDrawEnv; }

  protected:
    friend class FieldContainer;
    friend class WindowBase;

    Window();
    Window(const Window& source);
    ~Window() override;

    // Reads version and extensions of the current context and forgets everything known
    // of an earlier context (GL objects included).
    void setupGL();
    // Forgets the GL objects without deleting them (the context is gone).
    void forgetGLObjects();
    // Deletes the GL objects queued by destroyGLObject and releaseGLObject (context current).
    void doFrameInit();

  private:
    struct GLObjectState
    {
        UInt32 glId        = 0;
        UInt32 refreshSeen = 0;
        UInt32 reinitSeen  = 0;
        bool   valid       = false;
    };

    void updateExtensionCache();

    DrawEnv*                               _pDrawEnv;
    bool                                   _glRead;
    UInt32                                 _glVersion;
    std::set<std::string>                  _extensions;
    std::vector<Int8>                      _availExtensions; // -1 unknown, 0 no, 1 yes
    UInt32                                 _ignoreGeneration;
    std::vector<GLExtensionFunction>       _functions;
    std::vector<bool>                      _functionsResolved;
    std::vector<bool>                      _functionsReported;
    std::map<GLenum, Vec2f>                _constants;
    std::vector<GLObjectState>             _glObjects;
    std::vector<std::pair<UInt32, UInt32>> _pendingDestroys;
    std::set<GLenum>                       _reportedErrors;
};

} // namespace OSG

#include "OSGViewport.h"
