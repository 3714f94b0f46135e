// The wireframe toggle on the APPEARANCE node, the selection command and saving a subtree.

#include "ModelTestSupport.h"

#include "LogCapture.h"
#include "NodeSaveSubtree.h"
#include "NodeShow.h"
#include "OSGChunkOverrideGroup.h"
#include "OSGPolygonChunk.h"
#include "RenderToggleWireframe.h"
#include "SelectedNodesSet.h"

#include <QUndoStack>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

// Covers three commands that treat the undo history differently. The wireframe toggle swaps the
// core of the appearance node and its undo puts the former core back, so the tests compare core
// pointers. The selection command adds one step per call, and saving a subtree adds none whether
// it succeeds or fails. The save test reads the paths and the node from the test writer plug-in.
class WireframeSelectionSave : public ModelFixture
{
protected:
    bool wireframe(bool on)
    {
        auto* command = new MODCMD::RenderToggleWireframe;
        command->setWireframe(on);
        return model->executeCommand(command);
    }
    OSG::NodeCore* appearanceCore() { return model->getAppearanceNode()->getCore(); }
};

TEST_F(WireframeSelectionSave, WireframeDrawsLinesAndUndoGivesBackTheSameCore)
{
    // The toggle replaces the node's core, so a counted pointer keeps the old one valid for the
    // comparison at the end.
    OSG::NodeCoreRecPtr original = appearanceCore();
    ASSERT_TRUE(wireframe(true));
    auto* overrideGroup = dynamic_cast<OSG::ChunkOverrideGroup*>(appearanceCore());
    ASSERT_TRUE(overrideGroup);
    ASSERT_EQ(overrideGroup->getMFChunks()->size(), 1u);
    auto* polygon = dynamic_cast<OSG::PolygonChunk*>(overrideGroup->getChunks(0));
    ASSERT_TRUE(polygon);
    EXPECT_EQ(polygon->getFrontMode(), GLenum(GL_LINE));
    EXPECT_EQ(polygon->getBackMode(), GLenum(GL_LINE));
    OSG::NodeCoreRecPtr firstOverride = appearanceCore();
    ASSERT_TRUE(wireframe(true)); // twice: the second backs up the first's override group
    ASSERT_TRUE(wireframe(false));
    // Switching off installs a new plain Group core; the original one returns only through undo.
    EXPECT_EQ(appearanceCore()->getType().getName(), "Group");
    EXPECT_NE(appearanceCore(), original);
    // Three steps are on the stack. These two undos take back the switch-off and the second
    // switch-on, which leaves the first override group; the third undo then reaches the original
    // core.
    stack()->undo();
    stack()->undo();
    EXPECT_EQ(appearanceCore(), firstOverride);
    stack()->undo();
    EXPECT_EQ(appearanceCore(), original.get());
    EXPECT_EQ(stack()->redoText(), "Toggle Wireframe Rendering");
}

TEST_F(WireframeSelectionSave, WireframeUndoWithoutBackupChangesNothing)
{
    MODCMD::RenderToggleWireframe command; // never given a model: the redo stops before the backup
    VyrTest::LogCapture log;
    // Called directly and not through a model, so the undo runs although the redo stopped early
    // and left no core to put back.
    command.redo();
    command.undo();
    EXPECT_TRUE(log.contains("RenderToggleWireframe::applyRedoChanges: Invalid model. Aborting."));
    EXPECT_TRUE(log.contains("RenderToggleWireframe::applyUndoChanges: No backed-up core"));
}

TEST_F(WireframeSelectionSave, SelectionIsOneUndoStepAndPostsKindTwoAlone)
{
    OSG::NodeRecPtr a = makeNamedGroup("a", model->getSceneNode()), b = makeNamedGroup("b", model->getSceneNode());
    SetOfNodes first, second;
    first.insert(a);
    second.insert(b);
    second.insert(a);
    // The selection goes from empty to {a}, then {a, b}, then empty again. The undos below pass
    // through the same states backwards, with sizes 2, 1 and 0.
    MODCMD::executeSelectedNodesSet(model.get(), first);
    MODCMD::executeSelectedNodesSet(model.get(), second);
    MODCMD::executeSelectedNodesSet(model.get(), SetOfNodes());
    EXPECT_TRUE(model->getSelectedNodes().empty());
    // One event of kind 2 per command, with no other kind in between.
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{2, 2, 2}));
    stack()->undo();
    EXPECT_EQ(model->getSelectedNodes().size(), 2u);
    stack()->undo();
    EXPECT_EQ(model->getSelectedNodes().size(), 1u);
    EXPECT_NE(model->getSelectedNodes().find(a), model->getSelectedNodes().end());
    stack()->undo();
    EXPECT_TRUE(model->getSelectedNodes().empty());
    EXPECT_EQ(stack()->redoText(), "Set Selected Nodes");
}

TEST_F(WireframeSelectionSave, SavingASubtreeKeepsTheHistoryAndReportsFailures)
{
    OSG::NodeRecPtr part = makeNamedGroup("part", model->getSceneNode());
    // Puts one step on the stack, so that the counts below can show whether a save clears the
    // history or adds to it.
    MODCMD::executeNodeShow(model.get(), part);
    {
        VyrTest::LogCapture log;
        // The upper-case suffix must still find the writer for *.out, and the path must reach the
        // writer with its case unchanged.
        EXPECT_TRUE(MODCMD::executeNodeSaveSubtree(model.get(), part, "/data/Part.OUT"));
        EXPECT_TRUE(log.contains("Found writer plugIn for extension(s) Writer (*.out)"));
    }
    EXPECT_EQ(writer()->calls(), (std::vector<std::string>{"/data/Part.OUT"}));
    EXPECT_EQ(writer()->lastWritten(), part);
    EXPECT_EQ(stack()->count(), 1); // the history is kept

    VyrTest::LogCapture log;
    EXPECT_FALSE(MODCMD::executeNodeSaveSubtree(model.get(), part, "/data/part.nope"));
    EXPECT_TRUE(log.contains("NodeSaveSubtree::applyRedoChanges: No writer plug-in for the suffix \"nope\""));
    // From here on the writer answers false without throwing, so the failure has to be noticed
    // from the return value.
    writer()->setWriteResult(false);
    EXPECT_FALSE(MODCMD::executeNodeSaveSubtree(model.get(), part, "/data/part.out"));
    EXPECT_TRUE(log.contains("NodeSaveSubtree::applyRedoChanges: Saving /data/part.out failed."));
    EXPECT_FALSE(MODCMD::executeNodeSaveSubtree(model.get(), nullptr, "/data/part.out"));
    // Still the step from showing the node: one successful save and three refused or failed ones
    // have added nothing.
    EXPECT_EQ(stack()->count(), 1);
}

} // namespace
