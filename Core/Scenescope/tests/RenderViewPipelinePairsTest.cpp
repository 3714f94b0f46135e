// Several render pipelines in one view compose, in every ordered pair of the render modes: the
// first pipeline clears with the view's background and draws its nodes, a second one, added for a
// node through the scene tree's "Create new Pipeline", draws that node over the picture without
// clearing it, undoing the addition gives back exactly the picture before and redoing it the
// composed one.

#include "ViewerTestSupport.h"

#include "IRenderPipeline.h"
#include "RenderManager.h"

#include <QComboBox>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace ViewerTest;

namespace {

bool closeTo(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string hex(const QColor& c)
{
    return c.name().toStdString();
}

TEST(RenderViewPipelines, EveryOrderedPairOfModesComposesAndUndoGivesBackThePictureBefore)
{
    Environment env;
    std::unique_ptr<OSGViewerWindow> window = showViewerWindow(env, 160, 120);
    OSGRenderView* view = window->getOSGRenderView();
    ASSERT_NE(view, nullptr);
    FrameGrabber grabber(*view);
    auto* modes = view->getSettingsPanel()->findChild<QComboBox*>("renderModeComboBox");
    ASSERT_NE(modes, nullptr);

    // A red box left of the view's middle, a blue one right of it, on the view's gradient.
    addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f), 1.f, -5.f, -1.2f);
    SetOfNodes selection;
    selection.insert(addBox(*env.model, OSG::Color3f(0.1f, 0.1f, 0.9f), 1.f, -5.f, 1.2f));

    // What each mode draws alone.
    const std::vector<std::string> names = env.kernel.getRenderManager()->getPipelineNames();
    ASSERT_EQ(names.size(), 4u);
    std::map<std::string, QImage> alone;
    for (const std::string& mode : names) {
        view->selectRenderPipeline(mode);
        alone[mode] = grabber.frame();
        ASSERT_FALSE(alone[mode].isNull()) << mode;
    }
    // Where the boxes are (the middles of the red and the blue run across the middle row), and
    // places of the background: the corners and between the boxes.
    const QImage& forward = alone["FORWARD"];
    const int w = forward.width(), h = forward.height();
    auto middleOf = [&](bool (*colour)(const QColor&)) {
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if (colour(forward.pixelColor(x, h / 2))) {
                first = first < 0 ? x : first;
                last = x;
            }
        return QPoint((first + last) / 2, h / 2);
    };
    const QPoint leftBox = middleOf(&isReddish);
    const QPoint rightBox = middleOf([](const QColor& c) { return c.blue() > 150 && c.red() < 80; });
    ASSERT_LT(leftBox.x() + 8, rightBox.x());
    ASSERT_GT(leftBox.x(), 0);
    const std::array<QPoint, 5> backdrop = {QPoint(2, 2), QPoint(w - 3, 2), QPoint(2, h - 3), QPoint(w - 3, h - 3),
                                            QPoint(w / 2, h / 2)};
    EXPECT_FALSE(closeTo(forward.pixelColor(rightBox), alone["COLOR_MAPPING"].pixelColor(rightBox)))
        << "the modes draw the node differently";

    for (const std::string& first : names) {
        view->selectRenderPipeline(first);
        const QImage before = grabber.frame();
        for (const std::string& second : names) {
            SCOPED_TRACE(first + " then " + second);
            env.model->setSelectedNodes(selection);
            window->createRenderPipeline(second);
            ASSERT_EQ(window->getRenderPipelines().size(), 2u);
            EXPECT_EQ(modes->currentText().toStdString(), "MULTIPLE");

            const QImage both = grabber.frame();
            EXPECT_TRUE(closeTo(both.pixelColor(leftBox), alone[first].pixelColor(leftBox)))
                << "left box as " << first << " draws it: " << hex(both.pixelColor(leftBox));
            EXPECT_TRUE(closeTo(both.pixelColor(rightBox), alone[second].pixelColor(rightBox)))
                << "right box as " << second << " draws it: " << hex(both.pixelColor(rightBox));
            for (const QPoint& at : backdrop)
                EXPECT_TRUE(closeTo(both.pixelColor(at), before.pixelColor(at)))
                    << "the view's background at " << at.x() << ", " << at.y() << ": " << hex(both.pixelColor(at));

            env.model->getUndoStack()->undo();
            ASSERT_EQ(window->getRenderPipelines().size(), 1u);
            EXPECT_EQ(modes->currentText().toStdString(), first);
            EXPECT_EQ(modes->findText("MULTIPLE"), -1);
            EXPECT_TRUE(grabber.frame() == before) << "undo gives back the picture before";

            // Redo puts the same pipeline back; the next pair's addition drops it for good.
            env.model->getUndoStack()->redo();
            ASSERT_EQ(window->getRenderPipelines().size(), 2u);
            EXPECT_EQ(modes->currentText().toStdString(), "MULTIPLE");
            EXPECT_TRUE(grabber.frame() == both) << "redo gives back the composed picture";
            env.model->getUndoStack()->undo();
        }
    }
}

} // namespace
