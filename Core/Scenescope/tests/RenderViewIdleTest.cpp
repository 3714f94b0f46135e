// The redraw timer of an idle view: its ticks draw nothing while nothing the frame shows changes,
// and every kind of change (an edit of the scene, the camera's beacon or fields, the navigator's
// pose, the gizmo, the size, the pipelines, a pass that edits or asks for another frame) draws the
// picture anew within a tick or two.

#include "ViewerTestSupport.h"

#include "IRenderPipeline.h"
#include "RenderManager.h"

#include "OSGPerspectiveCamera.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace ViewerTest;

namespace {

class IdleView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = showViewerWindow(env);
        view = window->getOSGRenderView();
        ASSERT_NE(view, nullptr);
        box = addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f));
        // Frequent ticks, so a test that waits a few of them waits little.
        view->setRedrawTimerInterval(5);
        view->setPostRenderCallback([this] {
            ++frames;
            GLubyte pixel[4] = {0, 0, 0, 0};
            glReadBuffer(GL_BACK);
            glReadPixels(view->width() / 2, view->height() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            centre = QColor(pixel[0], pixel[1], pixel[2]);
        });
        ASSERT_TRUE(settles());
    }
    void TearDown() override
    {
        view->setPostRenderCallback(nullptr);
        window.reset();
    }

    // Waits until the view stops drawing; false when it still draws after two seconds.
    bool settles()
    {
        if (!QTest::qWaitFor([this] { return !view->needsRedraw(); }, 2000))
            return false;
        // A repaint asked for by the last tick that drew may still be on its way.
        QTest::qWait(50);
        frames = 0;
        // Forty ticks and more.
        QTest::qWait(200);
        return frames == 0;
    }
    // Waits until the view has drawn a frame; false when it has not after two seconds.
    bool draws()
    {
        frames = 0;
        return QTest::qWaitFor([this] { return frames > 0; }, 2000);
    }
    OSG::Transform* boxPlace() const { return static_cast<OSG::Transform*>(box->getParent()->getCore()); }
    OSG::Transform* beacon() const { return static_cast<OSG::Transform*>(view->getCamera()->getBeacon()->getCore()); }

    Environment env;
    std::unique_ptr<OSGViewerWindow> window;
    OSGRenderView* view = nullptr;
    OSG::NodeRecPtr box;
    int frames = 0;
    QColor centre;
};

TEST_F(IdleView, AnIdleViewDrawsNothingAndEveryChangeDrawsTheNewPicture)
{
    EXPECT_TRUE(view->isRedrawTimerActive()) << "the timer keeps running";
    EXPECT_EQ(view->getRedrawTimerInterval(), 5);
    EXPECT_TRUE(isReddish(centre)) << centre.name().toStdString();

    struct Change
    {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a node moved out of view",
         [this] {
             OSG::Matrix aside;
             aside.setTranslate(50.f, 0.f, -5.f);
             boxPlace()->setMatrix(aside);
         }},
        {"the node moved back, with the change list committed in between",
         [this] {
             OSG::Matrix back;
             back.setTranslate(0.f, 0.f, -5.f);
             boxPlace()->setMatrix(back);
             OSG::commitChanges();
         }},
        {"the camera's beacon turned away (as a navigation plug-in moves it)",
         [this] {
             OSG::Matrix turned;
             turned.setRotate(OSG::Quaternion(OSG::Vec3f(0.f, 1.f, 0.f), 3.1415926f));
             beacon()->setMatrix(turned);
             // The view writes the navigator's pose into the beacon; a plug-in moves both.
             view->getNavigator()->set(OSG::Pnt3f(0.f, 0.f, 0.f), OSG::Pnt3f(0.f, 0.f, 1.f), OSG::Vec3f(0.f, 1.f, 0.f));
         }},
        {"the navigator's pose alone set back",
         [this] {
             view->getNavigator()->set(OSG::Pnt3f(0.f, 0.f, 0.f), OSG::Pnt3f(0.f, 0.f, -1.f),
                                       OSG::Vec3f(0.f, 1.f, 0.f));
         }},
        {"a camera field", [this] { dynamic_cast<OSG::PerspectiveCamera*>(view->getCamera().get())->setFov(1.2f); }},
        {"the gizmo hidden", [this] { view->setCoordinateSystemVisible(false); }},
        {"the widget resized", [this] { view->resize(view->width() - 20, view->height()); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        EXPECT_TRUE(view->needsRedraw());
        EXPECT_TRUE(draws());
        EXPECT_TRUE(settles());
    }
    // What the ticks drew is the scene as it is now: the box back in front of the camera.
    EXPECT_TRUE(isReddish(centre)) << centre.name().toStdString();
}

TEST_F(IdleView, ThePipelinesTheMeterAndPassesThatAskKeepItDrawing)
{
    // Another pipeline in the list, without anything else changing.
    IOSGRenderWindow::PipelineList* pipelines = view->getRenderPipelines();
    ASSERT_EQ(pipelines->size(), 1u);
    pipelines->push_back(pipelines->front());
    EXPECT_TRUE(draws());
    pipelines->pop_back();
    EXPECT_TRUE(draws());
    EXPECT_TRUE(settles());

    // While the frame time is measured every tick draws, and the meter counts the frames drawn.
    auto* measure = view->getSettingsPanel()->findChild<QCheckBox*>("measureFrameTimeCheckBox");
    ASSERT_NE(measure, nullptr);
    measure->setChecked(true);
    // Waiting for the frames, not a fixed time: a loaded machine draws slower, never fewer.
    frames = 0;
    EXPECT_TRUE(QTest::qWaitFor([this] { return frames > 3; }, 3000)) << frames << " frames";
    measure->setChecked(false);
    EXPECT_TRUE(settles());

    // A frame that edits the scene while it is drawn, or a pass that asks for another frame, is
    // followed by another frame, until it stops.
    int edits = 3, requests = 3;
    view->setPreRenderCallback([&] {
        if (edits > 0) {
            --edits;
            OSG::Matrix m = boxPlace()->getMatrix();
            m[3][0] += 0.01f;
            boxPlace()->setMatrix(m);
        } else if (requests > 0) {
            --requests;
            view->getRenderAction()->requestAnotherFrame();
        }
    });
    view->updateScene();
    EXPECT_TRUE(QTest::qWaitFor([&] { return edits == 0 && requests == 0; }, 2000));
    EXPECT_TRUE(settles());
    view->setPreRenderCallback(nullptr);
}

// Each view's per-pass settings are no change for the other: two views of one model both rest,
// and a change of the model draws both.
TEST_F(IdleView, TwoViewsOfOneModelRestTogether)
{
    auto second = showViewerWindow(env, 200, 160, "Viewer_Second");
    OSGRenderView* other = second->getOSGRenderView();
    ASSERT_NE(other, nullptr);
    other->setRedrawTimerInterval(5);
    int otherFrames = 0;
    other->setPostRenderCallback([&otherFrames] { ++otherFrames; });
    ASSERT_TRUE(QTest::qWaitFor([other] { return !other->needsRedraw(); }, 2000));
    ASSERT_TRUE(settles());
    otherFrames = 0;
    QTest::qWait(100);
    EXPECT_EQ(otherFrames, 0);

    boxPlace()->setMatrix(OSG::Matrix());
    EXPECT_TRUE(draws());
    EXPECT_TRUE(QTest::qWaitFor([&otherFrames] { return otherFrames > 0; }, 2000));
    other->setPostRenderCallback(nullptr);
}

// The passes of every render mode draw without edits once their frame is set up, so each rests.
TEST_F(IdleView, EveryRenderModeRests)
{
    for (const std::string& mode : env.kernel.getRenderManager()->getPipelineNames()) {
        SCOPED_TRACE(mode);
        view->selectRenderPipeline(mode);
        EXPECT_TRUE(draws());
        EXPECT_TRUE(settles());
    }
}

} // namespace
