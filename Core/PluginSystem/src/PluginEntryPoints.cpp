#include "PluginEntryPoints.h"

#include "PluginRegistry.h"

PluginRegistry* getRegistry_3436544362436345()
{
    // Never destroyed: the records in it live as long as their library, which is never unloaded.
    static PluginRegistry* registry = new PluginRegistry;
    return registry;
}

int getRuntimeInfo_3436544362436345()
{
    return VYR_PLUGIN_RUNTIME_VERSION;
}
