// The redraw timer: every tick draws the whole frame, whether or not anything changed since the
// last one; the panel's interval box and setRedrawTimerActive are what changes that.

#include "SlowMachine.h"
#include "ViewerTestSupport.h"

#include <QElapsedTimer>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

class RedrawTimer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = showViewerWindow(env);
        view = window->getOSGRenderView();
        ASSERT_NE(view, nullptr);
        addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f));
        timer = view->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(timer, nullptr);
        QObject::connect(timer, &QTimer::timeout, [this] { ++ticks; });
        view->setPreRenderCallback([this] { ++started; });
        view->setPostRenderCallback([this] {
            ++finished;
            GLubyte pixel[4] = {0, 0, 0, 0};
            glReadBuffer(GL_BACK);
            glReadPixels(view->width() / 2, view->height() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            centre = QColor(pixel[0], pixel[1], pixel[2]);
        });
        // The scene is complete once a frame has shown it; nothing changes from here on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return finished > 0; }, VyrTest::WindowWaitMilliseconds));
    }
    void TearDown() override
    {
        view->setPreRenderCallback(nullptr);
        view->setPostRenderCallback(nullptr);
        window.reset();
    }

    // Counts from zero until the timer has ticked `count` times; false when it has not within the
    // time a busy machine may take for so many frames. The frame the last tick asked for may still be
    // on its way then.
    bool tick(int count)
    {
        ticks = started = finished = 0;
        return QTest::qWaitFor([this, count] { return ticks >= count; }, VyrTest::WindowWaitMilliseconds);
    }

    Environment env;
    std::unique_ptr<OSGViewerWindow> window;
    OSGRenderView* view = nullptr;
    QTimer* timer = nullptr;
    int ticks = 0, started = 0, finished = 0;
    QColor centre;
};

TEST_F(RedrawTimer, EveryTickDrawsTheWholeFrameWhileNothingChanges)
{
    EXPECT_EQ(view->getRedrawTimerInterval(), OSGRenderView::DefaultRedrawInterval);
    ASSERT_TRUE(tick(20));
    EXPECT_GE(finished, ticks - 1) << "a frame per tick: " << finished << " frames for " << ticks << " ticks";
    EXPECT_GE(started, finished) << "each frame begins with the pre-render callback";
    EXPECT_TRUE(isReddish(centre)) << "the whole scene every time: " << centre.name().toStdString();
}

TEST_F(RedrawTimer, ThePanelsIntervalAndTheSwitchControlTheRedraws)
{
    auto* interval = view->getSettingsPanel()->findChild<QSpinBox*>("redrawIntervalSpinBox");
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->value(), OSGRenderView::DefaultRedrawInterval);

    // A longer interval: fewer ticks, still a frame for each.
    interval->setValue(150);
    EXPECT_EQ(view->getRedrawTimerInterval(), 150);
    ticks = started = finished = 0;
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(600);
    // A busy machine delays ticks, it never adds any.
    EXPECT_LE(ticks, clock.elapsed() / 140 + 1) << ticks << " ticks in " << clock.elapsed() << " ms";
    ASSERT_TRUE(tick(3));
    EXPECT_GE(finished, ticks - 1);

    // Switched off nothing draws, and the interval stays for when it is switched on again.
    view->setRedrawTimerActive(false);
    EXPECT_FALSE(view->isRedrawTimerActive());
    QTest::qWait(50);
    ticks = started = finished = 0;
    QTest::qWait(400);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(ticks, 0);
    view->setRedrawTimerActive(true);
    EXPECT_EQ(view->getRedrawTimerInterval(), 150);
    ASSERT_TRUE(tick(2));
    EXPECT_GE(finished, ticks - 1);
}

} // namespace
