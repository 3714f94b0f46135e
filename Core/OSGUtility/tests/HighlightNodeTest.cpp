// The highlighted look of a node and the handle geometry of manipulators.

#include "OSGUHandleMakers.h"
#include "OSGUHighlightNode.h"

#include "OSGGroup.h"
#include "OSGMaterialGroup.h"
#include "OSGPolygonChunk.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "OSGVisitSubTree.h"

#include <gtest/gtest.h>

namespace {

// Gives null for a null node or one with another kind of core, so a wrong structure shows up as a
// failed comparison and not as a crash.
OSG::Node* visitedBy(OSG::Node* node)
{
    auto* visit = node ? dynamic_cast<OSG::VisitSubTree*>(node->getCore()) : nullptr;
    return visit ? visit->getSubTreeRoot() : nullptr;
}

} // namespace

TEST(HighlightNode, TintedVisitThenPlainVisitOfTheSameNode)
{
    OSG::NodeRecPtr box = OSG::makeBox(1.f, 1.f, 1.f, 1, 1, 1);
    OSG::NodeRecPtr parent = OSG::Node::create();
    parent->setCore(OSG::GroupRecPtr(OSG::Group::create()));
    // An OpenSG node has a single parent, so hanging the box under the highlight directly would
    // take it away from here. Visiting it leaves the tree alone.
    parent->addChild(box);

    OSG::NodeRecPtr highlight = OSGU::makeHighlightNode(box);
    ASSERT_TRUE(highlight);
    EXPECT_NE(dynamic_cast<OSG::Group*>(highlight->getCore()), nullptr);
    ASSERT_EQ(highlight->getNChildren(), 2u);

    OSG::Node* tinted = highlight->getChild(0);
    auto* group = dynamic_cast<OSG::MaterialGroup*>(tinted->getCore());
    ASSERT_NE(group, nullptr);
    auto* material = dynamic_cast<OSG::SimpleMaterial*>(group->getMaterial());
    ASSERT_NE(material, nullptr);
    // The default material is shared by geometry throughout the process, so tinting it in place
    // would change unrelated objects.
    EXPECT_NE(material, OSG::getDefaultMaterial());
    EXPECT_TRUE(material->getDiffuse().equals(OSG::Color3f(0.8f, 0.125f, 0.125f), 1e-6f));
    // The ambient colour is a quarter of the diffuse one in each channel: 0.8 / 4 = 0.2 and 0.125
    // / 4 = 0.03125.
    EXPECT_TRUE(material->getAmbient().equals(OSG::Color3f(0.2f, 0.03125f, 0.03125f), 1e-6f));
    EXPECT_FLOAT_EQ(material->getTransparency(), 0.5f);
    auto* polygon = dynamic_cast<OSG::PolygonChunk*>(material->find(OSG::PolygonChunk::getClassType()));
    ASSERT_NE(polygon, nullptr);
    // With back faces culled, the far side of a closed shape does not blend through its half
    // transparent front.
    EXPECT_EQ(polygon->getCullFace(), static_cast<OSG::GLenum>(GL_BACK));
    // The default material itself is left as it was.
    EXPECT_FLOAT_EQ(OSG::getDefaultMaterial()->getTransparency(), 0.f);

    ASSERT_EQ(tinted->getNChildren(), 1u);
    // Both visits point to the box itself and not to a copy, so later changes to it appear in the
    // highlight too.
    EXPECT_EQ(visitedBy(tinted->getChild(0)), box.get());
    EXPECT_EQ(visitedBy(highlight->getChild(1)), box.get());
    // The node stays where it was.
    EXPECT_EQ(box->getParent(), parent.get());

    EXPECT_FALSE(OSGU::makeHighlightNode(nullptr));
}

TEST(HandleMakers, RingArrowsAndDoubleArrowsHaveTheirSize)
{
    struct Case
    {
        const char* what;
        OSG::NodeRecPtr node;
        OSG::Vec3f min, max;
    };
    // The ring lies in the xy plane and reaches 0.2 + 0.01 = 0.21 there, but only the tube radius
    // 0.01 along z. The double arrows lie along y with length 0.3: from -0.15 to 0.15 when
    // centred, otherwise from 0 to 0.3.
    const Case cases[] = {
        {"full ring",
         OSGU::makeHandleGeo(0.2f, 0.01f, 32, 16, 6.2831855f, false, false),
         {-0.21f, -0.21f, -0.01f},
         {0.21f, 0.21f, 0.01f}},
        {"centred double arrow",
         OSGU::makeTranslationHandles(0.3f, 0.02f, 16),
         {-0.02f, -0.15f, -0.02f},
         {0.02f, 0.15f, 0.02f}},
        {"double arrow from the origin",
         OSGU::makeTranslationHandles(0.3f, 0.02f, 16, false),
         {-0.02f, 0.f, -0.02f},
         {0.02f, 0.3f, 0.02f}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.node) << c.what;
        // Bounding volumes are computed on demand, so they must be brought up to date before the
        // bounds are read.
        c.node->updateVolume();
        OSG::Pnt3f min, max;
        c.node->getVolume().getBounds(min, max);
        for (int i = 0; i < 3; ++i) {
            // The tolerance is a fifth of the smallest extent expected, 0.01, so a ring without
            // thickness would still fail.
            EXPECT_NEAR(min[i], c.min[i], 2e-3f) << c.what << " axis " << i;
            EXPECT_NEAR(max[i], c.max[i], 2e-3f) << c.what << " axis " << i;
        }
    }
    OSG::NodeRecPtr arrows = OSGU::makeRotationHandles(0.05f, 0.02f, 16, 2);
    ASSERT_TRUE(arrows);
    // Only the number of arrows is checked here, not their extent.
    EXPECT_EQ(arrows->getNChildren(), 2u);
}
