// What a stage of this library does when the window refused a program of its own passes for good
// (it does not compile or link, or its trial or the window refused it): such a pass, drawn with
// fixed function over the stage's region, would cover the scene with whatever that state gives (a
// black background, an empty view). The stage draws its children as a plain group instead.
#pragma once

#include "OSGStagesmithDef.h"

#include <string>
#include <utility>
#include <vector>

namespace OSG
{

class RenderAction;
class ShaderProgramChunk;
class Stage;

// A pass of the stage, named as its log line names it ("ambient pass"), and its program (null: a
// pass the stage does not draw now).
typedef std::pair<std::string, const ShaderProgramChunk*> StagePassProgram;

// Whether the action's window refused the program of one of `passes` for good. The first time for
// the stage (and again for another pass), the log says which pass and that the stage's children
// are drawn as a plain group.
OSG_STAGESMITH_DLLMAPPING bool passProgramRefused(const Stage* stage, RenderAction* action,
                                                  const std::vector<StagePassProgram>& passes);

} // namespace OSG
