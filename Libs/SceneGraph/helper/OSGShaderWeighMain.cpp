// OSGShaderWeigh: the helper process the GLSL front end runs in (OSGShaderWeighProcess.h),
// started by the scene-graph library when it weighs a shader program, not by hand.
#include "OSGShaderWeighProcess.h"

int main()
{
    return OSG::ShaderWeighProcess::serve(0, 1);
}
