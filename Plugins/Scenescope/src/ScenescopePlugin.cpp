// The viewer plug-in library: one registration, the class Scenescope, with the viewer's options.

#include "PluginCreate.h"
#include "Scenescope.h"
#include "ViewerOptions.h"

namespace {

// 223fb851-8523-11b1-560f-61c2463f6d29
const boost::uuids::uuid scenescopeId = {
    {0x22, 0x3f, 0xb8, 0x51, 0x85, 0x23, 0x11, 0xb1, 0x56, 0x0f, 0x61, 0xc2, 0x46, 0x3f, 0x6d, 0x29}};

boost::program_options::options_description viewerOptions(viewerOptionsCaption);
[[maybe_unused]] const bool viewerOptionsMade = (createViewerOptions(viewerOptions), true);

PluginRegistration registration("Scenescope", &scenescopeId, &createPlugin<Scenescope, &registration>,
                                "OpenSG Scene Viewer Plugin", "Vyr developers", 1, true, 100000, &viewerOptions);

} // namespace
