// The orientation gizmo: its view codes and labels, its placement in the window, what it shows in
// its corner, picking a face to turn the main view, following the main camera, and its input
// mapper leaving the registry with the view.

#include "ViewerTestSupport.h"

#include "CoordinateSystemOverlay.h"
#include "HIInputMapper.h"
#include "HIManager.h"
#include "LogCapture.h"
#include "OSGViewerWindow.h"

#include "OSGPassiveWindow.h"
#include "OSGTransform.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ViewerTest;

namespace {

using Overlay = CoordinateSystemOverlay;

TEST(CoordinateSystemOverlayAxes, CrossProductsOfSignedAxes)
{
    const struct
    {
        int a, b, expected;
    } cases[] = {{1, 2, 3},   {2, 3, 1},   {3, 1, 2},  {2, 1, -3}, {3, 2, -1}, {1, 3, -2},
                 {-1, 2, -3}, {-1, -2, 3}, {-3, 2, 1}, {2, 2, 0},  {2, -2, 0}, {0, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Overlay::crossAxis(c.a, c.b), c.expected) << c.a << " x " << c.b;
}

TEST(CoordinateSystemOverlayAxes, FacesGetTheViewsOfTheCurrentAxes)
{
    // Up +Y, forward -Z (the defaults), then up +Z, forward +Y.
    const struct
    {
        int up, forward;
        int faces[6]; // view codes of +X, -X, +Y, -Y, +Z, -Z
    } cases[] = {
        {2,
         -3,
         {Overlay::LeftView, Overlay::RightView, Overlay::BottomView, Overlay::TopView, Overlay::BackView,
          Overlay::FrontView}},
        {3,
         2,
         {Overlay::LeftView, Overlay::RightView, Overlay::FrontView, Overlay::BackView, Overlay::BottomView,
          Overlay::TopView}},
    };
    for (const auto& c : cases)
        for (int k = 0; k < 6; ++k) {
            const int a = k % 2 == 0 ? k / 2 + 1 : -(k / 2 + 1);
            EXPECT_EQ(Overlay::viewActionForAxis(a, c.up, c.forward), c.faces[k])
                << "up " << c.up << " forward " << c.forward << " face " << a;
        }
    EXPECT_EQ(Overlay::viewLabel(Overlay::FrontView), "Front");
    EXPECT_EQ(Overlay::viewLabel(Overlay::TopView), "Top");
    EXPECT_EQ(Overlay::viewLabel(8), "");

    // Each view looks along its face's axis with an up direction across it.
    for (int code = Overlay::FrontView; code <= Overlay::TopView; ++code) {
        int direction = 0, up = 0;
        Overlay::viewAxes(code, 2, -3, direction, up);
        EXPECT_EQ(Overlay::viewActionForAxis(direction, 2, -3), code);
        EXPECT_NE(Overlay::crossAxis(direction, up), 0) << code;
    }
}

TEST(CoordinateSystemOverlayPlacement, SquareInTheCornerAndNewRectanglesChecked)
{
    VyrTest::LogCapture log;
    Overlay overlay(nullptr, nullptr, nullptr);
    OSG::PassiveWindowRecPtr window = OSG::PassiveWindow::create();
    window->resize(200, 160);
    overlay.addToWindow(window);
    OSG::Viewport* port = overlay.getViewport();
    ASSERT_EQ(window->getPort(0), port);

    // Right-top in a wide window: a 40-pixel square flush with the right and top edges.
    EXPECT_TRUE(overlay.setSize(0.75f, 0.75f, 0.25f, 0.25f, 200, 160, true));
    EXPECT_EQ(port->getPixelLeft(), 160);
    EXPECT_EQ(port->getPixelBottom(), 120);
    EXPECT_EQ(port->getPixelWidth(), 40);
    EXPECT_EQ(port->getPixelHeight(), 40);

    // Left-bottom stays in the corner.
    EXPECT_TRUE(overlay.setSize(0.f, 0.f, 0.25f, 0.25f, 200, 160, true));
    EXPECT_EQ(port->getPixelLeft(), 0);
    EXPECT_EQ(port->getPixelBottom(), 0);
    EXPECT_EQ(port->getPixelWidth(), 40);

    // Below 2 pixels the placement is stored but the port keeps its size.
    EXPECT_TRUE(overlay.setSize(0.75f, 0.75f, 0.25f, 0.25f, 4, 4, true));
    EXPECT_EQ(port->getPixelWidth(), 40);

    // A rectangle without area is refused, and does not block the next placement.
    EXPECT_FALSE(overlay.setSize(0.f, 0.f, 0.f, 0.f, 200, 160, true));
    EXPECT_TRUE(log.contains("Invalid coordinate system size."));
    float x, y, w, h;
    overlay.getSize(x, y, w, h);
    EXPECT_FLOAT_EQ(w, 0.25f);
    EXPECT_TRUE(overlay.setSize(0.75f, 0.f, 0.25f, 0.25f, 200, 160, true));
    EXPECT_EQ(port->getPixelLeft(), 160);
    EXPECT_EQ(port->getPixelBottom(), 0);

    // Unknown actions are logged and declined.
    EXPECT_FALSE(overlay.handleAction(9, 0, 0, nullptr));
    EXPECT_TRUE(log.contains("action: 9 not expected here"));
}

class OverlayInView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = showViewerWindow(env);
        view = window->getOSGRenderView();
        ASSERT_NE(view, nullptr);
        grabber = std::make_unique<FrameGrabber>(*view);
    }
    void TearDown() override
    {
        grabber.reset();
        window.reset();
    }

    // The gizmo's square in window pixels (top row first), from its port.
    QRect gizmoRect()
    {
        OSG::Viewport* port = view->getCoordinateSystemOverlay().getViewport();
        return QRect(port->getPixelLeft(), view->height() - port->getPixelBottom() - port->getPixelHeight(),
                     port->getPixelWidth(), port->getPixelHeight());
    }

    Environment env;
    std::unique_ptr<OSGViewerWindow> window;
    OSGRenderView* view = nullptr;
    std::unique_ptr<FrameGrabber> grabber;
};

TEST_F(OverlayInView, DrawsTheAxesInItsCornerOnly)
{
    const QImage frame = grabber->frame();
    ASSERT_FALSE(frame.isNull());
    const QRect rect = gizmoRect();
    ASSERT_GT(rect.width(), 20);
    // The default corner is the top right.
    EXPECT_EQ(rect.right(), frame.width() - 1);
    EXPECT_EQ(rect.top(), 0);

    // The red X axis runs to the right of the centre, the green Y axis upwards; nothing of the kind
    // lies outside the square.
    int redInside = 0, greenInside = 0, colouredOutside = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            const bool red = c.red() > 120 && c.green() < 90 && c.blue() < 90;
            const bool green = c.green() > 120 && c.red() < 90 && c.blue() < 90;
            if (rect.contains(x, y)) {
                redInside += red ? 1 : 0;
                greenInside += green ? 1 : 0;
            } else if (red || green) {
                ++colouredOutside;
            }
        }
    EXPECT_GT(redInside, 3);
    EXPECT_GT(greenInside, 3);
    EXPECT_EQ(colouredOutside, 0);

    // Switched off, the corner shows the background only.
    window->showCoordinateSystem(false);
    const QImage off = grabber->frame();
    int colouredOff = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = off.pixelColor(x, y);
            colouredOff += std::abs(c.red() - c.green()) > 40 ? 1 : 0;
        }
    EXPECT_EQ(colouredOff, 0);
}

TEST_F(OverlayInView, ClickOnAFaceHighlightsItAndTurnsTheView)
{
    Overlay& overlay = view->getCoordinateSystemOverlay();
    grabber->frame();
    window->resetView(OSG::Vec3f(1.f, 0.f, 0.f), OSG::Vec3f(0.f, 1.f, 0.f));

    // Looking down -Z the gizmo shows the face of -Z ("Front"), the square from its centre to the
    // upper right; its middle lies 0.03 of the 0.25 units the square spans right of and above
    // the centre.
    const QRect rect = gizmoRect();
    const QPoint onFront(rect.left() + static_cast<int>(rect.width() * (0.5f + 0.03f / 0.25f)),
                         rect.top() + static_cast<int>(rect.height() * (0.5f - 0.03f / 0.25f)));
    EXPECT_TRUE(overlay.handleAction(Overlay::Hover, onFront.x(), onFront.y(), nullptr));
    EXPECT_EQ(overlay.getFace(5)->getChoice(), 1);
    EXPECT_TRUE(window->getViewDirection().equals(OSG::Vec3f(1.f, 0.f, 0.f), 1e-6f)) << "hover turns nothing";

    EXPECT_TRUE(overlay.handleAction(Overlay::Click, onFront.x(), onFront.y(), nullptr));
    EXPECT_EQ(overlay.getFace(5)->getChoice(), 1);
    EXPECT_TRUE(window->getViewDirection().equals(OSG::Vec3f(0.f, 0.f, -1.f), 1e-6f));
    EXPECT_TRUE(window->getUpDirection().equals(OSG::Vec3f(0.f, 1.f, 0.f), 1e-6f));

    // On the origin's ball (no face) or outside the gizmo: false, and the highlight is cleared.
    const QPoint centre = rect.center();
    EXPECT_FALSE(overlay.handleAction(Overlay::Click, centre.x(), centre.y(), nullptr));
    EXPECT_FALSE(overlay.handleAction(Overlay::Hover, 10, 100, nullptr));
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(overlay.getFace(k)->getChoice(), 0) << k;

    // New axes change what the face does, not its label: with up +X and forward +Z the face of -Z
    // is the back view, with X up.
    window->setAxes(1, 3);
    EXPECT_TRUE(overlay.handleAction(Overlay::Click, onFront.x(), onFront.y(), nullptr));
    EXPECT_TRUE(window->getViewDirection().equals(OSG::Vec3f(0.f, 0.f, -1.f), 1e-6f));
    EXPECT_TRUE(window->getUpDirection().equals(OSG::Vec3f(1.f, 0.f, 0.f), 1e-6f));
    window->setAxes(2, -3);

    // The view actions turn the view directly and report nothing hit.
    EXPECT_FALSE(overlay.handleAction(Overlay::TopView, 0, 0, nullptr));
    EXPECT_TRUE(window->getViewDirection().equals(OSG::Vec3f(0.f, -1.f, 0.f), 1e-6f));
    EXPECT_TRUE(window->getUpDirection().equals(OSG::Vec3f(0.f, 0.f, -1.f), 1e-6f));
}

TEST_F(OverlayInView, FollowsTheMainCameraRotationOnly)
{
    OSG::Node* beacon = view->getCamera()->getBeacon();
    ASSERT_NE(beacon, nullptr);
    OSG::Matrix pose;
    pose.setTransform(OSG::Vec3f(5.f, -2.f, 7.f), OSG::Quaternion(OSG::Vec3f(0.f, 1.f, 0.f), 1.5707964f),
                      OSG::Vec3f(2.f, 2.f, 2.f));
    view->setRedrawTimerActive(false);
    OSG::Matrix kept = static_cast<OSG::Transform*>(beacon->getCore())->getMatrix();
    static_cast<OSG::Transform*>(beacon->getCore())->setMatrix(pose);
    view->getCoordinateSystemOverlay().render(nullptr, nullptr); // nothing without an action
    OSG::RenderActionRefPtr action(OSG::RenderAction::create());
    action->setWindow(view->getWindow());
    view->makeCurrent();
    view->getCoordinateSystemOverlay().render(action.get(), view->getCamera());
    static_cast<OSG::Transform*>(beacon->getCore())->setMatrix(kept);

    OSG::Node* overlayBeacon = view->getCoordinateSystemOverlay().getRootNode()->getChild(0);
    const OSG::Matrix& m = static_cast<OSG::Transform*>(overlayBeacon->getCore())->getMatrix();
    // Turned a quarter about Y, unscaled, 0.15 behind the origin along its own viewing axis.
    OSG::Vec3f z;
    m.mult(OSG::Vec3f(0.f, 0.f, 1.f), z);
    EXPECT_TRUE(z.equals(OSG::Vec3f(1.f, 0.f, 0.f), 1e-5f));
    EXPECT_NEAR(m[3][0], 0.15f, 1e-5f);
    EXPECT_NEAR(m[3][1], 0.f, 1e-5f);
    EXPECT_NEAR(m[3][2], 0.f, 1e-5f);
}

TEST_F(OverlayInView, DestroyedViewLeavesNoMapperBehind)
{
    HIManager* registry = env.kernel.getInputMapperRegistry();
    ASSERT_NE(registry, nullptr);
    auto overlayMappers = [registry] {
        int count = 0;
        for (HI::InputMapper* mapper : registry->getInputMappers())
            count += mapper->getActionHandler()->getName() == "CoordinateSystemOverlay" ? 1 : 0;
        return count;
    };
    EXPECT_EQ(overlayMappers(), 1);
    // Hovering needs pointer moves without a pressed button.
    EXPECT_TRUE(view->hasMouseTracking());
    // The default bindings: a click and the hover.
    for (HI::InputMapper* mapper : registry->getInputMappers())
        if (mapper->getActionHandler() == &view->getCoordinateSystemOverlay()) {
            const auto& actions = mapper->getMapping().actions;
            ASSERT_EQ(actions.size(), 8u);
            EXPECT_EQ(actions.front().name, "coordinate system click");
            EXPECT_EQ(actions.front().primary.m_type, HI::MouseClick);
            EXPECT_EQ(actions.back().name, "top view");
        }

    grabber.reset();
    window.reset();
    EXPECT_EQ(overlayMappers(), 0);
    // Saving and reloading every mapping touches only live handlers.
    registry->saveAll();
    registry->resetAllToDefault();
    registry->notifyChanged();
}

} // namespace
