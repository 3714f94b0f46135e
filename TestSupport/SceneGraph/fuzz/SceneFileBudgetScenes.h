// Scenes in which every field stays within its bound while what they make a frame do together
// does not: stages of many passes many times over, statistics foregrounds at their maxima,
// float render targets of many attachments, sibling HDR and splatting stages at their largest
// loop counts, stages nested to their bound. Only the render action's frame budget
// (OSGFrameBudget.h) keeps a frame of them small. Seeds of the fuzzing (in sizes that fit its
// inputs), cases of the hostile-file drawing test, and in full size the cases of the test that
// draws them under limits of memory and time (tests/FrameBudgetLimits).
#pragma once

#include "OSGNode.h"

#include <string>
#include <vector>

namespace OSGFuzz
{

// `count` sibling post-processing stages of `passes` valid passes each, over a green quad.
OSG::NodeTransitPtr manyStagesOfPassesScene(OSG::UInt32 count, OSG::UInt32 passes);
// `count` statistics foregrounds of a stage over a green quad, each at its maxima (the most
// lines of the longest text, the largest font, formats of the largest width and precision).
OSG::NodeTransitPtr statisticsAtMaximaScene(OSG::UInt32 count);
// A stage over a green quad drawing into a frame-buffer object of `side` x `side` pixels with
// `attachments` float (GL_RGBA32F) render buffers.
OSG::NodeTransitPtr floatTargetsScene(OSG::UInt16 side, OSG::UInt32 attachments);
// `count` sibling HDR stages with the widest blur, each over a green quad.
OSG::NodeTransitPtr hdrSiblingsScene(OSG::UInt32 count, const std::string& shaderFolder);
// `count` sibling splatting stages with the most iterations, each over a few points.
OSG::NodeTransitPtr splatSiblingsScene(OSG::UInt32 count, const std::string& shaderFolder);
// `depth` post-processing stages of `passes` passes, each the only child of the one before,
// `width` times side by side.
OSG::NodeTransitPtr nestedStagesScene(OSG::UInt32 width, OSG::UInt32 depth, OSG::UInt32 passes);

// One scene of each kind (the stages reading the shipped programs), small enough for the
// fuzzer's inputs.
std::vector<OSG::NodeRecPtr> makeFrameBudgetSeedScenes();

} // namespace OSGFuzz
