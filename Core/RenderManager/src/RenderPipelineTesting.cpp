/*
 * Renders the scene through one OSG::TestingStage: the constructor runs build(), which creates the
 * stage and hangs the pipeline's root on it, and the render-target calls pass that same stage to
 * the base class's helpers.
 */
#include "RenderPipelineTesting.h"

#include <new>

RenderPipelineTesting::RenderPipelineTesting(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                             OSG::BackgroundRecPtr background)
    : RenderPipeline(kernel, sceneRoot, camera, background, "RenderPipelineTesting")
{
    // Virtual calls in a constructor stop at the class being constructed, so this build() has to
    // be called here; a call from the base constructor would not reach it.
    build();
}

RenderPipelineTesting::~RenderPipelineTesting()
{
    m_stage = nullptr;
}

void RenderPipelineTesting::setRenderTarget(OSG::FrameBufferObject* target)
{
    setStageTarget(m_stage, target);
}

OSG::FrameBufferObjectRecPtr RenderPipelineTesting::getRenderTarget()
{
    return stageTarget(m_stage);
}

void RenderPipelineTesting::handlePipelineEvent(Event*) {}

bool RenderPipelineTesting::build()
{
    setMarked(true);
    if (!RenderPipeline::build())
        return false;
    m_stage = OSG::TestingStage::create();
    if (!m_stage)
        return false;
    makeRoot(m_stage);
    return true;
}

IRenderPipeline* createRenderPipelineTesting(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                             OSG::BackgroundRecPtr background)
{
    // A failed allocation gives a null pointer here instead of std::bad_alloc.
    return new (std::nothrow) RenderPipelineTesting(kernel, sceneRoot, camera, background);
}
