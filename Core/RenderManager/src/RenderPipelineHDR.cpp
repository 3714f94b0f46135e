/*
 * Renders the scene through an HDR post-processing stage and lets a dialog tune it while it runs.
 * The shared state is m_settings: it is filled first, build copies it to the new stage, and
 * createSettingsWidget shows the same values, so the constructors must keep that order. Afterwards
 * a control's slot writes its value to both m_settings and the stage. Switching ambient occlusion
 * also walks the scene and refills the light list of the shadow stage.
 */
#include "RenderPipelineHDR.h"

#include "IKernel.h"
#include "Logger.h"
#include "SettingsRows.h"

#include "OSGDirectionalLight.h"
#include "OSGPointLight.h"
#include "OSGThread.h"
#include "OSGTraverse.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QVBoxLayout>

#include <new>

using namespace PipelineSettingsRows;

// The five floats follow one another and convert silently, so a caller has to keep their order:
// gamma, effect amount, exposure, blur amount, radius, which differs from the dialog's. The path
// is taken by value and moved, which spares a copy of a temporary.
RenderPipelineHDR::Settings::Settings(std::string shaderPath, float gamma, float effectAmount, float exposure,
                                      float blurAmount, float ambientOcclusionRadius, bool combineBlend,
                                      bool ambientOcclusion, bool absColor)
    : m_shaderPath(std::move(shaderPath))
    , m_gamma(gamma)
    , m_effectAmount(effectAmount)
    , m_exposure(exposure)
    , m_blurAmount(blurAmount)
    , m_ambientOcclusionRadius(ambientOcclusionRadius)
    , m_combineBlend(combineBlend)
    , m_ambientOcclusion(ambientOcclusion)
    , m_absColor(absColor)
{}

RenderPipelineHDR::RenderPipelineHDR(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                     OSG::BackgroundRecPtr background)
    : QObject(nullptr)
    , RenderPipeline(kernel, sceneRoot, camera, background, "RenderPipelineHDR")
{
    // Replaces the default settings before build reads them. The three calls are virtual, but
    // inside a constructor they reach this class's versions, not an override in a derived class.
    initSettings();
    build();
    createSettingsWidget();
}

RenderPipelineHDR::RenderPipelineHDR(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                     OSG::BackgroundRecPtr background, const Settings& settings)
    : QObject(nullptr)
    , RenderPipeline(kernel, sceneRoot, camera, background, "RenderPipelineHDR")
    , m_settings(settings)
{
    build();
    createSettingsWidget();
}

RenderPipelineHDR::~RenderPipelineHDR()
{
    m_shadowStage = nullptr;
    m_stage = nullptr;
}

void RenderPipelineHDR::initSettings()
{
    // The other parameters keep their defaults: gamma 1, effect amount 0, exposure 1, blur 0,
    // radius 0.002 and the three switches off.
    m_settings = Settings(shaderFolder());
}

void RenderPipelineHDR::setRenderTarget(OSG::FrameBufferObject* target)
{
    setStageTarget(m_stage, target);
}

OSG::FrameBufferObjectRecPtr RenderPipelineHDR::getRenderTarget()
{
    return stageTarget(m_stage);
}

void RenderPipelineHDR::handlePipelineEvent(Event*) {}

bool RenderPipelineHDR::build()
{
    const bool visits = RenderPipeline::build();

    m_stage = OSG::HDRWithPostprocessingStage::create();
    if (!m_stage)
        return false;

    // Kept for its list of lights; it takes no part in rendering, so its node is not hung anywhere.
    m_shadowStage = OSG::ShadowStage::create();
    if (m_shadowStage) {
        m_shadowStage->setMapSize(2048);
        m_shadowStage->setShadowMode(7);
        m_shadowStage->setShadowSmoothness(0.5f);
        m_shadowStage->setCombineBlend(false);
        m_shadowStage->setGlobalShadowIntensity(0.8f);
        m_shadowStage->setShadowOn(true);
        // The stage does not search by itself, so its list holds what enter pushes. Nothing is
        // pushed during build: the list stays empty until ambient occlusion is first switched.
        m_shadowStage->setAutoSearchForLights(false);
        m_shadowStage->setMapAutoUpdate(true);
    }

    makeRoot(m_stage);
    applySettingsToStage();
    return visits;
}

// Dereferences m_stage without a test; build calls it after the stage is known to exist. It covers
// the whole of m_settings, so a new parameter has to be added here as well as in its slot and the
// dialog.
void RenderPipelineHDR::applySettingsToStage()
{
    m_stage->setShaderPath(m_settings.getShaderPath());
    m_stage->setEffectAmount(m_settings.getEffectAmount());
    m_stage->setExposure(m_settings.getExposure());
    m_stage->setGamma(m_settings.getGamma());
    m_stage->setBlurAmount(m_settings.getBlurAmount());
    m_stage->setCombineBlend(m_settings.getCombineBlend());
    m_stage->setAmbientOcclusion(m_settings.getAmbientOcclusion());
    m_stage->setAmbientOcclusionRadius(m_settings.getAmbientOcclusionRadius());
    m_stage->setAbsColor(m_settings.getAbsColor());
}

// The boxes take their values from m_settings before they are connected, so creating the dialog
// writes nothing back.
void RenderPipelineHDR::createSettingsWidget()
{
    auto* dialog = new QDialog;
    m_settingsWidget = dialog;
    m_nameLabel = new QLabel(QString::fromStdString(getName()));

    m_exposureBox = spinBox(m_settings.getExposure(), 999999999, 0, 0.01, 10);
    m_effectAmountBox = spinBox(m_settings.getEffectAmount(), 10000000, 0, 0.01);
    m_gammaBox = spinBox(m_settings.getGamma(), 10000000, 0, 0.01);
    m_blurAmountBox = spinBox(m_settings.getBlurAmount(), 10000000, 0, 0.01);
    // Enough places to show the radius and its step; with two the box would read 0 and not move.
    m_ambientOcclusionRadiusBox = spinBox(m_settings.getAmbientOcclusionRadius(), 10, 0.0001, 0.001, 4);
    auto checkBox = [](bool checked) {
        auto* box = new QCheckBox;
        box->setChecked(checked);
        return box;
    };
    m_combineBlendBox = checkBox(m_settings.getCombineBlend());
    m_ambientOcclusionBox = checkBox(m_settings.getAmbientOcclusion());
    m_absColorBox = checkBox(m_settings.getAbsColor());

    m_exposureBox->setObjectName("exposureSpinBox");
    m_effectAmountBox->setObjectName("effectAmountSpinBox");
    m_gammaBox->setObjectName("gammaSpinBox");
    m_blurAmountBox->setObjectName("blurAmountSpinBox");
    m_ambientOcclusionRadiusBox->setObjectName("ambientOcclusionRadiusSpinBox");
    m_combineBlendBox->setObjectName("combineBlendCheckBox");
    m_ambientOcclusionBox->setObjectName("ambientOcclusionCheckBox");
    m_absColorBox->setObjectName("absColorCheckBox");

    const auto valueChanged = qOverload<double>(&QDoubleSpinBox::valueChanged);
    connect(m_exposureBox, valueChanged, this, &RenderPipelineHDR::setExposure);
    connect(m_effectAmountBox, valueChanged, this, &RenderPipelineHDR::setEffectAmount);
    connect(m_gammaBox, valueChanged, this, &RenderPipelineHDR::setGamma);
    connect(m_blurAmountBox, valueChanged, this, &RenderPipelineHDR::setBlurAmount);
    connect(m_combineBlendBox, &QCheckBox::stateChanged, this, &RenderPipelineHDR::setCombineBlend);
    connect(m_ambientOcclusionBox, &QCheckBox::stateChanged, this, &RenderPipelineHDR::setAmbientOcclusion);
    connect(m_ambientOcclusionRadiusBox, valueChanged, this, &RenderPipelineHDR::setAmbientOcclusionRadius);
    connect(m_absColorBox, &QCheckBox::stateChanged, this, &RenderPipelineHDR::setAbsColor);

    auto* layout = new QVBoxLayout;
    layout->addWidget(m_nameLabel);
    layout->addLayout(labelledRow(tr("Exposure"), {m_exposureBox}));
    layout->addLayout(labelledRow(tr("Effect Amount"), {m_effectAmountBox}));
    layout->addLayout(labelledRow(tr("Gamma"), {m_gammaBox}));
    layout->addLayout(labelledRow(tr("Blur Amount"), {m_blurAmountBox}));
    layout->addLayout(labelledRow(tr("Combine Blend"), {m_combineBlendBox}));
    layout->addLayout(labelledRow(tr("Ambient Occlusion"), {m_ambientOcclusionBox}));
    layout->addLayout(labelledRow(tr("Ambient Occlusion Radius"), {m_ambientOcclusionRadiusBox}));
    layout->addLayout(labelledRow(tr("Absolute Color"), {m_absColorBox}));
    setTopAlignedLayout(dialog, layout);
}

// As in the slots below, m_settings is written even without a stage, so getSettings stays current;
// the box's double is narrowed to float.
void RenderPipelineHDR::setEffectAmount(double effecAmount)
{
    m_settings.setEffectAmount(float(effecAmount));
    if (m_stage)
        m_stage->setEffectAmount(float(effecAmount));
}

void RenderPipelineHDR::setExposure(double exposure)
{
    m_settings.setExposure(float(exposure));
    if (m_stage)
        m_stage->setExposure(float(exposure));
}

void RenderPipelineHDR::setGamma(double gamma)
{
    m_settings.setGamma(float(gamma));
    if (m_stage)
        m_stage->setGamma(float(gamma));
}

void RenderPipelineHDR::setBlurAmount(double blurAmount)
{
    m_settings.setBlurAmount(float(blurAmount));
    if (m_stage)
        m_stage->setBlurAmount(float(blurAmount));
}

// Qt sends 0 for unchecked and 2 for checked, so a non-zero state counts as on.
void RenderPipelineHDR::setCombineBlend(int combineBlend)
{
    m_settings.setCombineBlend(combineBlend != 0);
    if (m_stage)
        m_stage->setCombineBlend(combineBlend != 0);
}

// Besides the switch itself, on and off alike refresh the lights and the scene's bounding volume
// before one commit closes the changes.
void RenderPipelineHDR::setAmbientOcclusion(int ambientOcclusion)
{
    const bool on = ambientOcclusion != 0;
    m_settings.setAmbientOcclusion(on);
    if (m_stage)
        m_stage->setAmbientOcclusion(on);
    VLOG_INFO << " RenderPipelineHDR::setAmbientOcclusion: " << (on ? 1 : 0);
    collectLights();
    if (m_sceneRoot)
        m_sceneRoot->updateVolume();
    OSG::commitChanges();
}

// The box keeps the radius between 0.0001 and 10: from the default 0.002, two steps of 0.001 down
// give 0.001 and then 0.0001, not 0.
void RenderPipelineHDR::setAmbientOcclusionRadius(double radius)
{
    m_settings.setAmbientOcclusionRadius(float(radius));
    if (m_stage)
        m_stage->setAmbientOcclusionRadius(float(radius));
}

void RenderPipelineHDR::setAbsColor(int absColor)
{
    const bool on = absColor != 0;
    m_settings.setAbsColor(on);
    if (m_stage)
        m_stage->setAbsColor(on);
    VLOG_INFO << " RenderPipelineHDR::setAbsColor: " << (on ? 1 : 0);
    OSG::commitChanges();
}

// The list is emptied first, so repeated calls do not add a light twice: with two lights in the
// scene, three switches still leave 2 entries, not 6. It is emptied even when there is no scene.
void RenderPipelineHDR::collectLights()
{
    if (!m_shadowStage)
        return;
    m_shadowStage->clearLightNodes();
    // A pipeline built without a scene has nothing to gather from.
    if (!m_sceneRoot)
        return;
    // The lambda passes the visited nodes to enter, which is virtual, so a derived class can
    // choose other nodes.
    OSG::traverse(m_sceneRoot, [this](OSG::Node* node) { return enter(node); });
}

// Needs m_shadowStage, which collectLights has tested. A node without a core fails both casts and
// is passed over.
OSG::Action::ResultE RenderPipelineHDR::enter(OSG::Node* node)
{
    OSG::NodeCore* core = node->getCore();
    // Spot lights pass this test too, because OpenSG derives them from the point light.
    if (auto* point = dynamic_cast<OSG::PointLight*>(core)) {
        VLOG_INFO << "RenderPipelineHDR::enter: Add PointLight " << point->getDiffuse();
        m_shadowStage->pushToLightNodes(node);
    } else if (auto* directional = dynamic_cast<OSG::DirectionalLight*>(core)) {
        VLOG_INFO << "RenderPipelineHDR::enter: Add DirectionalLight " << directional->getDirection();
        m_shadowStage->pushToLightNodes(node);
    }
    // Continue makes the walk go on into the children, so lights nested below another light are
    // found too.
    return OSG::Action::Continue;
}

IRenderPipeline* createRenderPipelineHDR(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                         OSG::BackgroundRecPtr background)
{
    // Null means that there was no memory for the object itself. A pipeline whose build returned
    // false is handed out all the same.
    return new (std::nothrow) RenderPipelineHDR(kernel, sceneRoot, camera, background);
}
