// Small scenes for the picking tests: square geometry in a z plane, nodes with cores and
// children, and transforms.
#pragma once

#include "../Drawable/GeoTestUtil.h"

#include "OSGGroup.h"
#include "OSGNode.h"
#include "OSGTransform.h"

#include <initializer_list>

namespace OSGTest
{

// A node with `core` and `children`.
inline OSG::NodeTransitPtr makeSubtree(OSG::NodeCore* core, std::initializer_list<OSG::Node*> children = {})
{
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(core);
    for(OSG::Node* child : children)
        node->addChild(child);
    return node;
}

inline OSG::NodeTransitPtr makeGroup(std::initializer_list<OSG::Node*> children)
{
    OSG::GroupRecPtr group = OSG::Group::create();
    return makeSubtree(group, children);
}

inline OSG::NodeTransitPtr makeTransform(const OSG::Matrix& m, std::initializer_list<OSG::Node*> children)
{
    OSG::TransformRecPtr xform = OSG::Transform::create();
    xform->setMatrix(m);
    return makeSubtree(xform, children);
}

inline OSG::Matrix translation(OSG::Real32 x, OSG::Real32 y, OSG::Real32 z)
{
    OSG::Matrix m;
    m.setTranslate(x, y, z);
    return m;
}

// Two triangles covering [-half, half]^2 in the plane z, facing +z.
inline OSG::NodeTransitPtr makeSquare(OSG::Real32 half, OSG::Real32 z = 0.f)
{
    OSG::GeometryRecPtr geo = makeGeo({{GL_TRIANGLES, 6}}, {OSG::Pnt3f(-half, -half, z), OSG::Pnt3f(half, -half, z),
                                                            OSG::Pnt3f(half, half, z), OSG::Pnt3f(-half, -half, z),
                                                            OSG::Pnt3f(half, half, z), OSG::Pnt3f(-half, half, z)});
    return makeSubtree(geo);
}

} // namespace OSGTest
