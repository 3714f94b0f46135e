// The colour-mapping pipeline without drawing: its stage, colour-map texture and range after
// construction, the pipeline events of type 256, the settings panel and what its controls send
// to the stage, the stream timer and requests, and Qt events reaching the pipeline object.

#include "PipelineTestKernel.h"

#include "ColorMap.h"
#include "EventWebServer.h"
#include "LogCapture.h"
#include "RenderPipelineColorMapping.h"
#include "TempDir.h"
#include "TestNodes.h"

#include "OSGImage.h"
#include "OSGPerspectiveCamera.h"
#include "OSGSolidBackground.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Each test gets a fresh pipeline from SetUp(), built over a named scene group, and compares three
// views of one state: the stage's fields, the colour-map texels and the panel's widgets. No
// viewport is drawn, so the exports here are followed only as far as their errors.
class ColorMappingPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pipeline.reset(static_cast<RenderPipelineColorMapping*>(
            createRenderPipelineColorMapping(&kernel, scene, camera, background)));
        ASSERT_NE(pipeline, nullptr);
        // Borrowed from the pipeline, which keeps the stage alive; the pointer is good only as
        // long as the pipeline is.
        stage = pipeline->getStage();
        ASSERT_NE(stage, nullptr);
    }

    template <class Widget>
    Widget* control(const char* name)
    {
        // Widgets are found by type and Qt object name, so renaming one in the panel breaks these
        // tests.
        Widget* widget = pipeline->getSettingsWidget()->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // The red, green and blue of entry `i` of the pipeline's colour-map texture.
    std::array<float, 3> textureEntry(int i) const
    {
        // The texels are four floats each, so entry 64 starts at float 256. The fourth value is
        // not compared.
        const auto* texels = reinterpret_cast<const float*>(pipeline->getColorMapTexture()->getImage()->getData());
        return {texels[4 * i], texels[4 * i + 1], texels[4 * i + 2]};
    }

    std::array<float, 3> mapEntry(int map, int i) const
    {
        // Read straight from the shared tables and compared with the texture by exact equality, so
        // a map has to reach the texture without rounding or rescaling.
        const Util::ColorMapEntry& entry = Util::colorMapTables[std::size_t(map)][std::size_t(i)];
        return {entry[0], entry[1], entry[2]};
    }

    // The exports' folder lies in the test's own folder: an export must never reach another.
    VyrTest::TempDir dir;
    // Takes its data path from dir and therefore has to be declared after it: members are
    // initialised in order of declaration.
    PipelineTestKernel kernel{"/opt/vyr/bin", dir.file("data")};
    OSG::NodeRecPtr scene = OSGTest::makeNamedGroup("scene");
    OSG::CameraRecPtr camera = OSG::PerspectiveCamera::create();
    OSG::SolidBackgroundRecPtr background = OSG::SolidBackground::create();
    std::unique_ptr<RenderPipelineColorMapping> pipeline;
    OSG::ColorMappingStage* stage = nullptr;
};

TEST_F(ColorMappingPipelineTest, ANewPipelineMapsTexCoord0XThroughMap12FromMinus1To1)
{
    EXPECT_EQ(pipeline->getName(), "RenderPipelineColorMapping");
    EXPECT_EQ(pipeline->getRoot()->getCore(), stage);
    EXPECT_EQ(pipeline->getRoot()->getChild(0), pipeline->getVisitingNode());
    EXPECT_EQ(stage->getShaderPath(), "/opt/vyr/bin/../Media/shader/");
    EXPECT_EQ(stage->getColorMapTexture(), pipeline->getColorMapTexture());
    EXPECT_EQ(stage->getColorMappedAttribute(), "TexCoord0");
    EXPECT_EQ(stage->getColorMappedComponent(), "x");
    EXPECT_FLOAT_EQ(stage->getColorMappingMin(), -1.f);
    // The stage holds the inverse of the span, not the maximum: from -1 to 1 the span is 2, so 0.5
    // is stored.
    EXPECT_FLOAT_EQ(stage->getInvColorMappingSpan(), 0.5f);
    EXPECT_FALSE(stage->getColorMappingBanding());

    const OSG::Image* image = pipeline->getColorMapTexture()->getImage();
    EXPECT_EQ(image->getWidth(), 256);
    EXPECT_EQ(image->getDataType(), OSG::Image::OSG_FLOAT32_IMAGEDATA);
    // Both ends and two entries between them, so a shifted, reversed or shortened copy of the
    // table shows up.
    for (int i : {0, 64, 128, 255})
        EXPECT_EQ(textureEntry(i), mapEntry(12, i)) << i;
    // With nearest filtering a lookup returns an entry of the table as it is, never a blend of two
    // neighbours, and clamping keeps values beyond the range from wrapping round to the other end.
    EXPECT_EQ(pipeline->getColorMapTexture()->getMinFilter(), GLenum(GL_NEAREST));
    EXPECT_EQ(pipeline->getColorMapTexture()->getWrapS(), GLenum(GL_CLAMP));

    EXPECT_EQ(control<QComboBox>("attributeComboBox")->currentText(), "TexCoord0");
    // Eleven items give the valid indices 0 to 10; a later test uses 11 as the first index outside
    // them.
    EXPECT_EQ(control<QComboBox>("attributeComboBox")->count(), 11);
    EXPECT_EQ(control<QComboBox>("componentComboBox")->currentText(), "x");
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("minSpinBox")->value(), -1.0);
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("maxSpinBox")->value(), 1.0);
    for (const char* name : {"updateGBufferCheckBox", "colorMappingPassCheckBox", "finalPassCheckBox"})
        EXPECT_TRUE(control<QCheckBox>(name)->isChecked()) << name;
    // The limits are wide because the box must be able to show the range of whatever attribute is
    // mapped; Qt's default bounds of 0 to 99.99 would clip even the starting minimum of -1.
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("minSpinBox")->minimum(), -1e10);
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("minSpinBox")->singleStep(), 0.1);
}

// The rows run in order on one stage, and each expects what the earlier ones left behind, so
// moving or adding a row changes the expectations of those after it.
TEST_F(ColorMappingPipelineTest, PipelineEventsApplyTheRangeThenTheMapAndOnlyWhatTheyCarry)
{
    struct Case
    {
        const char* what;
        ColorMappingEvent event;
        float min, invSpan;
        bool banding;
        int bands, map;
    };
    // A count that no row expects, so the 5 seen after the first row must have come from its
    // event.
    stage->setColorMappingNumBands(7);
    const Case cases[] = {
        {"range and map", ColorMappingEvent(0.f, 4.f, true, 3, 5), 0.f, 0.25f, true, 5, 3},
        {"map alone", ColorMappingEvent(16), 0.f, 0.25f, true, 5, 16},
        {"range with bands off keeps the count", ColorMappingEvent(2.f, 1.f, false, 9), 2.f, 1.f, false, 5, 16},
        {"equal ends are refused", ColorMappingEvent(3.f, 3.f, true, 2), 2.f, 1.f, false, 5, 16},
        {"no such map", ColorMappingEvent(18), 2.f, 1.f, false, 5, 16},
        {"negative map", ColorMappingEvent(-1), 2.f, 1.f, false, 5, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VyrTest::LogCapture log;
        pipeline->handlePipelineEvent(const_cast<ColorMappingEvent*>(&c.event));
        EXPECT_FLOAT_EQ(stage->getColorMappingMin(), c.min);
        // The inverse is taken of the span's width: 0 to 4 gives 1 / 4 = 0.25, and the reversed
        // range 2 to 1 gives 1 / 1 = 1, not -1.
        EXPECT_FLOAT_EQ(stage->getInvColorMappingSpan(), c.invSpan);
        EXPECT_EQ(stage->getColorMappingBanding(), c.banding);
        // The third row carries 9 bands with banding off, and the 5 set by the first row stays:
        // the count is taken over only together with banding.
        EXPECT_EQ(stage->getColorMappingNumBands(), c.bands);
        // Maps 18 and -1 lie outside the tables and must leave map 16 in the texture; one entry is
        // enough to tell the maps used here apart.
        EXPECT_EQ(textureEntry(64), mapEntry(c.map, 64));
        EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("minSpinBox")->value(), double(c.min));
    }

    // A record of another type is not read as a colour-mapping event.
    Event other;
    // Colour-mapping events have type 256. This is a plain Event without their fields, so treating
    // it as one would read past the object; the type has to be tested before the cast.
    other.type = 16;
    pipeline->handlePipelineEvent(&other);
    EXPECT_FLOAT_EQ(stage->getColorMappingMin(), 2.f);
}

TEST_F(ColorMappingPipelineTest, EveryEventFieldIsInitialisedWhicheverConstructorMadeIt)
{
    // One integer makes an event that carries only a map, four arguments one that carries only a
    // range. The unused half must be switched off and hold zeros, not leftover memory.
    const ColorMappingEvent mapOnly(4);
    EXPECT_EQ(mapOnly.type, 256u);
    EXPECT_FALSE(mapOnly.applyRange());
    EXPECT_FALSE(mapOnly.banding());
    EXPECT_EQ(mapOnly.numBands(), 0);
    EXPECT_FLOAT_EQ(mapOnly.min(), 0.f);
    const ColorMappingEvent rangeOnly(1.f, 2.f, true, 4);
    EXPECT_FALSE(rangeOnly.applyColorMap());
    EXPECT_EQ(rangeOnly.colorMap(), 0);
}

TEST_F(ColorMappingPipelineTest, TheSpinBoxesSendTheRangeWithBandingOffAndShowAppliedRangesQuietly)
{
    pipeline->applyColorMappingRange(ColorMappingEvent(-2.f, 6.f, true, 5));
    // Showing the applied range in the spin boxes must not send it back: the panel's own range
    // switches banding off, so banding still being on proves that the update was silent.
    EXPECT_TRUE(stage->getColorMappingBanding());
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>("maxSpinBox")->value(), 6.0);

    // A changed value sends both boxes' range at once. With the maximum at 6 the span is 6 - 2 =
    // 4, hence 0.25 below.
    control<QDoubleSpinBox>("minSpinBox")->setValue(2.0);
    EXPECT_FLOAT_EQ(stage->getColorMappingMin(), 2.f);
    EXPECT_FLOAT_EQ(stage->getInvColorMappingSpan(), 0.25f);
    EXPECT_FALSE(stage->getColorMappingBanding()) << "the panel's range has no bands";
    EXPECT_EQ(stage->getColorMappingNumBands(), 5);

    // A minimum above the maximum spans the same width; the stage keeps the minimum it was given.
    control<QDoubleSpinBox>("minSpinBox")->setValue(10.0);
    // The range is now 10 to 6: the width is still 4 and the inverse 0.25, but the start is 10, so
    // the two ends are not swapped.
    EXPECT_FLOAT_EQ(stage->getColorMappingMin(), 10.f);
    EXPECT_FLOAT_EQ(stage->getInvColorMappingSpan(), 0.25f);

    VyrTest::LogCapture log;
    // Both boxes now say 10, and the inverse of a zero width would be infinite. The range is
    // refused with a message and the stage keeps its last values.
    control<QDoubleSpinBox>("maxSpinBox")->setValue(10.0);
    EXPECT_FLOAT_EQ(stage->getInvColorMappingSpan(), 0.25f) << "no infinite span reaches the stage";
    EXPECT_EQ(log.count("Refusing the range 10 to 10"), 1u);
}

TEST_F(ColorMappingPipelineTest, TheComboBoxesSendTheChosenItemOnlyWhenTheUserChoosesIt)
{
    QComboBox* attribute = control<QComboBox>("attributeComboBox");
    QComboBox* component = control<QComboBox>("componentComboBox");
    // setCurrentIndex() changes the item without emitting activated(), the signal QComboBox
    // reserves for a choice by the user.
    attribute->setCurrentIndex(2);
    component->setCurrentIndex(3);
    EXPECT_EQ(stage->getColorMappedAttribute(), "TexCoord0") << "no activation, nothing sent";

    VyrTest::LogCapture log;
    // Emitting the signal by hand stands in for the user's click. Item 2 is VertexColor, and
    // component 3 is w, counted from x = 0.
    emit attribute->activated(2);
    emit component->activated(3);
    EXPECT_EQ(stage->getColorMappedAttribute(), "VertexColor");
    EXPECT_EQ(stage->getColorMappedComponent(), "w");
    EXPECT_EQ(log.count("Selecting attribute for color mapping VertexColor"), 1u);

    pipeline->selectColorMappedAttribute(11);
    EXPECT_EQ(stage->getColorMappedAttribute(), "") << "outside the items: an empty name";
}

TEST_F(ColorMappingPipelineTest, ThePassBoxesSwitchTheStagesPassesAndLogTheState)
{
    struct Case
    {
        const char* box;
        const char* log;
        // A pointer to the stage's getter, so that one loop can check a different flag for each
        // box.
        bool (OSG::ColorMappingStage::*field)() const;
    };
    const Case cases[] = {
        {"updateGBufferCheckBox",
         "RenderPipelineColorMapping::setUpdateGBuffer: ", &OSG::ColorMappingStage::getUpdateGBuffer},
        {"colorMappingPassCheckBox",
         "RenderPipelineColorMapping::doColorMappingPass: ", &OSG::ColorMappingStage::getDoColorMappingPass},
        {"finalPassCheckBox",
         "RenderPipelineColorMapping::doFinalRenderingPass: ", &OSG::ColorMappingStage::getDoFinalRenderPass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        VyrTest::LogCapture log;
        // The boxes start checked, so they are cleared first; setting them to true straight away
        // would change nothing and emit no signal.
        control<QCheckBox>(c.box)->setChecked(false);
        EXPECT_FALSE((stage->*c.field)());
        EXPECT_EQ(log.count(std::string(c.log) + "0"), 1u);
        control<QCheckBox>(c.box)->setChecked(true);
        EXPECT_TRUE((stage->*c.field)());
        // The log shows the Qt check state rather than a bool: Qt::Unchecked is 0 and Qt::Checked
        // is 2.
        EXPECT_EQ(log.count(std::string(c.log) + "2"), 1u);
    }
}

TEST_F(ColorMappingPipelineTest, TheStreamButtonStartsTheTimerAndRequestsAreServedOncePerTick)
{
    QTimer* timer = pipeline->getStreamTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 50);
    EXPECT_FALSE(timer->isSingleShot());

    // Without a request the press serves nothing, so it says nothing about a web server.
    VyrTest::LogCapture log;
    control<QPushButton>("exportStreamButton")->click();
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    // With one pending, the press serves it at once: without a server, one "No webserver!".
    pipeline->setExportRequested(true);
    // The timer is already running from the first press, so this press shows that serving a
    // request does not depend on starting the timer.
    control<QPushButton>("exportStreamButton")->click();
    EXPECT_EQ(log.count("No webserver!"), 1u);
    EXPECT_FALSE(pipeline->isExportRequested());
    EXPECT_FALSE(stage->getEnableReadBack());
    log.clear();

    // A request is a flag, not a counter: asking twice before a tick leads to one export.
    pipeline->setExportRequested(true);
    pipeline->setExportRequested(true);
    // The running timer serves the request within a few ticks.
    QEventLoop loop;
    // Timers fire only while an event loop runs. 200 ms leaves room for about four ticks of 50 ms,
    // so a request that was not cleared would be answered several times.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(log.count("No webserver!"), 1u) << "one request, served once, without a server";
    EXPECT_FALSE(pipeline->isExportRequested());
    EXPECT_FALSE(stage->getEnableReadBack());
    EXPECT_TRUE(timer->isActive()) << "it keeps running";
}

TEST_F(ColorMappingPipelineTest, WebServerEventsAreLoggedAndOtherQtEventsKeepTheirMeaning)
{
    VyrTest::LogCapture log;
    EventWebServer request(QStringLiteral("export please"));
    // sendEvent() delivers at once and returns what the pipeline's event handling returned, so
    // true means that the event was recognised.
    EXPECT_TRUE(QCoreApplication::sendEvent(pipeline.get(), &request));
    EXPECT_EQ(log.count("RenderPipeline: Got event. export please"), 1u);

    // Queued slot calls are Qt events too: they must still run.
    QMetaObject::invokeMethod(pipeline.get(), "setUpdateGBuffer", Qt::QueuedConnection, Q_ARG(int, 0));
    // Runs the slot call queued above. An event() override that did not hand unknown events on to
    // its base class would swallow the call and leave the flag set.
    QCoreApplication::processEvents();
    EXPECT_FALSE(stage->getUpdateGBuffer());

    QObject* asQObject = pipeline.get();
    // This lookup goes by class name through the meta-object code, so it returns null unless the
    // interface is declared there as a base of the pipeline.
    EXPECT_NE(asQObject->qt_metacast("IRenderPipelineColorMapping"), nullptr);
}

TEST_F(ColorMappingPipelineTest, WithoutASceneTheStageStandsAloneAndExportsSayWhyTheyCannotRun)
{
    // A second pipeline beside the one from SetUp(), on the same kernel but with a null scene,
    // which must leave it a root without children.
    std::unique_ptr<IRenderPipeline> alone(createRenderPipelineColorMapping(&kernel, nullptr, camera, background));
    auto* mapping = static_cast<RenderPipelineColorMapping*>(alone.get());
    ASSERT_NE(mapping->getRoot(), nullptr);
    EXPECT_EQ(mapping->getRoot()->getNChildren(), 0u);

    VyrTest::LogCapture log;
    // No model was added to this kernel's registry, so the export has nothing it could ask for a
    // repaint and stops with a message.
    mapping->setExportTIF();
    EXPECT_EQ(log.count("No default scene model"), 1u);
    EXPECT_FALSE(mapping->getStage()->getEnableReadBack()) << "read-back off on the failed path too";
    EXPECT_EQ(mapping->getExportFolder(), dir.file("data") + "/exports");
    // The folder is only named here, not made: an export that cannot run must not leave an empty
    // data folder behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("data")));
}

} // namespace
