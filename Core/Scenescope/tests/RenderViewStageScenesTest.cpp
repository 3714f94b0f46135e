// A scene that holds a stage, written with the scene graph's writer and read back as a user's file,
// draws in the render view under every pipeline that draws pictures: deferred shading lights its
// coloured objects (and plain models beside them show in front of them, not behind), splats close a
// point cloud's surface. The colour-mapping pipeline draws only
// the values of the geometry: there the stage's children are drawn plainly, and the log says once
// that the stage's picture is not shown.

#include "ViewerTestSupport.h"

#include "SceneGraphLogCapture.h"
#include "StageScenes.h"

#include "OSGGroup.h"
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

// Plain models beside the deferred stage (a quad and a box in front of the torus, a quad behind the
// sphere) show on the pixels where they show beside the same objects drawn plainly, under every
// pipeline: the stage's objects hide what lies behind them and nothing in front of them.
TEST_F(StageSceneView, PlainModelsBesideDeferredShadingShowAsBesidePlainObjectsUnderEveryPipeline)
{
    const OSG::NodeRecPtr scene = StagesmithTest::deferredLightsScene(OSG::stagesmithShaderFolder());
    scene->addChild(StagesmithTest::plainModelsAroundDeferredScene());
    const std::string path = env.dir.file("mixed.osb");
    ASSERT_TRUE(OSG::SceneFileHandler::the()->write(scene, path.c_str()));
    OSG::NodeRecPtr read = OSG::SceneFileHandler::the()->read(path.c_str());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->getNChildren(), 2u);
    env.model->getSceneNode()->addChild(read);
    OSG::Node* const stageNode = read->getChild(0);
    OSG::Node* const models = read->getChild(1);
    const OSG::NodeCoreRecPtr stage = stageNode->getCore();
    const OSG::NodeCoreRecPtr plainGroup = OSG::Group::create();

    // The picture of the mode with the models shown or not, the stage's objects drawn by the stage or
    // by a plain group; the second frame of each (the first builds the stage's buffers).
    const auto picture = [&](bool withModels, bool staged) {
        models->setTravMask(withModels ? 0xFFFFFFFFu : 0u);
        stageNode->setCore(staged ? stage.get() : plainGroup.get());
        grabber->frame();
        return grabber->frame();
    };
    // The pixels where the models change the picture.
    const auto shown = [](const QImage& with, const QImage& without) {
        std::vector<bool> where(std::size_t(with.width()) * with.height());
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                where[std::size_t(y) * with.width() + x] = differs(with.pixelColor(x, y), without.pixelColor(x, y));
        return where;
    };
    for (const auto& mode : drawsStagePictures) {
        SCOPED_TRACE(mode.first);
        view->selectRenderPipeline(mode.first);
        const std::vector<bool> beside = shown(picture(true, true), picture(false, true));
        const std::vector<bool> besidePlain = shown(picture(true, false), picture(false, false));
        const auto count = [](const std::vector<bool>& v) { return std::count(v.begin(), v.end(), true); };
        std::size_t mismatched = 0;
        for (std::size_t i = 0; i < beside.size(); ++i)
            mismatched += beside[i] != besidePlain[i] ? 1 : 0;
        EXPECT_GT(count(besidePlain), 1000) << "the models' pixels";
        // A stage that hid the models in front drew its torus over 642 of their 1,677 pixels.
        EXPECT_LT(mismatched, std::size_t(count(besidePlain) / 100)) << "of " << count(besidePlain);
    }
    stageNode->setCore(stage);
    models->setTravMask(0xFFFFFFFFu);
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
