// Test plug-in library whose instance registers an event handler with the host's event system
// while it lives, and logs when it is destroyed.

#include "EventHandler.h"
#include "IKernel.h"
#include "Logger.h"
#include "Plugin.h"
#include "PluginCreate.h"

#include "ITestProbe.h"

#include <memory>

namespace {

class BetaHandler : public EventHandler
{
public:
    using EventHandler::EventHandler;
    bool handleEvent(Event&) override { return false; }
};

class Beta : public Plugin
{
public:
    Beta(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
        : Plugin(registration, kernel, info)
    {
        if (kernel && kernel->getEventSystem())
            m_handler = std::make_unique<BetaHandler>(kernel->getEventSystem(), "BetaHandler", 16);
    }
    ~Beta() override { VLOG_INFO << "Beta instance " << getInstanceInfo()->getName() << " destroyed"; }

private:
    std::unique_ptr<BetaHandler> m_handler;
};

const boost::uuids::uuid betaId = VYR_TEST_UUID(0xb1);
PluginRegistration beta("Beta", &betaId, &createPlugin<Beta, &beta>, "beta", "tests", 1, true, 5, nullptr);

} // namespace
