// Nodes: child and parent links, cores shared by nodes, getToWorld, bounding volumes
// under transforms, traversal and the tree copies.
#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "OSGReleaseProbeCore.h"
#include "OSGTransform.h"
#include "OSGTraverse.h"
#include "OSGVolumeTestCore.h"

#include "SceneGraphLogCapture.h"
#include "TestNodes.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

using OSGTest::makeNode;

TEST(Nodes, CreateGivesNoCoreAndAFullMask)
{
    NodeRecPtr node = Node::create();
    EXPECT_EQ(node->getCore(), nullptr);
    EXPECT_EQ(node->getTravMask(), 0xFFFFFFFFu);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNChildren(), 0u);
    // Clears the top bit alone, a value that differs from the default so that the setter has
    // something to change.
    node->setTravMask(0x7FFFFFFF);
    EXPECT_EQ(node->getTravMask(), 0x7FFFFFFFu);
    // Only this field's bit is tested, as the changed mask may hold bits of other fields too.
    EXPECT_EQ(node->getChangedMask() & Node::TravMaskFieldMask, Node::TravMaskFieldMask);
}

TEST(Nodes, ChildrenAndParentsStayConsistent)
{
    NodeRecPtr a = Node::create(), b = Node::create();
    NodeRecPtr x = Node::create(), y = Node::create(), z = Node::create();

    a->addChild(x);
    a->addChild(y);
    a->addChild(nullptr);
    // The null child was ignored, so only x and y count.
    ASSERT_EQ(a->getNChildren(), 2u);
    EXPECT_EQ(x->getParent(), a.get());
    // findChild gives the index, or -1 for a node that isn't a child.
    EXPECT_EQ(a->findChild(y), 1);
    EXPECT_EQ(a->findChild(z), -1);

    // A child with a parent moves.
    b->addChild(x);
    EXPECT_EQ(x->getParent(), b.get());
    EXPECT_EQ(a->getNChildren(), 1u);
    EXPECT_EQ(a->getChild(0), y.get());
    // The local pointer and b hold x; a gave up its reference when x moved.
    EXPECT_EQ(x->getRefCount(), 2);

    // a holds [y] here and [z, y] after the insert. Adding z again takes it out first, giving [y,
    // z] and not a second entry.
    a->insertChild(0, z);
    EXPECT_EQ(a->getChild(0), z.get());
    a->addChild(z); // again: moves to the end
    EXPECT_EQ(a->getChild(1), z.get());
    EXPECT_EQ(a->getNChildren(), 2u);

    // x takes over y's place and leaves b by itself, so a is now [x, z] and b is empty.
    EXPECT_TRUE(a->replaceChildBy(y, x));
    EXPECT_EQ(a->getChild(0), x.get());
    EXPECT_EQ(y->getParent(), nullptr);
    EXPECT_EQ(x->getParent(), a.get());
    EXPECT_EQ(b->getNChildren(), 0u);
    // y is no longer a child, so nothing is replaced and the call says so by returning false.
    EXPECT_FALSE(a->replaceChildBy(y, b));

    a->subChild(y); // not a child: nothing happens
    EXPECT_EQ(a->getNChildren(), 2u);
    // The suffix selects the overload taking an index; a plain 0 would convert equally well to a
    // null node pointer. This removes x and leaves [z].
    a->subChild(0u);
    EXPECT_EQ(x->getParent(), nullptr);
    a->clearChildren();
    EXPECT_EQ(z->getParent(), nullptr);
    EXPECT_EQ(a->getNChildren(), 0u);
    // Only the local pointer is left, so clearing released the reference as well as the parent
    // link.
    EXPECT_EQ(z->getRefCount(), 1);
}

TEST(Nodes, ANodeCannotBecomeItsOwnDescendant)
{
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    NodeRecPtr                    top = Node::create(), mid = Node::create();
    top->addChild(mid);
    // top is mid's parent, so this would close a loop; the next call tries the same with a single
    // node. Both are refused and leave the links unchanged.
    mid->addChild(top);
    mid->addChild(mid);
    EXPECT_EQ(mid->getNChildren(), 0u);
    EXPECT_EQ(top->getParent(), nullptr);
    // One message for each refused call.
    EXPECT_EQ(log.pieces().size(), 2u);
}

TEST(Nodes, ACoreKnowsTheNodesUsingIt)
{
    GroupRecPtr core = Group::create();
    NodeRecPtr  n1   = makeNode(core);
    NodeRecPtr  n2   = makeNode(core);
    ASSERT_EQ(core->getNParents(), 2u);
    EXPECT_EQ(core->getParentNode(0), n1.get());
    // The local pointer and one reference from each of the two nodes.
    EXPECT_EQ(core->getRefCount(), 3);

    n1->setCore(Transform::create());
    EXPECT_EQ(core->getNParents(), 1u);
    // n2 was at index 1 and moves up to 0 once n1 has let go, so an index from getParentNode
    // doesn't outlast a change of the list.
    EXPECT_EQ(core->getParentNode(0), n2.get());
    EXPECT_EQ(core->getRefCount(), 2);
    EXPECT_EQ(n1->getCore()->getType(), Transform::getClassType());
}

// A core shared by thousands of nodes (one mesh a model places many times) loses them last
// first when their scene goes, each at the end of its nodes, and so also when the scene's
// children are cleared: dropping such a scene moves no entry of the core's list. A node that
// lets go of its core alone still leaves the others in their order.
TEST(Nodes, ASharedCoreLosesItsNodesLastFirstWhenTheSceneGoes)
{
    ReleaseProbeCoreRecPtr core  = ReleaseProbeCore::create();
    const UInt32           count = 1000;
    {
        // The inner block ends root's life while core, declared outside it, survives to be asked
        // for its releases.
        NodeRecPtr root = Node::create();
        root->setCore(Group::create());
        for(UInt32 i = 0; i < count; ++i)
            root->addChild(makeNode(core));
        // One from the middle first.
        root->getChild(count / 2)->setCore(Group::create());
        ASSERT_EQ(core->getReleases().size(), 1u);
        // The probe notes the place before the node is unlinked and counts that node too: (500,
        // 1000).
        EXPECT_EQ(core->getReleases()[0], std::make_pair(count / 2, count));
        // The entry after the gap has moved up by one, so the others kept their order.
        EXPECT_EQ(core->getParentNode(count / 2), root->getChild(count / 2 + 1));
    }
    const auto& releases = core->getReleases();
    // One release from the middle and 999 from the end of the scene.
    ASSERT_EQ(releases.size(), count);
    UInt32 atTheEnd = 0;
    // Starts at 1 because entry 0 is the node taken from the middle. A node is last when its place
    // plus one equals the count: the first to go with the scene should be noted as (998, 999).
    for(size_t i = 1; i < releases.size(); ++i)
        atTheEnd += releases[i].first + 1 == releases[i].second ? 1 : 0;
    EXPECT_EQ(atTheEnd, count - 1);
    EXPECT_EQ(core->getNParents(), 0u);
}

TEST(Nodes, ToWorldMultipliesTheAncestorsTransforms)
{
    TransformRecPtr t1 = Transform::create(), t2 = Transform::create();
    Matrix          m1, m2;
    m1.setTranslate(1, 0, 0);
    m2.setScale(2);
    t1->setMatrix(m1);
    t2->setMatrix(m2);

    NodeRecPtr root = makeNode(t1), mid = makeNode(Group::create()), leaf = makeNode(t2);
    root->addChild(mid);
    mid->addChild(leaf);

    // The root's matrix stands on the left, so the leaf's own acts first: (1, 1, 1) is scaled to
    // (2, 2, 2), then moved to (3, 2, 2). The other order would give x = 4.
    Matrix expected = m1;
    expected.mult(m2);
    EXPECT_TRUE(leaf->getToWorld().equals(expected, 1e-6f));
    // The group core of mid adds no matrix, which leaves the root's alone.
    EXPECT_TRUE(mid->getToWorld().equals(m1, 1e-6f));

    Pnt3f world;
    leaf->getToWorld().mult(Pnt3f(1, 1, 1), world);
    EXPECT_FLOAT_EQ(world[0], 3.f);
    EXPECT_FLOAT_EQ(world[1], 2.f);
}

Matrix translation(Real32 x, Real32 y, Real32 z)
{
    Matrix m;
    m.setTranslate(x, y, z);
    return m;
}

void expectBox(const BoxVolume& box, const Pnt3f& mn, const Pnt3f& mx)
{
    // A failed ASSERT leaves only this helper, which keeps the corners of an empty box from being
    // compared; the calling test goes on. The corners are compared exactly, which works because
    // the tests use small whole numbers.
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(box.getMin(), mn);
    EXPECT_EQ(box.getMax(), mx);
}

TEST(Nodes, VolumesFollowTransformsAndAreInvalidatedAtOnce)
{
    TransformRecPtr      move = Transform::create();
    VolumeTestCoreRecPtr box  = VolumeTestCore::create();
    move->setMatrix(translation(10, 0, 0));
    NodeRecPtr root = makeNode(Group::create());
    NodeRecPtr mid  = makeNode(move);
    NodeRecPtr leaf = makeNode(box);
    root->addChild(mid);
    mid->addChild(leaf);

    // A node's volume is in its parent's frame: the transform node's own matrix applies.
    expectBox(leaf->getVolume(), Pnt3f(-1, -1, -1), Pnt3f(1, 1, 1));
    // The box spans -1 to 1, so the shift by 10 gives x from 9 to 11.
    expectBox(mid->getVolume(), Pnt3f(9, -1, -1), Pnt3f(11, 1, 1));
    expectBox(root->getVolume(), Pnt3f(9, -1, -1), Pnt3f(11, 1, 1));
    EXPECT_TRUE(root->getVolume().isValid());

    // Editing the matrix invalidates the volumes above it before any commit.
    move->setMatrix(translation(0, 5, 0));
    // Passing false returns the stored volume without bringing it up to date, which makes the
    // invalid state visible. The plain call on the next line recomputes it.
    EXPECT_FALSE(root->getVolume(false).isValid());
    expectBox(root->getVolume(), Pnt3f(-1, 4, -1), Pnt3f(1, 6, 1));

    // An edit in the core at the bottom must reach the root's volume too, again without a commit.
    box->setMax(Pnt3f(3, 1, 1));
    expectBox(root->getVolume(), Pnt3f(-1, 4, -1), Pnt3f(3, 6, 1));

    BoxVolume world;
    // The leaf's own box goes through its ancestors' matrices: y from -1 to 1 becomes 4 to 6. It
    // equals the root's volume because the root adds no matrix.
    leaf->getWorldVolume(world);
    expectBox(world, Pnt3f(-1, 4, -1), Pnt3f(3, 6, 1));

    // Removing the subtree leaves an empty group.
    root->subChild(mid);
    EXPECT_TRUE(root->getVolume().isEmpty());

    // A second parent transform of the same core: each node has its own volume.
    TransformRecPtr other = Transform::create();
    other->setMatrix(translation(0, 0, -2));
    // Shares the core edited above, so x still reaches 3, while only the new transform counts for
    // the position: z from -1 to 1 becomes -3 to -1.
    NodeRecPtr twin = makeNode(box);
    NodeRecPtr top  = makeNode(other);
    top->addChild(twin);
    expectBox(top->getVolume(), Pnt3f(-1, -1, -3), Pnt3f(3, 1, -1));
}

TEST(Nodes, TraverseVisitsPreOrderAndHonoursSkipAndQuit)
{
    NodeRecPtr root = makeNode(Group::create(), "root");
    NodeRecPtr a    = makeNode(Group::create(), "a");
    NodeRecPtr a1   = makeNode(Group::create(), "a1");
    NodeRecPtr b    = makeNode(Group::create(), "b");
    root->addChild(a);
    a->addChild(a1);
    root->addChild(b);

    std::vector<std::string> entered, left;
    // Called once a node's children are done, so it sees a1 before a, and root last.
    auto                     leave = [&](Node* n, ActionBase::ResultE) {
        left.push_back(getName(n));
        return ActionBase::Continue;
    };
    traverse(
        root,
        [&](Node* n) {
            entered.push_back(getName(n));
            return ActionBase::Continue;
        },
        leave);
    EXPECT_EQ(entered, (std::vector<std::string>{"root", "a", "a1", "b"}));
    EXPECT_EQ(left, (std::vector<std::string>{"a1", "a", "b", "root"}));

    // Skip leaves out the children; the traversal mask is the caller's test.
    a->setTravMask(0);
    // a is still entered although its mask is 0, because traverse doesn't look at masks. The
    // callback returns Skip for it, which drops a1, and b follows as usual.
    entered.clear();
    traverse(root, [&](Node* n) {
        entered.push_back(getName(n));
        return (n->getTravMask() & 0x1) != 0 ? ActionBase::Continue : ActionBase::Skip;
    });
    EXPECT_EQ(entered, (std::vector<std::string>{"root", "a", "b"}));

    entered.clear();
    // Quit at the second node ends the whole traversal, so b is never entered, and traverse hands
    // the result back to its caller.
    ActionBase::ResultE result = traverse(root, [&](Node* n) {
        entered.push_back(getName(n));
        return entered.size() == 2 ? ActionBase::Quit : ActionBase::Continue;
    });
    EXPECT_EQ(result, ActionBase::Quit);
    EXPECT_EQ(entered.size(), 2u);
    // Pins the numeric values, so that renumbering the enumerators shows up here.
    EXPECT_EQ(static_cast<int>(ActionBase::Continue), 0);
    EXPECT_EQ(static_cast<int>(ActionBase::Skip), 1);
}

TEST(Nodes, TreeCopiesCopyNodesAndShareOrCopyCores)
{
    TransformRecPtr move = Transform::create();
    move->setMatrix(translation(1, 2, 3));
    NodeRecPtr root  = makeNode(move, "root");
    NodeRecPtr child = makeNode(Group::create(), "child");
    root->addChild(child);
    // Differs from the default full mask, so the copy's mask can only match if it was copied.
    root->setTravMask(0x4);

    NodeRecPtr deep = deepCloneTree(root);
    ASSERT_TRUE(deep);
    EXPECT_NE(deep.get(), root.get());
    EXPECT_STREQ(getName(deep), "root");
    EXPECT_EQ(deep->getTravMask(), 0x4u);
    ASSERT_EQ(deep->getNChildren(), 1u);
    EXPECT_NE(deep->getChild(0), child.get());
    EXPECT_EQ(deep->getChild(0)->getParent(), deep.get());
    EXPECT_STREQ(getName(deep->getChild(0)), "child");
    EXPECT_NE(deep->getCore(), move.get());
    // A tolerance of 0: the matrix must be copied exactly, though it sits in a separate core.
    EXPECT_TRUE(dynamic_cast<Transform*>(deep->getCore())->getMatrix().equals(move->getMatrix(), 0.f));
    EXPECT_EQ(root->getNChildren(), 1u); // the source keeps its children
    EXPECT_EQ(child->getParent(), root.get());

    NodeRecPtr shallow = cloneTree(root);
    ASSERT_TRUE(shallow);
    EXPECT_EQ(shallow->getCore(), move.get());
    ASSERT_EQ(shallow->getNChildren(), 1u);
    EXPECT_NE(shallow->getChild(0), child.get());
    EXPECT_EQ(shallow->getChild(0)->getCore(), child->getCore());
    // The nodes root and shallow use this core; the deep copy has one of its own and doesn't
    // count. The check has to come before the next copy, which adds a third user.
    EXPECT_EQ(move->getNParents(), 2u);

    // Cores of the listed types are shared and the others still copied: the Transform stays the
    // same object, while the child's Group is a new one.
    NodeRecPtr shared = deepCloneTree(root, {&Transform::getClassType()});
    EXPECT_EQ(shared->getCore(), move.get());
    EXPECT_NE(shared->getChild(0)->getCore(), child->getCore());
}

} // namespace
