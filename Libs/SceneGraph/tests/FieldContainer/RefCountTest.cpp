// Reference counting, weak holders, transit hand-off, shallow copies and destruction.
#include "OSGFieldContainerFactory.h"
#include "OSGGroup.h"
#include "OSGKindsTestContainer.h"
#include "OSGLog.h"
#include "OSGNode.h"
#include "OSGTestAttachment.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <boost/unordered_set.hpp>

#include <unordered_set>

using namespace OSG;

namespace
{

// A container's lasting faults are told once; a container made later at its address is a
// new one and is told its own.
TEST(RefCount, ADestroyedContainerTakesItsToldWarningsAlong)
{
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    // Outlives the group as a bare address. It serves only as a key for the warning and is never
    // dereferenced.
    const void*                   address = nullptr;
    {
        GroupRecPtr group = Group::create();
        address           = group.get();
        warnOncePer(group, "a lasting fault");
        // The repeated call for the same container must stay silent, so the count below is 1, not
        // 2.
        warnOncePer(group, "a lasting fault");
        EXPECT_EQ(log.count("a lasting fault"), 1u);
    }
    // Same address and same text as before, yet the warning must appear again, because destroying
    // the group removed the memory of it. That makes 2 in total.
    warnOncePer(address, "a lasting fault");
    EXPECT_EQ(log.count("a lasting fault"), 2u);
}

TEST(RefCount, TransitPointerHandsItsReferenceToTheFirstHolder)
{
    // Other containers may be alive already, so the test compares with this number instead of
    // expecting zero at the end.
    UInt32 live = FieldContainerFactory::the()->getNumLiveContainers();
    {
        GroupTransitPtr transit = Group::create();
        ASSERT_TRUE(transit);
        EXPECT_EQ(transit->getRefCount(), 1);

        // The holder takes over the transit pointer's reference: the transit pointer becomes null
        // and the count stays 1.
        GroupRecPtr rec = transit;
        EXPECT_FALSE(transit);
        EXPECT_EQ(rec->getRefCount(), 1);

        NodeCoreRecPtr base(rec); // holders of a base type share the container
        EXPECT_EQ(rec->getRefCount(), 2);

        FieldContainerTransitPtr generic(rec); // a transit pointer made from a holder adds one
        EXPECT_EQ(rec->getRefCount(), 3);
        GroupTransitPtr back = dynamic_pointer_cast<Group>(generic);
        EXPECT_FALSE(generic);
        // Still 3, for rec, base and back: a successful cast moves the reference out of the source
        // and adds none.
        EXPECT_EQ(rec->getRefCount(), 3);
        NodeTransitPtr wrong = dynamic_pointer_cast<Node>(back); // a failed cast releases
        EXPECT_FALSE(wrong);
        EXPECT_EQ(rec->getRefCount(), 2);
    }
    // Leaving the block released every holder, so the number of live containers is back where it
    // began.
    EXPECT_EQ(FieldContainerFactory::the()->getNumLiveContainers(), live);

    // A transit pointer nobody takes destroys its container.
    UInt32 id = 0;
    {
        GroupTransitPtr dropped = Group::create();
        id                      = dropped->getId();
        EXPECT_EQ(FieldContainerFactory::the()->getContainer(id), dropped.get());
    }
    // The id no longer leads to a container, which shows that the dropped transit pointer released
    // the last reference.
    EXPECT_EQ(FieldContainerFactory::the()->getContainer(id), nullptr);
}

TEST(RefCount, WeakHoldersReadNullAfterDestruction)
{
    NodeWeakPtr weak;
    UInt32      id = 0;
    {
        NodeRecPtr node = Node::create();
        id              = node->getId();
        weak            = node;
        EXPECT_EQ(weak.get(), node.get());
        // A weak holder is counted apart and does not keep the node alive.
        EXPECT_EQ(node->getRefCount(), 1);
        EXPECT_EQ(node->getWeakRefCount(), 1);

        NodeRecPtr again(weak); // a strong holder from a weak one
        EXPECT_EQ(node->getRefCount(), 2);
    }
    // Both strong holders ended with the block. The weak one outlived them and must read null, not
    // an old address.
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_FALSE(weak != nullptr);
    EXPECT_EQ(FieldContainerFactory::the()->getContainer(id), nullptr);
    weak = nullptr; // frees the memory it kept
}

// Setting a pointer field to the value it already holds must neither add a reference nor drop the
// last one. The count stays 2, for the local holder and the field.
TEST(RefCount, SettingTheHeldValueKeepsOneReference)
{
    KindsTestContainerRecPtr c     = KindsTestContainer::create();
    GroupRecPtr              group = Group::create();
    c->setSingle(group);
    c->setSingle(group);
    EXPECT_EQ(group->getRefCount(), 2);
    c->setSingle(nullptr);
    EXPECT_EQ(group->getRefCount(), 1);
}

TEST(RefCount, ShallowCopySharesPointerTargetsWithOneMoreReference)
{
    TestAttachmentRecPtr     a = TestAttachment::create(), b = TestAttachment::create();
    KindsTestContainerRecPtr src = KindsTestContainer::create();
    src->setText("copied");
    src->pushToMany(a);
    src->pushToMany(b);
    src->setSingle(a);
    // One for the local holder, one for the list and one for the single field; b is not in the
    // single field and stands at 2.
    ASSERT_EQ(a->getRefCount(), 3);

    FieldContainerRecPtr copyFc = src->shallowCopy();
    // A plain pointer into the copy, which stays alive through copyFc.
    KindsTestContainer*  copy   = dynamic_cast<KindsTestContainer*>(copyFc.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, src.get());
    EXPECT_EQ(copy->getText(), "copied");
    ASSERT_EQ(copy->getMFMany()->size(), 2u);
    EXPECT_EQ(copy->getMany(0), a.get());
    EXPECT_EQ(copy->getMany(1), b.get());
    // The copy holds a in two fields and b in one, so the counts go from 3 to 5 and from 2 to 3.
    // The targets themselves are not copied.
    EXPECT_EQ(a->getRefCount(), 5);
    EXPECT_EQ(b->getRefCount(), 3);

    // resolveLinks empties the pointer fields and releases their references.
    copy->resolveLinks();
    EXPECT_EQ(copy->getMFMany()->size(), 0u);
    EXPECT_EQ(copy->getSingle(), nullptr);
    EXPECT_EQ(a->getRefCount(), 3);
    EXPECT_EQ(b->getRefCount(), 2);
    // Value fields are not links and keep their contents.
    EXPECT_EQ(copy->getText(), "copied");
}

// When the parent node dies, its core and child survive through the local holders. Their counts
// fall from 2 to 1, and their links back to the parent must be gone too.
TEST(RefCount, DestructionReleasesWhatTheContainerHeld)
{
    GroupRecPtr group = Group::create();
    NodeRecPtr  child = Node::create();
    {
        NodeRecPtr parent = Node::create();
        parent->setCore(group);
        parent->addChild(child);
        EXPECT_EQ(group->getRefCount(), 2);
        EXPECT_EQ(child->getRefCount(), 2);
        EXPECT_EQ(child->getParent(), parent.get());
    }
    EXPECT_EQ(group->getRefCount(), 1);
    EXPECT_EQ(group->getNParents(), 0u);
    EXPECT_EQ(child->getRefCount(), 1);
    EXPECT_EQ(child->getParent(), nullptr);
}

// Equality, order and hash all follow the address of the container, so holders of different kinds
// can stand for the same key.
TEST(RefCount, HoldersCompareAndHashByAddress)
{
    NodeRecPtr   a = Node::create();
    NodeRecPtr   b = Node::create();
    NodeUnrecPtr a2(a);
    EXPECT_TRUE(a == a2);
    EXPECT_TRUE(a != b);
    EXPECT_EQ((a < b), (a.get() < b.get()));

    // The second a is a duplicate key, so three values give two entries.
    std::unordered_set<NodeRecPtr> stdSet{a, b, a};
    EXPECT_EQ(stdSet.size(), 2u);
    boost::unordered_set<NodeRecPtr> boostSet;
    boostSet.insert(a);
    // This holder is made from a2 but points at the same node as a, so it must hash and compare
    // equal and add no entry.
    boostSet.insert(NodeRecPtr(a2));
    boostSet.insert(b);
    EXPECT_EQ(boostSet.size(), 2u);
    EXPECT_EQ(boostSet.count(a), 1u);
}

} // namespace
