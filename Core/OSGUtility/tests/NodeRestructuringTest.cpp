// Removing grouping nodes while keeping what they hold.

#include "OSGUNodeRestructuring.h"

#include "GeometryTestUtil.h"

#include "OSGGroup.h"
#include "OSGUNodeHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OSGUTest;

namespace {

// Builds small trees of named group nodes, restructures them and compares the names of the
// remaining children in order. The comparison shows both which nodes survive and where the moved
// ones end up. Each removed node is held by a reference pointer in its test, so it can still be
// examined after it has left the tree.
OSG::NodeRecPtr group(OSG::Node* parent = nullptr, const char* name = nullptr)
{
    return nodeWith(OSG::GroupRecPtr(OSG::Group::create()), parent, name);
}

std::vector<std::string> childNames(OSG::Node* node)
{
    std::vector<std::string> names;
    for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
        names.push_back(OSGU::getNodeName(node->getChild(i)));
    return names;
}

} // namespace

TEST(NodeRestructuring, DissolvingMovesTheChildrenBehindTheParentsOthers)
{
    OSG::NodeRecPtr parent = group(nullptr, "parent");
    group(parent, "old");
    // It sits between two siblings so that the result tells appending from inserting: in its old
    // place the children would give old, a, b, after.
    OSG::NodeRecPtr middle = group(parent, "middle");
    group(parent, "after");
    group(middle, "a");
    group(middle, "b");
    EXPECT_TRUE(OSGU::dissolveNode(middle));
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"old", "after", "a", "b"}));
    EXPECT_EQ(middle->getParent(), nullptr);
    EXPECT_EQ(middle->getNChildren(), 0u);

    EXPECT_FALSE(OSGU::dissolveNode(parent)); // no parent
    EXPECT_FALSE(OSGU::dissolveNode(nullptr));
    // The refused calls must not have touched the tree.
    EXPECT_EQ(parent->getNChildren(), 4u);
}

TEST(NodeRestructuring, CollapsingASingleChild)
{
    OSG::NodeRecPtr node = group(nullptr, "node");
    // The single child goes, and its own children move up to the node.
    OSG::NodeRecPtr only = group(node, "only");
    group(only, "a");
    group(only, "b");
    EXPECT_TRUE(OSGU::collapseSingleChild(node));
    EXPECT_EQ(childNames(node), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(only->getParent(), nullptr);

    // Two children: nothing changes.
    EXPECT_FALSE(OSGU::collapseSingleChild(node));
    EXPECT_EQ(childNames(node), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(OSGU::collapseSingleChild(group()));
    EXPECT_FALSE(OSGU::collapseSingleChild(nullptr));
}

TEST(NodeRestructuring, CollapsingAChildById)
{
    OSG::NodeRecPtr node = group(nullptr, "node");
    group(node, "first");
    OSG::NodeRecPtr target = group(node, "target");
    group(node, "last");
    group(target, "a");
    group(target, "b");
    // The id must belong to a child; the node's own id does not count.
    EXPECT_FALSE(OSGU::collapseChildById(node, node->getId()));
    EXPECT_FALSE(OSGU::collapseChildById(nullptr, target->getId()));
    EXPECT_TRUE(OSGU::collapseChildById(node, target->getId()));
    EXPECT_EQ(childNames(node), (std::vector<std::string>{"first", "last", "a", "b"}));
    EXPECT_EQ(target->getParent(), nullptr);
}
