// The benchmark's plug-in library, built once and copied 50 times: each copy takes its index
// from its own file name ("BenchPlugin<index>.so"), so every copy registers a class of its own.

#include "Plugin.h"
#include "PluginCreate.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class BenchPlugin : public Plugin
{
public:
    using Plugin::Plugin;
};

const char fileMarker = 0;

// The number in this library's file name; 0 when the name holds none.
int ownIndex()
{
    Dl_info info{};
    if (dladdr(&fileMarker, &info) == 0 || info.dli_fname == nullptr)
        return 0;
    const std::string path = info.dli_fname;
    const std::string::size_type digits = path.find_first_of("0123456789", path.rfind('/') + 1);
    return digits == std::string::npos ? 0 : std::atoi(path.c_str() + digits);
}

const int benchIndex = ownIndex();

const boost::uuids::uuid benchId = {{0xbe, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x80, 0x00, 0, 0, 0, 0,
                                     static_cast<std::uint8_t>(benchIndex >> 8),
                                     static_cast<std::uint8_t>(benchIndex)}};

PluginRegistration registration("BenchPlugin" + std::to_string(benchIndex), &benchId,
                                &createPlugin<BenchPlugin, &registration>, "benchmark plug-in", "bench", 1, true,
                                10000 + benchIndex, nullptr);

} // namespace
