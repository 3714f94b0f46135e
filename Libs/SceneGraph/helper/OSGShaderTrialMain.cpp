// OSGShaderTrial: the helper process shader programs are tried in (OSGShaderTrialProcess.h),
// started by the scene-graph library when a program's text is set or a window first compiles a
// program, not by hand:
//   OSGShaderTrial [<the process id of the program that starts it> [prepare]]
// "prepare": started before any window told its context, it sets the driver up first.
#include "OSGHelperProcess.h"
#include "OSGShaderTrialProcess.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    // The helper does not outlive the program that asks it, even one that crashed.
    const pid_t parent = argc > 1 ? pid_t(std::atol(argv[1])) : 0;
    if(!OSG::HelperProcess::endsWithParent(parent))
        return 0;
    const bool prepare = argc > 2 && std::strcmp(argv[2], "prepare") == 0;
    const int  code    = OSG::ShaderTrialProcess::serve(0, 1, prepare);
    // What the driver started ends with the helper.
    OSG::HelperProcess::endDescendants();
    return code;
}
