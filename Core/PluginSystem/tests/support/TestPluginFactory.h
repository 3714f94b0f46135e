#pragma once
// The factory of a test plug-in class, bound to the class's registration record at compile time, so
// a test plug-in library registers a class in one statement:
//
//     PluginRegistration probe("Probe", &probeId, &createTestPlugin<Probe, &probe>, "description", "tests",
//                              1, true, 10000, nullptr);

#include "PluginCreate.h"
#include "PluginRegistration.h"

template <class PluginClass, const PluginRegistration* registration>
IPlugin* createTestPlugin(IKernel* kernel, PluginInstanceInfo* info)
{
    return createPluginInstance<PluginClass>(registration, kernel, info);
}
