#pragma once
// The body of a plug-in class's factory: creates the object without letting an exception
// leave the library; null when it cannot be made.

#include "Logger.h"

#include <exception>
#include <new>

class IKernel;
class IPlugin;
class PluginInstanceInfo;
class PluginRegistration;

template <class PluginClass>
IPlugin* createPluginInstance(const PluginRegistration* registration, IKernel* kernel, PluginInstanceInfo* info)
{
    try {
        PluginClass* plugin = new (std::nothrow) PluginClass(registration, kernel, info);
        return plugin ? static_cast<IPlugin*>(plugin) : nullptr;
    } catch (const std::exception& e) {
        VLOG_ERROR << "Plugin construction failed: " << e.what();
    } catch (...) {
        VLOG_ERROR << "Plugin construction failed.";
    }
    return nullptr;
}
