// Wire boxes of the selected nodes' world bounds under the model's TOOLS node.

#include "ModelTestSupport.h"

#include "LogCapture.h"
#include "OSGChunkMaterial.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGMaterialChunk.h"
#include "OSGUNodeHelpers.h"

namespace {

using ModelTest::ModelFixture;

// Checks the wire boxes the model puts around its selected nodes. A test hangs small geometries
// under the scene node, selects them through the model and calls show or hide. It then looks for
// the box group by name among the children of the tools node, since the calls' own results are not
// used. The group is searched afresh each time, so a leftover from an earlier call shows up as
// well as a missing one.
class BoundingBoxes : public ModelFixture
{
protected:
    OSGModel& osgModel() { return dynamic_cast<OSGModel&>(*model); }

    // A node under SCENE whose geometry spans the box from `min` to `max`.
    OSG::NodeRecPtr spanning(const OSG::Pnt3f& min, const OSG::Pnt3f& max)
    {
        // The two opposite corners are the only positions, and the geometry gets no types, lengths
        // or indices. The bounds rest on these two points alone, so min must not exceed max in any
        // axis.
        OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
        positions->push_back(min);
        positions->push_back(max);
        OSG::GeometryRecPtr geometry = OSG::Geometry::create();
        geometry->setPositions(positions);
        OSG::NodeRecPtr node = OSG::Node::create();
        node->setCore(geometry);
        model->getSceneNode()->addChild(node);
        return node;
    }

    void select(std::initializer_list<OSG::NodeRecPtr> nodes)
    {
        SetOfNodes set;
        for (const OSG::NodeRecPtr& node : nodes)
            set.insert(node);
        model->setSelectedNodes(set);
    }

    std::vector<OSG::Node*> boxGroups()
    {
        // Collects the matches instead of stopping at the first, so a test can tell a replaced
        // group (size 1) from one added twice (size 2).
        std::vector<OSG::Node*> groups;
        OSG::Node* tools = model->getToolsNode();
        for (OSG::UInt32 i = 0; i < tools->getNChildren(); ++i)
            if (OSGU::getNodeName(tools->getChild(i)) == "SELECTED_NODES_BBOXES")
                groups.push_back(tools->getChild(i));
        return groups;
    }
};

std::vector<OSG::UInt32> integrals(const OSG::GeoIntegralProperty* property)
{
    // Reads through the generic getValue, so one helper serves indices, types and lengths whatever
    // integer width they are stored in. The property must not be null.
    std::vector<OSG::UInt32> values;
    for (OSG::SizeT i = 0; i < property->size(); ++i)
        values.push_back(property->getValue<OSG::UInt32>(i));
    return values;
}

TEST_F(BoundingBoxes, OneWireBoxPerSelectedNode)
{
    select({spanning({0, 0, 0}, {1, 1, 1}), spanning({2, 2, 2}, {3, 3, 3}), spanning({-1, 0, 0}, {0, 1, 0})});
    osgModel().showBoundingBoxesOfSelectedNodes();
    // The second call has to replace the group of the first; otherwise boxGroups() would return
    // two.
    osgModel().showBoundingBoxesOfSelectedNodes();
    ASSERT_EQ(boxGroups().size(), 1u);
    OSG::Node* group = boxGroups()[0];
    EXPECT_EQ(group->getTravMask(), 0x7FFFFFFFu);
    EXPECT_EQ(group->getCore()->getType().getName(), "Group");
    ASSERT_EQ(group->getNChildren(), 3u);
    // Checks just what is alike for the three boxes, so the test does not depend on the order in
    // which the selected nodes are visited.
    for (OSG::UInt32 i = 0; i < 3; ++i) {
        OSG::Node* box = group->getChild(i);
        EXPECT_EQ(OSGU::getNodeName(box), "SELECTED_NODE_BBOX");
        auto* geometry = dynamic_cast<OSG::Geometry*>(box->getCore());
        ASSERT_TRUE(geometry);
        EXPECT_EQ(geometry->getPositions()->size(), 8u);
        // Twelve edges as index pairs: a loop through corners 0 to 3, a loop through 4 to 7, then
        // the four edges joining them. The twelve lengths of 2 use up exactly these 24 indices.
        EXPECT_EQ(integrals(geometry->getIndices()),
                  (std::vector<OSG::UInt32>{0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 1, 5, 2, 6, 0, 4, 3, 7}));
        EXPECT_EQ(integrals(geometry->getTypes()), std::vector<OSG::UInt32>(12, 1));
        EXPECT_EQ(integrals(geometry->getLengths()), std::vector<OSG::UInt32>(12, 2));

        auto* material = dynamic_cast<OSG::ChunkMaterial*>(geometry->getMaterial());
        ASSERT_TRUE(material);
        EXPECT_EQ(OSGU::getNodeName(material), "HighlightMaterial");
        auto* chunk = dynamic_cast<OSG::MaterialChunk*>(material->find(OSG::MaterialChunk::getClassType()));
        ASSERT_TRUE(chunk);
        // The red comes from the emission while the diffuse colour is black, so diffuse light does
        // not change how the box looks.
        EXPECT_EQ(chunk->getEmission(), OSG::Color4f(1, 0, 0, 1));
        EXPECT_EQ(chunk->getDiffuse(), OSG::Color4f(0, 0, 0, 1));
    }
}

TEST_F(BoundingBoxes, CornersOfTheWorldBox)
{
    select({spanning({0, 0, 0}, {1, 2, 3})});
    osgModel().showBoundingBoxesOfSelectedNodes();
    auto* geometry = dynamic_cast<OSG::Geometry*>(boxGroups().at(0)->getChild(0)->getCore());
    // Corner i + 4 lies straight below corner i: corner 1 is (1, 0, 3) and corner 5 is (1, 0, 0).
    // The index pairs 1-5, 2-6, 0-4 and 3-7 rely on this order.
    const std::vector<OSG::Pnt3f> expected = {{0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3},
                                              {0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(geometry->getPositions()->getValue<OSG::Pnt3f>(i), expected[i]) << i;
}

TEST_F(BoundingBoxes, EmptySelectionAndHiding)
{
    const std::string before = tree();
    osgModel().hideBoundingBoxesOfSelectedNodes(); // nothing to hide
    EXPECT_EQ(tree(), before);

    select({spanning({0, 0, 0}, {1, 1, 1})});
    osgModel().showBoundingBoxesOfSelectedNodes();
    ASSERT_EQ(boxGroups().size(), 1u);
    // Showing with nothing selected must also take away the group of the earlier selection, not
    // leave it or an empty one behind.
    model->clearSelectedNodes();
    osgModel().showBoundingBoxesOfSelectedNodes();
    EXPECT_TRUE(boxGroups().empty());

    select({model->getSceneNode()});
    osgModel().showBoundingBoxesOfSelectedNodes();
    osgModel().hideBoundingBoxesOfSelectedNodes();
    EXPECT_TRUE(boxGroups().empty());

    // A null entry is skipped with a warning; the others still get their box.
    SetOfNodes withNull;
    withNull.insert(nullptr);
    withNull.insert(model->getSceneNode());
    model->setSelectedNodes(withNull);
    VyrTest::LogCapture log;
    osgModel().showBoundingBoxesOfSelectedNodes();
    EXPECT_TRUE(log.contains("OSGModel::showBoundingBoxesOfSelectedNodes: Invalid node."));
    EXPECT_EQ(boxGroups().at(0)->getNChildren(), 1u);
}

} // namespace
