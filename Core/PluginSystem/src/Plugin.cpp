#include "Plugin.h"

#include "IKernel.h"
#include "Logger.h"
#include "PluginRegistration.h"

#include <sstream>

namespace {

std::string instanceName(const PluginRegistration* registration, const PluginInstanceInfo* info, const void* self)
{
    const std::string given = info ? info->getName() : std::string();
    if (!given.empty())
        return given;
    std::ostringstream name;
    name << (registration ? registration->name : std::string()) << "_" << self;
    return name.str();
}

} // namespace

Plugin::Plugin(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
    : m_kernel(kernel)
    , m_registration(registration)
    , m_instanceInfo(instanceName(registration, info, static_cast<const void*>(this)))
    , m_moduleTag("[" + (registration ? registration->name : std::string()) + "]")
{
    // The first plug-in object of a library installs the host's logger and the tag for the
    // whole library; later ones change nothing.
    if (m_kernel)
        Logger::PrivateUtil::getLogger(m_kernel->getLogger());
    Logger::PrivateUtil::getModuleName(m_moduleTag.c_str());
}

Plugin::~Plugin() = default;

void* Plugin::queryInterface(const boost::uuids::uuid&)
{
    return nullptr;
}

void Plugin::destroy()
{
    delete this;
}
