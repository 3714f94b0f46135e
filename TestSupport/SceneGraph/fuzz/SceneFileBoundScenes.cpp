/*
 * Builds small node trees in memory whose cost when drawn lies in a loop count, a number of
 * passes, a depth or a number of nodes instead of in large data, and a second set that brings
 * particular cores and chunks into the seeds. The sized builders leave the size to their caller;
 * makeBoundHostileScenes picks those for the fuzzing. A builder holds its root in a counted
 * pointer while children go in, then returns a transit pointer, which the caller has to catch in a
 * NodeRecPtr.
 */
#include "SceneFileBoundScenes.h"

#include "GLTestScenes.h"
#include "SceneFileStageParts.h"
#include "TestNodes.h"

#include "OSGAutoSplatsStage.h"
#include "OSGBlendSeparateChunk.h"
#include "OSGColorLensStage.h"
#include "OSGDirectionalLight.h"
#include "OSGDMLightChunk.h"
#include "OSGForwardStage.h"
#include "OSGGBufferStage.h"
#include "OSGGroup.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGInvariantTransform.h"
#include "OSGLastVisibleTimeTrackingGroup.h"
#include "OSGName.h"
#include "OSGPerspectiveCamera.h"
#include "OSGPostprocessingStage.h"
#include "OSGShaderShadowMapEngine.h"
#include "OSGSimpleMaterial.h"
#include "OSGTransform.h"

#include <limits>

namespace OSGFuzz
{

using namespace OSG;
using OSGTest::makeNamedGroup;
using OSGTest::makeNode;

namespace
{

// Makes 16 points in a 4 by 4 grid: i % 4 gives the column and the integer division i / 4 the row,
// so i = 6 lands at x = -0.5 + 0.2 = -0.3 and y = -0.5 + 0.1 = -0.4.
NodeTransitPtr fewPoints()
{
    std::vector<Pnt3f> at;
    for(int i = 0; i < 16; ++i)
        at.push_back(Pnt3f(-0.5f + 0.1f * float(i % 4), -0.5f + 0.1f * float(i / 4), 0.1f));
    GeometryRecPtr geo = OSGTest::makePrimitiveGeo(GL_POINTS, at);
    return NodeTransitPtr(makeNode(geo, "points").get());
}

} // namespace

NodeTransitPtr stageLoopScene(const std::string& shaderFolder)
{
    AutoSplatsStageRecPtr stage = AutoSplatsStage::create();
    stage->setShaderPath(shaderFolder);
    stage->setMaxIterations(std::numeric_limits<Int32>::max());
    setName(stage, "endless splatting");
    NodeRecPtr node = makeNode(stage, "splatting");
    node->addChild(NodeRecPtr(fewPoints()));
    node->addChild(NodeRecPtr(greenQuad()));
    // The transit pointer takes its own reference before the local one is released at the return,
    // so the tree is held throughout.
    return NodeTransitPtr(node.get());
}

NodeTransitPtr manyPassesScene(UInt32 passes)
{
    PostprocessingStageRecPtr stage = copyStage(passes);
    setName(stage, "many passes");
    NodeRecPtr node = makeNode(stage, "post-processing");
    node->addChild(NodeRecPtr(greenQuad()));
    return NodeTransitPtr(node.get());
}

NodeTransitPtr deepStagesScene(UInt32 depth)
{
    NodeRecPtr root = makeNamedGroup("deep stages");
    NodeRecPtr at   = root;
    for(UInt32 i = 0; i < depth; ++i)
    {
        // The third argument is the parent, so each round hangs a one-pass stage below the last
        // and the next line steps down to it. A depth of 2 gives root, stage, stage, quad; a depth
        // of 0 puts the quad right under the root.
        NodeRecPtr stage = makeNode(PostprocessingStageRecPtr(copyStage(1)), nullptr, at);
        at               = stage;
    }
    at->addChild(NodeRecPtr(greenQuad()));
    return NodeTransitPtr(root.get());
}

NodeTransitPtr nestedShadowLightsScene(UInt32 count)
{
    NodeRecPtr      root   = makeNamedGroup("nested shadow lights");
    TransformRecPtr pose   = Transform::create();
    NodeRecPtr      beacon = makeNode(pose, "light beacon", root);

    // Made once, outside the loop: an engine per light would remove the sharing that this scene is
    // about.
    ShaderShadowMapEngineRecPtr engine = ShaderShadowMapEngine::create();
    NodeRecPtr                  at     = root;
    for(UInt32 i = 0; i < count; ++i)
    {
        DirectionalLightRecPtr light = DirectionalLight::create();
        light->setDirection(Vec3f(0.f, 0.f, 1.f));
        light->setBeacon(beacon);
        light->setLightEngine(engine);
        // Each light becomes the parent of the next, so the quad at the end lies below all of
        // them; lights side by side would not enclose one another.
        at = makeNode(light, nullptr, at);
    }
    at->addChild(NodeRecPtr(greenQuad()));
    return NodeTransitPtr(root.get());
}

NodeTransitPtr corelessNodesScene(UInt32 count)
{
    NodeRecPtr root  = makeNamedGroup("core-less nodes");
    NodeRecPtr empty = makeNamedGroup("empty nodes", root);
    for(UInt32 i = 0; i < count; ++i)
        empty->addChild(NodeRecPtr(Node::create()));
    root->addChild(NodeRecPtr(greenQuad()));
    return NodeTransitPtr(root.get());
}

std::vector<NodeRecPtr> makeBoundHostileScenes()
{
    // The order matters: SceneFileFuzzSeedWriter names its files by position in the joined list,
    // so an insertion here shifts the names of the seeds after it.
    std::vector<NodeRecPtr> scenes;
    scenes.push_back(NodeRecPtr(stageLoopScene(VYR_SHADER_DIR)));
    // Past each bound, and below the fuzzer's 64 KiB inputs in both formats.
    scenes.push_back(NodeRecPtr(manyPassesScene(200)));
    scenes.push_back(NodeRecPtr(deepStagesScene(100)));
    scenes.push_back(NodeRecPtr(nestedShadowLightsScene(24)));
    scenes.push_back(NodeRecPtr(corelessNodesScene(400)));
    return scenes;
}

std::vector<NodeRecPtr> makeStageLibrarySeedScenes()
{
    const std::string       shaders = VYR_SHADER_DIR;
    std::vector<NodeRecPtr> scenes;

    // A forward stage with its own camera, an invariant transform and a time-tracking group.
    {
        NodeRecPtr              root   = makeNamedGroup("FILE_ROOT");
        NodeRecPtr              beacon = makeNode(TransformRecPtr(Transform::create()), "camera beacon", root);
        PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
        camera->setBeacon(beacon);
        ForwardStageRecPtr forward = ForwardStage::create();
        forward->setCamera(camera);
        NodeRecPtr stage     = makeNode(forward, "forward", root);
        NodeRecPtr invariant = makeNode(InvariantTransformRecPtr(InvariantTransform::create()), "invariant", stage);
        NodeRecPtr tracked =
            makeNode(LastVisibleTimeTrackingGroupRecPtr(LastVisibleTimeTrackingGroup::create()), "tracked", invariant);
        NodeRecPtr quad = greenQuad();
        auto*      geo  = static_cast<Geometry*>(quad->getCore());
        // Neither cast is checked at run time: they need greenQuad to give a node whose core is a
        // Geometry with a SimpleMaterial. The raw pointers are good only while `quad` holds the
        // node.
        auto*      look = static_cast<SimpleMaterial*>(geo->getMaterial());
        look->addChunk(BlendSeparateChunkRecPtr(BlendSeparateChunk::create()));
        look->addChunk(DMLightChunkRecPtr(DMLightChunk::create()));
        // The quad goes to the innermost node, so a traversal reaches it only through the forward
        // stage, the invariant transform and the tracking group.
        tracked->addChild(quad);
        scenes.push_back(root);
    }
    // The splatting stage over points, with its programs' folder.
    {
        AutoSplatsStageRecPtr splats = AutoSplatsStage::create();
        splats->setShaderPath(shaders);
        NodeRecPtr node = makeNode(splats, "splats");
        node->addChild(NodeRecPtr(fewPoints()));
        scenes.push_back(node);
    }
    // Post-processing with two passes, and an HDR stage, nested.
    {
        NodeRecPtr                       post = makeNode(PostprocessingStageRecPtr(copyStage(2)), "post");
        HDRWithPostprocessingStageRecPtr hdr  = HDRWithPostprocessingStage::create();
        hdr->setShaderPath(shaders);
        NodeRecPtr inner = makeNode(hdr, "hdr", post);
        inner->addChild(NodeRecPtr(greenQuad()));
        scenes.push_back(post);
    }
    // A G-buffer stage and a colour lens with their targets.
    {
        NodeRecPtr         root    = makeNamedGroup("targets");
        GBufferStageRecPtr gbuffer = GBufferStage::create();
        gbuffer->initDefaultShaderProgramWithPath(shaders);
        gbuffer->addRenderTarget("COLOR", "", 0);
        NodeRecPtr gnode = makeNode(gbuffer, "g-buffer", root);
        gnode->addChild(NodeRecPtr(greenQuad()));
        ColorLensStageRecPtr lens = ColorLensStage::create();
        lens->setDefaultShaderProgramPath(shaders);
        lens->addRenderTarget(ColorLensStage::RenderTarget::create("COLOR", "", 0));
        NodeRecPtr lnode = makeNode(lens, "lens", root);
        // A second quad, since a node has one parent: adding the first one here would take it from
        // the G-buffer stage.
        lnode->addChild(NodeRecPtr(greenQuad()));
        scenes.push_back(root);
    }
    return scenes;
}

} // namespace OSGFuzz
