/*
 * Builds small marker subtrees from OpenSG primitives. The axis and label makers share one scheme:
 * a transform node comes first, a switch on the axis picks its matrix and the colour or position,
 * and the geometry is hung below, so it stays in its own local frame. The coloured sphere gets its
 * look from a group above it, while the transparent sphere carries material and offset in its own
 * geometry. The axes cross is put together from the sphere and axis makers.
 */
#include "OSGUMarkerMakers.h"

#include "OSGGeometry.h"
#include "OSGName.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "OSGUArrowMakers.h"
#include "OSGUGeometryData.h"
#include "OSGUNodeMaking.h"
#include "OSGUTextLabel.h"

#include <cmath>
#include <stdexcept>

namespace OSGU {

using namespace NodeMaking;

namespace {

constexpr OSG::Real32 Pi = 3.1415927f;
constexpr OSG::Real32 HalfPi = 1.5707964f;
constexpr OSG::UInt16 AxisResolution = 16;
constexpr OSG::Real32 OffsetTolerance = 1e-6f;

// A node named `name` (unnamed when empty) with a new transform core.
OSG::NodeTransitPtr namedTransformNode(const std::string& name)
{
    OSG::NodeTransitPtr node = transformNode(OSG::Matrix());
    if (!name.empty())
        OSG::setName(node.get(), name);
    return node;
}

// The cast is unchecked, so the node's core must be a transform, as it is on nodes from
// namedTransformNode.
void setMatrix(OSG::Node* node, const OSG::Matrix& matrix)
{
    static_cast<OSG::Transform*>(node->getCore())->setMatrix(matrix);
}

} // namespace

OSG::NodeTransitPtr makeColoredSphereNode(OSG::UInt16 depth, OSG::Real32 radius, const OSG::Color3f& color, bool xray)
{
    OSG::NodeTransitPtr node = coloredGroupNode(color, xray);
    node->addChild(OSG::makeSphere(depth, radius));
    return node;
}

OSG::NodeTransitPtr makeTransparentSphereNode(OSG::UInt16 depth, OSG::Real32 radius, const OSG::Color3f& color,
                                              OSG::Real32 transparency, const OSG::Vec3f& offset)
{
    OSG::NodeTransitPtr node = OSG::makeSphere(depth, radius);
    // A missing node or a core that is not a geometry ends the work early, and the node is
    // returned as it came, without material or offset.
    OSG::Geometry* geometry = node ? dynamic_cast<OSG::Geometry*>(node->getCore()) : nullptr;
    if (!geometry)
        return node;
    OSG::SimpleMaterialRecPtr material = OSG::SimpleMaterial::create();
    material->setTransparency(transparency);
    material->setDiffuse(color);
    geometry->setMaterial(material);
    // The offset is baked into the vertex positions, which spares a transform node above the
    // sphere. One component beyond the tolerance is enough: (0, 0, 0.5) moves the sphere, (0, 0,
    // 1e-7) leaves it alone.
    if (std::abs(offset[0]) > OffsetTolerance || std::abs(offset[1]) > OffsetTolerance
        || std::abs(offset[2]) > OffsetTolerance)
        transformGeometryPositions(geometry, translation(offset[0], offset[1], offset[2]));
    return node;
}

OSG::NodeTransitPtr makeAxisNode(OSG::Real32 length, OSG::Real32 headRadius, OSG::Int32 axis, const std::string& name,
                                 bool xray)
{
    // Held by a counted pointer, so the node is released when an invalid axis throws below.
    OSG::NodeRecPtr node = namedTransformNode(name);
    OSG::Matrix matrix;
    OSG::Color3f color;
    // The arrow points along +y before it is turned, which is why axis 1 keeps the identity
    // matrix. A quarter turn of -90 degrees about z takes (0, 1, 0) to (1, 0, 0), and one of +90
    // degrees about x takes it to (0, 0, 1).
    switch (axis) {
    case 0:
        matrix = rotationZ(-HalfPi);
        color.setValues(1.f, 0.f, 0.f);
        break;
    case 1:
        color.setValues(0.f, 1.f, 0.f);
        break;
    case 2:
        matrix = rotationX(HalfPi);
        color.setValues(0.f, 0.f, 1.f);
        break;
    default:
        throw std::logic_error("invalid axis");
    }
    setMatrix(node, matrix);
    node->addChild(makeColoredArrow(length, headRadius, AxisResolution, false, color, xray));
    return OSG::NodeTransitPtr(node);
}

OSG::NodeTransitPtr makeCoordinateAxes(OSG::Real32 size, bool xray)
{
    OSG::NodeTransitPtr axes = groupNode();
    axes->addChild(makeColoredSphereNode(3, 0.15f * size, OSG::Color3f(0.2f, 0.2f, 0.2f), xray));
    const char* names[] = {"xAxis", "yAxis", "zAxis"};
    for (OSG::Int32 i = 0; i < 3; ++i)
        axes->addChild(makeAxisNode(size, 0.15f * size, i, names[i], xray));
    return axes;
}

OSG::NodeTransitPtr makeLabeledAxisNode(OSG::Real32 size, OSG::Int32 axis, const std::string& name,
                                        OSG::Real32 transparency, bool farSide, bool doubleSided,
                                        const std::string& text, OSG::Real32 angle)
{
    OSG::NodeRecPtr node = namedTransformNode(name);
    const OSG::Real32 face = farSide ? size : 0.f;
    const OSG::Real32 half = size / 2.f;
    OSG::Matrix base;
    OSG::Vec3f position;
    OSG::Real32 turn = angle;
    switch (axis) {
    case 0:
        base = rotationY(HalfPi);
        position.setValues(face, half, half);
        turn = angle + Pi;
        break;
    case 1:
        base = rotationX(-HalfPi);
        position.setValues(half, face, half);
        break;
    case 2:
        position.setValues(half, half, face);
        turn = angle + HalfPi;
        break;
    default:
        throw std::logic_error("invalid axis");
    }
    if (farSide)
        turn -= HalfPi;
    // Applied from right to left: the label is turned within its own plane, then the base rotation
    // tips its normal from z onto the axis, then it is moved to the centre of the face. With size
    // 2, axis 0 and the far side, the position is (2, 1, 1) and the turn is angle + Pi - HalfPi,
    // that is angle + HalfPi. Another order would swing the label about the cube's origin.
    setMatrix(node, translation(position[0], position[1], position[2]) * base * rotationZ(turn));

    TextLabelParams params;
    params.planeSize = size;
    params.text = text;
    params.transparency = transparency;
    // The two labels get opposite flags, so they face opposite ways on the same plane; which flag
    // goes first depends on the side of the cube.
    node->addChild(makeTextLabelPlane(params, !farSide));
    if (doubleSided)
        node->addChild(makeTextLabelPlane(params, farSide));
    return OSG::NodeTransitPtr(node);
}

} // namespace OSGU
