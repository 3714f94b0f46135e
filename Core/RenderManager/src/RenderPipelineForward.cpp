/*
 * Draws the scene through an OpenSG forward stage set as the root of the pipeline. The constructor
 * runs build, which makes the stage, and then creates the name label; build's result is not looked
 * at, so after a failure m_stage stays null. Background and render target are passed on to that
 * stage, while the camera, pipeline event and shadow calls have empty bodies.
 */
#include "RenderPipelineForward.h"

#include "IKernel.h"

#include <QLabel>

#include <new>

namespace {

// Used in the constructor's initialiser list, before the pipeline's own state exists, and so kept
// a free function; a null kernel gives a null event system.
EventSystem* eventSystemOf(IKernel* kernel)
{
    return kernel ? kernel->getEventSystem() : nullptr;
}

} // namespace

RenderPipelineForward::RenderPipelineForward(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                             OSG::BackgroundRecPtr background)
    : QObject(nullptr)
    , RenderPipeline(kernel, sceneRoot, camera, background, "RenderPipelineForward")
    , EventHandler(eventSystemOf(kernel), "RenderPipelineForward", EventType::Model)
{
    build();
    createSettingsWidget();
}

RenderPipelineForward::~RenderPipelineForward()
{
    m_stage = nullptr;
}

void RenderPipelineForward::setCamera(OSG::CameraRecPtr) {}

void RenderPipelineForward::setBackground(OSG::BackgroundRecPtr background)
{
    RenderPipeline::setBackground(background);
    if (m_stage)
        m_stage->setBackground(background);
}

void RenderPipelineForward::setRenderTarget(OSG::FrameBufferObject* target)
{
    setStageTarget(m_stage, target);
}

OSG::FrameBufferObjectRecPtr RenderPipelineForward::getRenderTarget()
{
    return stageTarget(m_stage);
}

void RenderPipelineForward::handlePipelineEvent(Event*) {}

bool RenderPipelineForward::build()
{
    setMarked(true);
    if (!RenderPipeline::build())
        return false;
    m_stage = OSG::ForwardStage::create();
    if (!m_stage)
        return false;
    // Hands over the background given at construction; setBackground covers later changes.
    m_stage->setBackground(m_background);
    makeRoot(m_stage);
    return true;
}

bool RenderPipelineForward::handleEvent(Event&)
{
    return false;
}

void RenderPipelineForward::createSettingsWidget()
{
    m_nameLabel = new QLabel(QString::fromStdString(getName()));
}

void RenderPipelineForward::setShadowMode(int) {}
void RenderPipelineForward::setShadowMapSize(int) {}
void RenderPipelineForward::setGlobalShadowIntensity(double) {}
void RenderPipelineForward::setOffsetBias(double) {}
void RenderPipelineForward::setOffsetFactor(double) {}
void RenderPipelineForward::setShadowSmoothnes(double) {}

IRenderPipeline* createRenderPipelineForward(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                             OSG::BackgroundRecPtr background)
{
    // The nothrow form turns a failed allocation of the object into null, which the caller has to
    // test for; an exception from the constructor still passes through.
    return new (std::nothrow) RenderPipelineForward(kernel, sceneRoot, camera, background);
}
