// The registration of the PLY reader plug-in class in its library.

#include "Cloudsip.h"
#include "PluginCreate.h"

namespace {

// 2bf25ea0-9aa6-4d00-878b-c1b76285c42b
const boost::uuids::uuid cloudsipId = {
    {0x2b, 0xf2, 0x5e, 0xa0, 0x9a, 0xa6, 0x4d, 0x00, 0x87, 0x8b, 0xc1, 0xb7, 0x62, 0x85, 0xc4, 0x2b}};

// The strings are constructed before the record, which copies them.
const std::string name = "PLYLoader";
const std::string description = "PLY Loader Plugin";
const std::string author = "Vyr developers";

// Hint 9999: created before the scene-file reader, so a ".ply" file comes here first.
PluginRegistration registration(name, &cloudsipId, &createPlugin<Cloudsip, &registration>, description, author, 1, true,
                                9999, nullptr);

} // namespace
