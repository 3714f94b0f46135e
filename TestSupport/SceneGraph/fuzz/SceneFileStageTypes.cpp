// Part of the fuzz target only: a use of the stage library, so the program loads it and its
// types are registered (the scene files the fuzzing reads hold stage-library cores).
#include "OSGAutoSplatsStage.h"

namespace
{
[[maybe_unused]] const bool stageLibraryLoaded = OSG::AutoSplatsStage::getClassType().getName().size() > 0;
} // namespace
