/*
 * Registers a plug-in that adds no behaviour of its own: its constructor and destructor do nothing
 * beyond what the two base classes do.
 */
#include "Stubkit.h"

#include "PluginCreate.h"

namespace {

// 21af4033-3c42-4224-8a53-a9f5df2cee79
const boost::uuids::uuid stubkitId = {
    {0x21, 0xaf, 0x40, 0x33, 0x3c, 0x42, 0x42, 0x24, 0x8a, 0x53, 0xa9, 0xf5, 0xdf, 0x2c, 0xee, 0x79}};

// Created after every other plug-in (band "UNDEF").
PluginRegistration registration("Stubkit", &stubkitId, &createPlugin<Stubkit, &registration>, "TemplateDescription",
                                "TemplateAuthor", 1, true, 2147483647, nullptr);

} // namespace

// The bases are constructed in the order the class lists them, so QtInteraction is ready before
// Plugin.
Stubkit::Stubkit(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
    : QtInteraction()
    , Plugin(registration, kernel, info)
{}

Stubkit::~Stubkit() = default;
