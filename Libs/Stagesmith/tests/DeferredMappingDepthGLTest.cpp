// The deferred-mapping stage among plain models that no stage draws: its objects hide what lies
// behind them and nothing that lies in front of them, exactly as the same objects drawn plainly
// do, in the window, in a viewport beside another and inside an enclosing stage's target; plain
// models that its objects hide change no pixel of its picture; a model drawn before the stage
// keeps its depth.
#include "StageGLTestSupport.h"
#include "StageScenes.h"

#include "OSGDeferredMappingStage.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderBuffer.h"
#include "OSGSimpleStage.h"

#include <ostream>
#include <string>
#include <vector>

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

constexpr int Width = 128, Height = 96;

// Where the view is drawn: the window's viewport, or a target of an enclosing stage.
enum class Place
{
    Window,
    RightHalf,
    EnclosingTarget
};

const char* nameOf(Place place)
{
    switch(place)
    {
    case Place::Window:
        return "the whole window";
    case Place::RightHalf:
        return "a viewport on the window's right half, beside another";
    default:
        return "an enclosing stage's target";
    }
}

void PrintTo(Place place, std::ostream* out)
{
    *out << nameOf(place);
}

RGB rgbOf(const Color3f& colour)
{
    return {int(colour[0] * 255.f + 0.5f), int(colour[1] * 255.f + 0.5f), int(colour[2] * 255.f + 0.5f)};
}

class DeferredMappingDepthGLTest : public RenderFixture
{
  protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        window->resize(Width, Height);
        // The scene lies before a camera at the origin.
        dynamic_cast<Transform*>(beacon->getCore())->setMatrix(Matrix());
        scene = deferredLightsScene(VYR_SHADER_DIR);
        root->addChild(scene);
    }

    void TearDown() override
    {
        target = nullptr;
        scene  = nullptr;
        RenderFixture::TearDown();
    }

    Node* stageNode() const { return scene->getChild(0); }

    // Draws the view in `place`.
    void placeView(Place place)
    {
        if(place == Place::RightHalf)
        {
            viewport->setSize(0.5f, 0.f, 1.f, 1.f);
            ViewportRecPtr left = Viewport::create();
            left->setSize(0.f, 0.f, 0.5f, 1.f);
            left->setRoot(root);
            left->setCamera(camera);
            left->setBackground(background);
            window->addPort(left);
        }
        if(place != Place::EnclosingTarget)
            return;
        // A stage above the scene draws it into a target of the window's size, whose depth
        // buffer has a stencil part (the G-buffer's has none).
        target                   = readBackTarget(Width);
        RenderBufferRecPtr depth = RenderBuffer::create();
        depth->setInternalFormat(GL_DEPTH24_STENCIL8);
        target->setDepthAttachment(depth);
        target->setSize(Width, Height);
        target->resizeAll(Width, Height);
        SimpleStageRecPtr enclosing = SimpleStage::create();
        enclosing->setRenderTarget(target);
        enclosing->setBackground(background);
        NodeRecPtr enclosingNode = makeNodeWith(enclosing.get());
        root->subChild(scene);
        enclosingNode->addChild(scene);
        root->addChild(enclosingNode);
    }

    // The picture of the view as RGB bytes, bottom row first, in its second frame (the first
    // builds the shadow map the spot light's pass reads).
    std::vector<RGB> picture(Place place)
    {
        render();
        render();
        std::vector<RGB> pixels;
        if(place == Place::EnclosingTarget)
        {
            Image* image = targetImage(target);
            if(image == nullptr || !image->hasData())
                return pixels;
            for(int y = 0; y < Height; ++y)
                for(int x = 0; x < Width; ++x)
                {
                    const UInt8* p = imagePixel(image, x, y);
                    pixels.push_back({p[0], p[1], p[2]});
                }
            return pixels;
        }
        const std::vector<UInt8> bgra = readBGRA(Width, Height);
        const int                left = place == Place::RightHalf ? Width / 2 : 0;
        for(int y = 0; y < Height; ++y)
            for(int x = left; x < Width; ++x)
                pixels.push_back(bgraPixel(bgra.data(), Width, x, y));
        return pixels;
    }

    NodeRecPtr              scene;
    FrameBufferObjectRecPtr target;
};

class DeferredMappingDepthPlaces : public DeferredMappingDepthGLTest, public ::testing::WithParamInterface<Place>
{};

// Each plain model shows on the same pixels whether the stage draws its objects or a plain group
// does: the green quad and the red box over the torus, the yellow quad only around the sphere.
TEST_P(DeferredMappingDepthPlaces, PlainModelsShowWhereTheyWouldBesidePlainObjects)
{
    placeView(GetParam());
    scene->addChild(plainModelsAroundDeferredScene());
    const std::vector<RGB> staged = picture(GetParam());
    stageNode()->setCore(Group::create());
    const std::vector<RGB> plain = picture(GetParam());
    ASSERT_EQ(staged.size(), plain.size());
    ASSERT_FALSE(plain.empty());

    for(const Color3f& colour : {nearQuadColour(), nearBoxColour(), farQuadColour()})
    {
        const RGB   model = rgbOf(colour);
        std::size_t shown = 0, differ = 0;
        for(std::size_t i = 0; i < plain.size(); ++i)
        {
            const bool inPlain = plain[i] == model, inStaged = staged[i] == model;
            shown += inPlain ? 1 : 0;
            differ += inPlain != inStaged ? 1 : 0;
        }
        SCOPED_TRACE(::testing::Message() << "model (" << model[0] << ", " << model[1] << ", " << model[2] << ")");
        EXPECT_GT(shown, 150u);
        EXPECT_EQ(differ, 0u) << "of " << shown << " pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, DeferredMappingDepthPlaces,
                         ::testing::Values(Place::Window, Place::RightHalf, Place::EnclosingTarget),
                         [](const ::testing::TestParamInfo<Place>& place) {
                             return std::string(place.param == Place::Window      ? "Window"
                                                : place.param == Place::RightHalf ? "RightHalf"
                                                                                  : "EnclosingTarget");
                         });

// Plain models that the stage's objects hide (a quad behind the sphere's middle, another under
// the floor) leave its picture as it is, pixel for pixel.
TEST_F(DeferredMappingDepthGLTest, HiddenPlainModelsLeaveTheStagesPictureAsItIs)
{
    const std::vector<RGB> alone = picture(Place::Window);
    Matrix                 matrix;
    matrix.setTranslate(1.3f, 0.f, -5.9f);
    GeometryRecPtr behindSphere = makePlaneGeo(0.6f, 0.6f, 1, 1);
    scene->addChild(placedGeometry(behindSphere, farQuadColour(), matrix));
    matrix.setTransform(Vec3f(0.f, -1.5f, -5.f), Quaternion(Vec3f(1.f, 0.f, 0.f), -1.5707964f));
    GeometryRecPtr underFloor = makePlaneGeo(6.f, 4.f, 1, 1);
    scene->addChild(placedGeometry(underFloor, nearQuadColour(), matrix));
    const std::vector<RGB> hidden = picture(Place::Window);
    ASSERT_EQ(hidden.size(), alone.size());
    std::size_t differ = 0;
    for(std::size_t i = 0; i < alone.size(); ++i)
        differ += alone[i] != hidden[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u);
}

// A model an earlier stage drew into the window before the deferred stage's passes keeps its depth
// where it lies nearer than the stage's objects: a plain model drawn after the stage, in front of
// the sphere and behind the earlier model's quad, is hidden by that quad and shows beside it,
// pixel for pixel as without the stage. And the stage's picture over the earlier model does not
// follow the camera's near plane (at 4 every depth of the scene is less than the passes' quads'):
// the earlier quad shows on the same pixels at either.
TEST_F(DeferredMappingDepthGLTest, AModelDrawnBeforeTheStageKeepsItsDepthWhateverTheNearPlane)
{
    const RGB        after = rgbOf(nearQuadColour()), before = rgbOf(farQuadColour());
    std::vector<int> beforeShown;
    for(const float nearPlane : {0.1f, 4.f})
    {
        SCOPED_TRACE(::testing::Message() << "near plane " << nearPlane);
        dynamic_cast<PerspectiveCamera*>(camera.get())->setNear(nearPlane);
        root->clearChildren();
        // A stage without a target or a background draws into the window, before the scene after it.
        SimpleStageRecPtr earlier     = SimpleStage::create();
        NodeRecPtr        earlierNode = makeNodeWith(earlier.get());
        earlierNode->addChild(makeUnlitQuad(farQuadColour(), 1.3f, -0.2f, 2.2f, 0.2f, -4.1f));
        root->addChild(earlierNode);
        scene = deferredLightsScene(VYR_SHADER_DIR);
        root->addChild(scene);
        scene->addChild(makeUnlitQuad(nearQuadColour(), 0.8f, -0.4f, 1.8f, 0.4f, -4.15f));
        const std::vector<RGB> staged = picture(Place::Window);
        stageNode()->setCore(Group::create());
        const std::vector<RGB> plain = picture(Place::Window);
        ASSERT_EQ(staged.size(), plain.size());

        std::size_t      shown = 0, hidden = 0, differ = 0;
        std::vector<int> shownBefore;
        for(std::size_t i = 0; i < plain.size(); ++i)
        {
            shown += plain[i] == after ? 1 : 0;
            hidden += plain[i] == before ? 1 : 0;
            differ += (plain[i] == after) != (staged[i] == after) ? 1 : 0;
            if(staged[i] == before)
                shownBefore.push_back(int(i));
        }
        EXPECT_GT(shown, 150u);
        EXPECT_GT(hidden, 150u);
        EXPECT_EQ(differ, 0u) << "of " << shown << " pixels of the model drawn after the stage";
        if(beforeShown.empty())
            beforeShown = shownBefore;
        else
            EXPECT_EQ(shownBefore, beforeShown) << "the earlier model's pixels";
        EXPECT_FALSE(beforeShown.empty());
    }
}

} // namespace
