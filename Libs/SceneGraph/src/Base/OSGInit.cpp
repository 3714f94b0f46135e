/*
 * Brings the scene-graph system up and down and runs the functions registered for both moments.
 * osgInit and osgExit step GlobalSystemState through Startup, Running and Shutdown. Both function
 * lists keep their entries, so osgInit called again after osgExit runs the same init functions
 * again.
 */
#include "OSGInit.h"

#include "OSGLog.h"
#include "OSGSharedObjectHandler.h"
#include "OSGSystemState.h"
#include "OSGTypeSystemHooks.h"

#include <string>
#include <vector>

namespace OSG
{

namespace
{
std::vector<InitFuncF>& postFactoryInitFunctions()
{
    // A local static is built on first use, so functions can be registered from static
    // initialisers of other source files, whatever their order.
    static std::vector<InitFuncF> functions;
    return functions;
}

std::vector<ExitFuncF>& preFactoryExitFunctions()
{
    static std::vector<ExitFuncF> functions;
    return functions;
}
} // namespace

void addPostFactoryInitFunction(InitFuncF func)
{
    postFactoryInitFunctions().push_back(std::move(func));
}

void addPreFactoryExitFunction(ExitFuncF func)
{
    preFactoryExitFunctions().push_back(std::move(func));
}

bool osgInit(Int32, Char8**)
{
    if(GlobalSystemState == Running)
        return true;
    GlobalSystemState = Startup;
    osgLog();

    bool ok = buildPendingTypes();
    if(!ok)
        SWARNING << "osgInit: some container types could not be built." << std::endl;
    for(InitFuncF& func : postFactoryInitFunctions())
    {
        // An empty std::function is skipped, since calling it would throw. A failure only lowers
        // the result; the remaining functions still run.
        if(func && !func())
        {
            SWARNING << "osgInit: an init function failed." << std::endl;
            ok = false;
        }
    }
    GlobalSystemState = Running;
    return ok;
}

bool osgExit()
{
    if(GlobalSystemState != Running)
        return false;
    GlobalSystemState = Shutdown;

    bool                    ok        = true;
    std::vector<ExitFuncF>& functions = preFactoryExitFunctions();
    // Reverse order of registration (A, B, C runs as C, B, A), so an exit function can rely on
    // what was registered before it.
    for(auto it = functions.rbegin(); it != functions.rend(); ++it)
    {
        if(*it && !(*it)())
            ok = false;
    }
    terminateTypes();
    return ok;
}

bool preloadSharedObject(const Char8* szName)
{
    if(szName == nullptr || *szName == '\0')
        return false;
    std::string name(szName);
    if(name.compare(0, 3, "lib") == 0)
        name.erase(0, 3);
    const std::string suffix = ".so";
    if(name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    if(name == "OSGImageFileIO" || name == "OSGFileIO")
        return true;

    std::string file = szName;
    if(file.find('/') == std::string::npos && file.find(".so") == std::string::npos)
        file = "lib" + file + ".so";
    return SharedObjectHandler::the()->getSharedObject(file.c_str()) != nullptr;
}

} // namespace OSG
