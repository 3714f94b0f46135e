/*
 * Gives a window an OpenGL context without a screen: createContext makes the EGL context,
 * makeSurface keeps an off-screen buffer of the window's size, and init or activate binds the two
 * to the calling thread. init then goes on to the base class's set-up, and activate runs init
 * itself while there is no context, so a caller may start with either. The display is shared by
 * the windows and stays open, while context and surface belong to one window and end with
 * terminate.
 */
#include "OSGHeadlessWindow.h"

#include "OSGGL.h"
#include "OSGGLDebug.h"
#include "OSGLog.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace OSG
{

namespace
{
// One display for every headless window; EGL keeps it for the life of the process.
EGLDisplay sharedDisplay()
{
    // `tried` is kept apart from `display` so that a failure is remembered too: later callers get
    // EGL_NO_DISPLAY at once, without another attempt.
    static EGLDisplay display = EGL_NO_DISPLAY;
    static bool       tried   = false;
    if(tried)
        return display;
    tried = true;

    EGLDisplay dpy = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if(dpy == EGL_NO_DISPLAY)
        dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if(dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor))
    {
        SWARNING << "HeadlessWindow: no EGL display (error 0x" << std::hex << eglGetError() << std::dec << ")."
                 << std::endl;
        return display;
    }
    display = dpy;
    return display;
}
} // namespace

HeadlessWindow::HeadlessWindow() = default;

// A copy takes over no EGL handles: the private members start from their defaults, so two windows
// do not destroy the same context.
HeadlessWindow::HeadlessWindow(const HeadlessWindow& source) : Inherited(source) {}

HeadlessWindow::~HeadlessWindow()
{
    terminate();
}

// The members are set only at the end, so a non-null _context means that _display and _config are
// set as well. Each failure sets _failed, which terminate leaves alone: a window that failed once
// returns false from then on without trying or warning again.
bool HeadlessWindow::createContext()
{
    if(_context != nullptr)
        return true;
    if(_failed)
        return false;
    EGLDisplay dpy = sharedDisplay();
    // eglCreateContext makes a context for the API bound to the thread, which is OpenGL ES by
    // default, so desktop OpenGL must be bound first.
    if(dpy == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API))
    {
        SWARNING << "HeadlessWindow::init: EGL offers no OpenGL." << std::endl;
        _failed = true;
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_STENCIL_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig    config          = nullptr;
    EGLint       numConfigs      = 0;
    if(!eglChooseConfig(dpy, configAttribs, &config, 1, &numConfigs) || numConfigs < 1)
    {
        SWARNING << "HeadlessWindow::init: no EGL configuration with an off-screen buffer." << std::endl;
        _failed = true;
        return false;
    }
    // In the debug mode of the tests the context reports every GL message; a driver
    // that has no debug contexts gives a plain one (the mode then checks glGetError).
    const bool debug            = GLDebug::isEnabled();
    // EGL reads pairs of name and value until a name is EGL_NONE. Without debug the list therefore
    // ends after the profile mask, and the EGL_TRUE that follows is not read.
    EGLint     contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                   3,
                                   EGL_CONTEXT_MINOR_VERSION,
                                   3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                               debug ? EGL_CONTEXT_OPENGL_DEBUG : EGL_NONE,
                                   EGL_TRUE,
                                   EGL_NONE};
    EGLContext ctx              = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if(ctx == EGL_NO_CONTEXT && debug)
    {
        SNOTICE << "HeadlessWindow::init: no OpenGL debug context; making a plain one." << std::endl;
        // Index 6 holds the name of the debug attribute; ending the list there still asks for
        // version 3.3 and the same profile.
        contextAttribs[6] = EGL_NONE;
        ctx               = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    }
    if(ctx == EGL_NO_CONTEXT)
    {
        SWARNING << "HeadlessWindow::init: no OpenGL 3.3 compatibility context (error 0x" << std::hex << eglGetError()
                 << std::dec << ")." << std::endl;
        _failed = true;
        return false;
    }
    _display = dpy;
    _config  = config;
    _context = ctx;
    return true;
}

// Needs the display and config that createContext stored. A pbuffer cannot change its size, so
// going from 640 x 480 to 800 x 600 drops the old buffer with its image and makes a new one, which
// the caller must then make current.
bool HeadlessWindow::makeSurface()
{
    // EGL surfaces are made at least one pixel wide and high here, so a window without a size can
    // still have a current context: 0 x 480 becomes 1 x 480.
    const UInt32 w = getWidth() > 0 ? getWidth() : 1;
    const UInt32 h = getHeight() > 0 ? getHeight() : 1;
    if(_surface != nullptr && w == _surfaceWidth && h == _surfaceHeight)
        return true;
    EGLDisplay dpy = static_cast<EGLDisplay>(_display);
    if(_surface != nullptr)
    {
        // EGL puts off destroying a surface that is still current, so it is released first.
        if(eglGetCurrentSurface(EGL_DRAW) == static_cast<EGLSurface>(_surface))
            eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(dpy, static_cast<EGLSurface>(_surface));
        // Should the creation below fail, the null makes the next call try again even if the size
        // has not changed.
        _surface = nullptr;
    }
    const EGLint attribs[] = {EGL_WIDTH, static_cast<EGLint>(w), EGL_HEIGHT, static_cast<EGLint>(h), EGL_NONE};
    EGLSurface   surface   = eglCreatePbufferSurface(dpy, static_cast<EGLConfig>(_config), attribs);
    if(surface == EGL_NO_SURFACE)
    {
        SWARNING << "HeadlessWindow: no off-screen buffer of " << w << " x " << h << " (error 0x" << std::hex
                 << eglGetError() << std::dec << ")." << std::endl;
        return false;
    }
    _surface       = surface;
    _surfaceWidth  = w;
    _surfaceHeight = h;
    return true;
}

void HeadlessWindow::init(GLInitFunctor oFunc)
{
    if(!createContext() || !makeSurface())
        return;
    if(!eglMakeCurrent(static_cast<EGLDisplay>(_display), static_cast<EGLSurface>(_surface),
                       static_cast<EGLSurface>(_surface), static_cast<EGLContext>(_context)))
    {
        SWARNING << "HeadlessWindow::init: the context cannot be made current." << std::endl;
        return;
    }
    // The buffer was just matched to the window's size, so no resize is left to handle.
    setResizePending(false);
    Inherited::init(oFunc);
}

void HeadlessWindow::activate()
{
    if(_context == nullptr)
    {
        // init makes the context current itself, so nothing remains to be done after it.
        init();
        return;
    }
    if(!makeSurface())
        return;
    eglMakeCurrent(static_cast<EGLDisplay>(_display), static_cast<EGLSurface>(_surface),
                   static_cast<EGLSurface>(_surface), static_cast<EGLContext>(_context));
    setResizePending(false);
}

void HeadlessWindow::deactivate()
{
    if(_display != nullptr)
        eglMakeCurrent(static_cast<EGLDisplay>(_display), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool HeadlessWindow::swap()
{
    if(_context == nullptr)
        return false;
    // A pbuffer has no front buffer to exchange with; flushing hands the commands to the GL, and
    // the image stays in place for reading back.
    glFlush();
    return true;
}

// The base class goes first, while the context still exists. _display is kept, and the cleared
// handles let a second call destroy nothing and a later init make a new context.
void HeadlessWindow::terminate()
{
    Inherited::terminate();
    if(_display == nullptr)
        return;
    EGLDisplay dpy = static_cast<EGLDisplay>(_display);
    // Releases the context only if it is this window's own, so that another window's current
    // context stays bound.
    if(eglGetCurrentContext() == static_cast<EGLContext>(_context))
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if(_surface != nullptr)
        eglDestroySurface(dpy, static_cast<EGLSurface>(_surface));
    if(_context != nullptr)
        eglDestroyContext(dpy, static_cast<EGLContext>(_context));
    _surface       = nullptr;
    _context       = nullptr;
    _surfaceWidth  = 0;
    _surfaceHeight = 0;
}

} // namespace OSG
