// Moving a node so that its world bounding box is centred at the origin, and undoing it exactly.

#include "ModelTestSupport.h"

#include "LogCapture.h"
#include "NodeMoveToOrigin.h"
#include "OSGBoxVolume.h"
#include "OSGComponentTransform.h"
#include "OSGQuaternion.h"
#include "OSGSimpleGeometry.h"
#include "OSGTransform.h"

#include <QUndoStack>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

// A box from (1, 1, 1) to (3, 5, 7) in its own frame.
OSG::NodeRecPtr offCentreBox(const char* name, OSG::Node* parent)
{
    OSG::NodeRecPtr node = makeNamedGroup(name, parent);
    // makeBoxGeo centres the box, so 2 by 4 by 6 spans -1 to 1, -2 to 2 and -3 to 3. The
    // translation (2, 3, 4) of the node above makes that 1 to 3, 1 to 5 and 1 to 7, with its
    // centre at (2, 3, 4).
    node->setCore(OSG::makeBoxGeo(2, 4, 6, 1, 1, 1).get());
    OSG::NodeRecPtr shifted = makeNamedGroup("shift", parent);
    OSG::TransformRecPtr move = OSG::Transform::create();
    OSG::Matrix m;
    m.setTranslate(2, 3, 4);
    move->setMatrix(m);
    shifted->setCore(move);
    // The node moves from parent to below "shift", so the tests reach the transform through
    // getParent() of the returned node.
    shifted->addChild(node);
    return node;
}

OSG::Pnt3f worldCentre(OSG::Node* node)
{
    OSG::BoxVolume box;
    // The volume comes in world coordinates, with the transforms above the node applied; that is
    // the box the command has to centre.
    node->getWorldVolume(box);
    OSG::Pnt3f centre;
    box.getCenter(centre);
    return centre;
}

void expectAtOrigin(OSG::Node* node)
{
    const OSG::Pnt3f centre = worldCentre(node);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(centre[axis], 0.f, 1e-4f) << "axis " << axis;
}

class MoveToOrigin : public ModelFixture
{
protected:
    OSG::Node* scene() { return model->getSceneNode(); }
};

TEST_F(MoveToOrigin, AComponentTransformShiftsItsTranslationAndUndoRestoresIt)
{
    OSG::NodeRecPtr geometry = offCentreBox("box", scene());
    OSG::NodeRecPtr node = geometry->getParent();
    // The plain Transform of "shift" is replaced by a ComponentTransform with the same
    // translation, so the centre stays at (2, 3, 4).
    OSG::ComponentTransformRecPtr transform = OSG::ComponentTransform::create();
    transform->setTranslation(OSG::Vec3f(2, 3, 4));
    node->setCore(transform);
    ASSERT_TRUE(MODCMD::executeNodeMoveToOrigin(model.get(), node));
    EXPECT_EQ(transform->getTranslation(), OSG::Vec3f(0, 0, 0)); // minus the centre (2, 3, 4)
    expectAtOrigin(node);
    // Comparing the whole list checks the order of the two events and that no third one is sent.
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0, 2}));
    stack()->undo();
    EXPECT_EQ(transform->getTranslation(), OSG::Vec3f(2, 3, 4));
    // After the undo the command waits as the next redo step, so its text is read from there.
    EXPECT_EQ(stack()->redoText(), "Move Node to Origin");
}

TEST_F(MoveToOrigin, AMatrixTransformChangesOnlyItsTranslationColumn)
{
    OSG::NodeRecPtr geometry = offCentreBox("box", scene());
    auto* transform = static_cast<OSG::Transform*>(geometry->getParent()->getCore());
    OSG::Matrix rotated;
    // Rotation and scale fill the first three columns, so a command that rebuilt the matrix from a
    // translation alone would lose them.
    rotated.setTransform(OSG::Vec3f(2, 3, 4), OSG::Quaternion(OSG::Vec3f(0, 0, 1), 0.7f), OSG::Vec3f(2, 2, 2));
    transform->setMatrix(rotated);
    const std::string before = tree();
    MODCMD::executeNodeMoveToOrigin(model.get(), geometry->getParent());
    const OSG::Matrix moved = transform->getMatrix();
    // These columns are compared exactly, without a tolerance: taking the matrix apart and
    // composing it again would bring in rounding.
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(moved[column], rotated[column]);
    expectAtOrigin(geometry);
    stack()->undo();
    EXPECT_EQ(transform->getMatrix()[3], rotated[3]); // exactly, not up to rounding
    EXPECT_EQ(tree(), before);
}

TEST_F(MoveToOrigin, OtherNodesGetATransformNodeAboveThemMadeOnce)
{
    OSG::NodeRecPtr node = offCentreBox("box", scene());
    OSG::NodeRecPtr parent = node->getParent();
    // With "first" before the box and "last" behind it, an undo that only appended the box would
    // give another tree.
    parent->insertChild(0, makeNamedGroup("first"));
    makeNamedGroup("last", parent);
    const std::string before = tree();
    VyrTest::LogCapture log;
    ASSERT_TRUE(MODCMD::executeNodeMoveToOrigin(model.get(), node));
    EXPECT_TRUE(log.contains("Node core is not a transform. Will add transform above."));
    // The new transform is appended: the children were first, box, last and are now first, last,
    // inserted.
    OSG::NodeRecPtr inserted = parent->getChild(parent->getNChildren() - 1);
    EXPECT_EQ(node->getParent(), inserted);
    auto* component = dynamic_cast<OSG::ComponentTransform*>(inserted->getCore());
    ASSERT_TRUE(component);
    EXPECT_EQ(component->getTranslation(), OSG::Vec3f(-2, -3, -4));
    expectAtOrigin(node);
    const std::string after = tree();
    stack()->undo();
    EXPECT_EQ(tree(), before); // the node back between "first" and "last"
    // Later steps of the history may refer to the inserted node, so a redo must bring that one
    // back; a new node would leave them with one outside the tree.
    stack()->redo();
    EXPECT_EQ(tree(), after);
    EXPECT_EQ(node->getParent(), inserted); // the same inserted node
}

TEST_F(MoveToOrigin, RotatedAndScaledAncestorsStillBringTheBoxToTheOrigin)
{
    OSG::NodeRecPtr frame = makeNamedGroup("frame", scene());
    OSG::TransformRecPtr frameCore = OSG::Transform::create();
    OSG::Matrix m;
    // The frame turns the box and scales it unevenly, so the way to the origin must be converted
    // into the frame's own coordinates. Minus the world centre, used directly as the translation,
    // would miss it.
    m.setTransform(OSG::Vec3f(5, -1, 2), OSG::Quaternion(OSG::Vec3f(1, 1, 0), 1.1f), OSG::Vec3f(3, 0.5f, 2));
    frameCore->setMatrix(m);
    frame->setCore(frameCore);
    OSG::NodeRecPtr geometry = offCentreBox("box", frame);
    MODCMD::executeNodeMoveToOrigin(model.get(), geometry);
    expectAtOrigin(geometry);
}

TEST_F(MoveToOrigin, Refusals)
{
    VyrTest::LogCapture log;
    EXPECT_FALSE(MODCMD::executeNodeMoveToOrigin(model.get(), nullptr));
    EXPECT_TRUE(log.contains("Invalid node (node is NULL)."));
    EXPECT_FALSE(MODCMD::executeNodeMoveToOrigin(model.get(), OSG::Node::create()));
    EXPECT_TRUE(log.contains("Invalid node core (node core is NULL)."));
    // A group without geometry has an empty volume and so no centre to move.
    EXPECT_FALSE(MODCMD::executeNodeMoveToOrigin(model.get(), makeNamedGroup("empty", scene())));
    EXPECT_TRUE(log.contains("NodeMoveToOrigin::prepare: The subtree has no bounds; nothing to move."));
    OSG::NodeRecPtr loose = makeNamedGroup("loose");
    // The box gives this node bounds, so only the missing parent stops the move: there is nothing
    // to hang the new transform under.
    loose->setCore(OSG::makeBoxGeo(1, 1, 1, 1, 1, 1).get());
    EXPECT_FALSE(MODCMD::executeNodeMoveToOrigin(model.get(), loose));
    EXPECT_TRUE(log.contains("NodeMoveToOrigin::prepare: The node has no parent"));
    // None of the four refused commands may leave a step in the history.
    EXPECT_EQ(stack()->count(), 0);
}

} // namespace
