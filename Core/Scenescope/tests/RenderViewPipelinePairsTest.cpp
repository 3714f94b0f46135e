// Several render pipelines in one view compose, in every ordered pair of the render modes: the
// first pipeline clears with the view's background and draws its nodes, a second one, added for the
// selected nodes through the scene tree's "Create new Pipeline", draws them over the picture without
// clearing it. The addition gives each selected node the new mask in an undo step of its own; undoing
// them gives the nodes their masks back, and the second pipeline, which stays in the view, then
// draws nothing: the view shows the picture from before.

#include "ViewerTestSupport.h"

#include "IRenderPipeline.h"
#include "RenderManager.h"
#include "SetOfNodes.h"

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

bool isBluish(const QColor& c)
{
    return c.blue() > 150 && c.red() < 80 && c.green() < 80;
}

bool isGreenish(const QColor& c)
{
    return c.green() > 150 && c.red() < 80 && c.blue() < 80;
}

// The traversal masks of the node and its ancestors, the node's first.
std::vector<OSG::UInt32> masksUp(OSG::Node* node)
{
    std::vector<OSG::UInt32> masks;
    for (; node; node = node->getParent())
        masks.push_back(node->getTravMask());
    return masks;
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
    QUndoStack* undo = env.model->getUndoStack();

    // On the view's gradient, from the left: a red box, then a blue and a green one, which are
    // selected.
    addBox(*env.model, OSG::Color3f(0.9f, 0.1f, 0.1f), 0.8f, -5.f, -1.6f);
    const OSG::NodeRecPtr blue = addBox(*env.model, OSG::Color3f(0.1f, 0.1f, 0.9f), 0.8f, -5.f, 0.f);
    const OSG::NodeRecPtr green = addBox(*env.model, OSG::Color3f(0.1f, 0.9f, 0.1f), 0.8f, -5.f, 1.6f);
    SetOfNodes selection;
    selection.insert(blue);
    selection.insert(green);

    // What each mode draws alone.
    const std::vector<std::string> names = env.kernel.getRenderManager()->getPipelineNames();
    ASSERT_EQ(names.size(), 4u);
    std::map<std::string, QImage> alone;
    for (const std::string& mode : names) {
        view->selectRenderPipeline(mode);
        alone[mode] = grabber.frame();
        ASSERT_FALSE(alone[mode].isNull()) << mode;
    }
    // Where the boxes are (the middles of their runs across the middle row), and places of the
    // background: the corners and between the boxes.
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
    const QPoint redBox = middleOf(&isReddish), blueBox = middleOf(&isBluish), greenBox = middleOf(&isGreenish);
    ASSERT_GT(redBox.x(), 0);
    ASSERT_LT(redBox.x() + 16, blueBox.x());
    ASSERT_LT(blueBox.x() + 16, greenBox.x());
    const std::array<QPoint, 6> backdrop = {QPoint(2, 2),
                                            QPoint(w - 3, 2),
                                            QPoint(2, h - 3),
                                            QPoint(w - 3, h - 3),
                                            QPoint((redBox.x() + blueBox.x()) / 2, h / 2),
                                            QPoint((blueBox.x() + greenBox.x()) / 2, h / 2)};
    EXPECT_FALSE(closeTo(forward.pixelColor(blueBox), alone["COLOR_MAPPING"].pixelColor(blueBox)))
        << "the modes draw the nodes differently";

    for (const std::string& first : names)
        for (const std::string& second : names) {
            SCOPED_TRACE(first + " then " + second);
            view->selectRenderPipeline(first);
            const QImage before = grabber.frame();
            const std::vector<OSG::UInt32> blueMasks = masksUp(blue), greenMasks = masksUp(green);
            const int entries = undo->count();

            env.model->setSelectedNodes(selection);
            window->createRenderPipeline(second);
            ASSERT_EQ(window->getRenderPipelines().size(), 2u);
            EXPECT_EQ(modes->currentText().toStdString(), "MULTIPLE");
            const OSG::UInt32 mask = window->getRenderPipelines().back()->getTraversalMask();
            EXPECT_EQ(blue->getTravMask(), mask);
            EXPECT_EQ(green->getTravMask(), mask);
            // One undo step per selected node, nothing else.
            ASSERT_EQ(undo->count(), entries + 2);
            EXPECT_EQ(undo->text(entries).toStdString(), "nodeSetTravMask");
            EXPECT_EQ(undo->text(entries + 1).toStdString(), "nodeSetTravMask");

            const QImage both = grabber.frame();
            EXPECT_TRUE(closeTo(both.pixelColor(redBox), alone[first].pixelColor(redBox)))
                << "red box as " << first << " draws it: " << hex(both.pixelColor(redBox));
            for (const QPoint& box : {blueBox, greenBox})
                EXPECT_TRUE(closeTo(both.pixelColor(box), alone[second].pixelColor(box)))
                    << "selected box at " << box.x() << " as " << second << " draws it: " << hex(both.pixelColor(box));
            for (const QPoint& at : backdrop)
                EXPECT_TRUE(closeTo(both.pixelColor(at), before.pixelColor(at)))
                    << "the view's background at " << at.x() << ", " << at.y() << ": " << hex(both.pixelColor(at));

            undo->undo();
            undo->undo();
            EXPECT_EQ(masksUp(blue), blueMasks);
            EXPECT_EQ(masksUp(green), greenMasks);
            EXPECT_EQ(window->getRenderPipelines().size(), 2u) << "the pipeline stays, with no node to draw";
            EXPECT_TRUE(grabber.frame() == before) << "after the undos the picture before";
        }
}

} // namespace
