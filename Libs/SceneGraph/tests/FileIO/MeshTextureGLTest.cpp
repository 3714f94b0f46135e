// Textured mesh files drawn: the image lands on the model the way the file maps it, for an
// image file beside the model and for one embedded in it.
#include "GLTestSupport.h"
#include "TempDir.h"
#include "TexturedMeshSamples.h"

#include "OSGDirectionalLight.h"
#include "OSGSceneFileHandler.h"

#include <cstdlib>
#include <filesystem>

using namespace OSG;
using namespace OSGTest;

namespace
{

class MeshTextureGLTest : public RenderFixture
{
  protected:
    // The model under a white light shining straight at it, so the lit white material
    // shows the texture's own colours.
    void show(Node* model)
    {
        DirectionalLightRecPtr light = DirectionalLight::create();
        light->setDirection(Vec3f(0.f, 0.f, 1.f));
        light->setDiffuse(Color4f(1.f, 1.f, 1.f, 1.f));
        light->setAmbient(Color4f(0.f, 0.f, 0.f, 1.f));
        light->setSpecular(Color4f(0.f, 0.f, 0.f, 1.f));
        light->setBeacon(root);
        NodeRecPtr lightNode = makeNodeWith(light.get());
        lightNode->addChild(model);
        root->addChild(lightNode);
    }

    VyrTest::TempDir folder;
};

TEST_F(MeshTextureGLTest, TheImageIsDrawnAsTheFileMapsIt)
{
    // The square reaches past the view (half height 2.07 at the camera's distance), so each
    // quarter of the window lies well inside one quadrant of the texture.
    struct Case
    {
        const char* what;
        std::string path;
    } cases[] = {
        {"obj with its image file", writeTexturedObj(folder.str(), 2.5f)},
        {"gltf with an embedded image", writeTexturedGltf(folder.str(), 2.5f)},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NodeRecPtr model = SceneFileHandler::the()->read(c.path.c_str());
        ASSERT_NE(model, nullptr);
        show(model);
        render();
        EXPECT_TRUE(pixelIs(16, 16, 255, 0, 0)) << "bottom left";
        EXPECT_TRUE(pixelIs(48, 16, 0, 255, 0)) << "bottom right";
        EXPECT_TRUE(pixelIs(16, 48, 0, 0, 255)) << "top left";
        EXPECT_TRUE(pixelIs(48, 48, 255, 255, 255)) << "top right";
        root->clearChildren();
    }
}

} // namespace
