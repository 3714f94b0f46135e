// Node names, search by name and removal of children.

#include "OSGUtility.h" // every topic header compiles on its own include path

#include "OSGGroup.h"
#include "OSGName.h"

#include <gtest/gtest.h>

namespace {

OSG::NodeRecPtr named(const char* name, OSG::Node* parent = nullptr)
{
    OSG::NodeRecPtr node = OSG::Node::create();
    node->setCore(OSG::Group::create());
    if (name)
        OSG::setName(node, name);
    if (parent)
        parent->addChild(node);
    return node;
}

TEST(NodeHelpers, NodeNames)
{
    EXPECT_EQ(OSGU::getNodeName(nullptr), "");
    EXPECT_EQ(OSGU::getNodeName(named(nullptr)), "");
    EXPECT_EQ(OSGU::getNodeName(named("SCENE")), "SCENE");
}

TEST(NodeHelpers, FindByNameDirectChildrenOrDeeper)
{
    OSG::NodeRecPtr root = named("ROOT");
    OSG::NodeRecPtr a = named("A", root);
    OSG::NodeRecPtr deep = named("DEEP", a);
    OSG::NodeRecPtr firstTwin = named("TWIN", root);
    named("TWIN", root);
    OSG::NodeRecPtr deeperTwin = named("TWIN", deep);

    EXPECT_EQ(OSGU::findNodeByName(root, "A", false), a);
    EXPECT_EQ(OSGU::findNodeByName(root, "DEEP", false), nullptr);
    EXPECT_EQ(OSGU::findNodeByName(root, "DEEP", true), deep);
    // The first in child order wins; with descent, a child's subtree comes before its siblings.
    EXPECT_EQ(OSGU::findNodeByName(root, "TWIN", false), firstTwin);
    EXPECT_EQ(OSGU::findNodeByName(root, "TWIN", true), deeperTwin);
    // The root itself is never compared; names compare exactly.
    EXPECT_EQ(OSGU::findNodeByName(root, "ROOT", true), nullptr);
    EXPECT_EQ(OSGU::findNodeByName(root, "a", true), nullptr);
    EXPECT_EQ(OSGU::findNodeByName(nullptr, "A", true), nullptr);
}

TEST(NodeHelpers, RemoveAllChildren)
{
    OSG::NodeRecPtr root = named("ROOT");
    OSG::NodeRecPtr a = named("A", root);
    named("B", root);
    named("C", a);
    EXPECT_EQ(OSGU::removeAllChildren(root), 2u);
    EXPECT_EQ(root->getNChildren(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getNChildren(), 1u);
    EXPECT_EQ(OSGU::removeAllChildren(root), 0u);
    EXPECT_EQ(OSGU::removeAllChildren(nullptr), 0u);
}

} // namespace
