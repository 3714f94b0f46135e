// Screenshots of the render view: tiles put together equal one frame of the same view at the same
// size, the refusals of the capture, its progress and log lines, and the view as it was afterwards.

#include "SlowMachine.h"
#include "ViewerTestSupport.h"

#include "IRenderPipeline.h"
#include "LogCapture.h"
#include "OSGViewerWindow.h"

#include "OSGGradientBackground.h"
#include "OSGShearedStereoCameraDecorator.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

struct ProgressLog final : OSGU::Screenshot::Progress
{
    void setProgress(OSG::UInt32 progress) override { values.push_back(progress); }
    std::vector<OSG::UInt32> values;
};

// A view of its own, as a top-level widget of exactly the size asked for.
class ScreenshotView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<OSGViewerWindow>(&env.kernel, nullptr, "Viewer_Default", false, 0, ClusterSettings());
        view = std::make_unique<OSGRenderView>(window.get(), &env.kernel, window->getCommandFactory(), &pipelines,
                                               nullptr, "Shot_View", true, false, STEREO_NONE, ClusterSettings());
        view->setRedrawTimerActive(false);
        view->setCoordinateSystemVisible(false);
        view->resize(300, 200);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), VyrTest::WindowWaitMilliseconds));
        // A grid of coloured boxes with gaps, beyond the view on every side: sharp edges everywhere,
        // so a tile drawn one pixel off shows.
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 9; ++j) {
                const OSG::Color3f colour(0.1f + 0.08f * i, 1.f - 0.1f * j, (i + j) % 2 ? 0.9f : 0.3f);
                OSG::NodeRecPtr box = addBox(*env.model, colour, 0.5f, -5.f - 0.3f * ((i * 7 + j) % 3));
                OSG::Matrix place;
                place.setTranslate(-4.f + 0.8f * i, -3.3f + 0.77f * j, 0.f);
                OSG::TransformRecPtr shift = OSG::Transform::create();
                shift->setMatrix(place);
                OSG::NodeRecPtr shifted = OSG::Node::create();
                shifted->setCore(shift);
                OSG::NodeRecPtr placed = box->getParent();
                env.model->getSceneNode()->subChild(placed);
                shifted->addChild(placed);
                env.model->getSceneNode()->addChild(shifted);
            }
    }
    void TearDown() override
    {
        view.reset();
        for (IRenderPipeline* pipeline : pipelines)
            delete pipeline;
        window.reset();
    }

    // One frame of the view at width x height, top row first.
    QImage singleRender(int width, int height)
    {
        view->resize(width, height);
        // The window system resizes the drawable behind the widget when it has handled the request.
        QTest::qWait(200);
        FrameGrabber grabber(*view);
        return grabber.frame();
    }

    Environment env;
    std::unique_ptr<OSGViewerWindow> window;
    IOSGRenderWindow::PipelineList pipelines;
    std::unique_ptr<OSGRenderView> view;
};

struct TilingCase
{
    std::string mode;
    OSG::UInt32 width, height;
    std::vector<std::string> tiles;
};

void PrintTo(const TilingCase& c, std::ostream* out)
{
    *out << c.mode << " " << c.width << " x " << c.height;
}

// The case's name in the test's name: the render mode and the image size.
std::string tilingCaseName(const ::testing::TestParamInfo<TilingCase>& info)
{
    return info.param.mode + "_" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

class ScreenshotTiling : public ScreenshotView, public ::testing::WithParamInterface<TilingCase>
{};

TEST_P(ScreenshotTiling, TilesPutTogetherEqualASingleFrame)
{
    const TilingCase& c = GetParam();
    view->selectRenderPipeline(c.mode);
    ASSERT_EQ(window->getRenderPipelines().size(), 1u);
    VyrTest::LogCapture log;
    ProgressLog progress;
    OSG::ImageRecPtr image;
    ASSERT_TRUE(view->takeScreenshot(view->getWindow(), view->getRenderAction(), c.width, c.height, image, &progress));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), static_cast<OSG::Int32>(c.width));
    EXPECT_EQ(image->getHeight(), static_cast<OSG::Int32>(c.height));
    EXPECT_EQ(image->getPixelFormat(), static_cast<OSG::UInt32>(GL_RGB));
    // Edge tiles reach past the image; nothing of them lands outside it.
    EXPECT_EQ(image->getSize(), static_cast<OSG::UInt64>(c.width) * c.height * 3);

    // Tiles column by column, each from the bottom up, logged as progress rather than as errors.
    std::vector<std::string> tiles;
    for (const std::string& line : log.lines())
        if (line.find("Screenshot tile (") != std::string::npos) {
            EXPECT_EQ(line.rfind("DEBUG", 0), 0u) << line;
            std::string tile = line.substr(line.find("Screenshot tile (") + 16);
            tile.erase(tile.find_last_not_of("\n") + 1);
            tiles.push_back(tile);
        }
    EXPECT_EQ(tiles, c.tiles);
    EXPECT_EQ(log.find("Screenshot tiling ...").rfind("INFO", 0), 0u);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.front(), 0u);
    EXPECT_EQ(progress.values.back(), 100u);
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_EQ(progress.values.size(), c.tiles.size() + 1);

    const QImage reference = singleRender(static_cast<int>(c.width), static_cast<int>(c.height));
    ASSERT_EQ(reference.size(), QSize(static_cast<int>(c.width), static_cast<int>(c.height)));
    auto differs = [&](OSG::UInt32 x, OSG::UInt32 y) {
        const OSG::UInt8* shot = image->getData() + 3 * (static_cast<std::size_t>(y) * c.width + x);
        const QColor seen = reference.pixelColor(static_cast<int>(x), static_cast<int>(c.height - 1 - y));
        return std::abs(shot[0] - seen.red()) > 8 || std::abs(shot[1] - seen.green()) > 8
               || std::abs(shot[2] - seen.blue()) > 8;
    };
    std::size_t different = 0;
    for (OSG::UInt32 y = 0; y < c.height; ++y)
        for (OSG::UInt32 x = 0; x < c.width; ++x)
            different += differs(x, y) ? 1 : 0;
    // Rasterising through a tile's projection may move an edge across a pixel centre now and then; a
    // tile placed one pixel off changes every edge it crosses.
    EXPECT_LE(different, static_cast<std::size_t>(c.width) * c.height / 2000);
    // The last column and row come from the edge tiles: compare them on their own.
    std::size_t edgeDifferent = 0;
    for (OSG::UInt32 y = 0; y < c.height; ++y)
        edgeDifferent += differs(c.width - 1, y) ? 1 : 0;
    for (OSG::UInt32 x = 0; x < c.width; ++x)
        edgeDifferent += differs(x, c.height - 1) ? 1 : 0;
    EXPECT_LE(edgeDifferent, (c.width + c.height) / 50);
}

const std::vector<std::string> oneTile = {"(0 0) (1024 1024)"};
const std::vector<std::string> twoColumns = {"(0 0) (1024 1024)", "(1024 0) (2048 1024)"};
const std::vector<std::string> fourTiles = {"(0 0) (1024 1024)", "(0 1024) (1024 2048)", "(1024 0) (2048 1024)",
                                            "(1024 1024) (2048 2048)"};

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenshotTiling,
                         ::testing::Values(TilingCase{"FORWARD", 300, 200, oneTile},
                                           TilingCase{"FORWARD", 1100, 300, twoColumns},
                                           TilingCase{"FORWARD", 1300, 1030, fourTiles}),
                         tilingCaseName);

// The stages behind the other render modes draw through off-screen buffers of their own, sized for
// the tile while it is drawn and for the window again afterwards. A pipeline chosen just before the
// capture draws its first frame into a tile; a capture of the window's size leaves the window's size
// as it was, so the frame compared with it shows whether the stage followed the window back.
INSTANTIATE_TEST_SUITE_P(RenderModes, ScreenshotTiling,
                         ::testing::Values(TilingCase{"TESTING", 300, 200, oneTile},
                                           TilingCase{"TESTING", 1100, 300, twoColumns},
                                           TilingCase{"HDR", 300, 200, oneTile},
                                           TilingCase{"HDR", 1100, 300, twoColumns},
                                           TilingCase{"COLOR_MAPPING", 300, 200, oneTile},
                                           TilingCase{"COLOR_MAPPING", 1100, 300, twoColumns},
                                           TilingCase{"COLOR_MAPPING", 1300, 1030, fourTiles}),
                         tilingCaseName);

TEST_F(ScreenshotView, TheViewIsAsBeforeAfterACapture)
{
    auto* gradient = dynamic_cast<OSG::GradientBackground*>(view->getViewBackground());
    ASSERT_NE(gradient, nullptr);
    gradient->setTile(true);
    view->setCoordinateSystemVisible(true);
    view->setStereoMode(STEREO_SIDE_BY_SIDE_LR);
    view->getRenderAction()->setOcclusionCulling(true);
    const OSG::CameraRecPtr camera = view->getCamera();
    const QSize size = view->size();
    auto* leftEye = dynamic_cast<OSG::ShearedStereoCameraDecorator*>(view->getViewport()->getCamera());
    ASSERT_NE(leftEye, nullptr);

    OSG::ImageRecPtr image;
    ASSERT_TRUE(view->takeScreenshot(view->getWindow(), view->getRenderAction(), 64, 48, image));
    // The capture shows the view's own camera: the middle of the grid, one picture over the whole image.
    const OSG::UInt8* centre = image->getData() + 3 * (24 * 64 + 32);
    EXPECT_FALSE(centre[0] == 0 && centre[1] == 0 && centre[2] == 0);

    EXPECT_EQ(view->getCamera(), camera);
    EXPECT_EQ(view->getWindow()->getPort(0), view->getViewport());
    EXPECT_EQ(view->getStereoMode(), STEREO_SIDE_BY_SIDE_LR);
    EXPECT_EQ(view->getWindow()->getNPorts(), 3u);
    auto* eye = dynamic_cast<OSG::ShearedStereoCameraDecorator*>(view->getViewport()->getCamera());
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->getDecoratee(), camera.get());
    EXPECT_TRUE(eye->getLeftEye());
    EXPECT_EQ(view->getRenderTarget(), nullptr);
    EXPECT_TRUE(view->isCoordinateSystemVisible());
    EXPECT_TRUE(gradient->getTile());
    EXPECT_TRUE(view->getRenderAction()->getOcclusionCulling());
    EXPECT_EQ(view->size(), size);
    // And it goes on drawing its frames.
    FrameGrabber grabber(*view);
    EXPECT_FALSE(grabber.frame().isNull());
}

TEST_F(ScreenshotView, RefusalsAreLoggedAtErrorAndMakeNoPicture)
{
    struct Case
    {
        const char* what;
        bool window, action, denyFBO;
        OSG::UInt32 width, height;
        const char* message;
        bool imageMade;
    };
    const Case cases[] = {
        {"no window", false, true, false, 10, 10, "Window is NULL, cannot take screen shot.", false},
        {"no action", true, false, false, 10, 10, "Render action is NULL, cannot take screen shot.", false},
        {"zero width", true, true, false, 0, 100, "zero image resolution not allowed (0 100)", false},
        {"zero height", true, true, false, 100, 0, "zero image resolution not allowed (100 0)", false},
        {"no frame-buffer objects", true, true, true, 10, 10, "FBO support required for screen shot.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.denyFBO)
            OSG::Window::ignoreExtensions("GL_EXT_framebuffer_object");
        VyrTest::LogCapture log;
        ProgressLog progress;
        OSG::ImageRecPtr image;
        EXPECT_FALSE(view->takeScreenshot(c.window ? view->getWindow().get() : nullptr,
                                          c.action ? view->getRenderAction() : nullptr, c.width, c.height, image,
                                          &progress));
        const std::string line = log.find(c.message);
        EXPECT_EQ(line.rfind("ERROR", 0), 0u) << line;
        EXPECT_EQ(image != nullptr, c.imageMade);
        EXPECT_TRUE(progress.values.empty());
        EXPECT_FALSE(log.contains("Screenshot tiling"));
        OSG::Window::resetIgnoredExtensions();
    }
}

TEST(ScreenshotResolution, TheViewsLimitKeepsTheAspectRatioAndAtLeastOnePixel)
{
    struct Case
    {
        OSG::UInt32 width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {40000, 20000, 32768, 16384}, {20000, 40000, 16384, 32768}, {40000, 1, 32768, 1},
        {1, 40000, 1, 32768},         {32768, 32768, 32768, 32768}, {1920, 1080, 1920, 1080},
    };
    for (const Case& c : cases) {
        OSG::UInt32 width = c.width, height = c.height;
        VyrTest::LogCapture log;
        OSGU::Screenshot::limitResolution(width, height, OSGRenderView::MaxScreenshotSide);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
        if (c.width != c.expectedWidth || c.height != c.expectedHeight) {
            const std::string line =
                log.find("image resolution (" + std::to_string(c.width) + " " + std::to_string(c.height)
                         + ") too high, changed to (" + std::to_string(c.expectedWidth) + " "
                         + std::to_string(c.expectedHeight) + ")");
            EXPECT_EQ(line.rfind("INFO", 0), 0u) << line;
        }
    }
}

} // namespace
