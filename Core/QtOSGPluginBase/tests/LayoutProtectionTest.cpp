// The model's fixed layout nodes stay where the model finds them: every command that would delete,
// move, hide or rename one is refused with a log line and leaves the scene and the undo history as
// they are; commands that only give them masks or children still run.

#include "ModelTestSupport.h"

#include "LogCapture.h"
#include "NodeAddChild.h"
#include "NodeAddLight.h"
#include "NodeDeleteSubtree.h"
#include "NodeHide.h"
#include "NodeMoveToOrigin.h"
#include "NodeRename.h"
#include "NodeReparent.h"
#include "NodeSetTravMask.h"
#include "NodeShow.h"
#include "NodeTreeChecks.h"
#include "OSGDirectionalLight.h"
#include "OSGSimpleGeometry.h"

#include <QUndoStack>

#include <functional>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

class LayoutProtection : public ModelFixture
{
protected:
    std::vector<OSG::NodeRecPtr> layoutNodes()
    {
        return {model->getRootNode(),       model->getStagesNode(),  model->getRenderRootNode(),
                model->getAppearanceNode(), model->getToolsNode(),   model->getFileRootNode(),
                model->getSceneNode(),      model->getBeaconsNode(), MODCMD::camerasNode(*model),
                model->getPluginDataNode()};
    }
};

TEST_F(LayoutProtection, EveryLayoutNodeIsKnown)
{
    for (const OSG::NodeRecPtr& node : layoutNodes()) {
        ASSERT_TRUE(node);
        EXPECT_TRUE(MODCMD::isLayoutNode(*model, node)) << OSGU::getNodeName(node);
    }
    EXPECT_FALSE(MODCMD::isLayoutNode(*model, makeNamedGroup("SCENE", model->getSceneNode())));
    EXPECT_FALSE(MODCMD::isLayoutNode(*model, nullptr));
}

TEST_F(LayoutProtection, RequestsThatWouldBreakTheLayoutAreRefused)
{
    OSG::NodeRecPtr target = makeNamedGroup("target", model->getSceneNode());
    makeNamedGroup("model", model->getBeaconsNode())->setCore(OSG::makeBoxGeo(1, 1, 1, 1, 1, 1).get());
    struct Case
    {
        const char* what;
        std::function<bool(OSG::Node*)> request;
    };
    IOSGModel* m = model.get();
    const Case cases[] = {
        {"deleted", [&](OSG::Node* n) { return MODCMD::executeNodeDeleteSubtree(m, n->getParent(), n); }},
        {"moved", [&](OSG::Node* n) { return MODCMD::executeNodeReparent(m, target, {n}); }},
        {"moved", [&](OSG::Node* n) { return MODCMD::executeNodeAddChild(m, target, n); }},
        {"hidden", [&](OSG::Node* n) { return MODCMD::executeNodeHide(m, n); }},
        {"renamed", [&](OSG::Node* n) { return MODCMD::executeNodeRename(m, n, "other"); }},
        {"put below a light",
         [&](OSG::Node* n) {
             return MODCMD::executeNodeAddLight(m, n, "light", "DirectionalLight",
                                                OSG::DirectionalLightRecPtr(OSG::DirectionalLight::create()),
                                                makeNamedGroup("beacon"));
         }},
    };
    const std::string before = tree();
    for (const Case& c : cases) {
        for (const OSG::NodeRecPtr& node : layoutNodes()) {
            if (!node->getParent())
                continue; // ROOT: every one of these requests needs a parent anyway
            VyrTest::LogCapture log;
            EXPECT_FALSE(c.request(node)) << c.what << " " << OSGU::getNodeName(node);
            EXPECT_TRUE(log.contains("belongs to the model's fixed layout and cannot be " + std::string(c.what)))
                << OSGU::getNodeName(node);
        }
    }
    // Move to origin would put BEACONS (a group with a model below) under a new transform node.
    VyrTest::LogCapture log;
    EXPECT_FALSE(MODCMD::executeNodeMoveToOrigin(m, model->getBeaconsNode()));
    EXPECT_TRUE(log.contains("cannot be put below a transform node"));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(LayoutProtection, MasksAndChildrenOfLayoutNodesStillChange)
{
    OSG::NodeRecPtr child = makeNamedGroup("child");
    EXPECT_TRUE(MODCMD::executeNodeSetTravMask(model.get(), model->getSceneNode(), 0x2));
    EXPECT_TRUE(MODCMD::executeNodeShow(model.get(), model->getBeaconsNode()));
    EXPECT_TRUE(MODCMD::executeNodeAddChild(model.get(), model->getToolsNode(), child));
    EXPECT_EQ(model->getSceneNode()->getTravMask(), 0x2u);
    EXPECT_EQ(child->getParent(), model->getToolsNode());
    EXPECT_EQ(stack()->count(), 3);
}

// Undo of add-child and reparent never drops a node whose former parent has meanwhile come to lie
// below it (only possible when the tree was changed outside the undo history).
TEST_F(LayoutProtection, UndoThatCannotReturnANodeLeavesItInTheTree)
{
    OSG::Node* scene = model->getSceneNode();
    OSG::NodeRecPtr p = makeNamedGroup("p", scene), a = makeNamedGroup("a", p), b = makeNamedGroup("b", p);
    OSG::NodeRecPtr target = makeNamedGroup("target", scene);
    MODCMD::executeNodeAddChild(model.get(), target, a);
    MODCMD::executeNodeReparent(model.get(), target, {b});
    a->addChild(p); // p now lies below a, outside the commands
    VyrTest::LogCapture log;
    stack()->undo(); // reparent: b goes back to p, which is below a, which is in target: fine
    EXPECT_EQ(b->getParent(), p);
    stack()->undo(); // add-child: a's former parent p lies below a
    EXPECT_TRUE(log.contains("NodeAddChild::applyUndoChanges: The node's former parent now lies below it"));
    EXPECT_EQ(a->getParent(), target);
    EXPECT_EQ(target->getParent(), scene);
}

} // namespace
