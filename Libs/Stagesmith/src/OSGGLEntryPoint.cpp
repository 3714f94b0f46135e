/*
 * Looks up a GL function first through its registered id, then by name from the context, choosing
 * the core name when the context's version is high enough.
 */
#include "OSGGLEntryPoint.h"

#include "OSGLog.h"

#include <set>
#include <string>

namespace OSG
{

Window::GLExtensionFunction resolveGLEntryPoint(Window* win, const GLEntryPoint& entry)
{
    if(win == nullptr)
        return nullptr;
    Window::GLExtensionFunction func = nullptr;
    if(*entry.functionId != Window::invalidFunctionID)
        func = win->getFunctionNoCheck(*entry.functionId);
    if(func == nullptr)
        func = win->getProcAddress(win->getGLVersion() >= entry.coreVersion ? entry.coreName : entry.name);
    if(func == nullptr)
    {
        // Rendering runs on one thread.
        static std::set<std::string> reported;
        // The set is keyed by the registered name and shared by all windows, so a second window
        // lacking the same function logs nothing.
        if(reported.insert(entry.name).second)
        {
            SWARNING << "resolveGLEntryPoint: " << entry.name << " is not available in this context; "
                     << "the call is left out." << std::endl;
        }
    }
    return func;
}

} // namespace OSG
