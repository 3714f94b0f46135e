// Attachments by group and binding, names (absent is not empty), and deep copies.
#include "OSGDeepClone.h"
#include "OSGGroup.h"
#include "OSGKindsTestContainer.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "OSGTestAttachment.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

// Checks that attachments are stored on a node under their group and a binding number, and what
// happens to them when the node is copied. Adding and removing update the node's map together with
// the attachment's parent entries and reference count. Names are attachments too, so the copy
// rules apply to them: a shallow copy shares them, a deep clone makes its own. The deep clone
// tests follow a small graph of containers and compare pointers to tell copied from shared ones.
TEST(Attachments, AreFoundByGroupAndBinding)
{
    NodeRecPtr           node  = Node::create();
    TestAttachmentRecPtr first = TestAttachment::create(), second = TestAttachment::create();
    NameRecPtr           name = Name::create();

    node->addAttachment(first);
    node->addAttachment(name); // another group under the same binding
    node->addAttachment(second, 3);
    EXPECT_EQ(node->findAttachment(TestAttachment::getClassType()), first.get());
    EXPECT_EQ(node->findAttachment(Name::getClassType()), name.get());
    EXPECT_EQ(node->findAttachment(TestAttachment::getClassGroupId(), 3), second.get());
    // The attachment sits under the default binding, so a lookup with the right type but binding 1
    // finds nothing.
    EXPECT_EQ(node->findAttachment(TestAttachment::getClassType(), 1), nullptr);
    // One reference is the local pointer, the other belongs to the node.
    EXPECT_EQ(first->getRefCount(), 2);
    ASSERT_EQ(first->getMFParents()->size(), 1u);
    EXPECT_EQ(first->getParents(0), node.get());

    // The same group and binding: the new attachment replaces the old one.
    node->addAttachment(second);
    EXPECT_EQ(node->findAttachment(TestAttachment::getClassType()), second.get());
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(first->getMFParents()->size(), 0u);
    // It is now attached to the same node twice, under the default binding and under 3, and has a
    // parent entry for each.
    EXPECT_EQ(second->getMFParents()->size(), 2u);

    node->subAttachment(first); // not attached: nothing happens
    node->subAttachment(second, 3);
    EXPECT_EQ(node->findAttachment(TestAttachment::getClassGroupId(), 3), nullptr);
    EXPECT_EQ(node->findAttachment(TestAttachment::getClassType()), second.get());

    auto map = std::dynamic_pointer_cast<GetMapFieldHandle>(node->getField("attachments"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->getType().getName(), "SFAttachmentPtrMap");
    std::vector<FieldContainer*> seen;
    EXPECT_TRUE(map->traverse([&](FieldContainer* fc) {
        seen.push_back(fc);
        return true;
    }));
    // Left in the map are the name and the test attachment under the default binding.
    EXPECT_EQ(seen.size(), 2u);
}

// A null result means there is no name, while an empty string is a name that was set. Callers have
// to test for null before using the text.
TEST(Attachments, NamesAreAbsentEmptyOrSet)
{
    NodeRecPtr node = Node::create();
    EXPECT_EQ(getName(node), nullptr);
    EXPECT_EQ(getName(nullptr), nullptr);

    setName(node, "");
    ASSERT_NE(getName(node), nullptr);
    EXPECT_STREQ(getName(node), "");

    setName(node, "SCENE");
    EXPECT_STREQ(getName(node), "SCENE");

    clearName(node);
    EXPECT_EQ(getName(node), nullptr);

    // A shallow copy shares the name; renaming the copy leaves the source's name.
    setName(node, "original");
    NodeRecPtr copy = dynamic_pointer_cast<Node>(node->shallowCopy());
    EXPECT_STREQ(getName(copy), "original");
    // The name attachment is shared at this point, so renaming must give the copy another one;
    // editing the shared text would rename the source as well.
    setName(copy, "renamed");
    EXPECT_STREQ(getName(copy), "renamed");
    EXPECT_STREQ(getName(node), "original");
}

TEST(Attachments, BinaryCopyKeepsBindings)
{
    NodeRecPtr           node = Node::create();
    TestAttachmentRecPtr att  = TestAttachment::create();
    node->addAttachment(att, 7);

    MemoryBinaryDataHandler mem;
    node->copyToBin(mem, Node::AttachmentsFieldMask);
    EXPECT_EQ(mem.getData().size(), 4u + 6u);
    NodeRecPtr other = Node::create();
    other->copyFromBin(mem, Node::AttachmentsFieldMask);
    // The very same attachment comes back, so the binary form refers to it and does not hold a
    // copy of its contents. The binding 7 has to survive as well, or this lookup would fail.
    EXPECT_EQ(other->findAttachment(TestAttachment::getClassType(), 7), att.get());
}

TEST(DeepClone, CopiesEverythingReachableOnceAndHonoursShareAndIgnore)
{
    KindsTestContainerRecPtr src    = KindsTestContainer::create();
    TestAttachmentRecPtr     shared = TestAttachment::create();
    GroupRecPtr              group  = Group::create();
    NodeRecPtr               weak   = Node::create();
    shared->setLabel("chunk");
    src->setText("root");
    src->setSingle(shared);
    src->pushToMany(shared); // reached twice: copied once
    src->pushToMany(group);
    src->setWatched(weak);

    FieldContainerRecPtr cloneFc = deepClone(src);
    KindsTestContainer*  clone   = dynamic_cast<KindsTestContainer*>(cloneFc.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getText(), "root");
    ASSERT_NE(clone->getSingle(), nullptr);
    EXPECT_NE(clone->getSingle(), shared.get());
    EXPECT_EQ(dynamic_cast<TestAttachment*>(clone->getSingle())->getLabel(), "chunk");
    ASSERT_EQ(clone->getMFMany()->size(), 2u);
    // Both fields pointed to one attachment in the source. Equal pointers here show that the
    // second visit reused the copy made by the first.
    EXPECT_EQ(clone->getMany(0), clone->getSingle());
    EXPECT_NE(clone->getMany(1), group.get());
    EXPECT_EQ(clone->getWatched(), weak.get()); // weak pointers are not followed
    EXPECT_EQ(cloneFc->getRefCount(), 1);
    // Held by the single field and by the list, which matches the sharing in the source.
    EXPECT_EQ(clone->getSingle()->getRefCount(), 2);

    // The first list names types to share, the second types to leave out. Shared ones keep
    // pointing to the source's object.
    FieldContainerRecPtr sharing = deepClone(src, {&TestAttachment::getClassType()}, {&Group::getClassType()});
    auto*                s       = dynamic_cast<KindsTestContainer*>(sharing.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getSingle(), shared.get());
    // An ignored container leaves no null entry behind; the list gets shorter.
    ASSERT_EQ(s->getMFMany()->size(), 1u); // the group was left out
    EXPECT_EQ(s->getMany(0), shared.get());
}

TEST(DeepClone, CopiesNames)
{
    NodeRecPtr node = Node::create();
    setName(node, "named");
    NodeRecPtr clone = dynamic_pointer_cast<Node>(deepClone(node));
    ASSERT_TRUE(clone);
    EXPECT_STREQ(getName(clone), "named");
    // Equal text in two different attachments: unlike a shallow copy, the clone has a name of its
    // own.
    EXPECT_NE(clone->findAttachment(Name::getClassType()), node->findAttachment(Name::getClassType()));
}

} // namespace
