#pragma once
// The interface of every plug-in object as the host sees it. Further interfaces of a plug-in
// (IQtInteraction, viewers, readers, ...) are found from it by dynamic_cast, so this and every
// such interface is marked VYR_INTERFACE to share its type identity across libraries.

#include "VyrExport.h"

#include <boost/uuid/uuid.hpp>

class PluginRegistration;
class PluginInstanceInfo;

class VYR_INTERFACE IPlugin
{
public:
    virtual const PluginRegistration* getRegistration() const = 0;
    virtual const PluginInstanceInfo* getInstanceInfo() const = 0;
    // The part of the object that implements the interface with this class identifier, or null.
    virtual void* queryInterface(const boost::uuids::uuid& interfaceId) = 0;
    virtual ~IPlugin() = default;
    // Deletes the object with its own library's code.
    virtual void destroy() = 0;
};

// IPlugin::destroy for a pointer that may be null.
inline void destroyPlugin(IPlugin* plugin)
{
    if (plugin)
        plugin->destroy();
}
