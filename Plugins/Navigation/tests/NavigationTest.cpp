// The navigation plug-in in a viewer on the test's X server, created by the kernel's plug-in factory
// so that the viewer's own resets find it: mouse events go through the input mapper made with the
// shipped "Navigation/binding.xml" to the trackball; the resets frame the scene; the selection
// plug-in, hooked in after it as the hosts do, and the orientation gizmo still get their clicks.

// The shared viewer helpers use the test macros.
#include <gtest/gtest.h>

#include "ViewerTestSupport.h"

#include "Cloudsip.h"
#include "GeometryCreateSimpleBox.h"
#include "HIInputMapper.h"
#include "HIManager.h"
#include "LoadScene.h"
#include "LogCapture.h"
#include "OSGViewerWindow.h"
#include "Pickmark.h"
#include "PluginCreate.h"
#include "PluginFactory.h"
#include "PluginRegistry.h"
#include "TrackballNavigation.h"
#include "ViewerNavigation.h"

#include "OSGCamera.h"
#include "OSGGeoProperties.h"
#include "OSGNavigator.h"
#include "OSGOrthographicCamera.h"
#include "OSGShearedStereoCameraDecorator.h"
#include "OSGViewport.h"

#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>
#include <QWheelEvent>

#include <cmath>
#include <iomanip>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>

using namespace ViewerTest;

namespace {

PluginRegistration registration("Navigation", &TrackballNavigation::classId(),
                                &createPlugin<TrackballNavigation, &registration>, "Trackball navigation", "tests", 1,
                                false, 1000000, nullptr);

// The PLY reader, so that loads find a reader for the clouds the tests write.
const boost::uuids::uuid plyReaderId = {
    {0x4e, 0x61, 0x76, 0x50, 0x4c, 0x59, 0x4c, 0x6f, 0x61, 0x64, 0x65, 0x72, 0x00, 0x00, 0x00, 0x01}};
PluginRegistration plyReaderRegistration("PLYLoader", &plyReaderId, &createPlugin<Cloudsip, &plyReaderRegistration>,
                                         "PLY reader", "tests", 1, false, 9999, nullptr);

const OSG::Color3f modelColour(0.1f, 0.3f, 0.9f);

// A point cloud of n x n points `spacing` apart in x and y about (x, y, z), every other one a
// spacing higher, in the model's colour; written as survey coordinates are, in double.
std::string cloudPly(double x, double y, double z, double spacing, int n)
{
    std::ostringstream out;
    out << "ply\nformat ascii 1.0\nelement vertex " << n * n
        << "\nproperty double x\nproperty double y\nproperty double z\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n"
        << std::setprecision(17);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            out << x + (i - n / 2) * spacing << ' ' << y + (j - n / 2) * spacing << ' ' << z + (i + j) % 2 * spacing
                << " 25 76 230\n";
    return out.str();
}

bool isModelColour(const QColor& c)
{
    return c.blue() > c.red() + 80 && c.blue() > c.green() + 40;
}

bool isFinite(const OSG::Matrix& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(m[i][j]))
                return false;
    return true;
}

class Navigation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = showViewerWindow(env, 360, 300);
        view = window->getOSGRenderView();
        view->setRedrawTimerActive(false);
        view->setCoordinateSystemVisible(false);
        // The hosts attach the navigation first, then have the selection make its mapper.
        env.kernel.getPluginRegistry()->add(&registration);
        navigation = dynamic_cast<TrackballNavigation*>(
            env.kernel.getPluginFactory()->createInstance(TrackballNavigation::classId(), &navigationInfo, true));
        ASSERT_NE(navigation, nullptr);
        navigation->attachNavigator("Viewer_Default", window->getRenderView(), window.get());
        pickmark = std::make_unique<Pickmark>(nullptr, &env.kernel, &pickmarkInfo);
        pickmark->createInputMapper(window->getRenderView(), window.get(), env.model, ConfigFileLocation());
        handler = navigation->findNavigation(window->getRenderView());
        ASSERT_NE(handler, nullptr);
        ASSERT_NE(handler->getInputMapper(), nullptr);
    }
    void TearDown() override
    {
        if (plyReader)
            env.kernel.getPluginFactory()->destroyInstance(plyReader);
        pickmark.reset();
        if (navigation)
            env.kernel.getPluginFactory()->destroyInstance(navigation);
        window.reset();
    }

    // A box of the model's colour, `size` wide, centred on `centre`.
    OSG::NodeRecPtr addModel(float size, const OSG::Vec3f& centre = OSG::Vec3f(0.f, 0.f, 0.f))
    {
        OSG::NodeRecPtr box = addBox(*env.model, modelColour, size, 0.f);
        OSG::Matrix place;
        place.setTranslate(centre);
        dynamic_cast<OSG::Transform*>(box->getParent()->getCore())->setMatrix(place);
        return box;
    }

    // Loads the file into the model as the programs do: one undoable command, then a reset of the
    // view (to the viewer's default view).
    void load(const std::string& file, bool replace)
    {
        if (!plyReader) {
            env.kernel.getPluginRegistry()->add(&plyReaderRegistration);
            plyReader = env.kernel.getPluginFactory()->createInstance(plyReaderId, &plyReaderInfo, true);
            ASSERT_NE(plyReader, nullptr);
        }
        env.model->executeCommand(new MODCMD::LoadScene((env.dir.path() / file).string(), replace));
        window->resetView();
        QTest::qWait(20);
    }

    OSG::Navigator& navigator() { return *window->getNavigator(); }
    OSG::Matrix beaconMatrix()
    {
        return dynamic_cast<OSG::Transform*>(view->getCamera()->getBeacon()->getCore())->getMatrix();
    }
    OSG::Vec3f viewDirection()
    {
        OSG::Vec3f direction = navigator().getAt() - navigator().getFrom();
        direction.normalize();
        return direction;
    }
    QPoint centre() const { return QPoint(view->width() / 2, view->height() / 2); }
    // The widget pixel where the world point appears.
    QPoint pixelOf(const OSG::Pnt3f& point)
    {
        OSG::Viewport* port = window->getViewport();
        OSG::Matrix toScreen;
        port->getCamera()->getWorldToScreen(toScreen, port->getPixelWidth(), port->getPixelHeight());
        const OSG::Pnt3f ndc = toScreen.multFull(point);
        const double x = port->getPixelLeft() + (ndc[0] + 1.0) * 0.5 * port->getPixelWidth();
        const double fromBottom = port->getPixelBottom() + (ndc[1] + 1.0) * 0.5 * port->getPixelHeight();
        return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(view->height() - fromBottom)));
    }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, QPointF(at), QPointF(view->QWidget::mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(view, &event);
    }
    // Press, moves in steps, release. Press and release come as the window system's do (they set the
    // application's modifiers); the moves carry the held button, which QTest's moves leave out.
    void drag(Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view, button, modifiers, from);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, button, modifiers);
        QTest::mouseRelease(view, button, modifiers, to);
    }
    void wheel(int steps)
    {
        const QPoint at = centre();
        QWheelEvent event(QPointF(at), QPointF(view->QWidget::mapToGlobal(at)), QPoint(), QPoint(0, 120 * steps),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

    // The rectangle of the model's pixels in a frame of the view.
    QRect modelPixels() { return modelPixels(FrameGrabber(*view).frame()); }
    static QRect modelPixels(const QImage& image)
    {
        QRect area;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isModelColour(image.pixelColor(x, y)))
                    area |= QRect(x, y, 1, 1);
        return area;
    }
    // Framed: centred on the view (within `slack` pixels), filling most of its smaller side without
    // touching the border.
    void expectFramed(const QRect& area, int slack = 3)
    {
        ASSERT_FALSE(area.isEmpty());
        const QPoint middle = centre();
        EXPECT_LE(std::abs(area.center().x() - middle.x()), slack) << area.x() << "," << area.width();
        EXPECT_LE(std::abs(area.center().y() - middle.y()), slack) << area.y() << "," << area.height();
        const double share = std::max(double(area.width()) / view->width(), double(area.height()) / view->height());
        EXPECT_GT(share, 0.5);
        EXPECT_LT(share, 0.97);
    }

    VyrTest::LogCapture log;
    Environment env;
    PluginInstanceInfo navigationInfo{"Navigation_Default"};
    PluginInstanceInfo pickmarkInfo{"Pickmark_Default"};
    PluginInstanceInfo plyReaderInfo{"PLYLoader_Default"};
    IPlugin* plyReader = nullptr;
    std::unique_ptr<OSGViewerWindow> window;
    OSGRenderView* view = nullptr;
    TrackballNavigation* navigation = nullptr;
    std::unique_ptr<Pickmark> pickmark;
    ViewerNavigation* handler = nullptr;
};

// The scene far from the origin, a large gizmo in the tool branch that must not count, both camera
// kinds and several direction pairs: every reset centres the scene and fills most of the view.
TEST_F(Navigation, ResetFramesTheSceneContentForBothCameraKinds)
{
    const OSG::Vec3f where(200.f, -50.f, 30.f);
    addModel(100.f, where);
    OSG::NodeRecPtr gizmo = OSG::Node::create();
    gizmo->setCore(OSG::makeBoxGeo(5000.f, 5000.f, 5000.f, 1, 1, 1));
    env.model->getToolsNode()->addChild(gizmo);
    gizmo->setTravMask(0);

    struct Pair
    {
        OSG::Vec3f direction, up;
    };
    const Pair pairs[] = {{{0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}}, {{-1, -1, -1}, {0, 1, 0}}};
    for (const char* kind : {"perspective", "orthographic"}) {
        view->setCameraType(kind);
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(testing::Message() << kind << " along " << pair.direction);
            navigation->resetView(window.get(), pair.direction, pair.up);
            OSG::Vec3f expected = pair.direction;
            expected.normalize();
            EXPECT_LT((viewDirection() - expected).length(), 1e-4f);
            EXPECT_LT((navigator().getAt() - OSG::Pnt3f(where)).length(), 1e-3f);
            EXPECT_TRUE(isFinite(beaconMatrix()));
            // Seen from a corner in perspective, the nearer corners look larger: the outline is off the
            // centre by some pixels, though the box's centre is not.
            const bool corner = pair.direction[0] != 0.f && pair.direction[1] != 0.f;
            expectFramed(modelPixels(), corner && std::string(kind) == "perspective" ? view->height() / 12 : 3);
            // Nothing of the scene lies outside the clipping planes.
            const float distance = (navigator().getFrom() - navigator().getAt()).length();
            EXPECT_LT(view->getCamera()->getNear(), distance - 86.7f);
            EXPECT_GT(view->getCamera()->getFar(), distance + 86.7f);
        }
    }
}

TEST_F(Navigation, ResetFitsTheViewsNewSizeUntilTheViewIsMoved)
{
    addModel(100.f);
    navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
    window->resize(200, 420);
    QTest::qWait(50);
    expectFramed(modelPixels());

    drag(Qt::LeftButton, centre(), centre() + QPoint(10, 0));
    const OSG::Pnt3f moved = navigator().getFrom();
    window->resize(300, 300);
    QTest::qWait(50);
    EXPECT_LT((navigator().getFrom() - moved).length(), 1e-4f);
}

// Scenes without bounds to frame leave the camera as it was and say so once.
TEST_F(Navigation, UnusableBoundsKeepTheCameraAndLogOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const char* const empty = "Navigation: the scene is empty";
    const char* const unusable = "Navigation: the scene has no bounds that can be framed";
    struct Case
    {
        const char* name;
        float x;
        const char* message;
    } cases[] = {
        {"empty", 0.f, empty}, {"NaN", nan, unusable}, {"infinite", inf, unusable}, {"1e30-sized", 1e30f, unusable}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OSG::NodeRecPtr scene = env.model->getSceneNode();
        OSG::NodeRecPtr added;
        if (std::string(c.name) != "empty") {
            OSG::GeoPnt3fPropertyRecPtr points = OSG::GeoPnt3fProperty::create();
            points->push_back(OSG::Pnt3f(c.x, 0.f, 0.f));
            points->push_back(OSG::Pnt3f(-c.x, 1.f, 0.f));
            points->push_back(OSG::Pnt3f(0.f, 0.f, c.x));
            OSG::GeometryRecPtr geometry = OSG::Geometry::create();
            geometry->setPositions(points);
            added = OSG::Node::create();
            added->setCore(geometry);
            scene->addChild(added);
        }
        const OSG::Matrix before = beaconMatrix();
        const float nearBefore = view->getCamera()->getNear(), farBefore = view->getCamera()->getFar();
        const std::size_t empties = log.count(empty), unusables = log.count(unusable);
        navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
        EXPECT_EQ(log.count(empty) + log.count(unusable), empties + unusables + 1);
        EXPECT_EQ(log.count(c.message), (c.message == empty ? empties : unusables) + 1);
        EXPECT_TRUE(beaconMatrix().equals(before, 0.f));
        EXPECT_EQ(view->getCamera()->getNear(), nearBefore);
        EXPECT_EQ(view->getCamera()->getFar(), farBefore);
        // Moving without bounds keeps a valid camera too.
        drag(Qt::LeftButton, centre(), centre() + QPoint(30, 10));
        wheel(2);
        EXPECT_TRUE(isFinite(beaconMatrix()));
        view->updateGL();
        if (added)
            scene->subChild(added);
    }
}

// A viewer started without a file, or reset on an empty scene, frames the first thing created in it
// as a reset would. Once framed, or once the user moved the view, edits leave the camera be.
TEST_F(Navigation, TheFirstContentOfAnEmptySceneIsFramed)
{
    const OSG::Vec3f down(0, 0, -1), up(0, 1, 0);
    auto createBox = [this] {
        ASSERT_TRUE(MODCMD::executeGeometryCreateSimpleBox(env.model.get(), env.model->getSceneNode(),
                                                           {100.f, 100.f, 100.f}, 1, 1, 1));
        QTest::qWait(20);
    };
    OSG::Node* scene = env.model->getSceneNode();
    const OSG::UInt32 emptyChildren = scene->getNChildren();
    const OSG::Matrix start = beaconMatrix();

    // Attached to the empty scene (as at a start without a file), not reset.
    createBox();
    const OSG::Matrix framed = beaconMatrix();
    EXPECT_FALSE(framed.equals(start, 1e-3f));
    EXPECT_LT((viewDirection() - down).length(), 1e-4f);
    navigation->resetView(window.get(), down, up);
    EXPECT_TRUE(beaconMatrix().equals(framed, 1e-4f));
    EXPECT_GT((navigator().getFrom() - navigator().getAt()).length(), 86.7f);

    // Framed already: a second box changes nothing.
    createBox();
    EXPECT_TRUE(beaconMatrix().equals(framed, 0.f));

    // Reset while empty: the same.
    QUndoStack* undo = env.model->getUndoStack();
    while (scene->getNChildren() > emptyChildren && undo->canUndo())
        undo->undo();
    ASSERT_EQ(scene->getNChildren(), emptyChildren);
    navigation->resetView(window.get(), OSG::Vec3f(1, 0, 0), OSG::Vec3f(0, 0, 1));
    EXPECT_TRUE(beaconMatrix().equals(framed, 0.f));
    while (scene->getNChildren() == emptyChildren && undo->canRedo())
        undo->redo();
    QTest::qWait(20);
    EXPECT_LT((viewDirection() - OSG::Vec3f(1, 0, 0)).length(), 1e-4f);
    EXPECT_LT((navigator().getAt() - OSG::Pnt3f(0, 0, 0)).length(), 1.f);

    // Emptied again, reset, then moved by the user before anything is created: the view stays.
    while (scene->getNChildren() > emptyChildren && undo->canUndo())
        undo->undo();
    ASSERT_EQ(scene->getNChildren(), emptyChildren);
    navigation->resetView(window.get(), down, up);
    drag(Qt::LeftButton, centre(), centre() + QPoint(20, 0));
    const OSG::Matrix moved = beaconMatrix();
    while (scene->getNChildren() == emptyChildren && undo->canRedo())
        undo->redo();
    ASSERT_GT(scene->getNChildren(), emptyChildren);
    QTest::qWait(20);
    EXPECT_TRUE(beaconMatrix().equals(moved, 0.f));
}

// A drag from the centre to the trackball's edge turns the view a quarter about the scene's centre;
// the camera's beacon moves at once, before any frame, so a viewer that skips idle frames sees it.
TEST_F(Navigation, LeftDragTurnsTheViewAboutTheScenesCentre)
{
    addModel(100.f);
    navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
    const float distance = (navigator().getFrom() - navigator().getAt()).length();
    const QRect before = modelPixels();

    const int quarter = static_cast<int>(
        std::lround(OSG::Navigator::TrackballRadius / std::sqrt(2.f) * std::min(view->width(), view->height()) / 2.f));
    drag(Qt::LeftButton, centre(), centre() + QPoint(quarter, 0));
    // The scene turned right under the pointer: the camera looks at it from its left (-x) side.
    EXPECT_LT((viewDirection() - OSG::Vec3f(1, 0, 0)).length(), 0.03f);
    EXPECT_LT((navigator().getAt() - OSG::Pnt3f(0, 0, 0)).length(), 1e-3f);
    EXPECT_NEAR((navigator().getFrom() - navigator().getAt()).length(), distance, distance * 1e-4f);
    EXPECT_TRUE(beaconMatrix().equals(navigator().getMatrix(), 1e-5f));
    // A cube seen from a side looks as it did from the front.
    const QRect after = modelPixels();
    EXPECT_LE(std::abs(after.center().x() - before.center().x()), 3);
    EXPECT_LE(std::abs(after.width() - before.width()), 6);

    // Dragging back turns back.
    drag(Qt::LeftButton, centre() + QPoint(quarter, 0), centre());
    EXPECT_LT((viewDirection() - OSG::Vec3f(0, 0, -1)).length(), 0.03f);
}

TEST_F(Navigation, WheelAndRightDragZoomMiddleAndShiftDragPan)
{
    addModel(100.f);
    navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
    const auto distance = [this] { return (navigator().getFrom() - navigator().getAt()).length(); };
    const float start = distance();
    wheel(1);
    EXPECT_NEAR(distance(), start / ViewerNavigation::WheelStep, start * 1e-4f);
    wheel(-1);
    EXPECT_NEAR(distance(), start, start * 1e-4f);
    drag(Qt::RightButton, centre(), centre() - QPoint(0, 50));
    EXPECT_LT(distance(), start * 0.7f);
    const QRect closer = modelPixels();
    EXPECT_GT(closer.width(), 0);

    // Panning moves what lies at the depth of the trackball's centre with the pointer, with either
    // binding.
    navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
    for (auto [button, modifiers] : {std::pair(Qt::MiddleButton, Qt::KeyboardModifiers(Qt::NoModifier)),
                                     std::pair(Qt::LeftButton, Qt::KeyboardModifiers(Qt::ShiftModifier))}) {
        const OSG::Pnt3f at = navigator().getAt();
        const QPoint before = pixelOf(at);
        drag(button, centre(), centre() + QPoint(-40, 25), modifiers);
        const QPoint after = pixelOf(at);
        EXPECT_NEAR(after.x() - before.x(), -40, 1.5);
        EXPECT_NEAR(after.y() - before.y(), 25, 1.5);
        EXPECT_LT((viewDirection() - OSG::Vec3f(0, 0, -1)).length(), 1e-4f) << "panning does not turn";
    }

    // An orthographic camera zooms by its view size and keeps its distance.
    view->setCameraType("orthographic");
    navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
    auto* ortho = dynamic_cast<OSG::OrthographicCamera*>(view->getCamera().get());
    ASSERT_NE(ortho, nullptr);
    const float size = ortho->getVerticalSize(), orthoDistance = distance();
    wheel(1);
    EXPECT_NEAR(ortho->getVerticalSize(), size / ViewerNavigation::WheelStep, size * 1e-4f);
    EXPECT_NEAR(distance(), orthoDistance, orthoDistance * 1e-4f);
}

// Selection binds clicks: a click without a drag selects, a drag turns the view and selects nothing,
// also when it ends where it started.
TEST_F(Navigation, AClickWithoutADragStillSelects)
{
    OSG::NodeRecPtr box = addModel(100.f);
    navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
    const OSG::Matrix framed = beaconMatrix();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre());
    const SetOfNodes selected = env.model->getSelectedNodes();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(*selected.begin(), box);
    EXPECT_TRUE(beaconMatrix().equals(framed, 1e-5f)) << "a click does not turn the view";

    // Shift+click still adds, though Shift+drag pans.
    const int steps = env.model->getUndoStack()->count();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_TRUE(env.model->getSelectedNodes().empty());
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, centre());
    EXPECT_EQ(env.model->getSelectedNodes().size(), 1u);
    EXPECT_EQ(env.model->getUndoStack()->count(), steps + 2);

    drag(Qt::LeftButton, QPoint(4, 4), QPoint(60, 40));
    EXPECT_EQ(env.model->getSelectedNodes().size(), 1u);
    EXPECT_EQ(env.model->getUndoStack()->count(), steps + 2);
    EXPECT_FALSE(beaconMatrix().equals(framed, 1e-3f));

    // Out over empty space and back: the release lands where the press was, yet it ends a turn.
    const OSG::Vec3f before = viewDirection();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    send(QEvent::MouseMove, QPoint(40, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_GT((viewDirection() - before).length(), 0.1f);
    send(QEvent::MouseMove, QPoint(4, 4), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(env.model->getSelectedNodes().size(), 1u);
    EXPECT_EQ(env.model->getUndoStack()->count(), steps + 2);
    EXPECT_LT((viewDirection() - before).length(), 1e-3f) << "there and back turns back";
    // The turn has ended: the next move turns nothing, the next click selects.
    send(QEvent::MouseMove, QPoint(80, 60), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_LT((viewDirection() - before).length(), 1e-3f);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_TRUE(env.model->getSelectedNodes().empty());
}

// The bindings are the mapper's like every other mapping: bound anew, the right button turns the view.
TEST_F(Navigation, ARemappedBindingDrivesTheRotation)
{
    addModel(100.f);
    navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
    for (HI::InputMapper::ActionEntry& action : handler->getInputMapper()->getMapping().actions) {
        if (action.name == "rotate")
            action.primary.m_mouseButtons = Qt::RightButton;
        if (action.name == "zoom")
            action.primary = HI::InputEvent();
    }
    const float distance = (navigator().getFrom() - navigator().getAt()).length();
    drag(Qt::LeftButton, centre(), centre() + QPoint(60, 0));
    EXPECT_LT((viewDirection() - OSG::Vec3f(0, 0, -1)).length(), 1e-4f) << "the left button is free";
    drag(Qt::RightButton, centre(), centre() + QPoint(60, 0));
    EXPECT_GT(viewDirection()[0], 0.3f);
    EXPECT_NEAR((navigator().getFrom() - navigator().getAt()).length(), distance, distance * 1e-4f);
}

// The six standard views of the orientation gizmo each look along their axis.
TEST_F(Navigation, EachStandardViewLooksAlongItsAxis)
{
    addModel(100.f);
    for (int code = CoordinateSystemOverlay::FrontView; code <= CoordinateSystemOverlay::TopView; ++code) {
        int direction = 0, up = 0;
        CoordinateSystemOverlay::viewAxes(code, window->getUpAxis(), window->getForwardAxis(), direction, up);
        SCOPED_TRACE(CoordinateSystemOverlay::viewLabel(code));
        window->resetView(CoordinateSystemOverlay::axisVector(direction), CoordinateSystemOverlay::axisVector(up));
        EXPECT_LT((viewDirection() - CoordinateSystemOverlay::axisVector(direction)).length(), 1e-4f);
        expectFramed(modelPixels());
    }
}

// A screenshot taken after a move shows what the view shows, also when it is put together from
// tiles: three times the view's size takes two columns of tiles.
TEST_F(Navigation, ATiledScreenshotShowsTheMovedView)
{
    addModel(100.f);
    navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
    drag(Qt::LeftButton, centre(), centre() + QPoint(25, -30));
    wheel(1);
    const QImage frame = FrameGrabber(*view).frame();
    const int scale = 3;
    ASSERT_GT(frame.width() * scale, 1024);
    ASSERT_LE(frame.height() * scale, 1024);
    OSG::ImageRecPtr shot;
    ASSERT_TRUE(view->takeScreenshot(view->getWindow(), view->getRenderAction(), frame.width() * scale,
                                     frame.height() * scale, shot));
    ASSERT_TRUE(shot);
    const int shotWidth = frame.width() * scale, shotHeight = frame.height() * scale;
    int model = 0, differing = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            // The middle of the view pixel's block in the shot, whose rows run from the bottom.
            const int shotX = x * scale + scale / 2, shotY = shotHeight - 1 - (y * scale + scale / 2);
            const OSG::UInt8* pixel = shot->getData() + 3 * (shotY * shotWidth + shotX);
            const bool inFrame = isModelColour(frame.pixelColor(x, y));
            model += inFrame ? 1 : 0;
            differing += inFrame != isModelColour(QColor(pixel[0], pixel[1], pixel[2])) ? 1 : 0;
        }
    EXPECT_GT(model, frame.width() * frame.height() / 10);
    // Only the outline's pixels may differ.
    EXPECT_LT(differing, (frame.width() + frame.height()) * 2);
}

// Side-by-side stereo: the eyes converge on the scene's centre, wherever the moves took the camera.
TEST_F(Navigation, StereoEyesFollowTheMovedCamera)
{
    const OSG::Pnt3f where(30.f, -20.f, 10.f);
    addModel(100.f, where.subZero());
    view->setStereoMode(STEREO_SIDE_BY_SIDE_LR);
    navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
    const auto expectEyesOn = [this, &where](const char* after) {
        SCOPED_TRACE(after);
        const float distance = (navigator().getFrom() - where).length();
        int eyes = 0;
        for (OSG::UInt32 i = 0; i < view->getWindow()->getNPorts(); ++i)
            if (auto* eye =
                    dynamic_cast<OSG::ShearedStereoCameraDecorator*>(view->getWindow()->getPort(i)->getCamera())) {
                ++eyes;
                EXPECT_NEAR(eye->getZeroParallaxDistance(), distance, distance * 1e-4f);
                EXPECT_NEAR(eye->getEyeSeparation(), distance * 6.5f / 180.f, distance * 1e-4f);
            }
        EXPECT_EQ(eyes, 2);
    };
    expectEyesOn("the reset");
    wheel(3);
    expectEyesOn("the wheel");
    drag(Qt::MiddleButton, QPoint(40, 40), QPoint(90, 70));
    expectEyesOn("a pan");
    view->setStereoMode(STEREO_NONE);
}

// Clicking a face of the orientation gizmo turns the view to look at that side and frames the scene.
// The gizmo says which face lies under a pixel; the click itself goes through the bindings.
TEST_F(Navigation, ClickingAGizmoFaceTurnsTheViewToThatSide)
{
    addModel(100.f);
    view->setCoordinateSystemVisible(true);
    // Seen from a corner, three faces show.
    window->resetView(OSG::Vec3f(-1, -1, -1), OSG::Vec3f(0, 1, 0));
    modelPixels(); // a frame turns the gizmo with the camera

    CoordinateSystemOverlay& gizmo = view->getCoordinateSystemOverlay();
    OSG::Viewport* port = gizmo.getViewport();
    const QRect square(port->getPixelLeft(), view->height() - port->getPixelBottom() - port->getPixelHeight(),
                       port->getPixelWidth(), port->getPixelHeight());
    const auto faceAt = [&gizmo](QPoint at) {
        if (!gizmo.handleAction(CoordinateSystemOverlay::Hover, at.x(), at.y(), nullptr))
            return -1;
        for (int k = 0; k < 6; ++k)
            if (gizmo.getFace(k)->getChoice() == 1)
                return k;
        return -1;
    };
    // Each face's pixels; the middle of a face's pixels lies on it unless the face is seen edge-on.
    QRect faces[6];
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x)
            if (const int k = faceAt(QPoint(x, y)); k >= 0)
                faces[k] |= QRect(x, y, 1, 1);
    int clicked = 0;
    for (int k = 0; k < 6; ++k) {
        const int axis = k % 2 == 0 ? k / 2 + 1 : -(k / 2 + 1);
        const int code =
            CoordinateSystemOverlay::viewActionForAxis(axis, window->getUpAxis(), window->getForwardAxis());
        int direction = 0, up = 0;
        CoordinateSystemOverlay::viewAxes(code, window->getUpAxis(), window->getForwardAxis(), direction, up);
        const QPoint middle = faces[k].center();
        if (faces[k].width() < 4 || faces[k].height() < 4 || faceAt(middle) != k)
            continue;
        SCOPED_TRACE(CoordinateSystemOverlay::viewLabel(code));
        ++clicked;
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, middle);
        EXPECT_LT((viewDirection() - CoordinateSystemOverlay::axisVector(direction)).length(), 1e-4f);
        EXPECT_TRUE(env.model->getSelectedNodes().empty()) << "the gizmo's click is not the selection's";
        // The gizmo's blue axis would count as the model.
        view->setCoordinateSystemVisible(false);
        expectFramed(modelPixels());
        view->setCoordinateSystemVisible(true);
        window->resetView(OSG::Vec3f(-1, -1, -1), OSG::Vec3f(0, 1, 0));
        modelPixels();
    }
    EXPECT_GE(clicked, 2);
}

TEST_F(Navigation, DetachRemovesTheMapperAndKeepsTheCamera)
{
    addModel(100.f);
    navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
    const OSG::Matrix framed = beaconMatrix();
    const std::size_t mappers = env.kernel.getInputMapperRegistry()->getInputMappers().size();
    navigation->detachNavigator(window->getRenderView());
    EXPECT_EQ(navigation->findNavigation(window->getRenderView()), nullptr);
    EXPECT_EQ(env.kernel.getInputMapperRegistry()->getInputMappers().size(), mappers - 1);
    EXPECT_TRUE(beaconMatrix().equals(framed, 0.f));
    drag(Qt::LeftButton, centre(), centre() + QPoint(60, 0));
    navigation->resetView(window.get(), OSG::Vec3f(1, 0, 0), OSG::Vec3f(0, 1, 0));
    EXPECT_TRUE(beaconMatrix().equals(framed, 0.f)) << "a viewer without navigation keeps its view";
}

// The wheel zooms out the way it zoomed in, step by step, also past the closest distance: the view
// comes back to where it started and shows what it showed.
TEST_F(Navigation, TheWheelOutRetracesTheWheelIn)
{
    addModel(100.f);
    navigation->resetView(window.get(), OSG::Vec3f(0, 0, -1), OSG::Vec3f(0, 1, 0));
    const OSG::Matrix framed = beaconMatrix();
    const QRect before = modelPixels();
    for (int steps : {10, 80}) {
        SCOPED_TRACE(testing::Message() << steps << " steps");
        for (int i = 0; i < steps; ++i)
            wheel(1);
        EXPECT_GT((navigator().getFrom() - navigator().getAt()).length(), 0.f);
        for (int i = 0; i < steps; ++i)
            wheel(-1);
        EXPECT_TRUE(beaconMatrix().equals(framed, 1e-3f));
        EXPECT_EQ(modelPixels(), before);
    }
}

// Point clouds stored far from the origin, as survey data is, are framed and zoomed as the same
// cloud at the origin: the same pixels after loading and after ten wheel steps in. A cloud whose
// points single precision cannot tell apart where it lies is said to be beyond showing, once.
TEST_F(Navigation, FarCloudsAreFramedAndZoomedAsAtTheOrigin)
{
    enum Compare
    {
        Reference, // at the origin: what the others are compared with
        Pixels,    // the same pixels after loading and after ten wheel steps in
        Framed,    // the same pixels after loading; single precision places the eye at whole units
                   // there, so it cannot come as close as the model at the origin allows
        Roughly,   // the points are rounded to single precision's steps there: about the same extent
    };
    struct Case
    {
        double x, y, z, spacing;
        int n;
        Compare compare;
    } cases[] = {
        // 100 m x 100 m, 2 m apart
        {0.0, 0.0, 0.0, 2.0, 51, Reference},
        {1e4, 1e5, 0.0, 2.0, 51, Pixels},
        {1e5, 1e6, 0.0, 2.0, 51, Pixels},
        {5e5, 5.4e6, 320.0, 2.0, 51, Pixels},
        {1e6, 1e7, 0.0, 2.0, 51, Pixels},
        // 2 wide, 1 apart: a unit step at 1e7
        {0.0, 0.0, 0.0, 1.0, 3, Reference},
        {0.0, 1e7, 0.0, 1.0, 3, Framed},
        // 1.6e10 wide, at 1e16 where single precision steps by 1e9
        {0.0, 0.0, 0.0, 4e9, 5, Reference},
        {1e16, 1e16, 0.0, 4e9, 5, Roughly},
    };
    const char* const beyond = "Navigation: the scene cannot be shown";
    std::map<std::pair<double, int>, std::pair<QImage, QImage>> reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cloud at " << c.x << ", " << c.y << ", " << c.z << ", " << c.n << " x "
                                        << c.n << " points " << c.spacing << " apart");
        env.dir.write("cloud.ply", cloudPly(c.x, c.y, c.z, c.spacing, c.n));
        load("cloud.ply", true);
        const QImage framed = FrameGrabber(*view).frame();
        const QRect area = modelPixels();
        // Single precision there holds the eye's place to whole steps of 1e9.
        expectFramed(area, c.compare == Roughly ? 12 : 4);
        const float distance = (navigator().getFrom() - navigator().getAt()).length();
        for (int i = 0; i < 10; ++i)
            wheel(1);
        const QImage zoomed = FrameGrabber(*view).frame();
        if (c.compare == Reference || c.compare == Pixels) {
            EXPECT_NEAR((navigator().getFrom() - navigator().getAt()).length(),
                        distance / std::pow(ViewerNavigation::WheelStep, 10.f), distance * 1e-3f);
        }
        const auto key = std::make_pair(c.spacing, c.n);
        if (c.compare == Reference) {
            reference[key] = {framed, zoomed};
            continue;
        }
        const auto& [framedThere, zoomedThere] = reference.at(key);
        if (c.compare == Roughly) {
            const QRect there = modelPixels(framedThere);
            EXPECT_NEAR(area.width(), there.width(), there.width() / 10);
            EXPECT_NEAR(area.height(), there.height(), there.height() / 10);
            continue;
        }
        for (const auto& [shot, origin, name] :
             {std::tuple(framed, framedThere, "loaded"), std::tuple(zoomed, zoomedThere, "zoomed")}) {
            if (c.compare == Framed && std::string(name) == "zoomed")
                continue;
            int model = 0, differing = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const bool here = isModelColour(shot.pixelColor(x, y));
                    model += here ? 1 : 0;
                    differing += here != isModelColour(origin.pixelColor(x, y)) ? 1 : 0;
                }
            EXPECT_GT(model, 0) << name;
            EXPECT_LE(differing, model / 50 + 2) << name << ": " << differing << " of " << model << " pixels differ";
        }
    }
    EXPECT_EQ(log.count(beyond), 0u);

    // Two wide at 1e8, its points collapse into one value: said once, though the view refits.
    env.dir.write("cloud.ply", cloudPly(0.0, 1e8, 0.0, 1.0, 3));
    load("cloud.ply", true);
    window->resize(340, 300);
    QTest::qWait(50);
    EXPECT_EQ(log.count(beyond), 1u);
    EXPECT_TRUE(isFinite(beaconMatrix()));
}

// Undoing a replacing load brings the old scene back into a view that the load framed: the view
// frames it again, and the redo frames the loaded one. A view moved since stays where it is.
TEST_F(Navigation, UndoAndRedoOfALoadFrameTheSceneTheyLeave)
{
    env.dir.write("first.ply", cloudPly(0.0, 0.0, 0.0, 2.0, 51));
    env.dir.write("second.ply", cloudPly(5e5, 5.4e6, 320.0, 0.5, 21));
    load("first.ply", true);
    const OSG::Matrix first = beaconMatrix();
    const QRect firstPixels = modelPixels();
    expectFramed(firstPixels, 4);
    load("second.ply", true);
    const OSG::Matrix second = beaconMatrix();
    expectFramed(modelPixels(), 4);
    ASSERT_FALSE(second.equals(first, 1.f));

    QUndoStack* undo = env.model->getUndoStack();
    undo->undo();
    QTest::qWait(20);
    EXPECT_TRUE(beaconMatrix().equals(first, 1e-3f));
    EXPECT_EQ(modelPixels(), firstPixels);
    undo->redo();
    QTest::qWait(20);
    EXPECT_TRUE(beaconMatrix().equals(second, 1e-3f));
    expectFramed(modelPixels(), 4);

    drag(Qt::LeftButton, centre(), centre() + QPoint(20, 0));
    const OSG::Matrix moved = beaconMatrix();
    undo->undo();
    QTest::qWait(20);
    EXPECT_TRUE(beaconMatrix().equals(moved, 0.f));
}

} // namespace
