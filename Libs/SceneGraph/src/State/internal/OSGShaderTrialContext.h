// The context a shader program is tried on must be one of the window's own driver, version and
// profile: the calling program describes the context current on its thread, and the trial helper
// makes one as described (on X11 through the window's own display, on EGL on the window's own
// device) and checks that its driver names itself as the window's does.
#pragma once

#include "OSGBaseTypes.h"

#include <string>

namespace OSG
{

namespace ShaderTrialContext
{

enum Kind : UInt8
{
    Glx = 1,
    Egl = 2
};

enum Api : UInt8
{
    OpenGL   = 0,
    OpenGLES = 1
};

// The bits of a window's own buffers.
struct BufferBits
{
    Int32 red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 0, samples = 0;

    bool operator==(const BufferBits& other) const
    {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha &&
               depth == other.depth && stencil == other.stencil && samples == other.samples;
    }
};

struct Description
{
    UInt8 kind    = 0;
    UInt8 api     = OpenGL;
    Int32 major   = 0;
    Int32 minor   = 0;
    Int32 profile = 0; // GL_CONTEXT_PROFILE_MASK, 0 for a context older than 3.2
    Int32 flags   = 0; // GL_CONTEXT_FLAGS, 0 for a context older than 3.0
    // Glx: the X display's name.
    std::string display;
    // Egl: the device's DRM device file (empty for a device without one) and extensions (which
    // tell a software device).
    std::string deviceFile;
    std::string deviceExtensions;
    // The bits of the window's own buffers (its configuration's): the helper's context is made for a
    // buffer of these (a context takes the buffers of its configuration).
    BufferBits windowBits;
    // The identity of the window's configuration (EGL's or GLX's), 0 where not told: the helper
    // takes the one of that identity where its bits are the window's.
    Int32 windowConfig = 0;
    // What the driver names itself: GL_VENDOR, GL_RENDERER, GL_VERSION.
    std::string vendor;
    std::string renderer;
    std::string version;

    // Every field, for telling two descriptions apart.
    std::string key() const;
    // The driver and version, for messages.
    std::string name() const;
};

// The context current on the calling thread (its EGL or GLX handle), null when there is none.
const void* currentContext();

// The context current on the calling thread; false with why not when there is none, or when it
// cannot be told (a display that does not tell its device). It leaves no error behind.
OSG_SYSTEM_DLLMAPPING bool describeCurrent(Description& description, std::string& why);

// The helper's side, before it is told the window's context: loads the driver and makes a context
// of no window (EGL's surfaceless platform), which goes again; the driver stays loaded, for the
// window's kind of context where it is the same driver. False where that platform is missing.
// (The code a first program has the driver make is the context's own: a program drawn here
// would not spare the window's kind of context its own, and took longer than the rest.)
bool prepareDriver();

// The helper's side: makes a context as `wanted` describes and makes it current on the calling
// thread; false with why not, also when the driver it gets names itself otherwise.
OSG_SYSTEM_DLLMAPPING bool makeCurrent(const Description& wanted, std::string& why);

// The helper's side: makes a buffer of a window's kind (a pbuffer) with `bits`, `width` x `height`
// pixels, current with the context made (one made before for the same bits, use and size again;
// one of the same bits and use and another size is let go). `use` tells apart buffers kept side by
// side (a trial's bands and its whole viewport). False when none can be had, and the context stays
// current with the buffer it was made with.
bool useWindowBuffer(const BufferBits& bits, Int32 width, Int32 height, int use = 0);

// The helper's side: whether the context made is current on the calling thread.
bool isCurrent();

} // namespace ShaderTrialContext

} // namespace OSG
