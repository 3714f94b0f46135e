// Scenes whose structure is valid but whose counts and nesting would make a frame's work
// unbounded without the bounds of fields (OSGFieldBounds.h), stages and light engines
// (Action::MaxStageNesting, Action::MaxLightEngineRuns) and the rate limit of a traversal's
// warnings (TraversalWarnings): a loop-count field of a stage-library stage at its largest
// value, a post-processing stage with thousands of passes, stages nested a thousand deep,
// lights nested in a chain that share one shadow-map engine, and very many nodes without a
// core. Seeds of the fuzzing (in sizes that fit its inputs) and cases of the hostile-file
// drawing test (in full size).
#pragma once

#include "OSGNode.h"

#include <vector>

namespace OSGFuzz
{

// A splatting stage (its programs read from `shaderFolder`) whose maxIterations is the
// largest Int32, over a few points and a green quad.
OSG::NodeTransitPtr stageLoopScene(const std::string& shaderFolder);
// A post-processing stage of `passes` valid passes over a green quad.
OSG::NodeTransitPtr manyPassesScene(OSG::UInt32 passes);
// `depth` post-processing stages, each the only child of the one before, over a green quad.
OSG::NodeTransitPtr deepStagesScene(OSG::UInt32 depth);
// `count` directional lights, each the only child of the one before, sharing one shadow-map
// engine, over a green quad.
OSG::NodeTransitPtr nestedShadowLightsScene(OSG::UInt32 count);
// A group of `count` nodes without a core beside a green quad.
OSG::NodeTransitPtr corelessNodesScene(OSG::UInt32 count);

// One scene of each kind, in sizes that fit the fuzzer's inputs.
std::vector<OSG::NodeRecPtr> makeBoundHostileScenes();

// Scenes with the stage library's cores (stages with their programs' folder, chunks,
// groups), seeds of the fuzzing.
std::vector<OSG::NodeRecPtr> makeStageLibrarySeedScenes();

} // namespace OSGFuzz
