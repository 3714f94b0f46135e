// OSGShaderWeigh: the helper process shader programs are tried in (OSGShaderTrialProcess.h),
// started by the scene-graph library when a window first compiles a program, not by hand:
//   OSGShaderWeigh [<the process id of the program that starts it>]
#include "OSGHelperProcess.h"
#include "OSGShaderTrialProcess.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    // The helper does not outlive the program that asks it, even one that crashed.
    const pid_t parent = argc > 1 ? pid_t(std::atol(argv[1])) : 0;
    if(!OSG::HelperProcess::endsWithParent(parent))
        return 0;
    return OSG::ShaderTrialProcess::serve(0, 1);
}
