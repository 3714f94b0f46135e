#pragma once
// The two entry points every program and plug-in library exports (undecorated names), looked
// up by the host after loading a library.

#include "VyrExport.h"

class PluginRegistry;

// The version of the plug-in runtime the host accepts.
#ifndef VYR_PLUGIN_RUNTIME_VERSION
#define VYR_PLUGIN_RUNTIME_VERSION 1
#endif

#define VYR_PLUGIN_REGISTRY_ENTRY "getRegistry_3436544362436345"
#define VYR_PLUGIN_RUNTIME_ENTRY "getRuntimeInfo_3436544362436345"

// The library's registry of plug-in classes: created on first call, kept for the process.
VYR_EXPORT_C PluginRegistry* getRegistry_3436544362436345();
// The plug-in runtime version of the library.
VYR_EXPORT_C int getRuntimeInfo_3436544362436345();

using GetRegistryFunction = PluginRegistry* (*)();
using GetRuntimeInfoFunction = int (*)();
