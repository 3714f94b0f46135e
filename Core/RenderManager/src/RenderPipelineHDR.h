#pragma once
// The pipeline of render mode "HDR": the scene tone-mapped through the HDR stage, whose exposure,
// effect amount, gamma, blur, combine blend, ambient occlusion and absolute colour the pipeline's
// settings dialog changes live. It also keeps a shadow stage that holds the scene's point and
// directional lights, refreshed whenever ambient occlusion is switched.

#include "RenderPipeline.h"

#include "OSGAction.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGShadowStage.h"

#include <QObject>

class QCheckBox;
class QDoubleSpinBox;

class RenderPipelineHDR : public QObject, public RenderPipeline
{
    Q_OBJECT

public:
    // The stage's parameters as the dialog shows them.
    class Settings : public RenderPipeline::RenderPipelineSettings
    {
    public:
        explicit Settings(std::string shaderPath = "./../Media/shader/", float gamma = 1.0f, float effectAmount = 0.0f,
                          float exposure = 1.0f, float blurAmount = 0.0f, float ambientOcclusionRadius = 0.002f,
                          bool combineBlend = false, bool ambientOcclusion = false, bool absColor = false);

        const std::string& getShaderPath() const { return m_shaderPath; }
        float getGamma() const { return m_gamma; }
        float getEffectAmount() const { return m_effectAmount; }
        float getExposure() const { return m_exposure; }
        float getBlurAmount() const { return m_blurAmount; }
        float getAmbientOcclusionRadius() const { return m_ambientOcclusionRadius; }
        bool getCombineBlend() const { return m_combineBlend; }
        bool getAmbientOcclusion() const { return m_ambientOcclusion; }
        bool getAbsColor() const { return m_absColor; }

        void setGamma(float value) { m_gamma = value; }
        void setEffectAmount(float value) { m_effectAmount = value; }
        void setExposure(float value) { m_exposure = value; }
        void setBlurAmount(float value) { m_blurAmount = value; }
        void setAmbientOcclusionRadius(float value) { m_ambientOcclusionRadius = value; }
        void setCombineBlend(bool value) { m_combineBlend = value; }
        void setAmbientOcclusion(bool value) { m_ambientOcclusion = value; }
        void setAbsColor(bool value) { m_absColor = value; }

    private:
        std::string m_shaderPath;
        float m_gamma;
        float m_effectAmount;
        float m_exposure;
        float m_blurAmount;
        float m_ambientOcclusionRadius;
        bool m_combineBlend;
        bool m_ambientOcclusion;
        bool m_absColor;
    };

    // Settings with the shader folder next to the application's folder.
    RenderPipelineHDR(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                      OSG::BackgroundRecPtr background);
    // Takes the given settings as they are.
    RenderPipelineHDR(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                      OSG::BackgroundRecPtr background, const Settings& settings);
    ~RenderPipelineHDR() override;

    void setRenderTarget(OSG::FrameBufferObject* target) override;
    OSG::FrameBufferObjectRecPtr getRenderTarget() override;
    void handlePipelineEvent(Event* event) override;
    // Puts the HDR stage above the visiting node and hands it the settings; reports the result of
    // the base's build, so a pipeline without a scene still has its stage and root.
    bool build() override;

    const Settings& getSettings() const { return m_settings; }
    OSG::HDRWithPostprocessingStage* getStage() const { return m_stage; }
    OSG::ShadowStage* getShadowStage() const { return m_shadowStage; }

public slots:
    void setEffectAmount(double effecAmount);
    void setExposure(double exposure);
    void setGamma(double gamma);
    void setBlurAmount(double blurAmount);
    void setCombineBlend(int combineBlend);
    // Also gathers the scene's lights into the shadow stage again.
    void setAmbientOcclusion(int ambientOcclusion);
    void setAmbientOcclusionRadius(double radius);
    void setAbsColor(int absColor);

protected:
    virtual void initSettings();
    virtual void createSettingsWidget();
    // Adds a point (or spot) or directional light node to the shadow stage's lights.
    virtual OSG::Action::ResultE enter(OSG::Node* node);

private:
    void applySettingsToStage();
    void collectLights();

    OSG::HDRWithPostprocessingStageUnrecPtr m_stage;
    OSG::ShadowStageUnrecPtr m_shadowStage;
    Settings m_settings;
    QDoubleSpinBox* m_gammaBox = nullptr;
    QDoubleSpinBox* m_effectAmountBox = nullptr;
    QDoubleSpinBox* m_exposureBox = nullptr;
    QDoubleSpinBox* m_blurAmountBox = nullptr;
    QDoubleSpinBox* m_ambientOcclusionRadiusBox = nullptr;
    QCheckBox* m_combineBlendBox = nullptr;
    QCheckBox* m_ambientOcclusionBox = nullptr;
    QCheckBox* m_absColorBox = nullptr;
};

IRenderPipeline* createRenderPipelineHDR(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                         OSG::BackgroundRecPtr background);
