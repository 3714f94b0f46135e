#include "OSGWindow.h"

#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGGLDebug.h"
#include "OSGLog.h"
#include "OSGRenderActionBase.h"
#include "OSGShaderProgramChunkGL.h"
#include "OSGShaderTrial.h"
#include "OSGWindowRegistry.h"

namespace OSG
{

Window::Window() : _pDrawEnv(new DrawEnv), _glRead(false), _glVersion(0), _ignoreGeneration(0)
{
    _pDrawEnv->setWindow(this);
    WindowRegistry::the().addWindow(this);
}

Window::Window(const Window& source)
    : Inherited(source), _pDrawEnv(new DrawEnv), _glRead(false), _glVersion(0), _ignoreGeneration(0)
{
    _pDrawEnv->setWindow(this);
    WindowRegistry::the().addWindow(this);
    // A window made (not a type's prototype): the shader trial helper may start ahead of it.
    ShaderTrial::noteWindow();
}

Window::~Window()
{
    shaderWindowGone(this);
    WindowRegistry::the().subWindow(this);
    delete _pDrawEnv;
}

Viewport* Window::getPort(UInt32 portIndex) const
{
    return portIndex < _mfPort.size() ? _mfPort[portIndex] : nullptr;
}

void Window::addPort(Viewport* const port)
{
    insertPort(static_cast<UInt32>(_mfPort.size()), port);
}

void Window::insertPort(UInt32 portIndex, Viewport* const port)
{
    if(port == nullptr)
        return;
    ViewportRecPtr keep(port);
    // A viewport belongs to one window.
    if(Window* owner = dynamic_cast<Window*>(port->getParent()))
        owner->subPortByObj(port);
    if(portIndex > _mfPort.size())
        portIndex = static_cast<UInt32>(_mfPort.size());
    editSField(PortFieldMask);
    _mfPort.insert(portIndex, port);
}

void Window::replacePort(UInt32 portIndex, Viewport* const port)
{
    if(port == nullptr || portIndex >= _mfPort.size())
        return;
    ViewportRecPtr keep(port);
    if(Window* owner = dynamic_cast<Window*>(port->getParent()))
        owner->subPortByObj(port);
    if(portIndex >= _mfPort.size())
        return;
    editSField(PortFieldMask);
    _mfPort.replace(portIndex, port);
}

void Window::subPort(UInt32 portIndex)
{
    removeFromPort(portIndex);
}

void Window::subPortByObj(Viewport* const port)
{
    removeObjFromPort(port);
}

void Window::clearPorts()
{
    clearPort();
}

void Window::resize(int width, int height)
{
    if(width < 0)
        width = 0;
    if(height < 0)
        height = 0;
    if(width != getWidth() || height != getHeight())
    {
        setWidth(static_cast<UInt16>(width));
        setHeight(static_cast<UInt16>(height));
        setResizePending(true);
    }
}

void Window::init(GLInitFunctor oFunc)
{
    setupGL();
    // A window of a scene with shader programs has the trial helper started ahead of its first one.
    ShaderTrial::startAhead();
    if(oFunc)
        oFunc();
}

void Window::terminate()
{
    // The timing of its programs' draws holds query objects of the context that goes.
    shaderWindowGone(this);
    forgetGLObjects();
    _glRead = false;
}

void Window::frameInit()
{
    GLDebug::Scope scope("frame start", this);
    doFrameInit();
}

void Window::frameExit()
{
    // The draws of the frame's programs that queries time are finished and counted.
    shaderFrameEnded(this);
    // Shader programs the run's total refused in the frame, in one line.
    ShaderTrial::reportRefusals();
    // Errors the frame left behind, each code reported once per window so a steady
    // fault does not fill the log at the frame rate.
    for(GLenum err = glGetError(), i = 0; err != GL_NO_ERROR && i < 8; err = glGetError(), ++i)
    {
        if(_reportedErrors.insert(err).second)
            SWARNING << "Window::frameExit: OpenGL error 0x" << std::hex << err << std::dec
                     << " in a frame (reported once)." << std::endl;
    }
}

void Window::doFrameInit()
{
    if(!_glRead)
        setupGL();
    // Programs may have come since the window's start.
    ShaderTrial::startAhead();
    if(_pendingDestroys.empty())
        return;
    std::vector<std::pair<UInt32, UInt32>> pending;
    pending.swap(_pendingDestroys);
    for(const auto& entry : pending)
    {
        for(UInt32 id = entry.first; id < entry.first + entry.second; ++id)
        {
            if(id >= _glObjects.size() || !_glObjects[id].valid)
                continue;
            const Window::GLObjectDestroyFunctor& destroyFunctor = WindowRegistry::the().glObject(id).destroy;
            if(destroyFunctor)
                destroyFunctor(_pDrawEnv, _glObjects[id].glId, destroy);
            _glObjects[id] = GLObjectState();
        }
    }
}

void Window::render(RenderActionBase* action)
{
    activate();
    frameInit();
    renderAllViewports(action);
    // The frame's programs' draws are finished and charged before the swap: a driver without
    // drawing threads of its own (llvmpipe with LP_NUM_THREADS=0, softpipe) draws them in the
    // swap's flush, on this thread, where no program's timing would see them.
    shaderFrameEnded(this);
    swap();
    frameExit();
}

void Window::renderAllViewports(RenderActionBase* action)
{
    if(action == nullptr)
    {
        SWARNING << "Window::renderAllViewports: no action." << std::endl;
        return;
    }
    // A port may change the list while drawing (a stage adding a port is allowed to
    // take effect in the next frame).
    std::vector<ViewportUnrecPtr> ports(_mfPort.begin(), _mfPort.end());
    for(const ViewportUnrecPtr& port : ports)
    {
        if(port != nullptr && port->getEnabled())
            port->render(action);
    }
}

} // namespace OSG
