// The HDR pipeline: its stage above the scene with the settings' values, the settings dialog whose
// controls change the stage at once, and the lights gathered when ambient occlusion is switched.

#include "PipelineTestKernel.h"

#include "LogCapture.h"
#include "RenderPipelineHDR.h"
#include "TestNodes.h"

#include "OSGDirectionalLight.h"
#include "OSGPerspectiveCamera.h"
#include "OSGPointLight.h"
#include "OSGSolidBackground.h"
#include "OSGSpotLight.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests build their own pipelines through make(), since they differ in scene and settings. The
// pipelines are locals of the test bodies and so are gone before the kernel, camera and background
// they were given.
class HDRPipelineTest : public ::testing::Test
{
protected:
    std::unique_ptr<RenderPipelineHDR> make(OSG::NodeRecPtr sceneRoot)
    {
        // The factory returns the general interface; the cast down gives the tests access to the
        // stage, the settings and the shadow stage. A null scene root is allowed.
        return std::unique_ptr<RenderPipelineHDR>(
            static_cast<RenderPipelineHDR*>(createRenderPipelineHDR(&kernel, sceneRoot, camera, background)));
    }

    template <class Widget>
    Widget* control(RenderPipelineHDR& pipeline, const char* name)
    {
        // Finds the widget by type and object name inside the dialog; the names are therefore part
        // of what these tests fix.
        Widget* widget = pipeline.getSettingsWidget()->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    PipelineTestKernel kernel{"/opt/vyr/bin"};
    OSG::NodeRecPtr scene = OSGTest::makeNamedGroup("scene");
    OSG::CameraRecPtr camera = OSG::PerspectiveCamera::create();
    OSG::SolidBackgroundRecPtr background = OSG::SolidBackground::create();
};

TEST_F(HDRPipelineTest, TheStageStartsWithTheDefaultSettingsAndTheShaderFolderBesideTheProgram)
{
    std::unique_ptr<RenderPipelineHDR> pipeline = make(scene);
    OSG::HDRWithPostprocessingStage* stage = pipeline->getStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(pipeline->getName(), "RenderPipelineHDR");
    EXPECT_EQ(pipeline->getRoot()->getCore(), stage);
    EXPECT_EQ(pipeline->getRoot()->getChild(0), pipeline->getVisitingNode());
    // The path is the application folder given to the kernel with "/../Media/shader/" appended,
    // not resolved to a shorter form.
    EXPECT_EQ(stage->getShaderPath(), "/opt/vyr/bin/../Media/shader/");
    EXPECT_FLOAT_EQ(stage->getGamma(), 1.f);
    EXPECT_FLOAT_EQ(stage->getEffectAmount(), 0.f);
    EXPECT_FLOAT_EQ(stage->getExposure(), 1.f);
    EXPECT_FLOAT_EQ(stage->getBlurAmount(), 0.f);
    EXPECT_FLOAT_EQ(stage->getAmbientOcclusionRadius(), 0.002f);
    // One check for three switches: it fails as soon as one of them starts switched on.
    EXPECT_FALSE(stage->getCombineBlend() || stage->getAmbientOcclusion() || stage->getAbsColor());

    // Only the view's background changes; the stage draws none of its own.
    OSG::SolidBackgroundRecPtr other = OSG::SolidBackground::create();
    pipeline->setBackground(other);
    EXPECT_EQ(pipeline->getBackground(), other);

    ASSERT_NE(pipeline->getShadowStage(), nullptr);
    EXPECT_EQ(pipeline->getShadowStage()->getMapSize(), 2048u);
    // The root's one child is the visiting node checked above. A second child would mean that the
    // shadow stage had been hung into the drawn tree.
    EXPECT_EQ(pipeline->getRoot()->getNChildren(), 1u) << "the shadow stage is kept for its lights, never drawn";
}

TEST_F(HDRPipelineTest, TheDialogShowsTheRowsInOrderAndItsControlsDriveTheStage)
{
    std::unique_ptr<RenderPipelineHDR> pipeline = make(scene);
    QWidget* dialog = pipeline->getSettingsWidget();
    ASSERT_TRUE(dialog && qobject_cast<QDialog*>(dialog));
    QLayout* layout = dialog->layout();
    // One name label and eight rows make nine items, which is why row n is looked up at n + 1
    // below.
    ASSERT_EQ(layout->count(), 9);
    EXPECT_EQ(qobject_cast<QLabel*>(layout->itemAt(0)->widget())->text(), "RenderPipelineHDR");
    const char* rows[] = {"Exposure",
                          "Effect Amount",
                          "Gamma",
                          "Blur Amount",
                          "Combine Blend",
                          "Ambient Occlusion",
                          "Ambient Occlusion Radius",
                          "Absolute Color"};
    for (int row = 0; row < 8; ++row) {
        QLayout* line = layout->itemAt(row + 1)->layout();
        ASSERT_NE(line, nullptr) << row;
        // The label comes first in a row, before its controls, so item 0 of the row holds the
        // text.
        EXPECT_EQ(qobject_cast<QLabel*>(line->itemAt(0)->widget())->text(), rows[row]);
    }

    auto* exposure = control<QDoubleSpinBox>(*pipeline, "exposureSpinBox");
    EXPECT_EQ(exposure->decimals(), 10);
    EXPECT_DOUBLE_EQ(exposure->maximum(), 999999999.0);
    auto* radius = control<QDoubleSpinBox>(*pipeline, "ambientOcclusionRadiusSpinBox");
    // A spin box rounds to its number of places: with Qt's default of two, 0.002 would be shown as
    // 0 and could be sent to the stage as such.
    EXPECT_DOUBLE_EQ(radius->value(), 0.002) << "the radius is shown, not rounded away";
    EXPECT_DOUBLE_EQ(radius->minimum(), 0.0001);

    VyrTest::LogCapture log;
    exposure->setValue(2.5);
    control<QDoubleSpinBox>(*pipeline, "effectAmountSpinBox")->setValue(0.75);
    control<QDoubleSpinBox>(*pipeline, "gammaSpinBox")->setValue(2.2);
    control<QDoubleSpinBox>(*pipeline, "blurAmountSpinBox")->setValue(0.5);
    // One step from 0.002 has to give the 0.003 expected below, so this checks the step of 0.001
    // as well as the connection to the stage.
    radius->stepUp();
    control<QCheckBox>(*pipeline, "combineBlendCheckBox")->setChecked(true);
    // Checked before the absolute-colour box is touched, because that one does write a log line.
    EXPECT_TRUE(log.lines().empty()) << "the plain controls log nothing";
    control<QCheckBox>(*pipeline, "absColorCheckBox")->setChecked(true);
    // The box reports Qt::Checked, which is 2, but the log says 1: the state is turned into a bool
    // before it is logged.
    EXPECT_EQ(log.count(" RenderPipelineHDR::setAbsColor: 1"), 1u);

    OSG::HDRWithPostprocessingStage* stage = pipeline->getStage();
    EXPECT_FLOAT_EQ(stage->getExposure(), 2.5f);
    EXPECT_FLOAT_EQ(stage->getEffectAmount(), 0.75f);
    EXPECT_FLOAT_EQ(stage->getGamma(), 2.2f);
    EXPECT_FLOAT_EQ(stage->getBlurAmount(), 0.5f);
    EXPECT_FLOAT_EQ(stage->getAmbientOcclusionRadius(), 0.003f);
    EXPECT_TRUE(stage->getCombineBlend());
    EXPECT_TRUE(stage->getAbsColor());
    // The settings object has to follow the control too, or it would disagree with the stage after
    // the first change.
    EXPECT_FLOAT_EQ(pipeline->getSettings().getExposure(), 2.5f);

    // A QPointer becomes null when its object is destroyed, so it can be asked about the dialog
    // after the pipeline has gone without touching freed memory.
    QPointer<QWidget> watched = dialog;
    pipeline.reset();
    EXPECT_TRUE(watched.isNull()) << "the dialog goes with the pipeline";
}

TEST_F(HDRPipelineTest, SwitchingAmbientOcclusionGathersThePointAndDirectionalLightsDepthFirst)
{
    OSG::NodeRecPtr point = OSGTest::makeNamedGroup("point", scene);
    OSG::PointLightRecPtr pointLight = OSG::PointLight::create();
    pointLight->setDiffuse(OSG::Color4f(1.f, 0.5f, 0.f, 1.f));
    point->setCore(pointLight);
    // The spot light hangs below the point light, not beside it. Depth first it comes before the
    // sun; breadth first it would come last.
    OSG::NodeRecPtr spot = OSGTest::makeNamedGroup("spot", point);
    // OpenSG's SpotLight derives from PointLight, so it is gathered with the point lights. Its
    // diffuse colour is left at the default, so its log line differs from the one counted below.
    spot->setCore(OSG::SpotLight::create());
    OSG::NodeRecPtr sun = OSGTest::makeNamedGroup("sun", scene);
    OSG::DirectionalLightRecPtr sunLight = OSG::DirectionalLight::create();
    sunLight->setDirection(OSG::Vec3f(0.f, 0.f, 1.f));
    sun->setCore(sunLight);
    // A group without a light; three gathered nodes instead of four show that it was passed over.
    OSGTest::makeNamedGroup("plain", scene);

    std::unique_ptr<RenderPipelineHDR> pipeline = make(scene);
    VyrTest::LogCapture log;
    // Lights are gathered when the switch changes, by walking the scene as it is at that moment.
    control<QCheckBox>(*pipeline, "ambientOcclusionCheckBox")->setChecked(true);
    EXPECT_TRUE(pipeline->getStage()->getAmbientOcclusion());
    EXPECT_EQ(log.count(" RenderPipelineHDR::setAmbientOcclusion: 1"), 1u);
    EXPECT_EQ(log.count("RenderPipelineHDR::enter: Add PointLight 1, 0.5, 0, 1"), 1u);
    EXPECT_EQ(log.count("RenderPipelineHDR::enter: Add DirectionalLight 0, 0, 1"), 1u);
    OSG::ShadowStage* shadow = pipeline->getShadowStage();
    ASSERT_EQ(shadow->getMFLightNodes()->size(), 3u);
    EXPECT_EQ(shadow->getLightNodes(0), point);
    EXPECT_EQ(shadow->getLightNodes(1), spot);
    EXPECT_EQ(shadow->getLightNodes(2), sun);

    // Switching off walks the scene again as well. The list is emptied first, so it holds 3 nodes
    // and not 6.
    pipeline->setAmbientOcclusion(0);
    EXPECT_EQ(shadow->getMFLightNodes()->size(), 3u) << "gathered afresh, not appended";
}

TEST_F(HDRPipelineTest, WithoutASceneTheStageStandsAloneAndAmbientOcclusionGathersNothing)
{
    std::unique_ptr<RenderPipelineHDR> pipeline = make(nullptr);
    ASSERT_NE(pipeline->getRoot(), nullptr);
    EXPECT_EQ(pipeline->getRoot()->getNChildren(), 0u);
    VyrTest::LogCapture log;
    // 2 is Qt::Checked, the value a check box sends; as with the box, it is logged as 1. Without a
    // scene there is nothing to walk, so the light list stays empty.
    pipeline->setAmbientOcclusion(2);
    EXPECT_EQ(log.count("setAmbientOcclusion: 1"), 1u);
    EXPECT_EQ(pipeline->getShadowStage()->getMFLightNodes()->size(), 0u);
}

TEST_F(HDRPipelineTest, GivenSettingsAreTakenAsTheyAre)
{
    // After the shader path come plain floats that are easily swapped: the first is gamma and the
    // third exposure, and the checks below use different values to tell them apart.
    RenderPipelineHDR::Settings settings("/shaders/", 2.f, 0.5f, 3.f);
    // Constructed directly, because the factory function used by make() has no parameter for
    // settings.
    RenderPipelineHDR pipeline(&kernel, scene, camera, background, settings);
    EXPECT_EQ(pipeline.getStage()->getShaderPath(), "/shaders/");
    EXPECT_FLOAT_EQ(pipeline.getStage()->getExposure(), 3.f);
    // The dialog has to start from the given settings, not from the defaults; otherwise it would
    // show a gamma that the stage does not use.
    EXPECT_DOUBLE_EQ(pipeline.getSettingsWidget()->findChild<QDoubleSpinBox*>("gammaSpinBox")->value(), 2.0);
}

} // namespace
