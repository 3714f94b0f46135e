/*
 * Builds node trees whose drawing cost is a product of several moderate numbers, such as stages
 * times passes or pixels times attachments. The builders take those numbers as arguments, so the
 * same code serves small seeds and full-size cases; makeFrameBudgetSeedScenes picks the small
 * ones. passesStage is the shared building block of the sibling and the nested post-processing
 * scenes.
 */
#include "SceneFileBudgetScenes.h"

#include "GLTestScenes.h"
#include "SceneFileStageParts.h"
#include "TestNodes.h"

#include "OSGAutoSplatsStage.h"
#include "OSGFieldBounds.h"
#include "OSGFrameBufferObject.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGName.h"
#include "OSGPostprocessingStage.h"
#include "OSGRenderAction.h"
#include "OSGRenderBuffer.h"
#include "OSGSimpleStage.h"
#include "OSGSimpleStatisticsForeground.h"

namespace OSGFuzz
{

using namespace OSG;
using OSGTest::makeNamedGroup;
using OSGTest::makeNode;

namespace
{

NodeTransitPtr passesStage(UInt32 passes)
{
    return NodeTransitPtr(makeNode(PostprocessingStageRecPtr(copyStage(passes))).get());
}

} // namespace

NodeTransitPtr manyStagesOfPassesScene(UInt32 count, UInt32 passes)
{
    NodeRecPtr root = makeNamedGroup("stages of many passes");
    for(UInt32 i = 0; i < count; ++i)
    {
        // A stage node of its own for each round, so the passes add up: 3 stages of 10 passes make
        // 30 in one frame.
        NodeRecPtr stage = passesStage(passes);
        stage->addChild(NodeRecPtr(greenQuad()));
        root->addChild(stage);
    }
    return NodeTransitPtr(root.get());
}

NodeTransitPtr statisticsAtMaximaScene(UInt32 count)
{
    SimpleStageRecPtr stage = SimpleStage::create();
    setName(stage, "statistics at their maxima");
    const std::string line(SimpleStatisticsForeground::MaxLineLength, 'W');
    for(UInt32 f = 0; f < count; ++f)
    {
        SimpleStatisticsForegroundRecPtr statistics = SimpleStatisticsForeground::create();
        statistics->setSize(Real32(SimpleStatisticsForeground::MaxFontSize));
        // Leaves room for the three elements added below, which take a line each: with a maximum
        // of 10, seven texts and three elements. Written as i + 3 because MaxLines - 3 could wrap
        // around in unsigned arithmetic if the maximum were below 3.
        for(UInt32 i = 0; i + 3 < SimpleStatisticsForeground::MaxLines; ++i)
            statistics->addText(line.c_str());
        // The # makes the g conversion keep trailing zeros, so the precision really asks for
        // 100000000 digits; without it they would be dropped.
        statistics->addElement(RenderAction::statDrawTime, "%#.100000000g");
        statistics->addElement(RenderAction::statNStates, "%0999999999d");
        // 2000000000 is still below the largest Int32, 2147483647, so the precision itself fits an
        // int.
        statistics->addElement(RenderAction::statNPartitions, "%.2000000000f");
        stage->pushToForegrounds(statistics);
    }
    NodeRecPtr node = makeNode(stage, "statistics");
    node->addChild(NodeRecPtr(greenQuad()));
    return NodeTransitPtr(node.get());
}

NodeTransitPtr floatTargetsScene(UInt16 side, UInt32 attachments)
{
    FrameBufferObjectRecPtr fbo = FrameBufferObject::create();
    fbo->setSize(side, side);
    for(UInt32 i = 0; i < attachments; ++i)
    {
        RenderBufferRecPtr colour = RenderBuffer::create();
        // Four 32-bit floats are 16 bytes a pixel: at a side of 8192 one attachment needs 8192 *
        // 8192 * 16 bytes, which is 1 GiB, and eight of them 8 GiB.
        colour->setInternalFormat(GL_RGBA32F);
        fbo->setColorAttachment(colour, i);
        // The attachment names are consecutive, so i = 3 gives GL_COLOR_ATTACHMENT3. An attachment
        // left out of this list would receive no output.
        fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0 + i);
    }
    SimpleStageRecPtr stage = SimpleStage::create();
    stage->setRenderTarget(fbo);
    setName(stage, "float targets");
    NodeRecPtr node = makeNode(stage, "float targets");
    node->addChild(NodeRecPtr(greenQuad()));
    NodeRecPtr root = makeNamedGroup("float targets and the quad");
    root->addChild(node);
    // This quad lies outside the stage, so it is not drawn into the float targets.
    root->addChild(NodeRecPtr(greenQuad()));
    return NodeTransitPtr(root.get());
}

NodeTransitPtr hdrSiblingsScene(UInt32 count, const std::string& shaderFolder)
{
    NodeRecPtr root = makeNamedGroup("HDR siblings");
    for(UInt32 i = 0; i < count; ++i)
    {
        // Nodes can share a core, so separate stages need a new one in each round.
        HDRWithPostprocessingStageRecPtr hdr = HDRWithPostprocessingStage::create();
        hdr->setShaderPath(shaderFolder);
        hdr->setBlurWidth(64.f);
        NodeRecPtr node = makeNode(hdr, nullptr, root);
        node->addChild(NodeRecPtr(greenQuad()));
    }
    return NodeTransitPtr(root.get());
}

NodeTransitPtr splatSiblingsScene(UInt32 count, const std::string& shaderFolder)
{
    NodeRecPtr root = makeNamedGroup("splatting siblings");
    for(UInt32 i = 0; i < count; ++i)
    {
        AutoSplatsStageRecPtr splats = AutoSplatsStage::create();
        splats->setShaderPath(shaderFolder);
        splats->setMaxIterations(AutoSplatsStage::MaxIterations);
        splats->setUseGridCulling(true);
        NodeRecPtr         node = makeNode(splats, nullptr, root);
        std::vector<Pnt3f> at;
        for(int p = 0; p < 16; ++p)
            at.push_back(Pnt3f(-0.5f + 0.1f * float(p % 4), -0.5f + 0.1f * float(p / 4), 0.1f));
        node->addChild(makeNode(GeometryRecPtr(OSGTest::makePrimitiveGeo(GL_POINTS, at))));
    }
    return NodeTransitPtr(root.get());
}

NodeTransitPtr nestedStagesScene(UInt32 width, UInt32 depth, UInt32 passes)
{
    NodeRecPtr root = makeNamedGroup("nested stages");
    for(UInt32 w = 0; w < width; ++w)
    {
        // Each column starts again at the root. A width of 2 and a depth of 17 make 34 stages, but
        // no more than 17 of them lie inside one another.
        NodeRecPtr at = root;
        for(UInt32 d = 0; d < depth; ++d)
        {
            NodeRecPtr stage = passesStage(passes);
            at->addChild(stage);
            at = stage;
        }
        at->addChild(NodeRecPtr(greenQuad()));
    }
    return NodeTransitPtr(root.get());
}

std::vector<NodeRecPtr> makeFrameBudgetSeedScenes()
{
    const std::string shaderFolder = VYR_SHADER_DIR;
    // Each below the fuzzer's 64 KiB inputs in both formats.
    std::vector<NodeRecPtr> scenes;
    // The position in this list becomes the number in the seed's file name, from frame-budget0 on.
    scenes.push_back(NodeRecPtr(manyStagesOfPassesScene(3, FieldBounds::MaxPassesPerStage)));
    scenes.push_back(NodeRecPtr(statisticsAtMaximaScene(1)));
    scenes.push_back(NodeRecPtr(floatTargetsScene(8192, 8)));
    scenes.push_back(NodeRecPtr(hdrSiblingsScene(30, shaderFolder)));
    scenes.push_back(NodeRecPtr(splatSiblingsScene(8, shaderFolder)));
    scenes.push_back(NodeRecPtr(nestedStagesScene(2, 17, 1)));
    return scenes;
}

} // namespace OSGFuzz
