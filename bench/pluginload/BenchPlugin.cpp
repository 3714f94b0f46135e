// One of the benchmark's plug-in libraries: one plug-in class, told apart by BENCH_INDEX.

#include "Plugin.h"
#include "PluginCreate.h"
#include "PluginRegistration.h"

#include <string>

namespace {

class BenchPlugin : public Plugin
{
public:
    using Plugin::Plugin;
};

IPlugin* createBenchPlugin(IKernel* kernel, PluginInstanceInfo* info);

const boost::uuids::uuid benchId = {
    {0xbe, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x80, 0x00, 0, 0, 0, 0, 0, BENCH_INDEX}};

PluginRegistration registration("BenchPlugin" + std::to_string(BENCH_INDEX), &benchId, &createBenchPlugin,
                                "benchmark plug-in", "bench", 1, true, 10000 + BENCH_INDEX, nullptr);

IPlugin* createBenchPlugin(IKernel* kernel, PluginInstanceInfo* info)
{
    return createPluginInstance<BenchPlugin>(&registration, kernel, info);
}

} // namespace
