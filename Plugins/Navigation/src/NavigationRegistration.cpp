// The navigation plug-in library: one registration, the class TrackballNavigation.

#include "PluginCreate.h"
#include "TrackballNavigation.h"

namespace {

// Created after the viewers (band "APP"), so it is destroyed before them.
PluginRegistration registration("Navigation", &TrackballNavigation::classId(),
                                &createPlugin<TrackballNavigation, &registration>,
                                "Trackball navigation in RenderViews; frames the scene on every view reset.",
                                "Vyr developers", 1, true, 1000000, nullptr);

} // namespace
