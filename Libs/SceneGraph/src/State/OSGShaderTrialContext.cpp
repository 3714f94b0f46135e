/*
 * Describes the OpenGL or OpenGL ES context current in a window's process, and makes a context of
 * the same driver, off the screen, from that description. describeCurrent() fills a Description
 * through EGL or GLX; makeCurrent() takes one, opens the same device or X display, picks the
 * closest configuration and makes a context current with a 4 x 4 pbuffer. What was made is held in
 * one static Made, which useWindowBuffer() and isCurrent() read, so makeCurrent() has to come
 * before useWindowBuffer(). Afterwards useWindowBuffer() swaps pbuffers of a window's bits and
 * size under that context. prepareDriver() stands apart from this state and only gets a driver
 * loaded. Failures come back as false, for the most part with a reason in `why`.
 */
#include "OSGShaderTrialContext.h"

#include "OSGGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace OSG
{

namespace ShaderTrialContext
{

namespace
{

// Null becomes an empty string: glGetString returns null when it fails, and a std::string must not
// be built from null.
std::string text(const GLubyte* value)
{
    return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string();
}

std::string text(const char* value)
{
    return value != nullptr ? std::string(value) : std::string();
}

// What the current context's driver names itself, its version and profile.
void readDriver(Description& description)
{
    // These calls ask the context current on this thread, so one has to be current here. The
    // caller must also have set `api`, which decides below what else is asked.
    description.vendor   = text(glGetString(GL_VENDOR));
    description.renderer = text(glGetString(GL_RENDERER));
    description.version  = text(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    // "OpenGL ES 3.2 Mesa ..." or "4.5 (Compatibility Profile) Mesa ...".
    const std::string& version = description.version;
    // Starting at the first digit skips a prefix such as "OpenGL ES ", so "OpenGL ES 3.2 Mesa"
    // gives 3 and 2, and "4.5 (Compatibility Profile)" gives 4 and 5. Without a digit the version
    // stays 0.0.
    const std::size_t  digits  = version.find_first_of("0123456789");
    if(digits != std::string::npos)
        std::sscanf(version.c_str() + digits, "%d.%d", &major, &minor);
    description.major   = major;
    description.minor   = minor;
    // Zero stands for "not told". The profile mask exists from OpenGL 3.2 and the flags from 3.0,
    // and asking an older context for them raises a GL error. A 3.1 context therefore has its
    // flags read but keeps profile 0; for OpenGL ES both stay 0.
    description.profile = 0;
    description.flags   = 0;
    if(description.api == OpenGL && (major > 3 || (major == 3 && minor >= 2)))
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &description.profile);
    if(description.api == OpenGL && major >= 3)
        glGetIntegerv(GL_CONTEXT_FLAGS, &description.flags);
}

// The flags a context is asked for with, of those the description holds.
bool forwardCompatible(const Description& description)
{
    return (description.flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0;
}

bool debug(const Description& description)
{
    return (description.flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0;
}

// Whether the context made is the one wanted; why not when it is not.
bool sameDriver(const Description& wanted, Description made, std::string& why)
{
    // readDriver() needs the API before it can run, and a fresh Description does not have it, so
    // it is taken from the wanted one.
    made.api = wanted.api;
    readDriver(made);
    // The strings must match exactly, so another release of the same driver already counts as
    // different. Flags and buffer bits are not compared: a configuration with other bits does not
    // fail the match.
    if(made.vendor == wanted.vendor && made.renderer == wanted.renderer && made.version == wanted.version &&
       made.major == wanted.major && made.minor == wanted.minor && made.profile == wanted.profile)
        return true;
    // By now the new context is current and recorded in made(), so isCurrent() can hold although
    // this returns false. The caller has to go by the return value.
    why = "its context is " + made.name() + ", the window's " + wanted.name();
    return false;
}

// The helper's context, once made, the buffer it was made current with, and the buffers of a
// window's kind made for it, by their bits.
struct Made
{
    // Egl or Glx once a context is made; it decides which of the handles below are used.
    UInt8         kind       = 0;
    EGLDisplay    eglDisplay = EGL_NO_DISPLAY;
    EGLContext    eglContext = EGL_NO_CONTEXT;
    EGLConfig     eglConfig  = nullptr;
    // True when the EGL context was made without a configuration, so that pbuffers of other
    // configurations can be made current with it.
    bool          anyConfig  = false;
    Display*      glxDisplay = nullptr;
    GLXContext    glxContext = nullptr;
    GLXFBConfig   glxConfig  = nullptr;
    unsigned long main       = 0; // an EGL surface (or none) or a pbuffer, of 4 x 4 pixels
    // The buffers of each bits and use made for trials, and their sizes.
    struct Buffer
    {
        // Holds either an EGLSurface cast to an integer or the X id of a GLX pbuffer. 0 means no
        // buffer, which fits EGL_NO_SURFACE, a null handle.
        unsigned long handle = 0;
        Int32         width  = 0;
        Int32         height = 0;
    };
    // The key is the seven bit counts and then the caller's `use`, so two uses with the same bits
    // keep separate buffers.
    std::map<std::tuple<int, int, int, int, int, int, int, int>, Buffer> buffers;
};

Made& made()
{
    // One instance for the whole process, built on the first call. The context and its main buffer
    // are not destroyed by the code here.
    static Made m;
    return m;
}

// The default use of 0 is the one the main buffer is filed under by makeEgl() and makeGlx().
std::tuple<int, int, int, int, int, int, int, int> keyOf(const BufferBits& b, int use = 0)
{
    return {b.red, b.green, b.blue, b.alpha, b.depth, b.stencil, b.samples, use};
}

// The bits of a configuration, each read by `get` with its index: red, green, blue, alpha, depth,
// stencil, samples.
template <class Get> BufferBits bitsOf(Get get)
{
    BufferBits   bits;
    // The order here has to match EglBitNames and GlxBitNames, since the index alone ties them
    // together: index 4 is the depth here and EGL_DEPTH_SIZE or GLX_DEPTH_SIZE there. A change to
    // one needs the same change to the others.
    Int32* const each[7] = {&bits.red, &bits.green, &bits.blue, &bits.alpha, &bits.depth, &bits.stencil, &bits.samples};
    for(int i = 0; i < 7; ++i)
        *each[i] = get(i);
    return bits;
}

const EGLint EglBitNames[7] = {EGL_RED_SIZE,   EGL_GREEN_SIZE,   EGL_BLUE_SIZE, EGL_ALPHA_SIZE,
                               EGL_DEPTH_SIZE, EGL_STENCIL_SIZE, EGL_SAMPLES};
const int    GlxBitNames[7] = {GLX_RED_SIZE,   GLX_GREEN_SIZE,   GLX_BLUE_SIZE, GLX_ALPHA_SIZE,
                               GLX_DEPTH_SIZE, GLX_STENCIL_SIZE, GLX_SAMPLES};

BufferBits eglBits(EGLDisplay display, EGLConfig config)
{
    return bitsOf([&](int i) {
        // A query that fails leaves the 0, so the attribute reads as having no bits.
        EGLint value = 0;
        eglGetConfigAttrib(display, config, EglBitNames[i], &value);
        return Int32(value);
    });
}

BufferBits glxBits(Display* display, GLXFBConfig config)
{
    return bitsOf([&](int i) {
        int value = 0;
        glXGetFBConfigAttrib(display, config, GlxBitNames[i], &value);
        return Int32(value);
    });
}

// EGL: the extension functions, looked up once.
struct EglDevices
{
    // These come from EGL extensions that an EGL library may lack, in which case the pointer can
    // be null. The callers test the pointers before using them.
    PFNEGLQUERYDEVICESEXTPROC queryDevices =
        reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    PFNEGLQUERYDEVICESTRINGEXTPROC queryDeviceString =
        reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    PFNEGLQUERYDISPLAYATTRIBEXTPROC queryDisplayAttrib =
        reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(eglGetProcAddress("eglQueryDisplayAttribEXT"));
};

const EglDevices& eglDevices()
{
    static const EglDevices functions;
    return functions;
}

// Empty both when the function is missing and when the device has no such string. The second case
// matters: a device without a DRM file is recognised by that empty result.
std::string deviceString(EGLDeviceEXT device, EGLint name)
{
    const PFNEGLQUERYDEVICESTRINGEXTPROC query = eglDevices().queryDeviceString;
    return query != nullptr ? text(query(device, name)) : std::string();
}

// The configurations of `display` that make pbuffers for `renderable`, of at least `bits`, in the
// order EGL ranks them for a program that asks for these bits (a window's own configuration is
// the first of them with these bits exactly, as a program that asked for them got it).
std::vector<EGLConfig> eglPbufferConfigs(EGLDisplay display, EGLint renderable, const BufferBits& bits)
{
    // EGL treats the sizes and samples as minimums. Asking for depth 24 and stencil 0 can also
    // return a configuration with depth 24 and stencil 8, so callers that need the exact bits
    // compare them again with eglBits().
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, renderable,    EGL_RED_SIZE,
                             bits.red,         EGL_GREEN_SIZE,  bits.green,          EGL_BLUE_SIZE, bits.blue,
                             EGL_ALPHA_SIZE,   bits.alpha,      EGL_DEPTH_SIZE,      bits.depth,    EGL_STENCIL_SIZE,
                             bits.stencil,     EGL_SAMPLES,     bits.samples,        EGL_NONE};
    EGLint       count    = 0;
    // The first call, without an array, only counts; the second fills the array and writes the
    // number it really stored to `count`, to which the vector is then cut.
    eglChooseConfig(display, wanted, nullptr, 0, &count);
    std::vector<EGLConfig> configs(static_cast<std::size_t>(std::max(count, 0)));
    if(count <= 0 || !eglChooseConfig(display, wanted, configs.data(), count, &count))
        return {};
    configs.resize(static_cast<std::size_t>(count));
    return configs;
}

bool describeEgl(Description& description, std::string& why)
{
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLContext context = eglGetCurrentContext();
    description.kind         = Egl;
    // Desktop OpenGL is assumed if the query fails, and anything other than OpenGL ES is taken as
    // OpenGL.
    EGLint type              = EGL_OPENGL_API;
    eglQueryContext(display, context, EGL_CONTEXT_CLIENT_TYPE, &type);
    description.api  = type == EGL_OPENGL_ES_API ? OpenGLES : OpenGL;
    EGLAttrib device = 0;
    // The device is required because makeEgl() finds its display through it, not through the
    // window system.
    if(eglDevices().queryDisplayAttrib == nullptr || !eglDevices().queryDisplayAttrib(display, EGL_DEVICE_EXT, &device))
    {
        why = "the window's EGL display does not tell its device";
        return false;
    }
    // Both strings are kept because the file may be empty, for example for a software renderer;
    // makeEgl() then matches on the extensions.
    description.deviceFile       = deviceString(reinterpret_cast<EGLDeviceEXT>(device), EGL_DRM_DEVICE_FILE_EXT);
    description.deviceExtensions = deviceString(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS);
    // The window's buffer's configuration, where it draws into one.
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint           id      = 0;
    // A context can be current without a surface. The window's bits and configuration then keep
    // the defaults of the Description.
    if(surface != EGL_NO_SURFACE && eglQuerySurface(display, surface, EGL_CONFIG_ID, &id))
    {
        // With EGL_CONFIG_ID given, EGL ignores the other attributes and their defaults, so
        // exactly the surface's configuration comes back or none.
        const EGLint wanted[] = {EGL_CONFIG_ID, id, EGL_NONE};
        EGLConfig    config   = nullptr;
        EGLint       count    = 0;
        if(eglChooseConfig(display, wanted, &config, 1, &count) && count == 1)
        {
            description.windowBits   = eglBits(display, config);
            description.windowConfig = id;
        }
    }
    // Comes after `api` is set, which readDriver() relies on.
    readDriver(description);
    return true;
}

bool makeEgl(const Description& wanted, std::string& why)
{
    const EglDevices& egl   = eglDevices();
    EGLint            count = 0;
    // Asking with no room and a null array yields the number of devices only.
    if(egl.queryDevices == nullptr || egl.queryDeviceString == nullptr || !egl.queryDevices(0, nullptr, &count) ||
       count <= 0)
    {
        why = "EGL lists no devices";
        return false;
    }
    std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
    egl.queryDevices(count, devices.data(), &count);
    EGLDeviceEXT device = nullptr;
    for(EGLint i = 0; i < count && device == nullptr; ++i)
    {
        // A device file, when the window's device has one, decides alone. Without it, a device
        // matches if it has no file either and its extension string is the same. The loop stops at
        // the first match, so of several alike the first listed is used.
        const bool same = wanted.deviceFile.empty()
                              ? deviceString(devices[i], EGL_DRM_DEVICE_FILE_EXT).empty() &&
                                    deviceString(devices[i], EGL_EXTENSIONS) == wanted.deviceExtensions
                              : deviceString(devices[i], EGL_DRM_DEVICE_FILE_EXT) == wanted.deviceFile;
        if(same)
            device = devices[i];
    }
    if(device == nullptr)
    {
        why = "EGL lists no device like the window's (" +
              (wanted.deviceFile.empty() ? wanted.deviceExtensions : wanted.deviceFile) + ")";
        return false;
    }
    // A display on the device itself needs no window system, so this works without a connection to
    // the window's server.
    const EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
    EGLint           major = 0, minor = 0;
    // eglBindAPI sets what kind of context eglCreateContext makes on this thread. EGL starts with
    // OpenGL ES, so without this call a desktop context could not be had.
    if(display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) ||
       !eglBindAPI(wanted.api == OpenGLES ? EGL_OPENGL_ES_API : EGL_OPENGL_API))
    {
        why = "no EGL display on the window's device";
        return false;
    }
    const EGLint renderable =
        wanted.api == OpenGLES ? (wanted.major >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT) : EGL_OPENGL_BIT;
    // If nothing offers at least the window's bits, the search is repeated with minimums of 0,
    // which accepts a configuration of lesser bits. The context can then still be made, though
    // window buffers of those bits may not be.
    std::vector<EGLConfig> configs = eglPbufferConfigs(display, renderable, wanted.windowBits);
    if(configs.empty())
        configs = eglPbufferConfigs(display, renderable, BufferBits{0, 0, 0, 0, 0, 0, 0});
    if(configs.empty())
    {
        why = "no EGL configuration with an off-screen buffer on the window's device";
        return false;
    }
    // The window's configuration where the device has it (of its identity, else the first of its
    // bits), else any.
    EGLConfig config = configs.front();
    bool      same   = false;
    // The first configuration with the window's exact bits is taken, and only the window's own id
    // can replace it. With ids 5 and 9 both of these bits and a window of id 9, 5 is taken first,
    // then 9, and the loop ends; with a window of id 12, 5 stays.
    for(const EGLConfig c : configs)
    {
        EGLint id = 0;
        eglGetConfigAttrib(display, c, EGL_CONFIG_ID, &id);
        if(eglBits(display, c) == wanted.windowBits && (!same || id == wanted.windowConfig))
        {
            config = c;
            same   = true;
            if(id == wanted.windowConfig)
                break;
        }
    }
    std::vector<EGLint> attributes = {EGL_CONTEXT_MAJOR_VERSION, wanted.major, EGL_CONTEXT_MINOR_VERSION, wanted.minor};
    // Profile 0 means that the window's context told none, so none is asked for.
    if(wanted.api == OpenGL && wanted.profile != 0)
        attributes.insert(attributes.end(), {EGL_CONTEXT_OPENGL_PROFILE_MASK, wanted.profile});
    if(wanted.api == OpenGL && forwardCompatible(wanted))
        attributes.insert(attributes.end(), {EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE, EGL_TRUE});
    if(debug(wanted))
        attributes.insert(attributes.end(), {EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE});
    // A context older than 3.0 is asked for as the driver's default.
    if(wanted.api == OpenGL && wanted.major < 3)
        attributes.clear();
    // EGL reads the list up to EGL_NONE. It is added after the clear above, so that the list for
    // an old context is just this terminator.
    attributes.push_back(EGL_NONE);
    // A context of no configuration takes the buffers of any (a window's kind of each bits).
    const char* const extensions = eglQueryString(display, EGL_EXTENSIONS);
    const bool        anyConfig  = extensions != nullptr && std::strstr(extensions, "EGL_KHR_no_config_context");
    // Sharing is off (EGL_NO_CONTEXT). The pbuffer below still needs a real configuration, which
    // is why `config` is chosen even when the context goes without one.
    const EGLContext  context =
        eglCreateContext(display, anyConfig ? EGL_NO_CONFIG_KHR : config, EGL_NO_CONTEXT, attributes.data());
    if(context == EGL_NO_CONTEXT)
    {
        why = "the window's device makes no context of " + wanted.name();
        return false;
    }
    const EGLint     size[]  = {EGL_WIDTH, 4, EGL_HEIGHT, 4, EGL_NONE};
    const EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    if(surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context))
    {
        why = "its EGL context cannot be made current";
        return false;
    }
    // Stored only once the context is current, so a failure further up leaves made() as it was.
    Made& m                                    = made();
    m.kind                                     = Egl;
    m.eglDisplay                               = display;
    m.eglContext                               = context;
    m.eglConfig                                = config;
    m.anyConfig                                = anyConfig;
    m.main                                     = reinterpret_cast<unsigned long>(surface);
    // Filed under its real bits, which can differ from the window's, so a request for these bits
    // at 4 x 4 and use 0 is met without a new buffer.
    m.buffers[keyOf(eglBits(display, config))] = {m.main, 4, 4};
    Description ours;
    ours.kind = Egl;
    return sameDriver(wanted, ours, why);
}

bool describeGlx(Description& description, std::string& why)
{
    Display* const display = glXGetCurrentDisplay();
    if(display == nullptr)
    {
        why = "the window's GLX context has no display";
        return false;
    }
    description.kind    = Glx;
    description.api     = OpenGL;
    // The name of the X display lets makeGlx() open its own connection to the same server.
    description.display = text(DisplayString(display));
    // The window's configuration.
    unsigned int id = 0;
    // `id` stays 0 if the drawable tells no configuration, and the lookup below is then skipped.
    glXQueryDrawable(display, glXGetCurrentDrawable(), GLX_FBCONFIG_ID, &id);
    const int    wanted[] = {GLX_FBCONFIG_ID, int(id), None};
    int          count    = 0;
    GLXFBConfig* config   = id != 0 ? glXChooseFBConfig(display, DefaultScreen(display), wanted, &count) : nullptr;
    if(config != nullptr && count > 0)
    {
        description.windowBits   = glxBits(display, config[0]);
        description.windowConfig = int(id);
    }
    // glXChooseFBConfig allocates the array and the caller has to release it with XFree.
    if(config != nullptr)
        XFree(config);
    readDriver(description);
    return true;
}

// An X error while the helper makes its context or its buffers (a context the server refuses) is
// told, not the end of the helper, as Xlib's own handler would have it.
int xErrors = 0;

int noteXError(Display*, XErrorEvent*)
{
    // Counted and not just flagged, so that a caller can compare the count before and after its
    // own requests. Xlib ignores the value returned.
    ++xErrors;
    return 0;
}

unsigned long glxPbuffer(Display* display, GLXFBConfig config, int width = 4, int height = 4)
{
    const int        size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    const int        errors = xErrors;
    const GLXPbuffer buffer = glXCreatePbuffer(display, config, size);
    // X requests are sent without waiting, and the id of the pbuffer is chosen on the client's
    // side, so it looks valid even if the server refuses. XSync waits until an error has arrived,
    // and only the unchanged count shows that the buffer exists.
    XSync(display, False);
    return xErrors == errors ? buffer : 0;
}

bool makeGlx(const Description& wanted, std::string& why)
{
    Display* const display = XOpenDisplay(wanted.display.c_str());
    if(display == nullptr)
    {
        why = "the window's X display \"" + wanted.display + "\" cannot be opened";
        return false;
    }
    // The handler holds for the whole process and stays installed; glxPbuffer() and
    // makeCurrentWith() depend on it to count errors later on. It has to be set before the first
    // request that may be refused.
    XSetErrorHandler(noteXError);
    const int    configWanted[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int          configs        = 0;
    GLXFBConfig* list           = glXChooseFBConfig(display, DefaultScreen(display), configWanted, &configs);
    if(list == nullptr || configs < 1)
    {
        why = "the window's X display offers no GLX configuration with an off-screen buffer";
        return false;
    }
    // A context draws into buffers of its own configuration: the window's where the display has it
    // for buffers off the screen (of its identity, else the first of its bits).
    GLXFBConfig config = list[0];
    bool        same   = false;
    // Chosen as in makeEgl(): exact bits first, the window's own id before others. The list is not
    // narrowed by bits, so without an exact match the first entry that GLX returned is used.
    for(int i = 0; i < configs; ++i)
    {
        int id = 0;
        glXGetFBConfigAttrib(display, list[i], GLX_FBCONFIG_ID, &id);
        if(glxBits(display, list[i]) == wanted.windowBits && (!same || id == wanted.windowConfig))
        {
            config = list[i];
            same   = true;
            if(id == wanted.windowConfig)
                break;
        }
    }
    // Only the array is released; the configuration handle copied out of it stays valid.
    XFree(list);
    const auto create = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    GLXContext context = nullptr;
    // A version, profile or flags can only be asked for through the extension function. A window's
    // context of 2.1, or a missing function, takes the older call, which lets the driver choose
    // the version; sameDriver() then tells whether it fits.
    if(wanted.major >= 3 && create != nullptr)
    {
        std::vector<int> attributes = {GLX_CONTEXT_MAJOR_VERSION_ARB, wanted.major, GLX_CONTEXT_MINOR_VERSION_ARB,
                                       wanted.minor};
        if(wanted.profile != 0)
            attributes.insert(attributes.end(), {GLX_CONTEXT_PROFILE_MASK_ARB, wanted.profile});
        int flags = 0;
        if(forwardCompatible(wanted))
            flags |= GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB;
        if(debug(wanted))
            flags |= GLX_CONTEXT_DEBUG_BIT_ARB;
        if(flags != 0)
            attributes.insert(attributes.end(), {GLX_CONTEXT_FLAGS_ARB, flags});
        attributes.push_back(None);
        context = create(display, config, nullptr, True, attributes.data());
    }
    else
        context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    // A refusal by the server arrives as an X error, perhaps beside a context that is not null.
    // After waiting for it, an error counted so far keeps the pbuffer from being asked for and
    // ends in the failure below.
    XSync(display, False);
    const unsigned long buffer = context != nullptr && xErrors == 0 ? glxPbuffer(display, config) : 0;
    if(context == nullptr || buffer == 0 || xErrors > 0)
    {
        why = "the window's X display makes no context of " + wanted.name();
        return false;
    }
    if(!glXMakeContextCurrent(display, buffer, buffer, context))
    {
        why = "its GLX context cannot be made current";
        return false;
    }
    Made& m                                    = made();
    m.kind                                     = Glx;
    m.glxDisplay                               = display;
    m.glxContext                               = context;
    m.glxConfig                                = config;
    m.main                                     = buffer;
    m.buffers[keyOf(glxBits(display, config))] = {buffer, 4, 4};
    Description ours;
    ours.kind = Glx;
    return sameDriver(wanted, ours, why);
}

// A buffer of a window's kind with `bits` of `width` x `height` pixels, 0 when none can be had.
unsigned long makeBuffer(const BufferBits& bits, Int32 width, Int32 height)
{
    Made& m = made();
    if(m.kind == Egl)
    {
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        // The context's own configuration, else (a context of one configuration takes the buffers
        // of that one only) any of these bits.
        if(eglBits(m.eglDisplay, m.eglConfig) == bits)
        {
            // A failed creation gives EGL_NO_SURFACE, which becomes the 0 that stands for no
            // buffer.
            const EGLSurface surface = eglCreatePbufferSurface(m.eglDisplay, m.eglConfig, size);
            return reinterpret_cast<unsigned long>(surface);
        }
        if(!m.anyConfig)
            return 0;
        for(const EGLConfig config : eglPbufferConfigs(m.eglDisplay, EGL_OPENGL_BIT, bits))
        {
            // The list holds configurations of at least these bits, so larger ones are passed
            // over. The first exact one decides, even if its surface cannot be made.
            if(eglBits(m.eglDisplay, config) == bits)
                return reinterpret_cast<unsigned long>(eglCreatePbufferSurface(m.eglDisplay, config, size));
        }
        return 0;
    }
    // A GLX context takes the drawables of its own configuration only: one of other bits is not
    // made (the trial draws into frame-buffer objects then).
    if(m.kind == Glx && glxBits(m.glxDisplay, m.glxConfig) == bits)
        return glxPbuffer(m.glxDisplay, m.glxConfig, width, height);
    return 0;
}

void letGo(unsigned long buffer)
{
    const Made& m = made();
    // The main buffer is what the context falls back to in useWindowBuffer(), so it has to outlive
    // the others.
    if(buffer == 0 || buffer == m.main)
        return;
    if(m.kind == Egl)
        eglDestroySurface(m.eglDisplay, reinterpret_cast<EGLSurface>(buffer));
    else if(m.kind == Glx)
    {
        glXDestroyPbuffer(m.glxDisplay, buffer);
        // Waits here so that an error from the destruction is counted now and not blamed on the
        // next request that compares counts.
        XSync(m.glxDisplay, False);
    }
}

bool makeCurrentWith(unsigned long buffer)
{
    const Made& m = made();
    if(m.kind == Egl)
    {
        const EGLSurface surface = reinterpret_cast<EGLSurface>(buffer);
        return eglMakeCurrent(m.eglDisplay, surface, surface, m.eglContext) == EGL_TRUE;
    }
    // GLX can report success while the server still sends an error, so both the return value and
    // the count have to agree.
    const int  errors  = xErrors;
    const bool current = glXMakeContextCurrent(m.glxDisplay, buffer, buffer, m.glxContext) == True;
    XSync(m.glxDisplay, False);
    return current && xErrors == errors;
}

} // namespace

bool useWindowBuffer(const BufferBits& bits, Int32 width, Int32 height, int use)
{
    Made&         m      = made();
    // An unknown key adds an empty entry with handle 0, which the next test treats as a buffer
    // still to be made. The reference stays valid, since nothing below alters the map itself.
    Made::Buffer& buffer = m.buffers[keyOf(bits, use)];
    // One buffer is kept for a key, at its latest size: asking for 800 x 600 and then 640 x 480
    // with the same bits and use replaces the first. An entry whose creation failed has handle 0
    // and is tried again on the next call.
    if(buffer.handle == 0 || buffer.width != width || buffer.height != height)
    {
        // The one drawn into before goes, unless the context was made with it.
        makeCurrentWith(m.main);
        // The context has already moved to the main buffer, because a buffer that is still current
        // would not be freed until it is released. If this entry was the main buffer itself,
        // letGo() keeps it and only the entry is overwritten.
        letGo(buffer.handle);
        buffer = {makeBuffer(bits, width, height), width, height};
    }
    if(buffer.handle != 0 && makeCurrentWith(buffer.handle))
        return true;
    // The context stays current, with the buffer it was made with.
    makeCurrentWith(m.main);
    return false;
}

bool isCurrent()
{
    const Made& m = made();
    // The tests against null matter: without them, no context made and none current would compare
    // as equal and give true. The answer is for the calling thread.
    return m.kind == Egl ? eglGetCurrentContext() == m.eglContext && m.eglContext != EGL_NO_CONTEXT
                         : m.kind == Glx && glXGetCurrentContext() == m.glxContext && m.glxContext != nullptr;
}

std::string Description::key() const
{
    std::string key = std::to_string(kind) + ' ' + std::to_string(api) + ' ' + std::to_string(major) + '.' +
                      std::to_string(minor) + ' ' + std::to_string(profile) + ' ' + std::to_string(flags);
    // The separators keep neighbouring numbers apart: 1 then 12 and 11 then 2 would both read
    // "112" without them. The strings go on lines of their own since they contain spaces.
    for(const Int32 bits : {windowBits.red, windowBits.green, windowBits.blue, windowBits.alpha, windowBits.depth,
                            windowBits.stencil, windowBits.samples, windowConfig})
        key += ' ' + std::to_string(bits);
    for(const std::string* part : {&display, &deviceFile, &deviceExtensions, &vendor, &renderer, &version})
        key += '\n' + *part;
    return key;
}

std::string Description::name() const
{
    return "\"" + vendor + "\", \"" + renderer + "\", \"" + version + "\"";
}

const void* currentContext()
{
    // EGL is asked before GLX, the same order as in describeCurrent(), so both speak of the same
    // context. The result is null when neither has one, and serves only as an identity.
    const EGLContext egl = eglGetCurrentContext();
    if(egl != EGL_NO_CONTEXT)
        return egl;
    return glXGetCurrentContext();
}

bool describeCurrent(Description& description, std::string& why)
{
    // Cleared first so that nothing from an earlier use remains. After a failure the description
    // may be partly filled.
    description = Description();
    if(eglGetCurrentContext() != EGL_NO_CONTEXT)
        return describeEgl(description, why);
    if(glXGetCurrentContext() != nullptr)
        return describeGlx(description, why);
    why = "no EGL or GLX context is current";
    return false;
}

// Loads the driver by making a context without a window or a surface and destroying it again. It
// is never made current, so a context already current stays so, but the thread's EGL API is left
// set to OpenGL.
bool prepareDriver()
{
    // Without a display this asks for the client extensions, which tell whether the surfaceless
    // platform can be used at all. A null result means that the library does not list them.
    const char* const clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if(clientExtensions == nullptr || std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless") == nullptr)
        return false;
    const EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint           major = 0, minor = 0;
    if(display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API))
        return false;
    const char* const extensions = eglQueryString(display, EGL_EXTENSIONS);
    // No configuration is chosen here, so the context can only be made where EGL allows one
    // without.
    if(extensions == nullptr || std::strstr(extensions, "EGL_KHR_no_config_context") == nullptr)
        return false;
    const EGLint     attributes[] = {EGL_NONE};
    const EGLContext context      = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if(context == EGL_NO_CONTEXT)
        return false;
    // The display stays: the driver stays loaded with it.
    eglDestroyContext(display, context);
    return true;
}

bool makeCurrent(const Description& wanted, std::string& why)
{
    switch(wanted.kind)
    {
    case Egl:
        return makeEgl(wanted, why);
    case Glx:
        return makeGlx(wanted, why);
    default:
        why = "the window's context is neither EGL's nor GLX's";
        return false;
    }
}

} // namespace ShaderTrialContext

} // namespace OSG
