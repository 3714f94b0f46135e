// A scene read from a file, used the way a viewer uses it: sized, picked, and drawn on a
// small headless window when one can be made. Shared by the fuzz targets and their
// in-test runs, so every scene a reader accepts goes through all three.
#pragma once

#include "OSGNode.h"

namespace OSGFuzz
{

// The bytes of render targets a frame of a read scene may take. The render action's default is
// half the machine's memory; the fuzzer's process may have 2 GB in all (scripts/fuzz.sh), and a
// test drawing the same scenes shares the machine with others.
constexpr OSG::UInt64 SceneUseTargetBytes = OSG::UInt64(512) << 20;

// Makes the window, camera and actions once (they live until the process ends); false
// when no headless OpenGL context can be made, and scenes are then sized and picked only.
bool prepareSceneUse();

// Commits the changes, then sizes, picks and draws `root` (null is ignored).
void useScene(OSG::Node* root);

} // namespace OSGFuzz
