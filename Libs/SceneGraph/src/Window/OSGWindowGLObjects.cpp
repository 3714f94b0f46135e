// GL objects of containers, created lazily in each window's context.
#include "OSGWindow.h"

#include "OSGGLDebug.h"
#include "OSGLog.h"
#include "OSGWindowRegistry.h"

namespace OSG
{

UInt32 Window::registerGLObject(GLObjectFunctor functor, GLObjectDestroyFunctor destroy, UInt32 num)
{
    return WindowRegistry::the().registerGLObject(std::move(functor), std::move(destroy), num);
}

// Compares what this window last saw with the registry's counters and calls the functor only if
// something changed. The window's context must be current, as the functor issues GL calls.
void Window::validateGLObject(UInt32 osgId, DrawEnv* env, UInt64 options)
{
    WindowRegistry& registry = WindowRegistry::the();
    if(osgId == 0 || osgId >= registry.getNumGLObjects())
    {
        SWARNING << "Window::validateGLObject: unknown object id " << osgId << "." << std::endl;
        return;
    }
    WindowRegistry::GLObjectRecord& record = registry.glObject(osgId);
    if(!record.functor)
        return; // its container is gone
    if(_glObjects.size() <= osgId)
        _glObjects.resize(osgId + 1);
    GLObjectState& state = _glObjects[osgId];
    if(env == nullptr)
        env = _pDrawEnv;
    // The strongest need wins. If both counters moved since the last call, the functor runs once
    // with reinitialize, and the refresh counts as done too.
    GLObjectStatusE mode = initialized;
    if(!state.valid)
        mode = initialize;
    else if(state.reinitSeen != record.reinitCount)
        mode = reinitialize;
    else if(state.refreshSeen != record.refreshCount)
        mode = needrefresh;
    if(mode == initialized)
        return;
    // Recorded before the functor runs: a nested validation of the same id then returns at once,
    // and a refresh requested meanwhile is still seen next time. The functor may also grow
    // _glObjects through setGLObjectId, after which the reference state would dangle.
    state.valid       = true;
    state.reinitSeen  = record.reinitCount;
    state.refreshSeen = record.refreshCount;
    // Copy: the functor may register further objects and move the registry's storage.
    GLObjectFunctor functor = record.functor;
    GLDebug::Scope  scope("GL object update");
    functor(env, osgId, mode, options);
}

bool Window::isGLObjectUpToDate(UInt32 osgId) const
{
    WindowRegistry& registry = WindowRegistry::the();
    if(osgId == 0 || osgId >= registry.getNumGLObjects() || osgId >= _glObjects.size())
        return false;
    const GLObjectState&                  state  = _glObjects[osgId];
    const WindowRegistry::GLObjectRecord& record = registry.glObject(osgId);
    return state.valid && state.reinitSeen == record.reinitCount && state.refreshSeen == record.refreshCount;
}

// Makes no GL call. The counter is shared, so each window holding the object finds its own copy
// out of date at its next validation.
void Window::refreshGLObject(UInt32 osgId)
{
    WindowRegistry& registry = WindowRegistry::the();
    if(osgId != 0 && osgId < registry.getNumGLObjects())
        ++registry.glObject(osgId).refreshCount;
}

void Window::reinitializeGLObject(UInt32 osgId)
{
    WindowRegistry& registry = WindowRegistry::the();
    if(osgId != 0 && osgId < registry.getNumGLObjects())
        ++registry.glObject(osgId).reinitCount;
}

// Dropping the functors stops further validation at once, but GL names can only be deleted with
// their context current. The deletion is therefore queued per window. With osgId 5 and num 2,
// objects 5 and 6 lose their functors and one entry (5, 2) is queued.
void Window::destroyGLObject(UInt32 osgId, UInt32 num)
{
    WindowRegistry& registry = WindowRegistry::the();
    if(osgId == 0 || osgId >= registry.getNumGLObjects())
        return;
    for(UInt32 id = osgId; id < osgId + num && id < registry.getNumGLObjects(); ++id)
        registry.glObject(id).functor = GLObjectFunctor();
    for(Window* win : registry.windows())
    {
        // A table that does not reach osgId means this window never held the object, so nothing is
        // queued.
        if(win->_glObjects.size() > osgId)
            win->_pendingDestroys.emplace_back(osgId, num);
    }
}

void Window::releaseGLObject(UInt32 osgId, UInt32 num)
{
    WindowRegistry& registry = WindowRegistry::the();
    if(osgId == 0 || osgId >= registry.getNumGLObjects())
        return;
    // Deleted as for a container that is gone, but the functor stays: the state the frame resets
    // makes the next validation an initialisation.
    for(Window* win : registry.windows())
    {
        if(win->_glObjects.size() > osgId)
            win->_pendingDestroys.emplace_back(osgId, num);
    }
}

// Counts windows holding the object even if their copy is out of date.
UInt32 Window::getNumGLObjectHolders(UInt32 osgId)
{
    UInt32 holders = 0;
    for(const Window* win : WindowRegistry::the().windows())
    {
        if(win->getGLObjectStatus(osgId) == initialized)
            ++holders;
    }
    return holders;
}

UInt32 Window::getGLObjectId(UInt32 osgId) const
{
    return osgId < _glObjects.size() ? _glObjects[osgId].glId : 0;
}

void Window::setGLObjectId(UInt32 osgId, UInt32 glId)
{
    if(osgId == 0 || osgId >= WindowRegistry::the().getNumGLObjects())
        return;
    if(_glObjects.size() <= osgId)
        _glObjects.resize(osgId + 1);
    // An id set by a functor for a further object of its group holds a GL object too.
    _glObjects[osgId].glId  = glId;
    _glObjects[osgId].valid = true;
}

// Reports only whether the object exists here, as initialized or notused. Whether it is current is
// answered by isGLObjectUpToDate.
Window::GLObjectStatusE Window::getGLObjectStatus(UInt32 osgId) const
{
    return (osgId < _glObjects.size() && _glObjects[osgId].valid) ? initialized : notused;
}

// Drops the records and queued deletions without any GL call, so ids from the previous context are
// not deleted in a new one.
void Window::forgetGLObjects()
{
    _glObjects.clear();
    _pendingDestroys.clear();
}

} // namespace OSG
