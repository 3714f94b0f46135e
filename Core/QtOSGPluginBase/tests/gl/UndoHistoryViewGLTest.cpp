// The undo history with a view attached, as in the viewer: the scenes its steps keep are in no
// drawn scene, so the drawing lets its copies of them go and the steps cost what the history
// counts; an undo brings a scene back into the view, drawn as before.

#include "GLTestSupport.h"
#include "ModelTestSupport.h"

#include "LoadScene.h"
#include "NodeDeleteSubtree.h"
#include "OSGDrawnCopies.h"
#include "UndoHistory.h"

#include <QUndoStack>

namespace {

using ModelTest::ModelFixture;

class UndoHistoryView : public ModelFixture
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
        // The camera at (0, 0, 5) looking down -z.
        OSG::TransformRecPtr place = OSG::Transform::create();
        OSG::Matrix matrix;
        matrix.setTranslate(0.f, 0.f, 5.f);
        place->setMatrix(matrix);
        beacon = OSGTest::makeNodeWith(place.get());
        OSG::PerspectiveCameraRecPtr camera = OSG::PerspectiveCamera::create();
        camera->setBeacon(beacon);
        camera->setFov(0.7853982f);
        camera->setNear(0.1f);
        camera->setFar(100.f);
        OSG::ViewportRecPtr viewport = OSG::Viewport::create();
        viewport->setRoot(model->getRootNode());
        viewport->setCamera(camera);
        viewport->setBackground(OSG::SolidBackgroundRecPtr(OSG::SolidBackground::create()));
        window->addPort(viewport);
    }

    void TearDown() override
    {
        window->deactivate();
        window = nullptr;
    }

    // The colour at the middle of the view after a frame.
    OSGTest::RGBA drawn()
    {
        OSG::commitChanges();
        window->render(action);
        return OSGTest::readPixel(Size / 2, Size / 2);
    }

    // Reads the quad in place of the scene.
    void reload(OSG::NodeRecPtr quad)
    {
        early()->setReadResult(std::move(quad));
        ASSERT_TRUE(model->executeCommand(new MODCMD::LoadScene("quad.dup", true)));
        early()->setReadResult(nullptr);
    }

    static OSG::SizeT drawnBytes(OSG::Node* node) { return OSG::getDrawnCopyBytes({node}); }

    OSG::HeadlessWindowRecPtr window;
    OSG::NodeRecPtr beacon; // the camera holds it weakly
    OSG::RenderActionRefPtr action = OSG::RenderAction::create();
};

const OSGTest::RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255};

TEST_F(UndoHistoryView, AReplacedSceneLeavesTheViewsCopiesBehindUntilAnUndoBringsItBack)
{
    OSG::NodeRecPtr first = OSGTest::makeUnlitQuad(OSG::Color3f(1.f, 0.f, 0.f), -1.f, -1.f, 1.f, 1.f);
    OSG::NodeRecPtr second = OSGTest::makeUnlitQuad(OSG::Color3f(0.f, 1.f, 0.f), -1.f, -1.f, 1.f, 1.f);
    reload(first);
    EXPECT_EQ(drawn(), red);
    const OSG::SizeT quadBytes = drawnBytes(first);
    EXPECT_GT(quadBytes, 0u);

    reload(second);
    EXPECT_EQ(drawn(), green);
    EXPECT_EQ(drawnBytes(first), 0u);
    EXPECT_EQ(drawnBytes(second), quadBytes);

    stack()->undo();
    EXPECT_EQ(drawn(), red);
    EXPECT_EQ(drawnBytes(first), quadBytes);
    EXPECT_EQ(drawnBytes(second), 0u);
    stack()->redo();
    EXPECT_EQ(drawn(), green);
    EXPECT_EQ(drawnBytes(first), 0u);
}

TEST_F(UndoHistoryView, ADeletedSubtreeLeavesTheViewsCopiesBehind)
{
    OSG::NodeRecPtr quad = OSGTest::makeUnlitQuad(OSG::Color3f(1.f, 0.f, 0.f), -1.f, -1.f, 1.f, 1.f);
    model->getSceneNode()->addChild(quad);
    EXPECT_EQ(drawn(), red);
    ASSERT_TRUE(MODCMD::executeNodeDeleteSubtree(model.get(), model->getSceneNode(), quad));
    EXPECT_NE(drawn(), red);
    EXPECT_EQ(drawnBytes(quad), 0u);
    stack()->undo();
    EXPECT_EQ(drawn(), red);
    EXPECT_GT(drawnBytes(quad), 0u);
}

} // namespace
