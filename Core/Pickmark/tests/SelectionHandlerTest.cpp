// The selection action handler without a render view: actions it declines, the walks through the
// model's selection as commands, and a released model.

#include "PickmarkTestSupport.h"

#include "LogCapture.h"
#include "SelectionActionHandler.h"

#include <gtest/gtest.h>

namespace {

using namespace PickmarkTest;
using Handler = HI::SelectionActionHandler;

class SelectionHandler : public ::testing::Test
{
protected:
    SelectionHandler()
    {
        a = geometry("a");
        b = geometry("b");
        c = geometry("c");
        m.model->getSceneNode()->addChild(a);
        m.model->getSceneNode()->addChild(group("bc", {b, c}));
    }

    VyrTest::LogCapture log;
    ModelOnItsOwn m;
    Handler handler{"Selection", nullptr, m.model};
    OSG::NodeRecPtr a, b, c;
};

TEST_F(SelectionHandler, UnknownIdsChangeNothing)
{
    m.model->setSelectedNodes(setOf({a}));
    for (int id : {-1, 4, 5, 6, 7, 8, 9, 12, 100})
        EXPECT_FALSE(handler.handleAction(id, 10, 10, nullptr)) << id;
    EXPECT_EQ(m.stack().count(), 0);
    EXPECT_EQ(m.selection().size(), 1u);
}

// Without a viewer there is no camera to cast the ray from: the pick leaves the selection alone.
TEST_F(SelectionHandler, PickWithoutAViewerChangesNothing)
{
    m.model->setSelectedNodes(setOf({a}));
    for (int id : {0, 1, 2, 3})
        EXPECT_FALSE(handler.handleAction(id, 10, 10, nullptr)) << id;
    EXPECT_EQ(m.stack().count(), 0);
    EXPECT_EQ(m.selection().size(), 1u);
}

TEST_F(SelectionHandler, WalksAreOneCommandEach)
{
    m.model->setSelectedNodes(setOf({a}));
    EXPECT_TRUE(handler.handleAction(Handler::TraverseSelectionToNextGeoNode, 0, 0, nullptr));
    EXPECT_EQ(m.stack().count(), 1);
    EXPECT_EQ(m.stack().text(0), "Set Selected Nodes");
    EXPECT_EQ(OSG::getName(m.selection().begin()->get()), std::string("bc"));
    EXPECT_EQ(m.log.kinds, (std::vector<unsigned>{2}));

    EXPECT_TRUE(handler.handleAction(Handler::TraverseSelectionToNextGeoNode, 0, 0, nullptr));
    EXPECT_EQ(m.selection().begin()->get(), b.get());
    EXPECT_TRUE(handler.handleAction(Handler::TraverseSelectionToPrevGeoNode, 0, 0, nullptr));
    EXPECT_EQ(OSG::getName(m.selection().begin()->get()), std::string("bc"));
    EXPECT_EQ(m.stack().count(), 3);

    m.stack().undo();
    EXPECT_EQ(m.selection().begin()->get(), b.get());
}

// The walk runs its command even when every node stays where it is; two nodes that reach the same
// one leave it selected once.
TEST_F(SelectionHandler, WalksMergeAndAlwaysRunTheirCommand)
{
    m.model->setSelectedNodes(setOf({b, c}));
    EXPECT_TRUE(handler.handleAction(Handler::TraverseSelectionToNextGeoNode, 0, 0, nullptr));
    ASSERT_EQ(m.selection().size(), 1u);
    EXPECT_EQ(m.selection().begin()->get(), c.get());
    EXPECT_EQ(m.stack().count(), 1);
    EXPECT_TRUE(handler.handleAction(Handler::TraverseSelectionToNextGeoNode, 0, 0, nullptr));
    EXPECT_EQ(m.selection().begin()->get(), c.get());
    EXPECT_EQ(m.stack().count(), 2);
}

TEST_F(SelectionHandler, WalkOfAnEmptySelectionChangesNothing)
{
    EXPECT_FALSE(handler.handleAction(Handler::TraverseSelectionToNextGeoNode, 0, 0, nullptr));
    EXPECT_FALSE(handler.handleAction(Handler::TraverseSelectionToPrevGeoNode, 0, 0, nullptr));
    EXPECT_EQ(m.stack().count(), 0);
    EXPECT_TRUE(m.log.kinds.empty());
}

TEST_F(SelectionHandler, ReleasedModelDeclinesEveryAction)
{
    m.model->setSelectedNodes(setOf({a}));
    EXPECT_EQ(handler.getModel(), m.model);
    handler.setModel(nullptr);
    EXPECT_EQ(handler.getModel(), nullptr);
    for (int id : {0, 1, 2, 3, 10, 11})
        EXPECT_FALSE(handler.handleAction(id, 0, 0, nullptr)) << id;
    EXPECT_EQ(m.stack().count(), 0);
    EXPECT_EQ(handler.getName(), "Selection");
}

} // namespace
