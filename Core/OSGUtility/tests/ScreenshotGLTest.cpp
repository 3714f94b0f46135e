// Screenshots: tiles put together give the picture a single render of the same view gives, edge
// tiles stay inside the image, and the window is left as it was.

#include "OSGUScreenshot.h"

#include "GLTestSupport.h"
#include "LogCapture.h"
#include "TempDir.h"

#include "OSGGradientBackground.h"
#include "OSGRenderBuffer.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureObjChunk.h"

#include <vector>

using namespace OSGTest;

namespace {

// Compares screenshots with ordinary renders of the same scene, then checks that window, viewport
// and action come back unchanged, that bad requests are refused with a log line, how too large
// sizes are reduced, and how a frame-buffer object's colour image is written to a file. The
// fixture supplies a scene full of edges and a reference render, and the tiling test counts the
// pixels in which the two pictures differ. The recorder here keeps each progress value in the
// order it was reported, so a whole sequence can be compared at once.
struct ProgressLog final : OSGU::Screenshot::Progress
{
    void setProgress(OSG::UInt32 progress) override { values.push_back(progress); }
    std::vector<OSG::UInt32> values;
};

class ScreenshotTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the tiles are added to the root it provides.
        RenderFixture::SetUp();
        // A grid of coloured tiles with gaps, beyond the view on every side: sharp edges everywhere,
        // so a tile drawn one pixel off shows.
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 7; ++j) {
                // Tiles 0.55 wide at steps of 0.7 leave gaps of 0.15, and the nine columns reach
                // from -3 to 3.15.
                const float x = -3.f + 0.7f * i;
                const float y = -2.6f + 0.77f * j;
                // Red depends on the column and green on the row, so no two tiles share a colour
                // and a swapped piece of the picture shows too. The channels stay between 0.1 and
                // 1.
                const OSG::Color3f color(0.1f + 0.1f * i, 1.f - 0.13f * j, (i + j) % 2 ? 0.9f : 0.3f);
                // The remainder spreads the tiles over three depths: 0, -0.1 and -0.2.
                root->addChild(makeUnlitQuad(color, x, y, x + 0.55f, y + 0.6f, -0.1f * ((i * 7 + j) % 3)));
            }
    }

    // The view rendered once into a window of the screenshot's size, as BGRA.
    std::vector<OSG::UInt8> singleRender(int width, int height)
    {
        window->resize(width, height);
        render();
        // The pixels must be read before the window goes back to its usual size.
        std::vector<OSG::UInt8> pixels = readBGRA(width, height);
        window->resize(Size, Size);
        return pixels;
    }
};

// The pixels of two BGRA pictures of one size whose channels differ by more than `tolerance`.
std::size_t countDifferent(const OSG::UInt8* a, const OSG::UInt8* b, std::size_t pixels, int tolerance)
{
    // Only the first three channels are compared; alpha is left out.
    std::size_t different = 0;
    for (std::size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a[4 * i + c]) - int(b[4 * i + c])) > tolerance) {
                ++different;
                // One channel out of tolerance is enough, and leaving here keeps a pixel from
                // being counted up to three times.
                break;
            }
    return different;
}

struct TilingCase
{
    OSG::UInt32 width, height;
    // The progress values expected, in order, starting with 0 before the first tile.
    std::vector<OSG::UInt32> progress;
};

// Joins the fixture to the parameters, so each size runs on a freshly set up scene.
class ScreenshotTiling : public ScreenshotTest, public ::testing::WithParamInterface<TilingCase>
{};

} // namespace

TEST_P(ScreenshotTiling, TilesPutTogetherEqualASingleRender)
{
    const TilingCase& c = GetParam();
    ProgressLog progress;
    OSG::ImageRecPtr image;
    ASSERT_TRUE(OSGU::takeScreenshot(window, action, c.width, c.height, image, &progress, root));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), static_cast<OSG::Int32>(c.width));
    EXPECT_EQ(image->getHeight(), static_cast<OSG::Int32>(c.height));
    EXPECT_EQ(image->getPixelFormat(), static_cast<OSG::UInt32>(GL_BGRA));
    // Edge tiles reach past the image; nothing of them lands outside it.
    EXPECT_EQ(image->getSize(), static_cast<OSG::UInt64>(c.width) * c.height * 4);
    EXPECT_EQ(progress.values, c.progress);

    const std::vector<OSG::UInt8> reference = singleRender(static_cast<int>(c.width), static_cast<int>(c.height));
    // One pixel in 20000 may differ: 3 of the 60000 in the 300 by 200 picture, 52 of the 1057810
    // in the largest.
    const std::size_t pixels = static_cast<std::size_t>(c.width) * c.height;
    // Rasterising through a tile's projection may move an edge across a pixel centre now and then; a
    // tile placed one pixel off changes every edge it crosses.
    EXPECT_LE(countDifferent(image->getData(), reference.data(), pixels, 8), pixels / 20000);

    // The last column and row come from the thin edge tiles: compare them strictly on their own.
    const OSG::UInt8* shot = image->getData();
    std::size_t edgeDifferent = 0;
    for (OSG::UInt32 y = 0; y < c.height; ++y) {
        // The last pixel of row y; for a width of 300, row 2 gives 2 * 300 + 299 = 899.
        const std::size_t i = static_cast<std::size_t>(y) * c.width + c.width - 1;
        edgeDifferent += countDifferent(shot + 4 * i, reference.data() + 4 * i, 1, 8);
    }
    for (OSG::UInt32 x = 0; x < c.width; ++x) {
        // The last row starts after height - 1 full rows. The corner pixel is in both loops and
        // can count twice.
        const std::size_t i = static_cast<std::size_t>(c.height - 1) * c.width + x;
        edgeDifferent += countDifferent(shot + 4 * i, reference.data() + 4 * i, 1, 8);
    }
    // The limit follows the length of the two edges: 5 pixels for 300 by 200, 20 for 1030 by 1027.
    // A misplaced edge tile would go well past it, yet could hide in the total above.
    EXPECT_LE(edgeDifferent, (c.width + c.height) / 100);
}

// The sizes cover one tile, two side by side, and two by two. Progress rises by an equal share for
// each tile, so four tiles give steps of 25.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenshotTiling,
                         ::testing::Values(TilingCase{300, 200, {0, 100}}, TilingCase{1500, 701, {0, 50, 100}},
                                           TilingCase{1030, 1027, {0, 25, 50, 75, 100}}));

TEST_F(ScreenshotTest, LeavesTheWindowAsItFoundIt)
{
    OSG::GradientBackgroundRecPtr gradient = OSG::GradientBackground::create();
    gradient->addLine(OSG::Color3f(0.f, 0.f, 0.3f), 0.f);
    gradient->addLine(OSG::Color3f(0.3f, 0.f, 0.f), 1.f);
    // The flag is set so that a screenshot which switches it off and forgets to restore it is
    // noticed.
    gradient->setTile(true);
    viewport->setBackground(gradient);
    render();
    const std::vector<OSG::UInt8> before = readBGRA(Size, Size);

    // Another root than the viewport's, hanging in a scene of its own.
    OSG::NodeRecPtr scene = OSG::Node::create();
    scene->setCore(OSG::Group::create());
    OSG::NodeRecPtr other = makeUnlitQuad(OSG::Color3f(1.f, 1.f, 0.f), -1.f, -1.f, 1.f, 1.f, 0.f);
    scene->addChild(other);

    // Both states of the light are tried, as a screenshot that simply left it on or off would pass
    // with one of them.
    for (const bool light0 : {true, false}) {
        if (light0)
            glEnable(GL_LIGHT0);
        else
            glDisable(GL_LIGHT0);
        // Set again in each round, so that each screenshot starts with culling on.
        action->setOcclusionCulling(true);
        OSG::ImageRecPtr image;
        // No progress receiver is given here, which must be accepted. Pixel (20, 15) is the middle
        // of the 40 by 30 picture.
        ASSERT_TRUE(OSGU::takeScreenshot(window, action, 40, 30, image, nullptr, other));
        // The picture shows the root asked for: the yellow quad in the middle.
        EXPECT_TRUE(near(bgraPixel(image->getData(), 40, 20, 15), {255, 255, 0}));

        EXPECT_EQ(viewport->getRoot(), root.get());
        // The node must still hang in its own scene after serving as the root of the picture.
        EXPECT_EQ(other->getParent(), scene.get());
        EXPECT_EQ(viewport->getBackground(), gradient.get());
        EXPECT_TRUE(gradient->getTile());
        EXPECT_EQ(glIsEnabled(GL_LIGHT0) == GL_TRUE, light0);
        EXPECT_TRUE(action->getOcclusionCulling());
    }

    render();
    // The next ordinary render must match the earlier one byte for byte, which also catches
    // changed state that the checks above do not name.
    EXPECT_EQ(readBGRA(Size, Size), before);
}

TEST_F(ScreenshotTest, RefusalsAreLoggedAndMakeNoPicture)
{
    OSG::ViewportRecPtr second = OSG::Viewport::create();
    struct Case
    {
        const char* what;
        // The first two say whether a real window and action are passed or null; the other two set
        // up a second viewport or hide the frame-buffer extension.
        bool window, action, twoPorts, denyFBO;
        OSG::UInt32 width, height;
        const char* message;
        // Whether the caller gets an image although the call fails. Only the last refusal comes
        // late enough for that, with the image already at the requested size.
        bool imageMade;
    };
    const Case cases[] = {
        {"no window", false, true, false, false, 10, 10, "Window is NULL, cannot take screen shot.", false},
        {"no action", true, false, false, false, 10, 10, "Render action is NULL, cannot take screen shot.", false},
        {"two viewports", true, true, true, false, 10, 10, "Viewport count is != 1, cannot handle that.", false},
        {"zero width", true, true, false, false, 0, 10, "zero image resolution not allowed (0 10)", false},
        {"zero height", true, true, false, false, 10, 0, "zero image resolution not allowed (10 0)", false},
        {"no frame-buffer objects", true, true, false, true, 10, 10, "FBO support required for screen shot.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.twoPorts)
            window->addPort(second);
        if (c.denyFBO)
            OSG::Window::ignoreExtensions("GL_EXT_framebuffer_object");
        VyrTest::LogCapture log;
        ProgressLog progress;
        OSG::ImageRecPtr image;
        EXPECT_FALSE(OSGU::takeScreenshot(c.window ? window.get() : nullptr, c.action ? action : nullptr, c.width,
                                          c.height, image, &progress, root));
        const std::string line = log.find(c.message);
        // A match at position 0 means that the line begins with ERROR.
        EXPECT_EQ(line.rfind("ERROR", 0), 0u) << line;
        EXPECT_EQ(image != nullptr, c.imageMade);
        if (image) {
            EXPECT_EQ(image->getWidth(), static_cast<OSG::Int32>(c.width));
            EXPECT_EQ(image->getHeight(), static_cast<OSG::Int32>(c.height));
        }
        // A refused call reports no progress at all, not even the opening 0.
        EXPECT_TRUE(progress.values.empty());
        EXPECT_EQ(viewport->getRoot(), root.get());
        // Undoes the row's setup, or the next row would be refused for the wrong reason. The
        // EXPECT checks above do not leave the loop when they fail, so this is still reached.
        window->subPortByObj(second);
        OSG::Window::resetIgnoredExtensions();
    }
}

TEST(ScreenshotResolution, AnOverLargeSizeKeepsItsAspectRatio)
{
    struct Case
    {
        OSG::UInt32 width, height, expectedWidth, expectedHeight;
        bool changed;
    };
    // The longer side is cut to 14832 and the other scaled alike: 15000 * 14832 / 30000 = 7416.
    // Fractions are dropped, so 100 * 14832 / 15000 = 98.88 becomes 98.
    const Case cases[] = {
        {30000, 15000, 14832, 7416, true}, {15000, 30000, 7416, 14832, true},   {20000, 20000, 14832, 14832, true},
        {15000, 100, 14832, 98, true},     {30000, 1, 14832, 1, true}, // a thin strip keeps at least one pixel
        {1, 40000, 1, 14832, true},        {14832, 14832, 14832, 14832, false}, {1000, 1000, 1000, 1000, false},
    };
    for (const Case& c : cases) {
        VyrTest::LogCapture log;
        // Copies, because limitResolution changes its arguments in place.
        OSG::UInt32 width = c.width, height = c.height;
        EXPECT_EQ(OSGU::Screenshot::limitResolution(width, height), c.changed);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
        // A size within the limit, including one exactly on it, must pass without a log line.
        EXPECT_EQ(log.count("too high, changed to"), c.changed ? 1u : 0u);
    }
    VyrTest::LogCapture log;
    OSG::UInt32 width = 30000, height = 15000;
    OSGU::Screenshot::limitResolution(width, height);
    const std::string line = log.find("image resolution (30000 15000) too high, changed to (14832 7416)");
    // A reduced size is only reported as INFO, unlike the refusals, which are errors.
    EXPECT_EQ(line.rfind("INFO", 0), 0u) << line;
}

TEST(ScreenshotFiles, WritesTheColourBufferOfAFrameBufferObject)
{
    OSG::ImageRecPtr image = OSG::Image::create();
    // Four opaque red pixels of four bytes each, for a 2 by 2 picture.
    const OSG::UInt8 red[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    image->set(OSG::Image::OSG_RGBA_PF, 2, 2, 1, 1, 1, 0.0, red);
    OSG::TextureObjChunkRecPtr texture = OSG::TextureObjChunk::create();
    texture->setImage(image);
    OSG::TextureBufferRecPtr buffer = OSG::TextureBuffer::create();
    // The colour image is reached from the frame-buffer object through buffer, texture and image.
    // The failing cases further down each break this chain at a different link.
    buffer->setTexture(texture);
    OSG::FrameBufferObjectRecPtr fbo = OSG::FrameBufferObject::create();
    fbo->setColorAttachment(buffer, 0);

    VyrTest::TempDir dir;
    const std::string file = (dir.path() / "colour.png").string();
    {
        VyrTest::LogCapture log;
        OSGU::writeFBOColorBuffer(fbo, file, 0);
        EXPECT_TRUE(log.contains("writeFBOColorBuffer Writing " + file));
        OSG::ImageRecPtr written = OSG::Image::create();
        // Reading the file back shows that a usable picture was written, not just that the log
        // says so.
        ASSERT_TRUE(written->read(file.c_str()));
        EXPECT_EQ(written->getWidth(), 2);
        EXPECT_EQ(written->getHeight(), 2);
    }

    OSG::FrameBufferObjectRecPtr noTexture = OSG::FrameBufferObject::create();
    noTexture->setColorAttachment(OSG::TextureBufferRecPtr(OSG::TextureBuffer::create()), 0);
    OSG::FrameBufferObjectRecPtr noImage = OSG::FrameBufferObject::create();
    OSG::TextureBufferRecPtr emptyBuffer = OSG::TextureBuffer::create();
    emptyBuffer->setTexture(OSG::TextureObjChunkRecPtr(OSG::TextureObjChunk::create()));
    noImage->setColorAttachment(emptyBuffer, 0);
    // A render buffer is an attachment without a texture behind it, so it is reported as no buffer
    // found.
    OSG::FrameBufferObjectRecPtr renderBuffer = OSG::FrameBufferObject::create();
    renderBuffer->setColorAttachment(OSG::RenderBufferRecPtr(OSG::RenderBuffer::create()), 0);
    struct Case
    {
        // A plain pointer; the reference pointers above keep the objects alive while the cases
        // run.
        OSG::FrameBufferObject* fbo;
        OSG::UInt32 index;
        std::string file;
        const char* message;
    };
    // Index 1 has nothing attached, and the last row names a folder that was never created, so
    // writing the file itself fails.
    const Case cases[] = {
        {fbo, 1, file, "writeFBOColorBuffer: No buffer found"},
        {renderBuffer, 0, file, "writeFBOColorBuffer: No buffer found"},
        {nullptr, 0, file, "writeFBOColorBuffer: No buffer found"},
        {noTexture, 0, file, "writeFBOColorBuffer: No texture found"},
        {noImage, 0, file, "writeFBOColorBuffer: No image found"},
        {fbo, 0, (dir.path() / "missing" / "colour.png").string(), "writeFBOColorBuffer: Cannot write"},
    };
    for (const Case& c : cases) {
        // A new capture for each row keeps an earlier line from matching, since three rows expect
        // the same message.
        VyrTest::LogCapture log;
        OSGU::writeFBOColorBuffer(c.fbo, c.file, c.index);
        const std::string line = log.find(c.message);
        EXPECT_EQ(line.rfind("ERROR", 0), 0u) << c.message << ": " << line;
    }
}
