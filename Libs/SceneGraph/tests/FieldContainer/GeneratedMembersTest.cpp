// The members every generated base passes on to its parent class (changed, dump,
// initMethod): a type that writes none of them acts as its parent, and a hand-written
// one still takes over.
#include "OSGGroup.h"
#include "OSGKindsTestChild.h"
#include "OSGNode.h"
#include "OSGThread.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

TEST(GeneratedMembers, ChangedReachesTheParentClassWithTheWholeMask)
{
    KindsTestChildRecPtr c = KindsTestChild::create();
    commitChanges();
    c->_changedMasks.clear();

    c->setExtra(4);
    c->setCount(2);
    commitChanges();
    ASSERT_EQ(c->_changedMasks.size(), 1u);
    EXPECT_EQ(c->_changedMasks[0], KindsTestChild::ExtraFieldMask | KindsTestChild::CountFieldMask);
}

TEST(GeneratedMembers, DumpIsTheNearestHandWrittenOne)
{
    NodeRecPtr           node  = Node::create();
    GroupRecPtr          group = Group::create();
    KindsTestChildRecPtr child = KindsTestChild::create();
    node->setCore(group);

    // (container, what its dump must log)
    const std::pair<FieldContainer*, const char*> cases[] = {
        {child, "Dump KindsTestChild NI"}, {group, "Dump Group NI"}, {node, "core Group"}};
    for(const auto& c : cases)
    {
        OSGTest::SceneGraphLogCapture log;
        c.first->dump();
        EXPECT_TRUE(log.contains(c.second)) << c.second;
    }
}

} // namespace
