// A plug-in library built for another plug-in runtime: its entry points report version 2.

#include "Plugin.h"
#include "PluginCreate.h"
#include "PluginRegistration.h"

#include "ITestProbe.h"

namespace {

class Mismatch : public Plugin
{
public:
    using Plugin::Plugin;
};

IPlugin* createMismatch(IKernel* kernel, PluginInstanceInfo* info);
const boost::uuids::uuid mismatchId = VYR_TEST_UUID(0xc1);
PluginRegistration mismatch("Mismatch", &mismatchId, &createMismatch, "mismatch", "tests", 1, true, 1, nullptr);
IPlugin* createMismatch(IKernel* kernel, PluginInstanceInfo* info)
{
    return createPluginInstance<Mismatch>(&mismatch, kernel, info);
}

} // namespace
