// Finding or inserting the transform node above a node, undoably on the model.

#include "OSGUTransformNodeHelpers.h"
#include "OSGUTransformNodeInsertion.h"

#include "EventSystem.h"
#include "GeometryTestUtil.h"
#include "OSGGroup.h"
#include "OSGModel.h"
#include "OSGName.h"
#include "OSGSwitch.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using OSGUTest::nodeWith;

// Flattens a subtree into nested names, so that one string comparison catches a changed name,
// parent or child order. A node S with the single child N gives "S(N() )". The node must not be
// null.
std::string shape(OSG::Node* node)
{
    std::ostringstream out;
    out << OSG::getName(node) << '(';
    for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
        out << shape(node->getChild(i)) << ' ';
    out << ')';
    return out.str();
}

class TransformNodeHelpers : public ::testing::Test
{
protected:
    EventSystem events;
    // Declared after the event system whose address it is given, so the model is destroyed first.
    std::shared_ptr<IOSGModel> model = OSGModel::create(nullptr, &events, "transform", boost::uuids::uuid{});
};

TEST_F(TransformNodeHelpers, TransformCores)
{
    OSG::NodeRecPtr moved = nodeWith(OSG::Transform::create(), nullptr, "moved");
    EXPECT_EQ(OSGU::getTransformCore(moved), moved->getCore());
    EXPECT_EQ(OSGU::getTransformCore(nodeWith(OSG::Group::create(), nullptr, "g")), nullptr);
    EXPECT_EQ(OSGU::getTransformCore(nullptr), nullptr);
    EXPECT_EQ(OSGU::findOrInsertTransformNode(moved, model.get()), moved.get());
    EXPECT_EQ(OSGU::findOrInsertTransformNode(nodeWith(OSG::Group::create(), nullptr, "loose"), model.get()), nullptr);
    EXPECT_EQ(OSGU::findOrInsertTransformNode(nullptr, model.get()), nullptr);
    // A layout node stays where the model finds it: nothing is inserted above BEACONS.
    EXPECT_EQ(OSGU::findOrInsertTransformNode(model->getBeaconsNode(), model.get()), nullptr);
    // The calls above either found a transform or refused, so no command reached the stack.
    EXPECT_EQ(model->getUndoStack()->count(), 0);
}

// The climb from N passes the switch S and ends at T, whose only child is S, so T itself is
// returned and no command runs.
TEST_F(TransformNodeHelpers, AParentTransformWithOneChildIsUsed)
{
    OSG::NodeRecPtr transform = nodeWith(OSG::Transform::create(), model->getSceneNode(), "T");
    OSG::NodeRecPtr choice = nodeWith(OSG::Switch::create(), transform, "S");
    OSG::NodeRecPtr node = nodeWith(OSG::Group::create(), choice, "N");
    EXPECT_EQ(OSGU::findOrInsertTransformNode(node, model.get()), transform.get());
    EXPECT_EQ(model->getUndoStack()->count(), 0);
}

// The sibling gives T two children, so T is not reused: moving it would move the sibling as well.
TEST_F(TransformNodeHelpers, OtherwiseOneIsInsertedUndoably)
{
    OSG::NodeRecPtr transform = nodeWith(OSG::Transform::create(), model->getSceneNode(), "T");
    OSG::NodeRecPtr sibling = nodeWith(OSG::Group::create(), transform, "sibling");
    OSG::NodeRecPtr choice = nodeWith(OSG::Switch::create(), transform, "S");
    OSG::NodeRecPtr node = nodeWith(OSG::Group::create(), choice, "N");
    const std::string before = shape(model->getRootNode());

    OSG::Node* inserted = OSGU::findOrInsertTransformNode(node, model.get());
    ASSERT_TRUE(inserted);
    EXPECT_TRUE(dynamic_cast<OSG::Transform*>(inserted->getCore()));
    // The chain is now T, inserted, S, N, with the new transform above the switch rather than
    // between S and N.
    EXPECT_EQ(inserted->getParent(), transform.get());
    EXPECT_EQ(choice->getParent(), inserted);
    EXPECT_EQ(node->getParent(), choice.get());
    EXPECT_EQ(model->getUndoStack()->count(), 2);

    // Undo runs backwards: the first returns S to T, the second removes the emptied transform. The
    // equal string also shows S in its old place after the sibling.
    model->getUndoStack()->undo();
    model->getUndoStack()->undo();
    EXPECT_EQ(shape(model->getRootNode()), before);
}

} // namespace
