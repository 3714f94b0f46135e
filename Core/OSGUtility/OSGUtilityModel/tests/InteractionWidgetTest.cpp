// The 3D interaction widget: its scene in the model's tools, drags driven through the input mapping
// with synthetic mouse events that move and turn the plane and the clip equation with it, markers
// dropped on the scene, global clipping that leaves the model's layout as the model finds it,
// flipping and resetting the plane, rebuilt handles, and moving to another viewer's model.

#include "OSG3dInteractionWidget.h"

#include "EventSystem.h"
#include "HIInputMapper.h"
#include "HIManager.h"
#include "LogCapture.h"
#include "OSGModel.h"
#include "OSGUConstrainedInteraction.h"
#include "OSGUNodeHelpers.h"
#include "QtEventClassifier.h"
#include "ViewerStubs.h"

#include "OSGChunkMaterial.h"
#include "OSGMaterialChunkOverrideGroup.h"
#include "OSGPassiveWindow.h"
#include "OSGPerspectiveCamera.h"
#include "OSGSimpleGeometry.h"
#include "OSGTransform.h"

#include <QMouseEvent>
#include <QObject>

#include <boost/uuid/uuid.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr float QuarterTurn = 1.5707964f;

// A viewer whose 200 x 200 view looks from (0, 0, 10) down -z with a field of view of 90 degrees:
// in the plane z = 0 a pixel is 0.1 units and pixel (100, 100) looks at the origin.
class TestViewer : public ViewerStubs::Viewer
{
public:
    explicit TestViewer(std::shared_ptr<IOSGModel> model)
    {
        m_model = std::move(model);
        OSG::TransformRecPtr beaconCore = OSG::Transform::create();
        OSG::Matrix matrix;
        matrix.setTranslate(0.f, 0.f, 10.f);
        beaconCore->setMatrix(matrix);
        beacon = OSG::Node::create();
        beacon->setCore(beaconCore);
        camera = OSG::PerspectiveCamera::create();
        camera->setBeacon(beacon);
        camera->setFov(QuarterTurn);
        camera->setNear(0.5f);
        camera->setFar(100.f);
        port = OSG::Viewport::create();
        port->setCamera(camera);
        window = OSG::PassiveWindow::create();
        window->resize(200, 200);
        window->addPort(port);
    }

    bool updateScene() override
    {
        ++redraws;
        return true;
    }
    OSG::Viewport* getViewport() override { return port; }
    OSG::Line& calcViewRay(OSG::Line& line, int x, int y) override
    {
        camera->calcViewRay(line, x, y, *port);
        return line;
    }

    int redraws = 0;
    OSG::NodeRecPtr beacon;
    OSG::PerspectiveCameraRecPtr camera;
    OSG::ViewportRecPtr port;
    OSG::PassiveWindowRecPtr window;
};

bool hasChild(OSG::Node* parent, OSG::Node* child)
{
    for (OSG::UInt32 i = 0; parent && i < parent->getNChildren(); ++i)
        if (parent->getChild(i) == child)
            return true;
    return false;
}

class InteractionWidgetTest : public ::testing::Test
{
protected:
    InteractionWidgetTest()
        : registry(&events)
        , model(OSGModel::create(nullptr, &events, "default", boost::uuids::uuid{}))
        , viewer(model)
    {}

    std::unique_ptr<OSG3dInteractionWidget> makeWidget(bool full = true)
    {
        auto widget = std::make_unique<OSG3dInteractionWidget>(&viewer, &registry, ConfigFileLocation(), "ClipTool",
                                                               model, full, false);
        // The drag on the left button; the other actions are called directly.
        HI::InputMapper* mapper = widget->getInputMapper();
        if (mapper) {
            HI::InputEvent drag;
            drag.m_type = HI::MouseDrag;
            drag.m_mouseButtons = Qt::LeftButton;
            mapper->getMapping().actions.front().primary = drag;
        }
        return widget;
    }

    bool send(QEvent&& event)
    {
        QtEventRecord record;
        record.type = EventType::Input;
        if (!fillQtInputEvent(&view, &event, record))
            return false;
        return events.dispatch(record);
    }
    // Press at `from`, move in steps to `to` (the first step, at `from`, is where the handle is
    // grabbed), release there.
    void drag(QPoint from, QPoint to)
    {
        send(QMouseEvent(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        for (int step = 0; step <= 4; ++step) {
            const QPoint at = from + (to - from) * step / 4;
            send(QMouseEvent(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
        }
        send(QMouseEvent(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }

    static void expectEquation(const OSG::ClipPlaneChunk* chunk, const OSG::Vec4f& expected)
    {
        ASSERT_NE(chunk, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(chunk->getEquation()[i], expected[i], 2e-3f) << "component " << i;
    }

    VyrTest::LogCapture log;
    EventSystem events;
    HIManager registry;
    QObject view;
    std::shared_ptr<IOSGModel> model;
    TestViewer viewer;
};

TEST_F(InteractionWidgetTest, BuildsAHiddenSceneInTheModelsTools)
{
    auto full = makeWidget(true);
    OSG::Node* root = full->getRootNode();
    EXPECT_EQ(root->getParent(), model->getToolsNode().get());
    EXPECT_FALSE(full->isVisible());
    EXPECT_EQ(OSGU::getNodeName(root).rfind("ClipTool0x", 0), 0u);
    EXPECT_EQ(OSGU::getNodeName(full->getBeaconNode()), "Beacon");
    EXPECT_EQ(full->getBeaconNode()->getParent(), root);
    // Four handles and the plane with its square and outline under the scale node.
    EXPECT_EQ(full->getScaleNode()->getNChildren(), 5u);
    EXPECT_EQ(OSGU::getNodeName(full->getPlaneNode()), "transparentPlaneNode");
    EXPECT_EQ(full->getPlaneNode()->getTravMask(), 0x7ffffffeu);
    EXPECT_EQ(full->getPlaneNode()->getNChildren(), 2u);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(full->getHandle(i), nullptr);
    EXPECT_EQ(OSGU::getNodeName(full->getHandle(0)->getNode()), "translationInPlaneNormal");
    EXPECT_EQ(OSGU::getNodeName(full->getHandle(2)->getNode()), "rotationAroundXAxis");
    EXPECT_NE(OSGU::findNodeByName(full->getHandle(1)->getNode(), "translationInPlaneNode", true), nullptr);
    EXPECT_NE(OSGU::findNodeByName(full->getHandle(1)->getNode(), "translationInPlaneNode_Hovered", true), nullptr);
    // Markers hidden, no clipping yet.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(full->getPlanePointNode(i)->getTravMask(), 0u);
    EXPECT_EQ(full->getClipChunk(), nullptr);
    EXPECT_FALSE(full->updateClipPlane());
    const auto size = full->getPlaneSize();
    EXPECT_FLOAT_EQ(size.first, 1.f);

    // The plain gizmo: nine handles and the centre box.
    auto plain = makeWidget(false);
    EXPECT_EQ(plain->getScaleNode()->getNChildren(), 10u);
    EXPECT_EQ(plain->getPlaneNode(), nullptr);
    // Two widgets of one name get roots of their own.
    EXPECT_NE(OSGU::getNodeName(plain->getRootNode()), OSGU::getNodeName(root));

    // Destroyed, a widget leaves the model and the registry.
    full.reset();
    EXPECT_FALSE(hasChild(model->getToolsNode(), root));
    for (HI::InputMapper* mapper : registry.getInputMappers())
        EXPECT_EQ(mapper->getActionHandler(), plain.get());
}

TEST_F(InteractionWidgetTest, DragsMoveAndTurnThePlaneAndTheClipEquation)
{
    auto widget = makeWidget();
    widget->setPlaneSize(10.f, 10.f);
    widget->setGlobalClipping(true);
    expectEquation(widget->getClipChunk(), OSG::Vec4f(0.f, 0.f, 1.f, 1e-5f));

    // Hidden, the widget takes no drag.
    drag({100, 94}, {120, 94});
    EXPECT_TRUE(widget->getTranslation().equals(OSG::Vec3f(0.f, 0.f, 0.f), 1e-6f));

    // The upper in-plane arrow (0.3125 to 0.9375 above the centre) drags the plane 2 units right.
    widget->setVisible(true);
    const int redraws = viewer.redraws;
    EXPECT_TRUE(widget->handleAction(OSG3dInteractionWidget::Hover, 100, 94, nullptr));
    EXPECT_GT(viewer.redraws, redraws);
    int steps = 0, ends = 0;
    widget->setInteractionCallback([&steps] { ++steps; });
    widget->setInteractionEndCallback([&ends] { ++ends; });
    widget->setPlanePoints(OSG::Pnt3f(1.f, 0.f, 0.f), OSG::Pnt3f(0.f, 1.f, 0.f), OSG::Pnt3f(0.f, 0.f, 1.f));
    drag({100, 94}, {120, 94});
    OSG::Vec3f moved = widget->getTranslation();
    EXPECT_NEAR(moved[0], 2.f, 0.05f);
    EXPECT_NEAR(moved[1], 0.f, 0.05f);
    EXPECT_NEAR(moved[2], 0.f, 1e-4f);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(ends, 1);
    // Every step hides the markers.
    EXPECT_EQ(widget->getPlanePointNode(0)->getTravMask(), 0u);
    expectEquation(widget->getClipChunk(), OSG::Vec4f(0.f, 0.f, 1.f, 1e-5f));

    // Turned so that its normal is +x, the normal arrow lies across the view; dragging it 10 pixels
    // right moves the plane 1 unit along the normal.
    widget->setRotation(OSG::Quaternion(OSG::Vec3f(0.f, 1.f, 0.f), QuarterTurn));
    expectEquation(widget->getClipChunk(), OSG::Vec4f(1.f, 0.f, 0.f, -moved[0]));
    const int x = 100 + static_cast<int>(moved[0] * 10.f) + 3;
    drag({x, 100}, {x + 10, 100});
    const OSG::Vec3f along = widget->getTranslation();
    EXPECT_NEAR(along[0], moved[0] + 1.f, 0.05f);
    EXPECT_NEAR(along[1], 0.f, 1e-3f);
    EXPECT_NEAR(along[2], 0.f, 1e-3f);
    // The plane keeps x >= its point: (1, 0, 0, -x), moved back by 1e-5.
    expectEquation(widget->getClipChunk(), OSG::Vec4f(1.f, 0.f, 0.f, -along[0]));
    EXPECT_NEAR(widget->getClipChunk()->getEquation()[3], -(along[0] - 1e-5f), 1e-5f);
    EXPECT_TRUE(log.contains("Setting clip plane to "));
}

TEST_F(InteractionWidgetTest, FlipNormalAndResetPlaneDoWhatTheySay)
{
    auto widget = makeWidget();
    widget->setGlobalClipping(true);
    widget->setTranslation(OSG::Pnt3f(0.f, 0.f, 2.f));
    expectEquation(widget->getClipChunk(), OSG::Vec4f(0.f, 0.f, 1.f, -2.f));
    std::vector<int> called;
    widget->setActionCallback([&called](int id) { called.push_back(id); });

    EXPECT_TRUE(widget->handleAction(OSG3dInteractionWidget::FlipNormal, 0, 0, nullptr));
    expectEquation(widget->getClipChunk(), OSG::Vec4f(0.f, 0.f, -1.f, 2.f));
    EXPECT_TRUE(widget->getTranslation().equals(OSG::Vec3f(0.f, 0.f, 2.f), 1e-5f));
    EXPECT_TRUE(widget->handleAction(OSG3dInteractionWidget::FlipNormal, 0, 0, nullptr));
    expectEquation(widget->getClipChunk(), OSG::Vec4f(0.f, 0.f, 1.f, -2.f));

    widget->setPlanePoints(OSG::Pnt3f(1.f, 0.f, 0.f), OSG::Pnt3f(0.f, 1.f, 0.f), OSG::Pnt3f(0.f, 0.f, 1.f));
    widget->setRotation(OSG::Quaternion(OSG::Vec3f(1.f, 0.f, 0.f), 0.5f));
    EXPECT_TRUE(widget->handleAction(OSG3dInteractionWidget::ResetPlane, 0, 0, nullptr));
    EXPECT_TRUE(widget->getBeaconMatrix().equals(OSG::Matrix(), 1e-6f));
    expectEquation(widget->getClipChunk(), OSG::Vec4f(0.f, 0.f, 1.f, 1e-5f));
    EXPECT_EQ(widget->getPlanePointNode(0)->getTravMask(), 0u);
    EXPECT_EQ(called, (std::vector<int>{4, 4, 5}));
}

TEST_F(InteractionWidgetTest, GlobalClippingKeepsTheModelsLayout)
{
    OSG::NodeRecPtr scene = model->getSceneNode();
    OSG::NodeRecPtr content = OSG::makeBox(2.f, 2.f, 2.f, 1, 1, 1);
    scene->addChild(content);
    OSG::NodeRecPtr beacons = model->getBeaconsNode();
    const OSG::UInt32 children = scene->getNChildren();
    auto widget = makeWidget();

    widget->setGlobalClipping(true);
    EXPECT_TRUE(widget->isGlobalClippingEnabled());
    OSG::NodeRecPtr group = OSGU::findNodeByName(scene, OSG3dInteractionWidget::ClippingGroupName, false);
    ASSERT_TRUE(group);
    EXPECT_EQ(content->getParent(), group.get());
    // The model's own nodes stay direct children of the scene node.
    EXPECT_EQ(beacons->getParent(), scene.get());
    EXPECT_NE(OSGU::findNodeByName(scene, model->getCamerasNodeName(), false), nullptr);
    OSG::ClipPlaneChunkRecPtr chunk = widget->getClipChunk();
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(chunk->getEnable());
    auto* core = dynamic_cast<OSG::MaterialChunkOverrideGroup*>(group->getCore());
    ASSERT_NE(core, nullptr);
    EXPECT_GE(core->getMaterial()->find(chunk), 0);
    // The plane at the identity pose: z = 0, keeping z >= -1e-5.
    expectEquation(chunk, OSG::Vec4f(0.f, 0.f, 1.f, 1e-5f));

    // Off: the chunk is kept but disabled and the scene is as it was.
    EXPECT_TRUE(widget->handleAction(OSG3dInteractionWidget::EnableGlobalClipping, 0, 0, nullptr));
    EXPECT_FALSE(widget->isGlobalClippingEnabled());
    EXPECT_FALSE(chunk->getEnable());
    EXPECT_EQ(content->getParent(), scene.get());
    EXPECT_EQ(scene->getNChildren(), children);
    EXPECT_EQ(OSGU::findNodeByName(scene, OSG3dInteractionWidget::ClippingGroupName, true), nullptr);

    // On again: the same chunk; destroyed while on, the widget puts the scene back.
    EXPECT_TRUE(widget->handleAction(OSG3dInteractionWidget::EnableGlobalClipping, 0, 0, nullptr));
    EXPECT_EQ(widget->getClipChunk(), chunk.get());
    EXPECT_TRUE(chunk->getEnable());
    EXPECT_NE(content->getParent(), scene.get());
    widget.reset();
    EXPECT_EQ(content->getParent(), scene.get());
    EXPECT_EQ(scene->getNChildren(), children);
}

TEST_F(InteractionWidgetTest, MarkersDropOnTheSceneAndStayOnAMiss)
{
    model->getSceneNode()->addChild(OSG::makeBox(2.f, 2.f, 2.f, 1, 1, 1));
    auto widget = makeWidget();
    std::vector<int> called;
    widget->setActionCallback([&called](int id) { called.push_back(id); });

    EXPECT_TRUE(widget->handleAction(OSG3dInteractionWidget::SetPlanePointQ, 100, 100, nullptr));
    EXPECT_TRUE(widget->getPlanePointQ().equals(OSG::Pnt3f(0.f, 0.f, 1.f), 1e-4f));
    EXPECT_EQ(widget->getPlanePointNode(1)->getTravMask(), 0x7fffffffu);
    EXPECT_EQ(widget->getPlanePointNode(0)->getTravMask(), 0u);
    EXPECT_TRUE(log.contains("OSG_3D_INTERACTION_WIDGET_SET_PLANE_POINT_Q NYI - HitPoint: "));

    // A miss logs and leaves the marker where it was.
    EXPECT_TRUE(widget->handleAction(OSG3dInteractionWidget::SetPlanePointQ, 5, 5, nullptr));
    EXPECT_TRUE(log.contains("OSG_3D_INTERACTION_WIDGET_SET_PLANE_POINT_Q NYI: failed"));
    EXPECT_TRUE(widget->getPlanePointQ().equals(OSG::Pnt3f(0.f, 0.f, 1.f), 1e-4f));
    EXPECT_EQ(widget->getPlanePointNode(1)->getTravMask(), 0x7fffffffu);
    EXPECT_EQ(called, (std::vector<int>{7}));

    widget->setPlanePointsHidden(false);
    EXPECT_EQ(widget->getPlanePointNode(2)->getTravMask(), 0x7fffffffu);

    // Show flips the widget's visibility and asks for a redraw; action 0 is no plain action.
    const int redraws = viewer.redraws;
    EXPECT_TRUE(widget->handleAction(OSG3dInteractionWidget::Show, 0, 0, nullptr));
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(log.contains("Show cut pane tool."));
    EXPECT_TRUE(widget->handleAction(OSG3dInteractionWidget::Show, 0, 0, nullptr));
    EXPECT_FALSE(widget->isVisible());
    EXPECT_GT(viewer.redraws, redraws);
    EXPECT_FALSE(widget->handleAction(OSG3dInteractionWidget::Interaction, 0, 0, nullptr));
    EXPECT_TRUE(log.contains("action: 0 not expected here"));
}

TEST_F(InteractionWidgetTest, ReplacedHandlesNoLongerTakeDrags)
{
    auto widget = makeWidget();
    widget->setVisible(true);
    OSGU::IConstrainedInteraction* before = widget->getHandle(1);
    widget->setPlaneSize(10.f, 10.f);
    EXPECT_NE(widget->getHandle(1), before);
    EXPECT_TRUE(hasChild(widget->getScaleNode(), widget->getHandle(1)->getNode()));
    EXPECT_EQ(widget->getScaleNode()->getNChildren(), 5u);
    const auto size = widget->getPlaneSize();
    EXPECT_FLOAT_EQ(size.first, 10.f);
    EXPECT_FLOAT_EQ(size.second, 10.f);

    // Back to a small plane: where the large in-plane arrow was, nothing starts a drag.
    widget->setPlaneSize(1.f, 1.f);
    EXPECT_FALSE(widget->startAction(OSG3dInteractionWidget::Interaction, 100, 94, nullptr));
    drag({100, 94}, {120, 94});
    EXPECT_TRUE(widget->getTranslation().equals(OSG::Vec3f(0.f, 0.f, 0.f), 1e-6f));
}

TEST_F(InteractionWidgetTest, MovesToAnotherViewersModel)
{
    auto widget = makeWidget();
    OSG::Node* root = widget->getRootNode();
    std::shared_ptr<IOSGModel> other = OSGModel::create(nullptr, &events, "other", boost::uuids::uuid{{1}});
    TestViewer otherViewer(other);
    HI::InputMapper* first = widget->getInputMapper();
    ASSERT_NE(first, nullptr);

    widget->setViewer(nullptr);
    EXPECT_EQ(root->getParent(), model->getToolsNode().get());

    widget->setViewer(&otherViewer);
    EXPECT_EQ(root->getParent(), other->getToolsNode().get());
    EXPECT_FALSE(hasChild(model->getToolsNode(), root));
    ASSERT_NE(widget->getInputMapper(), nullptr);
    EXPECT_EQ(registry.getInputMappers().size(), 1u);

    // The drag now follows the other viewer.
    widget->setVisible(true);
    EXPECT_GT(otherViewer.redraws, 0);
    widget.reset();
    EXPECT_FALSE(hasChild(other->getToolsNode(), root));
    EXPECT_TRUE(registry.getInputMappers().empty());
}

TEST_F(InteractionWidgetTest, WithoutTheInvariantTypeScreenSizedHandlesFail)
{
    const std::size_t tools = model->getToolsNode()->getNChildren();
    EXPECT_THROW(OSG3dInteractionWidget(&viewer, &registry, ConfigFileLocation(), "ClipTool", model, true, true),
                 std::runtime_error);
    EXPECT_TRUE(log.contains("Invariant transform is not available. OpenSG *.dll registration missing?"));
    EXPECT_TRUE(registry.getInputMappers().empty());
    EXPECT_EQ(model->getToolsNode()->getNChildren(), tools);
}

} // namespace
