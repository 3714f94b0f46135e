// What the PLY reader builds is drawn: a point cloud without any face element shows its points,
// in the file's colours, lit through their normals.

#include "GLTestSupport.h"
#include "OSGDirectionalLight.h"
#include "PlyFiles.h"

#include <sstream>

namespace {

using OSGTest::readPixel;

// The shared render fixture: a 64 x 64 headless window looking from (0, 0, 5) down -z (45 degrees) at `root`,
// over a dark grey background.
class PlyRenderTest : public OSGTest::RenderFixture
{
protected:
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
            "cloud.ply", PlyFiles::ascii("element vertex " + std::to_string(side * side)
                                             + "\nproperty float x\nproperty float y\nproperty float z\n"
                                               "property float nx\nproperty float ny\nproperty float nz\n"
                                               "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                                             + faces,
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
        render();
    }

    VyrTest::TempDir files;
};

TEST_F(PlyRenderTest, PointCloudsWithoutFacesAreDrawnAsPoints)
{
    for (const std::string& faces :
         {std::string(), std::string("element face 0\nproperty list uchar int vertex_indices\n")}) {
        SCOPED_TRACE(faces.empty() ? "no face element" : "empty face element");
        root->clearChildren();
        showCloud(faces);
        const auto centre = readPixel(Size / 2, Size / 2);
        EXPECT_GT(centre[0], 150) << "a lit red point";
        EXPECT_LT(centre[1], 40);
        EXPECT_LT(centre[2], 40);
        const auto corner = readPixel(2, 2);
        EXPECT_NEAR(corner[0], 51, 8) << "the background beside the cloud";
        EXPECT_NEAR(corner[1], 51, 8);
    }
}

} // namespace
