/*
 * Checks the programs of a stage's passes against the action's window and reports the first one
 * refused, so the stage can fall back to drawing its children.
 */
#include "OSGStagePassPrograms.h"

#include "OSGLog.h"
#include "OSGName.h"
#include "OSGRenderAction.h"
#include "OSGShaderProgramChunk.h"
#include "OSGStage.h"

namespace OSG
{

bool passProgramRefused(const Stage* stage, RenderAction* action, const std::vector<StagePassProgram>& passes)
{
    Window* window = action != nullptr ? action->getWindow() : nullptr;
    for(const StagePassProgram& pass : passes)
    {
        // A null program counts as not refused and is skipped.
        if(pass.second == nullptr || !pass.second->isRefusedIn(window))
            continue;
        // The program's own refusal was logged when it was built, with its reason.
        warnOncePer(stage, "Stage.passProgramRefused",
                    "Stage: the program of the " + pass.first + " of the " + describeForLog(stage) +
                        " is refused (see above); its picture is not shown, its children are drawn as a plain "
                        "group.");
        // The search ends at the first refused pass, so a second refused one is not logged in the
        // same call.
        return true;
    }
    return false;
}

} // namespace OSG
