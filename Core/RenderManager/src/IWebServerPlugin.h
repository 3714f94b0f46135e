#pragma once
// The interface of a web-server plug-in, as far as the render pipelines call it. No such plug-in
// is part of the system; when one is installed, the colour-mapping pipeline finds it among the
// plug-in instances by dynamic_cast and streams the visible points to it.

#include "VyrExport.h"

#include <boost/uuid/uuid.hpp>

#include <string>

class VYR_INTERFACE IWebServerPlugin
{
public:
    virtual ~IWebServerPlugin() = default;
    // Hands the server a payload to deliver to its clients.
    virtual void sendData(const std::string& data) = 0;
};

// The class identifier of the web-server plug-in: 5a50371d-b2eb-4839-9084-779dd8d51665.
inline const boost::uuids::uuid& webServerPluginClassId()
{
    static const boost::uuids::uuid id = {
        {0x5a, 0x50, 0x37, 0x1d, 0xb2, 0xeb, 0x48, 0x39, 0x90, 0x84, 0x77, 0x9d, 0xd8, 0xd5, 0x16, 0x65}};
    return id;
}
