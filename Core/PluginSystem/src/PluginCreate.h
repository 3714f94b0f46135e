#pragma once
// The one way a plug-in library registers a plug-in class: its registration record, in one
// statement, with the factory bound to that record at compile time.
//
//     namespace {
//     const boost::uuids::uuid mineId = {{0x21, 0xaf, ...}};
//     PluginRegistration registration("Mine", &mineId, &createPlugin<Mine, &registration>, "description",
//                                     "author", 1, true, 10000, nullptr);
//     }

#include "Logger.h"
#include "PluginRegistration.h"

#include <exception>
#include <new>

class IKernel;
class IPlugin;
class PluginInstanceInfo;

// The factory of PluginClass: creates the object without letting an exception leave the
// library; null when it cannot be made.
template <class PluginClass, const PluginRegistration* registration>
IPlugin* createPlugin(IKernel* kernel, PluginInstanceInfo* info)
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
