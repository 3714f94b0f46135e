// The wire boxes with which the model shows its selected nodes (part of OSGModel).

#include "OSGModel.h"

#include "Logger.h"
#include "OSGBoxVolume.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGThread.h"
#include "OSGUNodeHelpers.h"

namespace {

// The show and hide methods find the old group by this name, so both must use the same string.
const char* const boxGroupName = "SELECTED_NODES_BBOXES";
const char* const boxName = "SELECTED_NODE_BBOX";

// The twelve edges of a box as lines over its eight corners: the face at max z, the face at min z,
// then the four edges between them.
OSG::GeometryTransitPtr makeBoxGeometry(const OSG::Pnt3f& min, const OSG::Pnt3f& max, OSG::Material* material)
{
    // Corners 0 to 3 lie at max z and corners 4 to 7 straight below them at min z: corner 6 (max
    // x, max y, min z) is under corner 2. The index pairs below depend on this order.
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    for (const OSG::Pnt3f& corner :
         {OSG::Pnt3f(min[0], min[1], max[2]), OSG::Pnt3f(max[0], min[1], max[2]), OSG::Pnt3f(max[0], max[1], max[2]),
          OSG::Pnt3f(min[0], max[1], max[2]), OSG::Pnt3f(min[0], min[1], min[2]), OSG::Pnt3f(max[0], min[1], min[2]),
          OSG::Pnt3f(max[0], max[1], min[2]), OSG::Pnt3f(min[0], max[1], min[2])})
        positions->push_back(corner);
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    for (OSG::UInt32 index :
         {0u, 1u, 1u, 2u, 2u, 3u, 3u, 0u, 4u, 5u, 5u, 6u, 6u, 7u, 7u, 4u, 1u, 5u, 2u, 6u, 0u, 4u, 3u, 7u})
        indices->push_back(index);
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    // Each edge is a primitive of its own with two indices, so the lengths add up to the 24
    // indices above. Types and lengths must stay the same in number.
    for (int edge = 0; edge < 12; ++edge) {
        types->push_back(static_cast<OSG::UInt8>(GL_LINES));
        lengths->push_back(2u);
    }
    OSG::GeometryTransitPtr geometry = OSG::Geometry::create();
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    geometry->setPositions(positions);
    geometry->setIndices(indices);
    geometry->setMaterial(material);
    return geometry;
}

} // namespace

void OSGModel::showBoundingBoxesOfSelectedNodes()
{
    OSG::NodeRecPtr tools = getToolsNode();
    if (!tools)
        return;
    // The old group goes first, so repeated calls don't pile up boxes, and an empty selection ends
    // with none shown.
    if (OSGU::findNodeByName(tools, boxGroupName, false))
        hideBoundingBoxesOfSelectedNodes();
    if (m_selectedNodes.empty())
        return;

    OSG::NodeRecPtr group = OSG::Node::create();
    group->setTravMask(0x7FFFFFFF);
    group->setCore(OSG::Group::create());
    OSG::setName(group, boxGroupName);
    tools->addChild(group);
    m_boundingBoxGroup = group;
    for (const OSG::NodeRecPtr& selected : m_selectedNodes) {
        if (!selected) {
            VLOG_WARN << "OSGModel::showBoundingBoxesOfSelectedNodes: Invalid node.";
            continue;
        }
        OSG::BoxVolume volume;
        // The corners are in world coordinates: the box is aligned with the world's axes, and a
        // transform above the tools node would displace it. It is a snapshot that stays put if the
        // node moves later.
        selected->getWorldVolume(volume);
        OSG::Pnt3f min, max;
        volume.getBounds(min, max);
        OSG::NodeRecPtr box = OSG::Node::create();
        box->setCore(makeBoxGeometry(min, max, m_highlightMaterial));
        OSG::setName(box, boxName);
        group->addChild(box);
    }
    // One commit covers the group and all its boxes.
    OSG::commitChanges();
}

void OSGModel::hideBoundingBoxesOfSelectedNodes()
{
    OSG::NodeRecPtr tools = getToolsNode();
    if (!tools)
        return;
    // The group is held by a counting pointer here, so it outlives its removal from the tools node
    // until the commit is done.
    if (OSG::NodeRecPtr group = OSGU::findNodeByName(tools, boxGroupName, false)) {
        tools->subChild(group);
        OSG::commitChanges();
    }
}
