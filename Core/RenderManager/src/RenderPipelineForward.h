#pragma once
// The pipeline of render mode "FORWARD": the scene drawn plainly through a forward stage over the
// view's background. It watches the model events of the kernel's event system without taking
// them, so handlers registered after it still receive every one. It has no settings panel, only a
// name label.

#include "EventHandler.h"
#include "RenderPipeline.h"

#include "OSGForwardStage.h"

#include <QObject>

class RenderPipelineForward : public QObject, public RenderPipeline, public EventHandler
{
    Q_OBJECT

public:
    // The shadow settings are kept for the panel a later version may offer; nothing reads them.
    class Settings : public RenderPipeline::RenderPipelineSettings
    {
    public:
        int shadowMode = 0;
        int shadowMapSize = 0;
        float globalShadowIntensity = 0.0f;
        float offsetBias = 0.0f;
        float offsetFactor = 0.0f;
        float shadowSmoothness = 0.0f;
    };

    RenderPipelineForward(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                          OSG::BackgroundRecPtr background);
    ~RenderPipelineForward() override;

    // The pipeline's name (the event handler keeps the name it was registered with).
    using RenderPipeline::getName;

    // The camera given at construction stays: the stage takes the viewport's.
    void setCamera(OSG::CameraRecPtr camera) override;
    // Stored and handed to the stage, which clears with it.
    void setBackground(OSG::BackgroundRecPtr background) override;
    void setRenderTarget(OSG::FrameBufferObject* target) override;
    OSG::FrameBufferObjectRecPtr getRenderTarget() override;
    void handlePipelineEvent(Event* event) override;
    bool build() override;

    // Model events are observed, never consumed.
    bool handleEvent(Event& event) override;

    OSG::ForwardStage* getStage() const { return m_stage; }

public slots:
    void setShadowMode(int shadowMode);
    void setShadowMapSize(int shadowMapSize);
    void setGlobalShadowIntensity(double globalShadowIntensity);
    void setOffsetBias(double offsetBias);
    void setOffsetFactor(double offsetFactor);
    void setShadowSmoothnes(double shadowSmoothness);

protected:
    virtual void createSettingsWidget();

private:
    OSG::ForwardStageRecPtr m_stage;
    Settings m_settings;
};

IRenderPipeline* createRenderPipelineForward(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                             OSG::BackgroundRecPtr background);
