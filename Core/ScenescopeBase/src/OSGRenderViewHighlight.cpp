// The selection highlight: red wire boxes around the selected nodes or a translucent red copy over
// the selected geometry, hung under the model's "TOOLS" node and rebuilt on every refresh.

#include "OSGRenderView.h"

#include "IOSGModel.h"
#include "Logger.h"
#include "OSGUNodeHelpers.h"

#include "OSGGeometry.h"
#include "OSGGeoPnt3fProperty.h"
#include "OSGGeoUInt32Property.h"
#include "OSGGeoUInt8Property.h"
#include "OSGGroup.h"
#include "OSGMaterialGroup.h"
#include "OSGName.h"
#include "OSGThread.h"

namespace {

// No pointer to a highlight group is kept; these names are how a group is found again for removal,
// so they must stay distinct.
const char* const boxesGroupName = "SELECTED_NODES_BBOXES";
const char* const overlayGroupName = "SELECTED_NODES_OVERLAY";

template <class Core>
OSG::NodeTransitPtr makeOverlayNode(const Core& core)
{
    // The transit pointer hands the new node over to the caller, who has to store it in a counted
    // pointer or add it to a parent.
    OSG::NodeTransitPtr node = OSG::Node::create();
    node->setCore(core);
    return node;
}

} // namespace

// Gives null when there is no model, no tools node or no such group, so callers need a single
// test.
OSG::NodeRecPtr OSGRenderView::findHighlightGroup(const char* name) const
{
    OSG::NodeRecPtr tools = m_model ? m_model->getToolsNode() : OSG::NodeRecPtr();
    return tools ? OSGU::findNodeByName(tools, name, false) : OSG::NodeRecPtr();
}

// Does nothing when no boxes are shown. A group that was found also proves that m_model and its
// tools node exist, so neither is tested again.
void OSGRenderView::hideSelectedNodesBoundingBoxes()
{
    if (OSG::NodeRecPtr group = findHighlightGroup(boxesGroupName)) {
        m_model->getToolsNode()->subChild(group);
        OSG::commitChanges();
    }
}

void OSGRenderView::hideSelectedNodesOverlay()
{
    if (OSG::NodeRecPtr group = findHighlightGroup(overlayGroupName)) {
        m_model->getToolsNode()->subChild(group);
        OSG::commitChanges();
    }
}

// Takes the node's volume, moves its eight corners into world space and joins them with twelve
// lines. The result needs no transform above it, but it does not follow a node that moves later;
// it has to be rebuilt.
OSG::NodeTransitPtr OSGRenderView::makeBoundingBoxNode(OSG::Node* node)
{
    node->updateVolume();
    OSG::BoxVolume volume = node->getVolume();
    const OSG::Matrix toWorld = node->getToWorld();
    // A transform node's volume already includes its own matrix, and so does getToWorld(). For a
    // shift of 5 along x over a child spanning 0 to 1, the node's volume spans 5 to 6 and would
    // land at 10 to 11; the child's volume lands at 5 to 6 as it should.
    if (auto* transform = dynamic_cast<OSG::Transform*>(node->getCore())) {
        // The box is expressed below the transform, where the to-world matrix applies.
        if (node->getNChildren() == 1) {
            // A single child's volume is already in the space below the transform, so no inverse
            // is needed.
            node->getChild(0)->updateVolume();
            volume = node->getChild(0)->getVolume();
        } else {
            OSG::Matrix inverse;
            // A matrix such as a scale by zero has no inverse; the identity then leaves the volume
            // as it is.
            if (!transform->getMatrix().inverse(inverse))
                inverse.setIdentity();
            volume.transform(inverse);
        }
    }
    OSG::Pnt3f low, high;
    volume.getBounds(low, high);
    // Corners 0 to 3 go round the face at high z, 4 to 7 round the face at low z in the same
    // order. The edge table depends on this numbering.
    const OSG::Pnt3f corners[8] = {{low[0], low[1], high[2]},  {high[0], low[1], high[2]}, {high[0], high[1], high[2]},
                                   {low[0], high[1], high[2]}, {low[0], low[1], low[2]},   {high[0], low[1], low[2]},
                                   {high[0], high[1], low[2]}, {low[0], high[1], low[2]}};
    // Index pairs, one per edge: four round the high face, four round the low face, and four
    // joining them, such as 1 to 5.
    static const OSG::UInt32 edges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 1, 5, 2, 6, 0, 4, 3, 7};

    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    for (const OSG::Pnt3f& corner : corners) {
        OSG::Pnt3f world;
        // Moving each corner by itself lets the box turn with a rotated node instead of staying
        // aligned to the world axes.
        toWorld.multFull(corner, world);
        positions->push_back(world);
    }
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    for (OSG::UInt32 index : edges)
        indices->push_back(index);
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    // Twelve primitives of two vertices each use up exactly the 24 indices.
    for (int line = 0; line < 12; ++line) {
        types->push_back(GL_LINES);
        lengths->push_back(2);
    }
    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    geometry->setPositions(positions);
    geometry->setIndices(indices);
    geometry->setMaterial(m_highlightMaterial);
    OSG::NodeRecPtr box = makeOverlayNode(geometry);
    OSG::setName(box, "SELECTED_NODE_BBOX");
    return OSG::NodeTransitPtr(box);
}

void OSGRenderView::showSelectedNodesBoundingBoxes()
{
    OSG::NodeRecPtr tools = m_model ? m_model->getToolsNode() : OSG::NodeRecPtr();
    if (!tools)
        return;
    // Comes before the test for an empty selection, so that deselecting everything also removes
    // the old boxes.
    hideSelectedNodesBoundingBoxes();
    if (m_selection.empty())
        return;
    OSG::NodeRecPtr group = makeOverlayNode(OSG::Group::create());
    group->setTravMask(HighlightMask);
    OSG::setName(group, boxesGroupName);
    tools->addChild(group);
    for (const auto& entry : m_selection) {
        OSG::Node* node = entry.get();
        // A null entry is logged and skipped; the remaining nodes still get their boxes.
        if (!node) {
            VLOG_WARN << "OSGModel::showBoundingBoxesOfSelectedNodes: Invalid node.";
            continue;
        }
        if (!node->getCore()) {
            VLOG_ERROR << "Node has no Core";
            continue;
        }
        group->addChild(makeBoundingBoxNode(node));
    }
    OSG::commitChanges();
}

// Draws the selected geometry a second time under a material group, whose material takes the place
// of the geometry's own. The geometry data is shared with the scene, not duplicated.
void OSGRenderView::showSelectedNodesOverlay()
{
    OSG::NodeRecPtr tools = m_model ? m_model->getToolsNode() : OSG::NodeRecPtr();
    if (!tools)
        return;
    if (m_selection.empty()) {
        hideSelectedNodesOverlay();
        return;
    }
    hideSelectedNodesOverlay();
    OSG::MaterialGroupRecPtr materialGroup = OSG::MaterialGroup::create();
    materialGroup->setMaterial(m_overlayMaterial);
    OSG::NodeRecPtr group = makeOverlayNode(materialGroup);
    group->setTravMask(HighlightMask);
    OSG::setName(group, overlayGroupName);
    tools->addChild(group);
    for (const auto& entry : m_selection) {
        OSG::Node* node = entry.get();
        if (!node) {
            VLOG_WARN << "OSGREnderView::showOverlayOfSelectedNodes: Invalid node.";
            continue;
        }
        // Only nodes that hold geometry themselves get an overlay; a selected group or transform
        // is passed over without a message.
        if (!dynamic_cast<OSG::Geometry*>(node->getCore()))
            continue;
        OSG::TransformRecPtr transform = OSG::Transform::create();
        // The visit enters the node directly and skips its ancestors, so their transforms have to
        // be supplied here or the overlay would appear in the wrong place.
        transform->setMatrix(node->getToWorld());
        OSG::NodeRecPtr placed = makeOverlayNode(transform);
        OSG::VisitSubTreeRecPtr visit = OSG::VisitSubTree::create();
        visit->setSubTreeRoot(node);
        placed->addChild(makeOverlayNode(visit));
        group->addChild(placed);
    }
    OSG::commitChanges();
}

// Rebuilds the highlight of the current mode, 1 for boxes and 3 for the overlay; any other value
// shows nothing new.
void OSGRenderView::refreshSelectionHighlight()
{
    if (m_highlightMode == 1)
        showSelectedNodesBoundingBoxes();
    else if (m_highlightMode == 3)
        showSelectedNodesOverlay();
}

void OSGRenderView::hideSelectionHighlight()
{
    hideSelectedNodesBoundingBoxes();
    hideSelectedNodesOverlay();
}

void OSGRenderView::switchHighlightMode(int index)
{
    // Each show method removes only its own group, so both are cleared here; otherwise boxes would
    // stay visible beside a new overlay.
    hideSelectionHighlight();
    // The index is not the mode itself: 0 selects mode 1, the boxes, and 1 selects mode 3, the
    // overlay.
    if (index == 0) {
        m_highlightMode = 1;
        showSelectedNodesBoundingBoxes();
    } else if (index == 1) {
        m_highlightMode = 3;
        showSelectedNodesOverlay();
    }
    update();
}
