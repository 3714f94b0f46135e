// The parts the scenes of stages are built of: what a stage draws over and the shortest
// post-processing stage that draws.
#pragma once

#include "OSGNode.h"
#include "OSGPostprocessingStage.h"

namespace OSGFuzz
{

// An unlit green quad filling the view.
OSG::NodeTransitPtr greenQuad();
// A post-processing stage of `passes` passes, each copying the scene's colour.
OSG::PostprocessingStageTransitPtr copyStage(OSG::UInt32 passes);

} // namespace OSGFuzz
