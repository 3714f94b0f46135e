// The group cores beside Group and Transform: component transforms, switches, visited
// subtrees, material and chunk-override groups, and their effect on volumes.
#include "OSGBinaryDataHandler.h"
#include "OSGChunkMaterial.h"
#include "OSGChunkOverrideGroup.h"
#include "OSGComponentTransform.h"
#include "OSGMaterialChunkOverrideGroup.h"
#include "OSGMaterialGroup.h"
#include "OSGNode.h"
#include "OSGPolygonChunk.h"
#include "OSGSimpleMaterial.h"
#include "OSGSwitch.h"
#include "OSGThread.h"
#include "OSGVisitSubTree.h"
#include "OSGVolumeTestCore.h"

#include "../Base/MathTestUtil.h"
#include "SceneGraphLogCapture.h"
#include "TestNodes.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::nearMatrix;

namespace
{

using OSGTest::makeNode;

// A node with a unit box core centred at `c`.
NodeTransitPtr makeBox(const Pnt3f& c)
{
    VolumeTestCoreRecPtr box = VolumeTestCore::create();
    // Half a unit to each side of the centre: c = (10, 0, 0) gives x from 9.5 to 10.5, which is
    // where the bounds expected in the tests come from.
    box->setMin(c - Vec3f(0.5f, 0.5f, 0.5f));
    box->setMax(c + Vec3f(0.5f, 0.5f, 0.5f));
    return NodeTransitPtr(makeNode(box));
}

// Corners are compared with near, not for equality, because a box taken through matrices can be
// off by rounding. The labels tell which corner failed.
void expectBounds(const BoxVolume& volume, const Pnt3f& min, const Pnt3f& max)
{
    Pnt3f lo, hi;
    volume.getBounds(lo, hi);
    EXPECT_TRUE(OSGTest::near(lo, min)) << "min";
    EXPECT_TRUE(OSGTest::near(hi, max)) << "max";
}

Matrix translate(const Vec3f& t)
{
    Matrix m;
    m.setTranslate(t);
    return m;
}

Matrix rotate(const Quaternion& q)
{
    Matrix m;
    m.setRotate(q);
    return m;
}

Matrix scale(const Vec3f& s)
{
    Matrix m;
    m.setScale(s);
    return m;
}

// T * C * R * SO * S * SO^-1 * C^-1, multiplied out step by step.
Matrix composed(const Vec3f& t, const Quaternion& r, const Vec3f& s, const Quaternion& so, const Vec3f& c)
{
    // invert() works in place, so a copy is turned round and so itself stays usable as the SO
    // factor.
    Quaternion soInv = so;
    soInv.invert();
    Matrix m = translate(t);
    // mult appends its argument on the right, so the factor appended last, the shift by -c, is the
    // first to act on a point. Swapping two of these lines gives another matrix.
    m.mult(translate(c));
    m.mult(rotate(r));
    m.mult(rotate(so));
    m.mult(scale(s));
    m.mult(rotate(soInv));
    m.mult(translate(-c));
    return m;
}

struct ComponentCase
{
    const char* what;
    Vec3f       t;
    Quaternion  r;
    Vec3f       s;
    Quaternion  so;
    Vec3f       c;
};

// No commitChanges() runs in this test: the matrix is read straight after the setters and must
// equal the product that composed() builds on its own.
TEST(ComponentTransform, SettersRecomputeTheMatrixAtOnce)
{
    const Quaternion    none;
    const Quaternion    quarterZ(Vec3f(0.f, 0.f, 1.f), Pi / 2.f);
    const Quaternion    tilt(Vec3f(1.f, 1.f, 0.f), 0.3f);
    // The first rows single out parts of the product and the last mixes them all. In the
    // turned-axis row the scale of 2 ends up on y: SO^-1 takes (0, 1, 0) to (1, 0, 0), S makes it
    // (2, 0, 0), and SO turns that to (0, 2, 0).
    const ComponentCase cases[] = {
        {"identity", Vec3f(0.f, 0.f, 0.f), none, Vec3f(1.f, 1.f, 1.f), none, Vec3f(0.f, 0.f, 0.f)},
        {"translation", Vec3f(1.f, 2.f, 3.f), none, Vec3f(1.f, 1.f, 1.f), none, Vec3f(0.f, 0.f, 0.f)},
        {"rotation about a centre", Vec3f(0.f, 0.f, 0.f), quarterZ, Vec3f(1.f, 1.f, 1.f), none, Vec3f(1.f, 0.f, 0.f)},
        {"scale along a turned axis", Vec3f(0.f, 0.f, 0.f), none, Vec3f(2.f, 1.f, 1.f), quarterZ, Vec3f(0.f, 0.f, 0.f)},
        {"everything", Vec3f(-1.f, 0.5f, 4.f), tilt, Vec3f(2.f, 3.f, 0.5f), quarterZ, Vec3f(0.f, 1.f, -2.f)},
    };
    for(const ComponentCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ComponentTransformRecPtr ct = ComponentTransform::create();
        // A new transform starts as the identity, so whatever the final matrix holds came from the
        // five setters below.
        EXPECT_TRUE(nearMatrix(ct->getMatrix(), Matrix()));
        ct->setTranslation(c.t);
        ct->setRotation(c.r);
        ct->setScale(c.s);
        ct->setScaleOrientation(c.so);
        ct->setCenter(c.c);
        // The tolerance leaves room for float rounding along a chain of seven factors.
        EXPECT_TRUE(nearMatrix(ct->getMatrix(), composed(c.t, c.r, c.s, c.so, c.c), 1e-5f));
    }

    // A rotation of a quarter turn about z around (1, 0, 0) takes the origin to (1, -1, 0).
    ComponentTransformRecPtr ct = ComponentTransform::create();
    ct->setCenter(Vec3f(1.f, 0.f, 0.f));
    ct->setRotation(quarterZ);
    Pnt3f p(0.f, 0.f, 0.f);
    // Traced: minus the centre the origin is (-1, 0, 0), the quarter turn makes it (0, -1, 0), and
    // adding the centre back gives (1, -1, 0). The point is input and output at once, so this also
    // relies on mult accepting the same object for both.
    ct->getMatrix().mult(p, p);
    EXPECT_TRUE(OSGTest::near(p, Pnt3f(1.f, -1.f, 0.f)));
}

TEST(ComponentTransform, VolumesAndWorldMatricesFollowBeforeTheCommit)
{
    ComponentTransformRecPtr ct     = ComponentTransform::create();
    NodeRecPtr               parent = makeNode(ct);
    NodeRecPtr               box    = makeBox(Pnt3f(0.f, 0.f, 0.f));
    parent->addChild(box);
    // Reading the volume here makes the parent compute its box once, so the checks after the
    // setters would catch a stale one.
    expectBounds(parent->getVolume(), Pnt3f(-0.5f, -0.5f, -0.5f), Pnt3f(0.5f, 0.5f, 0.5f));

    ct->setTranslation(Vec3f(10.f, 0.f, 0.f));
    expectBounds(parent->getVolume(), Pnt3f(9.5f, -0.5f, -0.5f), Pnt3f(10.5f, 0.5f, 0.5f));
    EXPECT_TRUE(nearMatrix(box->getToWorld(), translate(Vec3f(10.f, 0.f, 0.f))));
    ct->setScale(Vec3f(2.f, 2.f, 2.f));
    // The scale acts before the translation: 0.5 grows to 1 around the box's own centre, which
    // stays at x = 10, hence 9 to 11 and not 19 to 21.
    expectBounds(parent->getVolume(), Pnt3f(9.f, -1.f, -1.f), Pnt3f(11.f, 1.f, 1.f));
}

TEST(ComponentTransform, EditsThroughReferencesAndFilesApplyAtTheCommit)
{
    ComponentTransformRecPtr ct = ComponentTransform::create();
    // The write goes through a reference, which the container can't notice; the matrix catches up
    // in commitChanges(), so it is read only after that.
    ct->editTranslation()       = Vec3f(0.f, 5.f, 0.f);
    commitChanges();
    EXPECT_TRUE(nearMatrix(ct->getMatrix(), translate(Vec3f(0.f, 5.f, 0.f))));

    // A copy read from binary data gets its matrix from the components.
    ct->setScale(Vec3f(3.f, 3.f, 3.f));
    MemoryBinaryDataHandler mem;
    // Only the component fields go into the buffer, not the matrix. The reader must work it out
    // itself, and has it right after copyFromBin, before the next commit.
    ct->copyToBin(mem, ComponentTransform::ComponentsMask);
    ComponentTransformRecPtr read = ComponentTransform::create();
    read->copyFromBin(mem, ComponentTransform::ComponentsMask);
    EXPECT_TRUE(nearMatrix(read->getMatrix(), ct->getMatrix()));
    commitChanges();
}

TEST(Switch, TheVolumeCountsOnlyTheShownChildren)
{
    SwitchRecPtr sw   = Switch::create();
    NodeRecPtr   top  = Node::create();
    NodeRecPtr   node = makeNode(sw);
    // The volume is read from a group above the switch, so each check also shows that a changed
    // choice invalidates the ancestors.
    top->setCore(Group::create().get());
    top->addChild(node);
    node->addChild(makeBox(Pnt3f(0.f, 0.f, 0.f)));
    node->addChild(makeBox(Pnt3f(10.f, 0.f, 0.f)));
    node->addChild(makeBox(Pnt3f(0.f, 10.f, 0.f)));

    EXPECT_EQ(sw->getChoice(), Switch::NONE);
    EXPECT_TRUE(top->getVolume().isEmpty());

    // ALL stands between two single choices, so the box has to grow and then shrink again. Its
    // bounds are the union of the three boxes: the one at x = 10 gives the upper x, the one at y =
    // 10 the upper y.
    struct
    {
        Int32 choice;
        Pnt3f min, max;
    } cases[] = {
        {0, Pnt3f(-0.5f, -0.5f, -0.5f), Pnt3f(0.5f, 0.5f, 0.5f)},
        {1, Pnt3f(9.5f, -0.5f, -0.5f), Pnt3f(10.5f, 0.5f, 0.5f)},
        {Switch::ALL, Pnt3f(-0.5f, -0.5f, -0.5f), Pnt3f(10.5f, 10.5f, 0.5f)},
        {2, Pnt3f(-0.5f, 9.5f, -0.5f), Pnt3f(0.5f, 10.5f, 0.5f)},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.choice);
        sw->setChoice(c.choice); // invalidates the volumes above at once
        expectBounds(top->getVolume(), c.min, c.max);
    }
    // The children have indices 0 to 2; a choice past them shows nothing, just as NONE does.
    sw->setChoice(3); // no such child
    EXPECT_TRUE(top->getVolume().isEmpty());
    sw->setChoice(Switch::NONE);
    EXPECT_TRUE(top->getVolume().isEmpty());
}

TEST(VisitSubTree, TheVolumeIncludesTheVisitedRootInPlace)
{
    // The visited root carries a transform of its own, which applies where it is visited.
    Matrix          shift = translate(Vec3f(0.f, 0.f, 5.f));
    TransformRecPtr xform = Transform::create();
    xform->setMatrix(shift);
    NodeRecPtr sceneParent = makeNode(Group::create().get());
    NodeRecPtr sceneRoot   = makeNode(xform);
    sceneParent->setCore(Transform::create().get());
    sceneParent->addChild(sceneRoot);
    sceneRoot->addChild(makeBox(Pnt3f(0.f, 0.f, 0.f)));

    VisitSubTreeRecPtr visit     = VisitSubTree::create();
    NodeRecPtr         visitNode = makeNode(visit);
    NodeRecPtr         pipeline  = makeNode(Group::create().get());
    pipeline->addChild(visitNode);
    // Without a subtree root the visit adds nothing to the volume.
    EXPECT_TRUE(pipeline->getVolume().isEmpty());

    // Taken before the link is set, so that the later comparison shows whether setSubTreeRoot
    // added a reference.
    const Int32 refs = sceneRoot->getRefCount();
    visit->setSubTreeRoot(sceneRoot);
    // The box spans -0.5 to 0.5 in z and the visited root's own shift adds 5, hence 4.5 to 5.5.
    expectBounds(pipeline->getVolume(), Pnt3f(-0.5f, -0.5f, 4.5f), Pnt3f(0.5f, 0.5f, 5.5f));
    // Visiting leaves the scene's links alone: the root keeps its parent and doesn't become a
    // child of the visiting node.
    EXPECT_EQ(sceneRoot->getParent(), sceneParent.get());
    EXPECT_EQ(visitNode->getNChildren(), 0u);
    EXPECT_EQ(sceneRoot->getRefCount(), refs); // visited, not held

    visit->setSubTreeRoot(nullptr);
    EXPECT_TRUE(pipeline->getVolume().isEmpty());
}

TEST(VisitSubTree, AVisitOfAnAncestorIsCountedOnce)
{
    NodeRecPtr         root  = makeNode(Group::create().get());
    VisitSubTreeRecPtr visit = VisitSubTree::create();
    root->addChild(makeBox(Pnt3f(1.f, 1.f, 1.f)));
    root->addChild(makeNode(visit));
    // This closes a loop: root holds the visiting node, which leads back to root.
    visit->setSubTreeRoot(root);

    // The capture must exist before the volume is asked for, since computing it is what meets the
    // loop and logs.
    OSGTest::SceneGraphLogCapture log;
    expectBounds(root->getVolume(), Pnt3f(0.5f, 0.5f, 0.5f), Pnt3f(1.5f, 1.5f, 1.5f));
    EXPECT_FALSE(log.pieces().empty());
    // The visit points at root without holding it, so the link is cut before root is released at
    // the end of the test.
    visit->setSubTreeRoot(nullptr);
}

TEST(VisitSubTree, TheTraversalMaskIsCombinedByMode)
{
    VisitSubTreeRecPtr visit = VisitSubTree::create();
    // The defaults, a full mask combined by And, leave an action's mask as it is.
    EXPECT_EQ(visit->getSubTreeTravMask(), 0xFFFFFFFFu);
    EXPECT_EQ(visit->getTravMaskMode(), UInt32(VisitSubTree::AndTravMask));
    // In bits, 0xC is 1100 and 0x6 is 0110: And gives 0100, Or gives 1110, and Replace returns the
    // own mask whatever the action has. An unknown mode such as 7 returns the action's mask: 0x6,
    // where And would give 0 and Or 0x7.
    struct
    {
        UInt32 mode, own, action, expected;
    } cases[] = {
        {VisitSubTree::AndTravMask, 0x0000000Cu, 0x00000006u, 0x00000004u},
        {VisitSubTree::OrTravMask, 0x0000000Cu, 0x00000006u, 0x0000000Eu},
        {VisitSubTree::ReplaceTravMask, 0x00000004u, 0x80000001u, 0x00000004u},
        {VisitSubTree::AndTravMask, 0xFFFFFFFFu, 0x80000000u, 0x80000000u},
        {7, 0x1u, 0x6u, 0x6u},
    };
    for(const auto& c : cases)
    {
        visit->setTravMaskMode(c.mode);
        visit->setSubTreeTravMask(c.own);
        EXPECT_EQ(visit->combineTravMask(c.action), c.expected) << c.mode;
    }
}

TEST(OverrideGroups, MaterialAndChunksAreHeld)
{
    MaterialGroupRecPtr  group    = MaterialGroup::create();
    SimpleMaterialRecPtr material = SimpleMaterial::create();
    EXPECT_EQ(group->getMaterial(), nullptr);
    group->setMaterial(material);
    EXPECT_EQ(group->getMaterial(), material.get());
    // One reference is the local pointer's, the other the group's.
    EXPECT_EQ(material->getRefCount(), 2);

    // The wireframe override: a polygon chunk drawing lines, added with slot -2,
    // replaces an earlier polygon chunk of the group.
    ChunkOverrideGroupRecPtr override = ChunkOverrideGroup::create();
    PolygonChunkRecPtr       first    = PolygonChunk::create();
    PolygonChunkRecPtr       lines    = PolygonChunk::create();
    lines->setFrontMode(GL_LINE);
    lines->setBackMode(GL_LINE);
    EXPECT_TRUE(override->addChunk(first));
    EXPECT_TRUE(override->addChunk(lines, State::AutoSlotReplace));
    ASSERT_EQ(override->getNChunks(), 1u);
    EXPECT_EQ(override->find(*PolygonChunk::getStaticClass()), lines.get());
    // Back to the local pointer alone: the replaced chunk was released by the group, not just
    // hidden behind the new one.
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_TRUE(override->subChunk(lines));
    EXPECT_EQ(override->getNChunks(), 0u);

    MaterialChunkOverrideGroupRecPtr clipGroup = MaterialChunkOverrideGroup::create();
    ChunkMaterialRecPtr              chunks    = ChunkMaterial::create();
    clipGroup->setMaterial(chunks);
    EXPECT_EQ(clipGroup->getMaterial(), chunks.get());
    // Being derived from ChunkOverrideGroup, it can carry chunks as well as a material.
    EXPECT_TRUE(clipGroup->getType().isDerivedFrom(ChunkOverrideGroup::getClassType()));
}

} // namespace
