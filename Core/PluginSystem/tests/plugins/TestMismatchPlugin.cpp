// A plug-in library built for another plug-in runtime: its entry points report version 2.

#include "Plugin.h"
#include "PluginCreate.h"

#include "ITestProbe.h"

namespace {

class Mismatch : public Plugin
{
public:
    using Plugin::Plugin;
};

const boost::uuids::uuid mismatchId = VYR_TEST_UUID(0xc1);
PluginRegistration mismatch("Mismatch", &mismatchId, &createPlugin<Mismatch, &mismatch>, "mismatch", "tests", 1, true,
                            1, nullptr);

} // namespace
