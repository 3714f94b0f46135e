// The selection plug-in library: one registration, the class Pickmark.

#include "Pickmark.h"
#include "PluginCreate.h"

namespace {

// Created after the viewers (band "APP"), so the host finds it when it asks for their input mappers.
PluginRegistration registration("Pickmark", &Pickmark::classId(), &createPlugin<Pickmark, &registration>,
                                "Provides selection by mouse picking in RenderViews.", "Vyr developers", 1, true,
                                1000000, nullptr);

} // namespace
