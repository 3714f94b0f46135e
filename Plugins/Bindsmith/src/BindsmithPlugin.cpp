// The input-configuration plug-in library: one registration, the class HI::Bindsmith.

#include "Bindsmith.h"
#include "PluginCreate.h"

namespace {

// Created after every other plug-in (band "UNDEF"), so its first page lists the viewers' mappers.
PluginRegistration registration("Bindsmith", &HI::Bindsmith::classId(), &createPlugin<HI::Bindsmith, &registration>,
                                "A plugin to manage the UI of all registered InputMappers", "Vyr developers", 1, true,
                                2147483647, nullptr);

} // namespace
