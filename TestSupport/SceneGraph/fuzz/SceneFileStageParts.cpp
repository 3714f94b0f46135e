/*
 * Builds the backdrop and the copying stage as fresh objects for each call, returned through
 * transit pointers, so the caller has to take them over.
 */
#include "SceneFileStageParts.h"

#include "GLTestScenes.h"

namespace OSGFuzz
{

using namespace OSG;

namespace
{

// The shortest programs that draw: the copy of the scene's colour.
const char* const PassVertex   = "void main(){gl_Position=ftransform();gl_TexCoord[0]=gl_MultiTexCoord0;}";
const char* const PassFragment = "uniform sampler2D PostSceneColorTex;"
                                 "void main(){gl_FragColor=texture2D(PostSceneColorTex,gl_TexCoord[0].st);}";

} // namespace

NodeTransitPtr greenQuad()
{
    return OSGTest::makeUnlitQuad(Color3f(0.f, 1.f, 0.f), -1.f, -1.f, 1.f, 1.f);
}

PostprocessingStageTransitPtr copyStage(UInt32 passes)
{
    PostprocessingStageTransitPtr stage = PostprocessingStage::create();
    // Each round adds the same pair of programs; with `passes` at 0 the stage comes back without a
    // pass.
    for(UInt32 i = 0; i < passes; ++i)
        stage->addPass(PassVertex, PassFragment, Vec2f(1.f, 1.f));
    return stage;
}

} // namespace OSGFuzz
