// A scene that holds a stage, written with the scene graph's writer and read back as a user's file,
// draws in the render view under every pipeline that draws pictures: deferred shading lights its
// coloured objects, splats close a point cloud's surface. The colour-mapping pipeline draws only
// the values of the geometry: there the stage's children are drawn plainly, and the log says once
// that the stage's picture is not shown.

#include "ViewerTestSupport.h"

#include "SceneGraphLogCapture.h"
#include "StageScenes.h"

#include "OSGSceneFileHandler.h"
#include "OSGStagesmithMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace ViewerTest;

namespace {

// How the render modes show a stage in their scene.
const std::map<std::string, bool> drawsStagePictures = {
    {"FORWARD", true}, {"COLOR_MAPPING", false}, {"HDR", true}, {"TESTING", true}};

bool differs(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24;
}

// The pixels of `image` where `what` holds.
template <class Predicate>
std::vector<QColor> pixelsWhere(const QImage& image, Predicate what)
{
    std::vector<QColor> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (what(image.pixelColor(x, y), x, y))
                found.push_back(image.pixelColor(x, y));
    return found;
}

// Shows the view and draws each mode's picture of the model's scene before the stage's scene is
// added (the view's background, its overlay).
class StageSceneView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = showViewerWindow(env, 160, 120);
        view = window->getOSGRenderView();
        ASSERT_NE(view, nullptr);
        grabber = std::make_unique<FrameGrabber>(*view);
        for (const auto& mode : drawsStagePictures) {
            view->selectRenderPipeline(mode.first);
            before[mode.first] = grabber->frame();
        }
    }

    void TearDown() override
    {
        grabber.reset();
        window.reset();
    }

    // Writes `scene` to a file, reads it as a user's file and adds it to the model, then hands each
    // mode's picture of it to `check` with whether the mode draws stage pictures, the mode's picture
    // before and the scene graph's warnings while the mode drew. The picture is the mode's second
    // frame: the first builds the stages' buffers, and a warning of the stage is told once in both.
    template <class Check>
    void forEveryMode(OSG::Node* scene, const std::string& name, Check check)
    {
        const std::string path = env.dir.file(name + ".osb");
        ASSERT_TRUE(OSG::SceneFileHandler::the()->write(scene, path.c_str()));
        OSG::NodeRecPtr read = OSG::SceneFileHandler::the()->read(path.c_str());
        ASSERT_NE(read, nullptr);
        env.model->getSceneNode()->addChild(read);
        for (const auto& [mode, drawsStage] : drawsStagePictures) {
            SCOPED_TRACE(mode);
            OSGTest::SceneGraphLogCapture log(OSG::LOG_WARNING);
            view->selectRenderPipeline(mode);
            grabber->frame();
            const QImage image = grabber->frame();
            ASSERT_FALSE(image.isNull());
            check(drawsStage, image, before[mode], log);
        }
    }

    Environment env;
    std::unique_ptr<OSGViewerWindow> window;
    OSGRenderView* view = nullptr;
    std::unique_ptr<FrameGrabber> grabber;
    std::map<std::string, QImage> before;
};

TEST_F(StageSceneView, DeferredShadingLightsItsColouredObjectsUnderEveryPipelineThatDrawsPictures)
{
    const OSG::NodeRecPtr scene = StagesmithTest::deferredLightsScene(OSG::stagesmithShaderFolder());
    forEveryMode(
        scene, "deferred",
        [](bool drawsStage, const QImage& image, const QImage& empty, const OSGTest::SceneGraphLogCapture& log) {
            const auto changed =
                pixelsWhere(image, [&](const QColor& c, int x, int y) { return differs(c, empty.pixelColor(x, y)); });
            EXPECT_GT(changed.size(), std::size_t(image.width() * image.height() / 4)) << "the objects and the floor";
            // Where nothing of the scene lies (the top corners, above the objects) the view's own picture stays.
            for (const QPoint& at : {QPoint(3, 3), QPoint(image.width() - 4, 3)})
                EXPECT_FALSE(differs(image.pixelColor(at), empty.pixelColor(at))) << at.x() << ", " << at.y();
            if (!drawsStage) {
                // The values of the plain geometry, and one line that names the stage and the pipeline's.
                EXPECT_EQ(log.count("the DeferredMappingStage"), 1u);
                EXPECT_TRUE(log.contains("lies inside the ColorMappingStage"));
                return;
            }
            EXPECT_FALSE(log.contains("WARNING"));
            // Lit: the torus red and the sphere blue, each brighter where a light faces it.
            const auto red = pixelsWhere(image, [](const QColor& c, int, int) {
                return c.red() > 40 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
            });
            const auto blue = pixelsWhere(image, [](const QColor& c, int, int) {
                return c.blue() > 40 && c.blue() > 2 * c.red() && c.blue() > c.green() + 20;
            });
            ASSERT_GT(red.size(), 100u) << "the torus";
            ASSERT_GT(blue.size(), 100u) << "the sphere";
            const auto [darkest, brightest] = std::minmax_element(
                red.begin(), red.end(), [](const QColor& a, const QColor& b) { return a.red() < b.red(); });
            EXPECT_GT(brightest->red() - darkest->red(), 50) << "shaded by the lights, not flat";
        });
}

TEST_F(StageSceneView, SplatsCloseAPointCloudsSurfaceUnderEveryPipelineThatDrawsPictures)
{
    const OSG::NodeRecPtr scene = StagesmithTest::autoSplatsScene(OSG::stagesmithShaderFolder());
    forEveryMode(
        scene, "splats",
        [](bool drawsStage, const QImage& image, const QImage& empty, const OSGTest::SceneGraphLogCapture& log) {
            // The middle of the sphere's silhouette (about 60 pixels across at this size).
            const int cx = image.width() / 2, cy = image.height() / 2, radius = 15;
            const auto inside = pixelsWhere(image, [&](const QColor&, int x, int y) {
                return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
            });
            const auto holes = pixelsWhere(image, [&](const QColor& c, int x, int y) {
                return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius
                       && !differs(c, empty.pixelColor(x, y));
            });
            if (!drawsStage) {
                // Plain points of the cloud, and the line that says why.
                EXPECT_LT(holes.size(), inside.size()) << "the cloud's points";
                EXPECT_EQ(log.count("the AutoSplatsStage"), 1u);
                return;
            }
            EXPECT_LT(holes.size(), inside.size() / 50) << "splats cover the surface";
            EXPECT_FALSE(log.contains("WARNING"));
            const QColor middle = image.pixelColor(cx, cy);
            EXPECT_TRUE(middle.red() > middle.blue() + 40) << middle.name().toStdString() << ": the cloud's orange";
        });
}

} // namespace
