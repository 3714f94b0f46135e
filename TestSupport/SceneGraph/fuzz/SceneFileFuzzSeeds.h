// Seed scenes of the scene-file fuzzing: small scenes of the library's own types that
// reach every kind of field the native formats store.
#pragma once

#include "OSGNode.h"

#include <vector>

namespace OSGFuzz
{

std::vector<OSG::NodeRecPtr> makeSeedScenes();

} // namespace OSGFuzz
