/*
 * Builds and runs an interactive tool in an OpenSG scene, with handles to move and turn it, three
 * point markers and, in the full form, a plane square. A switch node shows or hides the whole;
 * below it a beacon transform carries the pose, and a scale node under the beacon holds handles
 * and plane. Mouse actions go to the accumulated interactions, whose resulting pose then sets the
 * clip plane. Global clipping moves the scene's content under an override group, and that content
 * has to go back before the widget changes model or is destroyed.
 */
#include "OSG3dInteractionWidget.h"

#include "HIManager.h"
#include "IOSGModel.h"
#include "IOSGViewer.h"
#include "Logger.h"
#include "OSGUConstrainedInteractionAccumulation.h"
#include "OSGUConstrainedRotateInteraction.h"
#include "OSGUConstrainedTranslateInteraction.h"
#include "OSGUHandleMakers.h"
#include "OSGUHighlightNode.h"
#include "OSGULinePicking.h"
#include "OSGUMarkerMakers.h"
#include "OSGUNodeHelpers.h"

#include "OSGChunkMaterial.h"
#include "OSGDeepClone.h"
#include "OSGFieldContainerFactory.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGroup.h"
#include "OSGImage.h"
#include "OSGLine.h"
#include "OSGMaterialChunkOverrideGroup.h"
#include "OSGMaterialGroup.h"
#include "OSGName.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGTransform.h"

#include <QWidget>

#include <sstream>
#include <stdexcept>

// setGlobalClipping() searches the scene for this name first, so a group that is already there is
// reused instead of nested in a second one.
const char* const OSG3dInteractionWidget::ClippingGroupName =
    "OSG3dInteractionWidget - global chunk material group node for interaction plane chunk";

namespace {

constexpr OSG::Real32 WidgetQuarterTurn = 1.5707964f;
constexpr OSG::Real32 WidgetHalfTurn = 3.1415927f;
// Makes a marker traversable again after the mask 0 that hides it.
constexpr OSG::UInt32 VisibleMask = 0x7fffffff;
// Distance by which the clip plane is set back against its normal; updateClipPlane() applies it.
constexpr OSG::Real32 PlaneOffset = 1e-5f;
// Edge of the square before setPlaneSize() scales it. Square and outline both derive from it, so
// they stay aligned.
constexpr OSG::Real32 PlaneEdge = 0.75f;

const char* const AxisLetters[] = {"X", "Y", "Z"};

// Takes a plain pointer, so the callers hold the core in a counting pointer until the node refers
// to it.
OSG::NodeTransitPtr widgetNode(OSG::NodeCore* core, const std::string& name = std::string())
{
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(core);
    if (!name.empty())
        OSG::setName(node.get(), name);
    return node;
}

OSG::NodeTransitPtr widgetTransformNode(const OSG::Matrix& matrix, const std::string& name = std::string())
{
    OSG::TransformRecPtr transform = OSG::Transform::create();
    transform->setMatrix(matrix);
    return widgetNode(transform, name);
}

OSG::Matrix turn(const OSG::Vec3f& axis, OSG::Real32 angle)
{
    OSG::Matrix m;
    m.setRotate(OSG::Quaternion(axis, angle));
    return m;
}

OSG::Matrix shift(OSG::Real32 x, OSG::Real32 y, OSG::Real32 z)
{
    OSG::Matrix m;
    m.setTranslate(x, y, z);
    return m;
}

// The axis is 0, 1 or 2 for x, y or z; it is not checked here.
OSG::Vec3f unitAxis(OSG::Int32 axis)
{
    OSG::Vec3f v(0.f, 0.f, 0.f);
    v[static_cast<OSG::UInt32>(axis)] = 1.f;
    return v;
}

// Null both for a missing node and for a core of another kind, so callers need to test only the
// result.
OSG::Transform* transformOf(OSG::Node* node)
{
    return node ? dynamic_cast<OSG::Transform*>(node->getCore()) : nullptr;
}

// The default material is shared by everything that uses it, so callers change a deep copy. A new
// material stands in when the default is not a SimpleMaterial.
OSG::SimpleMaterialRecPtr defaultMaterialCopy()
{
    OSG::FieldContainerRecPtr copy(OSG::deepClone(OSG::getDefaultMaterial()));
    OSG::SimpleMaterialRecPtr material(dynamic_cast<OSG::SimpleMaterial*>(copy.get()));
    return material ? material : OSG::SimpleMaterialRecPtr(OSG::SimpleMaterial::create());
}

// The handle's geometry named base + "Node" and its hovered look base + "Node_Hovered".
std::pair<OSG::NodeRecPtr, OSG::NodeRecPtr> handleNodes(OSG::NodeRecPtr geometry, const std::string& base)
{
    OSG::setName(geometry, base + "Node");
    OSG::NodeRecPtr hovered = OSGU::makeHighlightNode(geometry);
    OSG::setName(hovered, base + "Node_Hovered");
    return {geometry, hovered};
}

// The plane runs through the origin of the handle's space. For AlongLine the callers pass the
// direction of travel as its normal, for InPlane the direction in which the handle must not move.
OSGU::IConstrainedInteraction* translateHandle(OSG::NodeRecPtr geometry, const std::string& base,
                                               const OSG::Vec3f& normal, OSG::Int32 mode)
{
    const auto nodes = handleNodes(geometry, base);
    return new OSGU::ConstrainedTranslateInteraction(nodes.first, nodes.second, base.c_str(), OSG::Plane(normal, 0.f),
                                                     mode);
}

OSGU::IConstrainedInteraction* rotateHandle(OSG::NodeRecPtr geometry, const std::string& base, OSG::Int32 axis)
{
    const auto nodes = handleNodes(geometry, base);
    return new OSGU::ConstrainedRotateInteraction(nodes.first, nodes.second, base.c_str(), axis);
}

OSGU::IConstrainedInteraction* makeTranslationAlongAxisHandle(OSG::Real32 s, OSG::Real32 t, OSG::Int32 axis)
{
    // The base names both the handle and its nodes: axis 1 gives "translationAlongAxisY", with
    // "translationAlongAxisYNode" for the geometry and "translationAlongAxisYNode_Hovered" for its
    // hovered look.
    const std::string base = std::string("translationAlongAxis") + AxisLetters[axis];
    OSG::NodeRecPtr geometry = OSGU::makeAxisNode(s, t, axis, base + "Node", false);
    return translateHandle(geometry, base, unitAxis(axis), OSGU::ConstrainedTranslateInteraction::AlongLine);
}

OSGU::IConstrainedInteraction* makeTranslationInPlaneNormalToAxisHandle(OSG::Real32 s, OSG::Int32 axis)
{
    const std::string base = std::string("translationInPlaneNormalTo") + AxisLetters[axis] + "Axis";
    OSG::NodeRecPtr geometry = OSGU::makeLabeledAxisNode(s, axis, base + "Node", 0.6f, false, true, "", 0.f);
    return translateHandle(geometry, base, unitAxis(axis), OSGU::ConstrainedTranslateInteraction::InPlane);
}

OSGU::IConstrainedInteraction* makeRotationRingHandle(OSG::Real32 s, OSG::Real32 t, OSG::Int32 axis)
{
    const std::string base = std::string("rotationAround") + AxisLetters[axis] + "Axis";
    OSG::Matrix placement;
    // Axis 2 needs no turn, so the ring is taken as lying around z. A quarter turn about y carries
    // z to x, and one about x carries z to -y; the sign does not matter for a full ring.
    if (axis == 0)
        placement = turn(OSG::Vec3f(0.f, 1.f, 0.f), WidgetQuarterTurn);
    else if (axis == 1)
        placement = turn(OSG::Vec3f(1.f, 0.f, 0.f), WidgetQuarterTurn);
    OSG::NodeRecPtr geometry = widgetTransformNode(placement);
    OSG::SimpleMaterialRecPtr material = OSG::SimpleMaterial::create();
    // The unit vector doubles as the colour: x is red, y green and z blue.
    const OSG::Vec3f colour = unitAxis(axis);
    material->setDiffuse(OSG::Color3f(colour[0], colour[1], colour[2]));
    OSG::MaterialGroupRecPtr group = OSG::MaterialGroup::create();
    group->setMaterial(material);
    OSG::NodeRecPtr coloured = widgetNode(group);
    coloured->addChild(OSGU::makeHandleGeo(s, t / 2.f, 32, 16, 6.2831855f, false, false));
    geometry->addChild(coloured);
    return rotateHandle(geometry, base, axis);
}

OSGU::IConstrainedInteraction* makeRotationArrowsHandle(OSG::Real32 s, OSG::Real32 t, OSG::Int32 axis, OSG::Real32 d)
{
    const std::string base = std::string("rotationAround") + AxisLetters[axis] + "Axis";
    OSG::Matrix ra;
    if (axis == 1)
        ra = turn(OSG::Vec3f(0.f, 0.f, 1.f), WidgetQuarterTurn);
    else if (axis == 2)
        ra = turn(OSG::Vec3f(0.f, 1.f, 0.f), WidgetQuarterTurn);
    const OSG::Matrix ry = turn(OSG::Vec3f(0.f, 1.f, 0.f), WidgetQuarterTurn);
    OSG::GroupRecPtr group = OSG::Group::create();
    OSG::NodeRecPtr geometry = widgetNode(group);
    for (const OSG::Real32 offset : {d, -d}) {
        // mult() appends on the right, so the geometry is first turned about y, then shifted along
        // x and last turned by ra. For axis 1 and d = 0.5 the shifted origin (0.5, 0, 0) ends at
        // (0, 0.5, 0), and the second pass puts its counterpart at (0, -0.5, 0).
        OSG::Matrix m = ra;
        m.mult(shift(offset, 0.f, 0.f));
        m.mult(ry);
        OSG::NodeRecPtr placed = widgetTransformNode(m);
        placed->addChild(OSGU::makeRotationHandles(0.382f * s, t, 16, 2));
        geometry->addChild(placed);
    }
    return rotateHandle(geometry, base, axis);
}

OSGU::IConstrainedInteraction* makeTranslationInPlaneHandle(OSG::Real32 s, OSG::Real32 t)
{
    OSG::GroupRecPtr sidesCore = OSG::Group::create();
    OSG::NodeRecPtr sides = widgetNode(sidesCore);
    OSG::NodeRecPtr up = widgetTransformNode(shift(0.f, s / 2.f, 0.f));
    up->addChild(OSGU::makeTranslationHandles(s, t, 16, false));
    sides->addChild(up);
    // The shift acts before the turn: with s = 0.125 the point (0, 0.0625, 0) goes to (-0.0625, 0,
    // 0). Up and left thus cover two sides, and the half turn below adds the other two.
    OSG::Matrix m = turn(OSG::Vec3f(0.f, 0.f, 1.f), WidgetQuarterTurn);
    m.mult(shift(0.f, s / 2.f, 0.f));
    OSG::NodeRecPtr left = widgetTransformNode(m);
    left->addChild(OSGU::makeTranslationHandles(s, t, 16, false));
    sides->addChild(left);

    OSG::GroupRecPtr allCore = OSG::Group::create();
    OSG::NodeRecPtr geometry = widgetNode(allCore);
    geometry->addChild(sides);
    OSG::NodeRecPtr opposite = widgetTransformNode(turn(OSG::Vec3f(0.f, 0.f, 1.f), WidgetHalfTurn));
    // A node has one parent only. Adding `sides` itself a second time would take it away from the
    // first place, so the opposite pair is a deep copy.
    opposite->addChild(OSG::deepCloneTree(sides));
    geometry->addChild(opposite);
    return translateHandle(geometry, "translationInPlane", OSG::Vec3f(0.f, 0.f, 1.f),
                           OSGU::ConstrainedTranslateInteraction::InPlane);
}

OSGU::IConstrainedInteraction* makeTranslationInPlaneNormalHandle(OSG::Real32 s, OSG::Real32 t)
{
    // The turn carries the y direction to -z, which lies on the normal that the handle moves
    // along.
    OSG::NodeRecPtr geometry = widgetTransformNode(turn(OSG::Vec3f(1.f, 0.f, 0.f), -WidgetQuarterTurn));
    geometry->addChild(OSGU::makeTranslationHandles(1.5f * s, t, 16));
    geometry->addChild(OSG::makeLatLongSphere(16, 16, t));
    return translateHandle(geometry, "translationInPlaneNormal", OSG::Vec3f(0.f, 0.f, 1.f),
                           OSGU::ConstrainedTranslateInteraction::AlongLine);
}

// A new invariant transform keeping its subtree's size on screen; null when the type is unknown.
OSG::NodeCoreTransitPtr makeScreenInvariantCore()
{
    // The type is looked up by name at run time, so its library has to be registered with the
    // factory before a widget is built.
    OSG::FieldContainerRecPtr container(OSG::FieldContainerFactory::the()->createContainer("InvariantTransform"));
    OSG::NodeCoreRecPtr core(dynamic_cast<OSG::NodeCore*>(container.get()));
    if (!core)
        return OSG::NodeCoreTransitPtr();
    // The field is reached by name as well. If it is missing, the core is returned without the
    // setting.
    OSG::EditFieldHandlePtr relative = core->editField("relativeToScreenSize");
    if (relative)
        relative->pushValueFromString("true");
    return OSG::NodeCoreTransitPtr(core);
}

// The outer transform holds the marker's position, which planePoint() and setPlanePoint() use. The
// invariant core sits between it and the sphere, so only the size is affected. Without that core
// the sphere hangs directly below and changes size on screen with the view.
OSG::NodeTransitPtr makePlanePointNode(OSG::Real32 radius, const OSG::Color3f& colour)
{
    OSG::NodeTransitPtr point = widgetTransformNode(OSG::Matrix(), "pointInPlaneSphereNode");
    OSG::NodeRecPtr sphere = OSGU::makeColoredSphereNode(3, radius, colour, true);
    OSG::NodeCoreRecPtr invariant = makeScreenInvariantCore();
    if (invariant) {
        OSG::NodeRecPtr kept = widgetNode(invariant);
        kept->addChild(sphere);
        point->addChild(kept);
    } else {
        point->addChild(sphere);
    }
    return point;
}

// The translucent square of the plane with a one-pixel grey checker.
OSG::NodeTransitPtr makeCheckeredSquare()
{
    OSG::SimpleMaterialRecPtr defaults = defaultMaterialCopy();
    OSG::SimpleTexturedMaterialRecPtr material = OSG::SimpleTexturedMaterial::create();
    material->setAmbient(defaults->getAmbient());
    material->setDiffuse(defaults->getDiffuse());
    material->setTransparency(0.8f);
    material->setLit(false);
    // Modulating multiplies the grey values into the material's colour instead of replacing it.
    material->setEnvMode(GL_MODULATE);
    material->setMinFilter(GL_LINEAR);
    material->setMagFilter(GL_NEAREST);
    constexpr int side = 24;
    std::vector<OSG::UInt8> pixels(side * side);
    // Column and row parity are compared: pixels 0 and 1 of the first row get 255 and 170, while
    // pixel 24, the first of the second row, gets 170. As the side is even, column parity alone
    // would give stripes, not a checker.
    for (int i = 0; i < side * side; ++i)
        pixels[static_cast<std::size_t>(i)] = (i % 2) == ((i / side) % 2) ? 255 : 170;
    OSG::ImageRecPtr image = OSG::Image::create();
    image->set(OSG::Image::OSG_I_PF, side, side, 1, 1, 1, 0.0, pixels.data());
    material->setImage(image);
    OSG::MaterialGroupRecPtr group = OSG::MaterialGroup::create();
    group->setMaterial(material);
    OSG::NodeTransitPtr node = widgetNode(group);
    node->addChild(OSG::makePlane(PlaneEdge, PlaneEdge, 1, 1));
    return node;
}

// The square's outline as a line loop, and ticks continuing its centre lines beyond the edges.
OSG::NodeTransitPtr makePlaneOutline()
{
    // Half the edge is 0.375, so each tick runs from 0.375 to 0.6615 on its centre line.
    const OSG::Real32 h = PlaneEdge / 2.f, tick = 0.6615f;
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    for (const OSG::Pnt3f& p :
         {OSG::Pnt3f(-h, -h, 0.f), OSG::Pnt3f(h, -h, 0.f), OSG::Pnt3f(h, h, 0.f), OSG::Pnt3f(-h, h, 0.f),
          OSG::Pnt3f(-tick, 0.f, 0.f), OSG::Pnt3f(-h, 0.f, 0.f), OSG::Pnt3f(h, 0.f, 0.f), OSG::Pnt3f(tick, 0.f, 0.f),
          OSG::Pnt3f(0.f, -tick, 0.f), OSG::Pnt3f(0.f, -h, 0.f), OSG::Pnt3f(0.f, h, 0.f), OSG::Pnt3f(0.f, tick, 0.f)})
        positions->push_back(p);
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    for (OSG::UInt32 i = 0; i < 12; ++i)
        indices->push_back(i);
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    types->push_back(GL_LINE_LOOP);
    types->push_back(GL_LINES);
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    // The first four points form the loop, and the other eight are read in pairs as four separate
    // ticks. The lengths have to add up to the 12 indices, and the points have to keep this order.
    lengths->push_back(4);
    lengths->push_back(8);
    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    geometry->setPositions(positions);
    geometry->setIndices(indices);
    geometry->setTypes(types);
    geometry->setLengths(lengths);

    OSG::SimpleMaterialRecPtr material = defaultMaterialCopy();
    material->setAmbient(OSG::Color3f(0.2f, 0.2f, 0.2f));
    material->setDiffuse(OSG::Color3f(0.2f, 0.2f, 0.2f));
    material->setLit(false);
    OSG::MaterialGroupRecPtr group = OSG::MaterialGroup::create();
    group->setMaterial(material);
    OSG::NodeTransitPtr node = widgetNode(group);
    node->addChild(widgetNode(geometry));
    return node;
}

} // namespace

OSG3dInteractionWidget::OSG3dInteractionWidget(IOSGViewer* viewer, HIManager* inputMapperRegistry,
                                               const ConfigFileLocation& bindingLocator, const std::string& name,
                                               std::shared_ptr<IOSGModel> model, bool full, bool screenInvariant)
    : HI::ActionHandler(name)
    , m_inputMapperRegistry(inputMapperRegistry)
    , m_viewer(viewer)
    , m_model(std::move(model))
    , m_bindingLocator(bindingLocator)
    , m_name(name)
    , m_screenInvariant(screenInvariant)
{
    if (!create(full)) {
        // A destructor does not run for an object whose constructor throws, so the registrations
        // made by create() are undone here.
        removeInputMappers();
        if (m_rootNode && m_model && m_model->getToolsNode())
            m_model->getToolsNode()->subChild(m_rootNode);
        throw std::runtime_error("OSG3dInteractionWidget::create failed");
    }
}

OSG3dInteractionWidget::~OSG3dInteractionWidget()
{
    // The content of the scene has to leave the clipping group now, because the group belongs to
    // the model's tree and would outlast this widget there.
    restoreSceneChildren();
    if (m_model && m_model->getToolsNode() && m_rootNode)
        m_model->getToolsNode()->subChild(m_rootNode);
    m_interactions.reset();
    removeInputMappers();
    m_interactionCallback = nullptr;
    m_interactionEndCallback = nullptr;
    m_actionCallback = nullptr;
}

// Builds the node tree from the root down and adds it to the model's tools node last, so a failure
// on the way leaves nothing in the model. Returns false only when a screen-invariant tool is
// wanted and its core cannot be made; the constructor turns that into an exception.
bool OSG3dInteractionWidget::create(bool full)
{
    if (m_inputMapperRegistry) {
        static const char* const names[] = {"OSG3dInteractionWidgetInteraction",
                                            "OSG3dInteractionWidgetHover",
                                            "OSG3dInteractionWidgetShow",
                                            "OSG3dInteractionWidgetEnableGlobalClipping",
                                            "OSG3dInteractionWidgetFlipNormal",
                                            "OSG3dInteractionWidgetResetPlane",
                                            "OSG3dInteractionWidgetSetPlanePoint_P",
                                            "OSG3dInteractionWidgetSetPlanePoint_Q",
                                            "OSG3dInteractionWidgetSetPlanePoint_R"};
        // The id indexes `names` directly, so the enumerators must run from 0 without gaps in the
        // order of this table. Only Interaction is continuous, being the one action that
        // startAction(), inAction() and endAction() carry out.
        for (int id = Interaction; id <= SetPlanePointR; ++id)
            m_actions.emplace_back(id, names[id],
                                   id == Interaction ? HI::ActionDescription::Continuous : HI::ActionDescription::Plain,
                                   this);
        if (m_viewer)
            createInputMapper();
    }

    m_rootSwitch = OSG::Switch::create();
    std::ostringstream rootName;
    // The object's address keeps the root names of two widgets with the same name apart.
    rootName << m_name << "0x" << static_cast<const void*>(this);
    m_rootNode = widgetNode(m_rootSwitch, rootName.str());
    // The tool starts hidden, until setVisible() or the Show action switches it on.
    m_rootSwitch->setChoice(OSG::Switch::NONE);

    m_beaconNode = widgetTransformNode(OSG::Matrix(), "Beacon");
    m_rootNode->addChild(m_beaconNode);

    if (m_screenInvariant) {
        OSG::NodeCoreRecPtr invariant = makeScreenInvariantCore();
        // Here a missing invariant core is an error, whereas the point markers do without it.
        if (!invariant) {
            VLOG_ERROR << "Invariant transform is not available. OpenSG *.dll registration missing?";
            return false;
        }
        m_scaleNode = widgetNode(invariant);
    } else {
        m_scaleNode = widgetTransformNode(OSG::Matrix());
    }
    m_beaconNode->addChild(m_scaleNode);

    // addHandle() uses both the scale node and this object, so both must exist before the first
    // handle is made.
    m_interactions = std::make_unique<OSGU::ConstrainedInteractionAccumulation>(m_beaconNode);

    // The compact form has nine handles, three for each axis, and no plane node, so getPlaneSize()
    // returns 0 by 0 for it. The full form has four handles, kept in members because
    // setPlaneSize() replaces them.
    if (!full) {
        for (OSG::Int32 axis = 0; axis < 3; ++axis)
            addHandle(makeTranslationAlongAxisHandle(0.1875f, 0.02f, axis));
        m_scaleNode->addChild(OSG::makeBox(0.025f, 0.025f, 0.025f, 1, 1, 1));
        for (OSG::Int32 axis = 0; axis < 3; ++axis)
            addHandle(makeTranslationInPlaneNormalToAxisHandle(0.09375f, axis));
        for (OSG::Int32 axis = 0; axis < 3; ++axis)
            addHandle(makeRotationRingHandle(0.225f, 0.02f, axis));
    } else {
        m_handleA = makeTranslationInPlaneNormalHandle(0.125f, 0.02f);
        addHandle(m_handleA);
        m_handleB = makeTranslationInPlaneHandle(0.125f, 0.02f);
        addHandle(m_handleB);
        m_handleC = makeRotationArrowsHandle(0.125f, 0.02f, 0, 0.5f);
        addHandle(m_handleC);
        m_handleD = makeRotationArrowsHandle(0.125f, 0.02f, 1, 0.5f);
        addHandle(m_handleD);
        m_planeNode = widgetTransformNode(OSG::Matrix(), "transparentPlaneNode");
        // Differs from VisibleMask only in the cleared lowest bit, so a traversal that uses that
        // bit alone passes the plane by.
        m_planeNode->setTravMask(0x7ffffffe);
        m_planeNode->addChild(makeCheckeredSquare());
        m_planeNode->addChild(makePlaneOutline());
        m_scaleNode->addChild(m_planeNode);
    }

    m_pointP = makePlanePointNode(0.01f, OSG::Color3f(1.f, 0.8f, 0.8f));
    m_pointQ = makePlanePointNode(0.01f, OSG::Color3f(0.8f, 1.f, 0.8f));
    m_pointR = makePlanePointNode(0.01f, OSG::Color3f(0.8f, 0.8f, 1.f));
    OSG::GroupRecPtr pointsCore = OSG::Group::create();
    OSG::NodeRecPtr points = widgetNode(pointsCore, "PlanePoints");
    points->addChild(m_pointP);
    points->addChild(m_pointQ);
    points->addChild(m_pointR);
    // The markers hang beside the beacon, not below it. Moving or turning the tool therefore
    // leaves them at the points where they were set.
    m_rootNode->addChild(points);

    if (m_model && m_model->getToolsNode())
        m_model->getToolsNode()->addChild(m_rootNode);
    setPlanePointsHidden(true);
    return true;
}

// A handle has to be entered in both places: the scale node puts it in the scene, and the
// interactions let it take hover and drags.
void OSG3dInteractionWidget::addHandle(OSGU::IConstrainedInteraction* handle)
{
    m_scaleNode->addChild(handle->getNode());
    m_interactions->add(handle, true);
}

// Takes the caller's pointer by reference, so the member refers to the new handle afterwards. The
// swap in the scene comes first because it needs the old handle's node. With a null handle there
// is nothing to swap, and the new node is simply added.
void OSG3dInteractionWidget::replaceHandle(OSGU::IConstrainedInteraction*& handle,
                                           OSGU::IConstrainedInteraction* replacement)
{
    if (handle)
        m_scaleNode->replaceChildBy(handle->getNode(), replacement->getNode());
    else
        m_scaleNode->addChild(replacement->getNode());
    // The replaced handle left the scene; it must not take hover or drags any more.
    if (handle)
        m_interactions->remove(handle);
    m_interactions->add(replacement, true);
    handle = replacement;
}

void OSG3dInteractionWidget::createInputMapper()
{
    QWidget* view = m_viewer ? m_viewer->getRenderView() : nullptr;
    m_inputMapper = m_inputMapperRegistry->createInputMapper(this, m_actions, view, m_bindingLocator);
}

void OSG3dInteractionWidget::removeInputMappers()
{
    if (m_inputMapperRegistry)
        m_inputMapperRegistry->removeInputMapper(this);
    m_inputMapper = nullptr;
}

void OSG3dInteractionWidget::setViewer(IOSGViewer* viewer)
{
    if (!viewer)
        return;
    if (m_inputMapperRegistry) {
        // The mapper is tied to the render view of one viewer, so it is made anew. m_viewer has to
        // change before createInputMapper(), which takes the view from it.
        removeInputMappers();
        m_viewer = viewer;
        createInputMapper();
    }
    m_viewer = viewer;
    std::shared_ptr<IOSGModel> model = viewer->getModel();
    if (model != m_model) {
        // Clipping belongs to the old model's scene; the widget leaves it as it found it.
        restoreSceneChildren();
        if (m_model && m_model->getToolsNode())
            m_model->getToolsNode()->subChild(m_rootNode);
        m_model = model;
    }
    // The parent check keeps a widget that already hangs in this model from being added again. It
    // also attaches one that was built without a model.
    if (m_model && m_model->getToolsNode() && m_rootNode->getParent() != m_model->getToolsNode())
        m_model->getToolsNode()->addChild(m_rootNode);
}

HI::InputMapper* OSG3dInteractionWidget::getInputMapper()
{
    return m_inputMapper;
}

void OSG3dInteractionWidget::redraw()
{
    if (m_viewer)
        m_viewer->updateScene();
}

void OSG3dInteractionWidget::setVisible(bool show)
{
    m_rootSwitch->setChoice(show ? OSG::Switch::ALL : OSG::Switch::NONE);
    redraw();
}

// The switch itself is the only record of visibility, so no separate flag can disagree with it.
// Its state also decides whether drags are accepted.
bool OSG3dInteractionWidget::isVisible() const
{
    return m_rootSwitch->getChoice() == OSG::Switch::ALL;
}

OSG::Node* OSG3dInteractionWidget::getPlanePointNode(int index) const
{
    // The indices follow the order of the three SetPlanePoint actions, since handleAction() passes
    // the action's distance from SetPlanePointP.
    switch (index) {
    case 0:
        return m_pointP;
    case 1:
        return m_pointQ;
    case 2:
        return m_pointR;
    default:
        return nullptr;
    }
}

// The slots are those of the full form: 0 moves along the normal, 1 moves in the plane, 2 and 3
// turn about x and y. Any other index gives null. A call of setPlaneSize() puts new handles in all
// four slots, so a pointer fetched earlier no longer names the current one.
OSGU::IConstrainedInteraction* OSG3dInteractionWidget::getHandle(int index) const
{
    const OSGU::IConstrainedInteraction* const handles[] = {m_handleA, m_handleB, m_handleC, m_handleD};
    return index >= 0 && index < 4 ? const_cast<OSGU::IConstrainedInteraction*>(handles[index]) : nullptr;
}

OSG::Pnt3f OSG3dInteractionWidget::planePoint(OSG::Node* marker, const char* name) const
{
    OSG::Transform* transform = transformOf(marker);
    if (!transform) {
        VLOG_WARN << name << ": no transformation found!!" << std::endl;
        return OSG::Pnt3f(0.f, 0.f, 0.f);
    }
    const OSG::Matrix& m = transform->getMatrix();
    // OpenSG matrices are indexed by column and then row, so column 3 holds the translation. A
    // marker without a transform yields the origin and a warning instead.
    return OSG::Pnt3f(m[3][0], m[3][1], m[3][2]);
}

OSG::Pnt3f OSG3dInteractionWidget::getPlanePointP() const
{
    return planePoint(m_pointP, "getPlanePointP");
}

OSG::Pnt3f OSG3dInteractionWidget::getPlanePointQ() const
{
    return planePoint(m_pointQ, "getPlanePointQ");
}

OSG::Pnt3f OSG3dInteractionWidget::getPlanePointR() const
{
    return planePoint(m_pointR, "getPlanePointR");
}

void OSG3dInteractionWidget::setPlanePoint(OSG::Node* marker, const OSG::Pnt3f& point)
{
    OSG::Transform* transform = transformOf(marker);
    if (!transform)
        return;
    // Setting a point also shows its marker, which stays visible until setPlanePointsHidden(true).
    // Below, only the translation is overwritten.
    marker->setTravMask(VisibleMask);
    OSG::Matrix m = transform->getMatrix();
    m[3][0] = point[0];
    m[3][1] = point[1];
    m[3][2] = point[2];
    transform->setMatrix(m);
}

void OSG3dInteractionWidget::setPlanePoints(const OSG::Pnt3f& p, const OSG::Pnt3f& q, const OSG::Pnt3f& r)
{
    setPlanePoint(m_pointP, p);
    setPlanePoint(m_pointQ, q);
    setPlanePoint(m_pointR, r);
}

void OSG3dInteractionWidget::setPlanePointsHidden(bool hide)
{
    for (OSG::Node* point : {m_pointP.get(), m_pointQ.get(), m_pointR.get()})
        point->setTravMask(hide ? 0 : VisibleMask);
}

OSG::Quaternion OSG3dInteractionWidget::getRotation() const
{
    OSG::Transform* transform = transformOf(m_beaconNode);
    if (!transform)
        return OSG::Quaternion();
    OSG::Vec3f t, s;
    OSG::Quaternion r, so;
    // The matrix is split into translation, rotation, scale and scale orientation, so a scale in
    // the beacon does not distort the rotation that is returned.
    transform->getMatrix().getTransform(t, r, s, so);
    return r;
}

void OSG3dInteractionWidget::setRotation(const OSG::Quaternion& rotation)
{
    if (OSG::Transform* transform = transformOf(m_beaconNode)) {
        OSG::Matrix turned;
        turned.setRotate(rotation);
        OSG::Matrix m = transform->getMatrix();
        // Only the upper 3x3 block is replaced. The translation in column 3 survives, while any
        // scale in the block is lost.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                m[column][row] = turned[column][row];
        transform->setMatrix(m);
    }
    // Has to follow setMatrix(), so that the clip plane is not computed from the former pose.
    updateClipPlane();
    redraw();
}

OSG::Vec3f OSG3dInteractionWidget::getTranslation() const
{
    OSG::Transform* transform = transformOf(m_beaconNode);
    if (!transform)
        return OSG::Vec3f(0.f, 0.f, 0.f);
    OSG::Vec3f t, s;
    OSG::Quaternion r, so;
    transform->getMatrix().getTransform(t, r, s, so);
    return t;
}

void OSG3dInteractionWidget::setTranslation(const OSG::Pnt3f& point)
{
    if (OSG::Transform* transform = transformOf(m_beaconNode)) {
        // Starting from the present matrix keeps the rotation; only column 3 changes.
        OSG::Matrix m = transform->getMatrix();
        m[3][0] = point[0];
        m[3][1] = point[1];
        m[3][2] = point[2];
        transform->setMatrix(m);
    }
    updateClipPlane();
    redraw();
}

OSG::Matrix OSG3dInteractionWidget::getBeaconMatrix() const
{
    OSG::Transform* transform = transformOf(m_beaconNode);
    return transform ? transform->getMatrix() : OSG::Matrix();
}

// Unlike setRotation() and setTranslation(), this neither updates the clip plane nor redraws. The
// caller does both afterwards, as the ResetPlane action shows.
void OSG3dInteractionWidget::setBeaconMatrix(const OSG::Matrix& matrix)
{
    if (OSG::Transform* transform = transformOf(m_beaconNode))
        transform->setMatrix(matrix);
}

// The size is the pair of scale factors on the plane node, not a length in the scene. A plane that
// was never sized reports 1 by 1 while its square has an edge of 0.75.
std::pair<float, float> OSG3dInteractionWidget::getPlaneSize() const
{
    OSG::Transform* transform = transformOf(m_planeNode);
    if (!transform)
        return {0.f, 0.f};
    OSG::Vec3f t, s;
    OSG::Quaternion r, so;
    transform->getMatrix().getTransform(t, r, s, so);
    return {s[0], s[1]};
}

void OSG3dInteractionWidget::setPlaneSize(float width, float height)
{
    if (OSG::Transform* transform = transformOf(m_planeNode)) {
        // The factors can be written straight to the diagonal because the plane node starts with
        // an identity matrix and is given no rotation here.
        OSG::Matrix m = transform->getMatrix();
        m[0][0] = width;
        m[1][1] = height;
        m[2][2] = 1.f;
        transform->setMatrix(m);
    }
    // Handle sizes follow the width alone. For width 2 and height 1, h is 0.125 and t is 0.02, the
    // sizes create() starts with. The turning handles then sit at 2 * 0.5 + 0.125 = 1.125 on the x
    // axis and 0.625 on the y axis, outside the scaled square, whose half edges are 0.75 and
    // 0.375.
    const float h = width * 0.125f * 0.5f, t = width * 0.02f * 0.5f;
    replaceHandle(m_handleA, makeTranslationInPlaneNormalHandle(h, t));
    replaceHandle(m_handleB, makeTranslationInPlaneHandle(h, t));
    replaceHandle(m_handleC, makeRotationArrowsHandle(h, t, 0, width * 0.5f + h));
    replaceHandle(m_handleD, makeRotationArrowsHandle(h, t, 1, height * 0.5f + h));
}

// Recomputes the plane from the tool's pose and returns whether there is a clip chunk to receive
// it. The pose is fetched from the interactions even without a chunk, so the return below must not
// move above that call.
bool OSG3dInteractionWidget::updateClipPlane()
{
    OSG::Vec3f translation(0.f, 0.f, 0.f);
    OSG::Quaternion rotation;
    m_interactions->updateTransformMatrix(&translation, &rotation);
    if (!m_clipChunk)
        return false;
    OSG::Vec3f normal;
    // The plane's normal is the tool's local z axis, turned by its rotation.
    rotation.multVec(OSG::Vec3f(0.f, 0.f, 1.f), normal);
    const OSG::Vec3f point = translation - normal * PlaneOffset;
    // The equation is n.x + d with d = -n.point, and OpenGL keeps what gives zero or more. An
    // unturned tool at z = 2 has the normal (0, 0, 1) and d = -1.99999, so a surface exactly at z
    // = 2 yields 0.00001 and stays visible.
    m_clipChunk->setEquation(OSG::Vec4f(normal[0], normal[1], normal[2], -normal.dot(point)));
    VLOG_INFO << "Setting clip plane to " << OSG::Pnt3f(point[0], point[1], point[2]) << " , " << normal
              << " with offset " << PlaneOffset << std::endl;
    return true;
}

void OSG3dInteractionWidget::setGlobalClipping(bool enable)
{
    m_clippingEnabled = enable;
    if (!enable) {
        // The chunk is only disabled, not dropped, so the next enabling finds it again and puts it
        // into the material of the group then in use.
        if (m_clipChunk)
            m_clipChunk->setEnable(false);
        // The scene's children go back where they were: the model's layout stays as it is built.
        restoreSceneChildren();
        return;
    }
    OSG::NodeRecPtr scene = m_model ? m_model->getSceneNode() : OSG::NodeRecPtr();
    if (scene && !m_clippingGroup) {
        // A group already in the scene is taken over with its children, and nothing is moved in
        // that case.
        m_clippingGroup = OSGU::findNodeByName(scene, ClippingGroupName, true);
        if (!m_clippingGroup) {
            OSG::MaterialChunkOverrideGroupRecPtr core = OSG::MaterialChunkOverrideGroup::create();
            OSG::ChunkMaterialRecPtr material = OSG::ChunkMaterial::create();
            core->setMaterial(material);
            m_clippingGroup = widgetNode(core, ClippingGroupName);
            // The scene's content goes under the group; the model's own nodes below the scene node
            // (beacons and cameras) stay its direct children, where the model finds them.
            const std::string keep[] = {m_model->getBeaconsNodeName(), m_model->getCamerasNodeName()};
            // The children are collected before any is moved. Adding one to the group takes it out
            // of the scene node, which would shift the indices of this loop and skip the next
            // child.
            std::vector<OSG::NodeRecPtr> content;
            for (OSG::UInt32 i = 0; i < scene->getNChildren(); ++i) {
                OSG::Node* child = scene->getChild(i);
                const std::string name = OSGU::getNodeName(child);
                if (name != keep[0] && name != keep[1])
                    content.emplace_back(child);
            }
            for (const OSG::NodeRecPtr& child : content)
                m_clippingGroup->addChild(child);
            scene->addChild(m_clippingGroup);
        }
    }
    if (!m_clippingGroup) {
        VLOG_WARN << "Clipping unchanged: chunkMaterialGroupNode is null.";
        return;
    }
    auto* group = dynamic_cast<OSG::MaterialChunkOverrideGroup*>(m_clippingGroup->getCore());
    if (!m_clipChunk) {
        m_clipChunk = OSG::ClipPlaneChunk::create();
        m_clipChunk->setBeacon(m_clippingGroup);
    }
    // find() gives a negative value when the chunk is not in the material. The test keeps repeated
    // enabling from adding it twice, and lets an older chunk enter the material of a newly built
    // group.
    if (group && group->getMaterial() && group->getMaterial()->find(m_clipChunk) < 0)
        group->getMaterial()->addChunk(m_clipChunk, -2);
    // Set on each enabling, since the group may have been rebuilt after the chunk was created. The
    // beacon gives the coordinate system in which the plane equation is read.
    m_clipChunk->setBeacon(m_clippingGroup);
    m_clipChunk->setEnable(true);
    VLOG_INFO << "enable global clipping";
    // Comes last because updateClipPlane() writes the equation only once the chunk exists.
    updateClipPlane();
}

// Undoes the regrouping of setGlobalClipping(). The member is cleared first, so a second call
// finds no group and returns. The children are appended to the scene node in their own order,
// behind those that had stayed there.
void OSG3dInteractionWidget::restoreSceneChildren()
{
    if (!m_clippingGroup)
        return;
    // This local reference keeps the group alive once the member is cleared and the scene node has
    // let it go.
    OSG::NodeRecPtr group = m_clippingGroup;
    m_clippingGroup = nullptr;
    OSG::Node* scene = group->getParent();
    if (!scene)
        return;
    // Holding the children in a list lets them move without disturbing the iteration over the
    // group.
    std::vector<OSG::NodeRecPtr> content;
    for (OSG::UInt32 i = 0; i < group->getNChildren(); ++i)
        content.emplace_back(group->getChild(i));
    scene->subChild(group);
    for (const OSG::NodeRecPtr& child : content)
        scene->addChild(child);
}

// Handles the actions that happen at once; dragging goes through startAction(), inAction() and
// endAction(). The return value tells whether the action was used here. The callbacks run after
// the state has changed, so a listener that asks the widget sees the new state.
bool OSG3dInteractionWidget::handleAction(int actionId, int x, int y, QEvent*)
{
    switch (actionId) {
    case Hover: {
        if (!m_viewer)
            return false;
        const std::pair<bool, bool> hover =
            m_interactions->updateHighlight(x, y, m_viewer->getViewport(), m_beaconNode);
        // The second value decides whether to redraw, and either value marks the hover as used.
        if (hover.second)
            redraw();
        return hover.first || hover.second;
    }
    case Show:
        m_rootSwitch->setChoice(isVisible() ? OSG::Switch::NONE : OSG::Switch::ALL);
        // isVisible() is read again after the switch has changed, so the message names the new
        // state.
        VLOG_INFO << (isVisible() ? "Show cut pane tool." : "Hide cut pane tool.");
        redraw();
        if (m_actionCallback)
            m_actionCallback(Show);
        return true;
    case EnableGlobalClipping:
        setGlobalClipping(!m_clippingEnabled);
        redraw();
        if (m_actionCallback)
            m_actionCallback(EnableGlobalClipping);
        return true;
    case FlipNormal: {
        // A half turn about the plane's own x axis keeps its point and reverses its normal.
        OSG::Quaternion flipped = getRotation();
        // Multiplying on the right applies the half turn in the tool's own axes. For an unturned
        // tool the normal goes from (0, 0, 1) to (0, 0, -1).
        flipped.mult(OSG::Quaternion(OSG::Vec3f(1.f, 0.f, 0.f), WidgetHalfTurn));
        // Updates the clip plane and redraws by itself, so neither call is repeated here.
        setRotation(flipped);
        if (m_actionCallback)
            m_actionCallback(FlipNormal);
        return true;
    }
    case ResetPlane:
        // The identity matrix puts the tool back at the origin without rotation.
        setBeaconMatrix(OSG::Matrix());
        setPlanePointsHidden(true);
        updateClipPlane();
        redraw();
        if (m_actionCallback)
            m_actionCallback(ResetPlane);
        return true;
    case SetPlanePointP:
    case SetPlanePointQ:
    case SetPlanePointR: {
        static const char* const letters[] = {"P", "Q", "R"};
        static const char* const misses[] = {"OSG_3D_INTERACTION_WIDGET_SET_PLANE_POINT_P NYI.",
                                             "OSG_3D_INTERACTION_WIDGET_SET_PLANE_POINT_Q NYI: failed",
                                             "OSG_3D_INTERACTION_WIDGET_SET_PLANE_POINT_R NYI."};
        // Gives 0, 1 or 2 for P, Q or R, provided that the three ids are consecutive.
        const int which = actionId - SetPlanePointP;
        OSG::Pnt3f hit;
        bool found = false;
        // The ray is tested only against the subtree of the model's file root. A missing viewer,
        // model or file root counts as a miss.
        if (m_viewer && m_model && m_model->getFileRootNode()) {
            OSG::Line ray;
            m_viewer->calcViewRay(ray, x, y);
            found = OSGU::intersectLine(hit, ray, m_model->getFileRootNode());
        }
        if (found) {
            VLOG_INFO << "OSG_3D_INTERACTION_WIDGET_SET_PLANE_POINT_" << letters[which] << " NYI - HitPoint: " << hit
                      << std::endl;
            setPlanePoint(getPlanePointNode(which), hit);
            if (m_actionCallback)
                m_actionCallback(actionId);
        } else {
            VLOG_INFO << misses[which];
        }
        // A miss is reported as handled too; it leaves the marker as it was and does not call the
        // callback.
        return true;
    }
    default:
        VLOG_INFO << "action: " << actionId << " not expected here";
        return false;
    }
}

bool OSG3dInteractionWidget::startAction(int actionId, int x, int y, QEvent*)
{
    // A hidden tool takes no drags, and the same test opens inAction() and endAction(). Hiding it
    // in the middle of a drag therefore makes the later steps return false.
    if (!isVisible())
        return false;
    if (actionId == Show) {
        VLOG_INFO << "OSG_3D_INTERACTION_WIDGET_SHOW not expected on startAction()";
        return false;
    }
    if (actionId != Interaction || !m_viewer)
        return false;
    // The result tells whether a drag has begun. Only then are the point markers hidden, so a
    // refused start changes nothing on screen.
    const bool started = m_interactions->beginDrag(x, y, m_viewer->getViewport(), m_beaconNode);
    if (started)
        setPlanePointsHidden(true);
    return started;
}

bool OSG3dInteractionWidget::inAction(int actionId, int x, int y, QEvent*)
{
    if (!isVisible())
        return false;
    if (actionId == Show) {
        VLOG_INFO << "OSG_3D_INTERACTION_WIDGET_SHOW not expected on inAction()";
        return false;
    }
    if (actionId != Interaction || !m_viewer)
        return false;
    const bool moved = m_interactions->drag(x, y, m_viewer->getViewport(), m_beaconNode);
    if (moved) {
        setPlanePointsHidden(true);
        // The order matters: the clip plane follows the new pose first, then the listener runs and
        // can read that pose, and the redraw shows the result of both.
        updateClipPlane();
        if (m_interactionCallback)
            m_interactionCallback();
        redraw();
    }
    return moved;
}

bool OSG3dInteractionWidget::endAction(int actionId, int, int, QEvent*)
{
    if (!isVisible())
        return false;
    if (actionId == Show) {
        VLOG_INFO << "OSG_3D_INTERACTION_WIDGET_SHOW not expected on endAction()";
        return false;
    }
    if (actionId != Interaction)
        return false;
    // Without a viewer startAction() begins no drag, so there is nothing to end and the action
    // counts as done.
    if (!m_viewer)
        return true;
    const bool ended = m_interactions->endDrag();
    // The listener is called only when endDrag() reports that a drag has ended, not for each
    // release of the button.
    if (ended && m_interactionEndCallback) {
        m_interactionEndCallback();
        setPlanePointsHidden(true);
    }
    return ended;
}
