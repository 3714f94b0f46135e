// What the PLY reader builds is drawn: a point cloud without any face element shows its points,
// in the file's colours, lit through their normals.

#include "OSGChangeList.h"
#include "OSGDirectionalLight.h"
#include "OSGGL.h"
#include "OSGGroup.h"
#include "OSGHeadlessWindow.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSolidBackground.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGViewport.h"
#include "PlyFiles.h"

#include <array>
#include <sstream>

namespace {

// A 64 x 64 headless window looking from (0, 0, 5) down -z (45 degrees) at `root`, over a dark
// grey background.
class PlyRenderTest : public ::testing::Test
{
protected:
    static constexpr int Size = 64;

    void SetUp() override
    {
        window = OSG::HeadlessWindow::create();
        window->resize(Size, Size);
        window->init();
        ASSERT_TRUE(window->isValid()) << "no headless OpenGL context";
        window->activate();

        root = OSG::Node::create();
        root->setCore(OSG::Group::create());
        OSG::TransformRecPtr place = OSG::Transform::create();
        OSG::Matrix m;
        m.setTranslate(0.f, 0.f, 5.f);
        place->setMatrix(m);
        beacon = OSG::Node::create();
        beacon->setCore(place);
        camera = OSG::PerspectiveCamera::create();
        camera->setBeacon(beacon);
        camera->setFov(0.7853982f);
        camera->setNear(0.1f);
        camera->setFar(100.f);
        background = OSG::SolidBackground::create();
        background->setColor(OSG::Color3f(0.2f, 0.2f, 0.2f));
        viewport = OSG::Viewport::create();
        viewport->setRoot(root);
        viewport->setCamera(camera);
        viewport->setBackground(background);
        window->addPort(viewport);
        action = OSG::RenderAction::create();
    }

    void TearDown() override
    {
        if (window)
            window->deactivate();
        action = nullptr;
        viewport = nullptr;
        window = nullptr;
    }

    // A red square of points, dense enough to cover every pixel it spans, in front of the camera
    // and lit from the camera's side.
    void showCloud(const std::string& faces)
    {
        const int side = 200;
        std::ostringstream body;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
                body << -1 + 2.0 * i / (side - 1) << ' ' << -1 + 2.0 * j / (side - 1) << " 0 0 0 1 255 0 0\n";
        const std::string path = files.write(
            "cloud.ply", PlyFiles::ascii("element vertex " + std::to_string(side * side) +
                                             "\nproperty float x\nproperty float y\nproperty float z\n"
                                             "property float nx\nproperty float ny\nproperty float nz\n"
                                             "property uchar red\nproperty uchar green\nproperty uchar blue\n" +
                                             faces,
                                         body.str()));
        Cloudsip reader(nullptr, nullptr, nullptr);
        OSG::NodeRecPtr cloud = reader.read(path);
        ASSERT_NE(cloud, nullptr);
        OSG::DirectionalLightRecPtr light = OSG::DirectionalLight::create();
        light->setDirection(OSG::Vec3f(0.f, 0.f, 1.f));
        OSG::NodeRecPtr lightNode = OSG::Node::create();
        lightNode->setCore(light);
        lightNode->addChild(cloud);
        root->addChild(lightNode);
        OSG::commitChanges();
        window->render(action);
    }

    static std::array<OSG::UInt8, 4> pixel(int x, int y)
    {
        std::array<OSG::UInt8, 4> rgba = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    VyrTest::TempDir files;
    OSG::HeadlessWindowRecPtr window;
    OSG::NodeRecPtr root, beacon;
    OSG::PerspectiveCameraRecPtr camera;
    OSG::SolidBackgroundRecPtr background;
    OSG::ViewportRecPtr viewport;
    OSG::RenderActionRefPtr action;
};

TEST_F(PlyRenderTest, PointCloudsWithoutFacesAreDrawnAsPoints)
{
    for (const std::string& faces :
         {std::string(), std::string("element face 0\nproperty list uchar int vertex_indices\n")}) {
        SCOPED_TRACE(faces.empty() ? "no face element" : "empty face element");
        root->clearChildren();
        showCloud(faces);
        const auto centre = pixel(Size / 2, Size / 2);
        EXPECT_GT(centre[0], 150) << "a lit red point";
        EXPECT_LT(centre[1], 40);
        EXPECT_LT(centre[2], 40);
        const auto corner = pixel(2, 2);
        EXPECT_NEAR(corner[0], 51, 8) << "the background beside the cloud";
        EXPECT_NEAR(corner[1], 51, 8);
    }
}

} // namespace
