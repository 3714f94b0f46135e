#pragma once
// The pipeline of render mode "TESTING": the scene rendered through the stage library's testing
// stage, which draws one partition with a list of foregrounds. No Qt object, no settings widget,
// no name label.

#include "RenderPipeline.h"

#include "OSGTestingStage.h"

class RenderPipelineTesting : public RenderPipeline
{
public:
    class Settings : public RenderPipeline::RenderPipelineSettings
    {};

    RenderPipelineTesting(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                          OSG::BackgroundRecPtr background);
    ~RenderPipelineTesting() override;

    void setRenderTarget(OSG::FrameBufferObject* target) override;
    OSG::FrameBufferObjectRecPtr getRenderTarget() override;
    void handlePipelineEvent(Event* event) override;
    bool build() override;

    OSG::TestingStage* getStage() const { return m_stage; }

private:
    OSG::TestingStageRecPtr m_stage;
    Settings m_settings;
};

IRenderPipeline* createRenderPipelineTesting(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                             OSG::BackgroundRecPtr background);
