#pragma once
// Building blocks of the node makers: a node over a new core, transform nodes and the matrices
// they carry. Internal to the utilities.

#include "OSGColor.h"
#include "OSGGroup.h"
#include "OSGMaterial.h"
#include "OSGMatrix.h"
#include "OSGNode.h"
#include "OSGQuaternion.h"
#include "OSGTransform.h"

namespace OSGU {
namespace NodeMaking {

// A new node whose core is `core`.
inline OSG::NodeTransitPtr nodeWith(OSG::NodeCore* core)
{
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(core);
    return node;
}

inline OSG::NodeTransitPtr groupNode()
{
    OSG::GroupRecPtr group = OSG::Group::create();
    return nodeWith(group);
}

// A new node with a new transform core of the matrix, above `child` (when not null).
inline OSG::NodeTransitPtr transformNode(const OSG::Matrix& matrix, OSG::Node* child = nullptr)
{
    OSG::TransformRecPtr transform = OSG::Transform::create();
    transform->setMatrix(matrix);
    OSG::NodeTransitPtr node = nodeWith(transform);
    if (child)
        node->addChild(child);
    return node;
}

inline OSG::Matrix translation(OSG::Real32 x, OSG::Real32 y, OSG::Real32 z)
{
    OSG::Matrix matrix;
    matrix.setTranslate(x, y, z);
    return matrix;
}

// Right-handed rotation by `radians` about the axis.
inline OSG::Matrix rotation(const OSG::Vec3f& axis, OSG::Real32 radians)
{
    OSG::Matrix matrix;
    matrix.setRotate(OSG::Quaternion(axis, radians));
    return matrix;
}

inline OSG::Matrix rotationX(OSG::Real32 radians)
{
    return rotation(OSG::Vec3f(1.f, 0.f, 0.f), radians);
}
inline OSG::Matrix rotationY(OSG::Real32 radians)
{
    return rotation(OSG::Vec3f(0.f, 1.f, 0.f), radians);
}
inline OSG::Matrix rotationZ(OSG::Real32 radians)
{
    return rotation(OSG::Vec3f(0.f, 0.f, 1.f), radians);
}

// A simple material of the diffuse colour, in its see-through form when `xray`.
OSG::MaterialTransitPtr diffuseMaterial(const OSG::Color3f& color, bool xray);

// A new material-group node with diffuseMaterial(color, xray).
OSG::NodeTransitPtr coloredGroupNode(const OSG::Color3f& color, bool xray);

// Resolutions of round parts are used within 4..64 steps.
inline OSG::UInt16 clampResolution(OSG::UInt16 resolution)
{
    return resolution < 4 ? OSG::UInt16(4) : (resolution > 64 ? OSG::UInt16(64) : resolution);
}

} // namespace NodeMaking
} // namespace OSGU
