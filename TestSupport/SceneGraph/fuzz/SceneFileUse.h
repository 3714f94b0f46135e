// A scene read from a file, used the way a viewer uses it: sized, picked, and drawn on a
// small headless window when one can be made. Shared by the fuzz targets and their
// in-test runs, so every scene a reader accepts goes through all three.
#pragma once

#include "OSGNode.h"

namespace OSGFuzz
{

// Makes the window, camera and actions once (they live until the process ends); false
// when no headless OpenGL context can be made, and scenes are then sized and picked only.
bool prepareSceneUse();

// Commits the changes, then sizes, picks and draws `root` (null is ignored).
void useScene(OSG::Node* root);

} // namespace OSGFuzz
