// The colour-mapping pipeline's exports end to end: a repaint request to the default model's view
// renders a frame with read-back, and the covered pixels go to a web-server plug-in as 24-byte
// records, to a LAS writer plug-in as a point geometry, or as three TIF images into the export
// folder. The view is 64 x 64; a plane covers its left half, so 32 x 64 pixels are covered.

#include "PipelineTestKernel.h"

#include "EventHandler.h"
#include "GLTestSupport.h"
#include "IFileIO.h"
#include "ITestFileIO.h"
#include "ITestWebServer.h"
#include "LogCapture.h"
#include "ModelEvent.h"
#include "OSGModel.h"
#include "PluginFolder.h"
#include "RenderManager.h"
#include "RenderPipelineColorMapping.h"

#include "OSGGeoProperties.h"
#include "OSGImageFileHandler.h"

#include <QPushButton>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Half the height of the view at z = 0 (camera at z = 5, 45 degrees).
const float HalfView = 5.f * std::tan(0.3926991f);
// The left 32 of 64 columns over all 64 rows, 2048 pixels; at 24 bytes a record that makes a
// stream payload of 49152 bytes.
const std::size_t Covered = 32 * 64;

// Draws a frame whenever the default model asks its view to repaint at once.
class RepaintHandler : public EventHandler
{
public:
    RepaintHandler(EventSystem* events, std::function<void()> repaint)
        : EventHandler(events, "RepaintHandler", EventType::Model)
        , m_repaint(std::move(repaint))
    {}
    bool handleEvent(Event& event) override
    {
        // The cast is unchecked and relies on the handler being registered for EventType::Model
        // alone. Other kinds of model event pass without drawing.
        if (static_cast<ModelEvent&>(event).kind == ModelEvent::RepaintNow)
            m_repaint();
        return false;
    }

private:
    std::function<void()> m_repaint;
};

// Each test calls start() itself, because the set of plug-ins differs and has to be settled before
// the kernel exists. An export asks for a repaint through the kernel's event system, the
// RepaintHandler answers by calling render(), and the pipeline reads the frame back.
class ColorMappingExportGLTest : public OSGTest::RenderFixture
{
protected:
    // A kernel loading the given test plug-ins, the default model, and a colour-mapping pipeline
    // shown in the fixture's viewport, mapping position x from -HalfView to HalfView.
    void start(std::initializer_list<const char*> plugins)
    {
        // The plug-ins are linked first, so that they are in the folder when the kernel is given
        // its path and when the factory creates one instance of each below.
        for (const char* plugin : plugins)
            pluginFolder.link(plugin);
        kernel = std::make_unique<PipelineTestKernel>(VYR_TEST_APPLICATION_DIR, data.path().string(),
                                                      pluginFolder.path().string());
        kernel->createFactory().createOneInstanceOfAll();
        model = OSGModel::create(kernel->getPluginFactory(), kernel->getEventSystem(), "default",
                                 ModelRegistry::defaultModelId());
        kernel->getModelRegistry()->addModel(model);
        // The handler keeps a lambda holding this fixture's pointer, so it must not outlive the
        // fixture; TearDown() drops it while the kernel's event system still exists.
        repaint = std::make_unique<RepaintHandler>(kernel->getEventSystem(), [this] { render(); });

        scene = OSG::Node::create();
        scene->setCore(OSG::Group::create());
        // The quad reaches past the view's left, lower and upper edges and ends at x = 0. That
        // edge falls between pixel columns 31 and 32, so exactly half the view is covered.
        scene->addChild(
            OSGTest::makeUnlitQuad(OSG::Color3f(1.f, 1.f, 1.f), -2.f * HalfView, -2.f * HalfView, 0.f, 2.f * HalfView));
        pipeline.reset(static_cast<RenderPipelineColorMapping*>(
            manager.createRenderPipeline("COLOR_MAPPING", kernel.get(), scene, camera, background)));
        // Fatal assertions return from the enclosing function without a value, which is why
        // start() has to be void.
        ASSERT_NE(pipeline, nullptr);
        pipeline->selectColorMappedAttribute(0);
        // In this five-argument form the map comes fourth and the band count last: no banding, map
        // 8, 0 bands. In the four-argument form the fourth value is the band count.
        pipeline->applyColorMappingRange(ColorMappingEvent(-HalfView, HalfView, false, 8, 0));
        pipeline->applyColorMap(ColorMappingEvent(8));
        // The fixture's viewport draws whatever root it holds, so without this line and the
        // traversal mask a repaint would not show the pipeline's stage.
        viewport->setRoot(pipeline->getRoot());
        viewport->setTravMask(pipeline->getTraversalMask());
    }

    void TearDown() override
    {
        // The order matters: the pipeline, the handler and the model were all built with pointers
        // taken from the kernel, so they go before it, and the base fixture's own teardown comes
        // last.
        pipeline.reset();
        repaint.reset();
        model.reset();
        scene = nullptr;
        kernel.reset();
        RenderFixture::TearDown();
    }

    template <class Interface>
    Interface* instanceOf()
    {
        // The plug-ins are known only as IPlugin, so the control interface is found by a dynamic
        // cast; the first match wins, and null means that start() was not given a plug-in offering
        // it.
        for (IPlugin* instance : kernel->getPluginFactory()->getInstances())
            if (auto* typed = dynamic_cast<Interface*>(instance))
                return typed;
        return nullptr;
    }

    ITestFileIO* writer()
    {
        // Searches the collected node writers rather than all plug-in instances, so a hit also
        // shows that the test plug-in is offered as a writer. The cast goes sideways from the
        // writer interface to the test's control interface.
        for (IWriter<OSG::NodeRecPtr>* writer : IFileIO::collectWriters(kernel->getPluginFactory()))
            if (auto* control = dynamic_cast<ITestFileIO*>(writer))
                return control;
        return nullptr;
    }

    VyrTest::TempDir data;
    PluginFolder pluginFolder;
    std::unique_ptr<PipelineTestKernel> kernel;
    std::shared_ptr<IOSGModel> model;
    std::unique_ptr<RepaintHandler> repaint;
    RenderManager manager;
    OSG::NodeRecPtr scene;
    std::unique_ptr<RenderPipelineColorMapping> pipeline;
};

// The line logged at INFO that contains `text`, empty when there is none.
std::string infoLine(const VyrTest::LogCapture& log, const std::string& text)
{
    const std::string line = log.find(text);
    // rfind with position 0 can match only at the start, so this is a prefix test. A line with the
    // right text at another level gives an empty string, and the callers' comparison with "" then
    // fails.
    return line.rfind("INFO ", 0) == 0 ? line : std::string();
}

TEST_F(ColorMappingExportGLTest, TheStreamSendsOneRecordPerCoveredPixelWithPositionAndColour)
{
    start({"TestWebServerPlugin"});
    VyrTest::LogCapture log;
    // The button serves a pending request at once.
    pipeline->setExportRequested(true);
    pipeline->getSettingsWidget()->findChild<QPushButton*>("exportStreamButton")->click();
    EXPECT_NE(infoLine(log, "2048 points (49152 bytes) sent to the web server."), "");
    // Serving the request clears it, and read-back is on only for the exported frame; left on, it
    // would burden each later one.
    EXPECT_FALSE(pipeline->isExportRequested());
    EXPECT_FALSE(pipeline->getStage()->getEnableReadBack());

    auto* server = instanceOf<ITestWebServer>();
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(server->payloads().size(), 1u);
    const std::string payload = server->payloads().front();
    ASSERT_EQ(payload.size(), Covered * 24) << "the background's pixels are left out";

    for (std::size_t record = 0; record < Covered; ++record) {
        float values[6];
        // A record is six floats: position x, y, z, then red, green, blue. Copying them out avoids
        // reading floats through a char pointer that may not be aligned for them.
        std::memcpy(values, payload.data() + record * 24, sizeof(values));
        ASSERT_LT(values[0], 0.f) << record << ": only the left half is covered";
        ASSERT_NEAR(values[2], 0.f, 1e-4f);
        // Map 8 runs blue - green - red over -HalfView..HalfView; the left half is blue to green.
        const float t = (values[0] + HalfView) / (2.f * HalfView);
        ASSERT_NEAR(values[3], 0.f, 0.02f) << record;
        // Green climbs from 0 to 1 and blue falls from 1 to 0 as t goes from 0 to 0.5. At x =
        // -HalfView / 2, t is 0.25 and both are 0.5.
        ASSERT_NEAR(values[4], 2.f * t, 0.05f) << record;
        ASSERT_NEAR(values[5], 1.f - 2.f * t, 0.05f) << record;
    }
    float first[3];
    std::memcpy(first, payload.data(), sizeof(first));
    // A pixel is 2 * HalfView / 64 wide and its position is taken at its centre, half a pixel in
    // from the edge. With HalfView about 2.071 the first x is about -2.071 + 0.032 = -2.039.
    EXPECT_NEAR(first[0], -HalfView + HalfView / 64.f * 2.f * 0.5f, 1e-3f)
        << "pixels in the image's order, bottom left first";
    EXPECT_NEAR(first[1], -HalfView + HalfView / 64.f * 2.f * 0.5f, 1e-3f);
}

TEST_F(ColorMappingExportGLTest, AnEmptyViewSendsAnEmptyPayload)
{
    start({"TestWebServerPlugin"});
    // Without the quad the whole view is background. The export must still send one payload, of
    // zero bytes, so the receiver sees an empty view and not silence.
    scene->clearChildren();
    pipeline->exportData();
    auto* server = instanceOf<ITestWebServer>();
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(server->payloads().size(), 1u);
    EXPECT_TRUE(server->payloads().front().empty());
}

TEST_F(ColorMappingExportGLTest, TheLasWriterGetsThePointGeometryOfTheCoveredPixels)
{
    start({"TestFileIOPlugins"});
    ITestFileIO* las = writer();
    ASSERT_NE(las, nullptr);

    // "las" inside a word is no LAS writer.
    las->setFilter("Atlas files (*.atl)");
    {
        VyrTest::LogCapture log;
        // The filter text decides which writer is used. "Atlas" contains the letters "las", so a
        // plain substring search would wrongly pick this writer.
        pipeline->setExportLAS();
        EXPECT_EQ(log.count("No Las Writer"), 1u);
        EXPECT_TRUE(las->calls().empty());
    }

    las->setFilter("LAS point clouds (*.las)");
    VyrTest::LogCapture writeLog;
    pipeline->setExportLAS();
    const std::string path = (data.path() / "exports" / "exportViewport.las").string();
    // Comparing the whole list checks the path and also that there was exactly one write, so the
    // refused attempt above left no call behind.
    ASSERT_EQ(las->calls(), std::vector<std::string>{path});
    EXPECT_NE(infoLine(writeLog, "2048 points written to " + path), "");
    EXPECT_FALSE(pipeline->getStage()->getEnableReadBack());
    OSG::NodeRecPtr written = las->lastWritten();
    ASSERT_NE(written, nullptr);
    auto* geometry = dynamic_cast<OSG::Geometry*>(written->getCore());
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->getTypes()->size(), 1u);
    EXPECT_EQ(geometry->getTypes()->getValue<OSG::UInt32>(0), OSG::UInt32(GL_POINTS));
    // One primitive of type GL_POINTS whose length is the number of points; length, positions and
    // colours must agree, or the geometry would draw or store the wrong number of points.
    EXPECT_EQ(geometry->getLengths()->getValue<OSG::UInt32>(0), OSG::UInt32(Covered));
    EXPECT_EQ(geometry->getPositions()->size(), Covered) << "background pixels are no points";
    EXPECT_EQ(geometry->getColors()->size(), Covered);

    VyrTest::LogCapture log;
    // The writer now reports failure, and the pipeline has to pass that on as a message naming the
    // path.
    las->setWriteResult(false);
    pipeline->setExportLAS();
    EXPECT_EQ(log.count("Writing " + path + " failed."), 1u);
}

TEST_F(ColorMappingExportGLTest, TheTifExportWritesTheThreeFloatImagesIntoTheExportFolder)
{
    // The TIF export works without a plug-in; the images are read back below through OpenSG's own
    // image handler.
    start({});
    VyrTest::LogCapture written;
    pipeline->setExportTIF();
    EXPECT_FALSE(pipeline->getStage()->getEnableReadBack());
    const std::filesystem::path folder = data.path() / "exports";
    for (const char* name : {"positionsTex.tif", "colorMappedAttribTex.tif", "sceneTex.tif"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(infoLine(written, "64 x 64 image written to " + (folder / name).string()), "");
        OSG::ImageRecPtr image = OSG::Image::create();
        ASSERT_TRUE(OSG::ImageFileHandler::the()->read(image, (folder / name).string().c_str()));
        // The images hold the full 64 x 64 view, background included, unlike the stream and the
        // LAS points, which keep covered pixels only. The float type shows that values were not
        // squeezed into bytes.
        EXPECT_EQ(image->getWidth(), 64);
        EXPECT_EQ(image->getHeight(), 64);
        EXPECT_EQ(image->getDataType(), OSG::Image::OSG_FLOAT32_IMAGEDATA);
    }

    // A file where the folder should be: said, not silently skipped.
    const std::filesystem::path blocked = data.path() / "blocked";
    // The unnamed stream is closed at the end of this statement, so the file is on disk before the
    // export tries to make a folder of that name.
    std::ofstream(blocked) << "not a folder";
    pipeline->setExportFolder(blocked.string());
    VyrTest::LogCapture log;
    pipeline->setExportTIF();
    EXPECT_EQ(log.count("Cannot create the export folder " + blocked.string()), 1u);
    EXPECT_FALSE(pipeline->getStage()->getEnableReadBack());
}

TEST_F(ColorMappingExportGLTest, WithoutAWebServerTheRequestIsAnsweredWithAnErrorAndNothingIsRendered)
{
    start({});
    int frames = 0;
    // Listens beside the fixture's own handler and counts the same repaint requests, so 0 frames
    // means that the export gave up before asking for one.
    RepaintHandler counter(kernel->getEventSystem(), [&frames] { ++frames; });
    VyrTest::LogCapture log;
    pipeline->setExportRequested(true);
    pipeline->setExportStream();
    EXPECT_EQ(log.count("No webserver!"), 1u);
    EXPECT_EQ(frames, 0);
    // The request is dropped although nothing was sent; kept pending, it would repeat the error at
    // each tick of a running stream timer.
    EXPECT_FALSE(pipeline->isExportRequested());
}

} // namespace
