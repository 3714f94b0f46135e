// Putting a light above a node, editing a light and creating a camera, with exact undo.

#include "ModelTestSupport.h"

#include "CameraCreate.h"
#include "LightEdit.h"
#include "LogCapture.h"
#include "NodeAddLight.h"
#include "NodeTreeChecks.h"
#include "OSGDirectionalLight.h"
#include "OSGOrthographicCamera.h"
#include "OSGPerspectiveCamera.h"
#include "OSGPointLight.h"

#include <QUndoStack>

#include <functional>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

// Handing the core back as a LightRecPtr lets tests pass it on as any kind of light. The type
// string goes to the commands separately, so it does not follow from the core made here.
OSG::LightRecPtr newLight()
{
    return OSG::DirectionalLightRecPtr(OSG::DirectionalLight::create());
}

// The base fixture has already built the model when this constructor runs, so the groups can hang
// under SCENE at once. parent starts with the children first, second, and the tests below read
// positions off that order.
class LightCameraCommands : public ModelFixture
{
protected:
    LightCameraCommands()
    {
        parent = makeNamedGroup("parent", model->getSceneNode());
        first = makeNamedGroup("first", parent);
        second = makeNamedGroup("second", parent);
        // Drops what the setup recorded, so that kinds() in a test lists only the events of the
        // command under test.
        eventLog.clear();
    }
    bool addLight(OSG::Node* node, const char* name, OSG::LightRecPtr core, OSG::NodeRecPtr beacon)
    {
        return MODCMD::executeNodeAddLight(model.get(), node, name, "DirectionalLight", core, beacon);
    }
    OSG::NodeRecPtr parent, first, second;
};

// The light node is appended to the parent instead of taking the node's old place: [first, second]
// becomes [second, sun], with first below sun. Undo therefore can't simply append first again; it
// has to put it back at index 0, which the comparison of tree() before and after checks.
TEST_F(LightCameraCommands, AddLightPutsTheLightAboveTheNodeAndUndoRestoresTheOrder)
{
    const std::string before = tree();
    OSG::LightRecPtr core = newLight();
    OSG::NodeRecPtr beacon = makeNamedGroup("beacon");
    ASSERT_TRUE(addLight(first, "sun", core, beacon));
    ASSERT_EQ(parent->getNChildren(), 2u);
    EXPECT_EQ(parent->getChild(0), second);
    OSG::NodeRecPtr lightNode = parent->getChild(1);
    EXPECT_EQ(lightNode->getCore(), core);
    EXPECT_EQ(OSGU::getNodeName(lightNode), "sun");
    ASSERT_EQ(lightNode->getNChildren(), 1u);
    EXPECT_EQ(lightNode->getChild(0), first);
    EXPECT_EQ(core->getBeacon(), beacon);
    EXPECT_EQ(beacon->getParent(), model->getBeaconsNode());
    // The whole vector is compared, so an extra event, a missing one or another order fails the
    // test.
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0, 2}));
    const std::string after = tree();

    stack()->undo();
    EXPECT_EQ(tree(), before); // first is the first child again
    EXPECT_EQ(beacon->getParent(), nullptr);
    stack()->redo();
    EXPECT_EQ(tree(), after);
    // lightNode is a counted pointer and keeps the node alive through the undo, so this compares
    // with the real first node and not with a new one of the same name.
    EXPECT_EQ(parent->getChild(1), lightNode); // the same light node
}

// Each light goes directly above the node, so the second one slips in between: parent, outer,
// inner, first. The undo steps run in reverse, and the first of them must hand first back to
// outer, not to parent.
TEST_F(LightCameraCommands, TwoLightsAboveOneNodeUndoToTheTreeAsItWas)
{
    const std::string before = tree();
    addLight(first, "outer", newLight(), makeNamedGroup("b1"));
    addLight(first, "inner", newLight(), makeNamedGroup("b2"));
    OSG::Node* innerLight = first->getParent();
    EXPECT_EQ(OSGU::getNodeName(innerLight), "inner");
    EXPECT_EQ(OSGU::getNodeName(innerLight->getParent()), "outer");
    stack()->undo();
    stack()->undo();
    EXPECT_EQ(tree(), before);
}

// Four requests each lack one thing: the node, its parent, the core, the beacon. One capture spans
// them all, which works because each message is different. A refused command must neither enter
// the undo history nor have moved first.
TEST_F(LightCameraCommands, AddLightRefusals)
{
    VyrTest::LogCapture log;
    EXPECT_FALSE(addLight(nullptr, "l", newLight(), makeNamedGroup("b")));
    EXPECT_TRUE(log.contains("NodeAddLight:applyRedoChanges: Selected Node hasn't been set!"));
    EXPECT_FALSE(addLight(makeNamedGroup("loose"), "l", newLight(), makeNamedGroup("b")));
    EXPECT_TRUE(log.contains("The selected node has no parent"));
    EXPECT_FALSE(addLight(first, "l", nullptr, makeNamedGroup("b")));
    EXPECT_TRUE(log.contains("NodeAddLight::applyRedoChanges: Creating lightNode/Core failed."));
    EXPECT_FALSE(addLight(first, "l", newLight(), nullptr));
    EXPECT_TRUE(log.contains("NodeAddLight::applyRedoChanges: Error in lightBeacon or beaconGroup."));
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(first->getParent(), parent);
}

// Adds a light that is already in place: lightNode is the third child of parent and its beacon is
// the first child of BEACONS.
class LightEditing : public LightCameraCommands
{
protected:
    LightEditing()
    {
        oldBeacon = makeNamedGroup("oldBeacon", model->getBeaconsNode());
        // A second beacon behind oldBeacon makes its position visible: an undo that appended
        // oldBeacon at the end would give another tree.
        makeNamedGroup("otherBeacon", model->getBeaconsNode());
        oldCore = newLight();
        oldCore->setBeacon(oldBeacon);
        lightNode = OSG::Node::create();
        lightNode->setCore(oldCore);
        OSG::setName(lightNode, "lamp");
        parent->addChild(lightNode);
    }
    bool edit(const char* name, OSG::LightRecPtr core, OSG::NodeRecPtr beacon)
    {
        return MODCMD::executeLightEdit(model.get(), name, "PointLight", lightNode, core, beacon);
    }
    // Counted pointers, because an edit takes the old beacon out of the tree and the old core off
    // the node while the tests go on comparing with them.
    OSG::NodeRecPtr oldBeacon, lightNode;
    OSG::LightRecPtr oldCore;
};

// Two edits in a row show that each remembers the state it found: the first undo must lead back to
// the core of "lamp 1", and only the second to oldCore. The node itself stays; its core, name and
// beacon are exchanged.
TEST_F(LightEditing, EditReplacesCoreNameAndBeaconAndUndoGivesThemBack)
{
    const std::string before = tree();
    // These locals hide the fixture's nodes of the same names; in this test first and second are
    // light cores.
    OSG::LightRecPtr first = OSG::PointLightRecPtr(OSG::PointLight::create());
    OSG::LightRecPtr second = newLight();
    OSG::NodeRecPtr b1 = makeNamedGroup("b1"), b2 = makeNamedGroup("b2");
    ASSERT_TRUE(edit("lamp 1", first, b1));
    EXPECT_EQ(lightNode->getCore(), first);
    EXPECT_EQ(OSGU::getNodeName(lightNode), "lamp 1");
    EXPECT_EQ(first->getBeacon(), b1);
    EXPECT_EQ(oldBeacon->getParent(), nullptr);
    EXPECT_EQ(b1->getParent(), model->getBeaconsNode());
    ASSERT_TRUE(edit("lamp 2", second, b2));
    const std::string after = tree();
    stack()->undo();
    EXPECT_EQ(lightNode->getCore(), first);
    stack()->undo();
    EXPECT_EQ(tree(), before); // the old beacon back in its place among BEACONS' children
    EXPECT_EQ(lightNode->getCore(), oldCore);
    stack()->redo();
    stack()->redo();
    EXPECT_EQ(tree(), after);
}

// Having no name differs from having an empty one. Undo has to remove the name again, so that
// getName gives nullptr.
TEST_F(LightEditing, AnUnnamedLightUndoesToNoName)
{
    OSG::clearName(lightNode);
    ASSERT_TRUE(edit("named", newLight(), makeNamedGroup("b")));
    EXPECT_EQ(OSGU::getNodeName(lightNode), "named");
    stack()->undo();
    EXPECT_EQ(OSG::getName(lightNode), nullptr);
}

// An edit takes the old beacon out of the tree only if it hangs under BEACONS, as oldBeacon does
// in the test above. A beacon elsewhere may be an ordinary part of the scene, so it keeps its
// parent.
TEST_F(LightEditing, ABeaconOutsideBeaconsStaysWhereItIs)
{
    OSG::NodeRecPtr elsewhere = makeNamedGroup("elsewhere", parent);
    oldCore->setBeacon(elsewhere);
    const std::string before = tree();
    edit("lamp", newLight(), makeNamedGroup("b"));
    EXPECT_EQ(elsewhere->getParent(), parent);
    stack()->undo();
    EXPECT_EQ(tree(), before);
}

// The node first carries a plain group core, so there is no light to edit. The other two calls
// leave out the core and then the beacon, and share one message, hence the count of 2.
TEST_F(LightEditing, EditRefusesNodesWithoutLightsAndMissingParts)
{
    VyrTest::LogCapture log;
    EXPECT_FALSE(MODCMD::executeLightEdit(model.get(), "x", "PointLight", first, newLight(), makeNamedGroup("b")));
    EXPECT_TRUE(log.contains("LightEdit::prepare: The node carries no light; nothing edited."));
    EXPECT_FALSE(edit("x", nullptr, makeNamedGroup("b")));
    EXPECT_FALSE(edit("x", newLight(), nullptr));
    EXPECT_EQ(log.count("LightEdit::prepare: The new light core or beacon is missing"), 2u);
    EXPECT_EQ(stack()->count(), 0);
}

// Beacons handed over that already hang somewhere, as plug-ins may hand them: each goes under BEACONS
// and comes back to its former place on undo, whichever node it is to the light's node.
TEST_F(LightEditing, BeaconsFromTheSceneGoBackToTheirPlacesOnUndo)
{
    OSG::NodeRecPtr elsewhere = makeNamedGroup("elsewhere", model->getSceneNode());
    // Gives elsewhere a following sibling, so that putting it back at the end of SCENE's children
    // would show up as a different order.
    makeNamedGroup("after", model->getSceneNode());
    // The beacons are functions because they are looked up when their turn comes: getChild(1) has
    // to be read from the tree as it stands then. The names describe the add-light case; for the
    // edit, first is only a sibling of lightNode.
    const struct
    {
        const char* name;
        std::function<OSG::NodeRecPtr()> beacon;
    } beacons[] = {
        {"a node elsewhere", [&] { return elsewhere; }},
        {"a sibling of the node", [&] { return second; }},
        {"the node's parent", [&] { return parent; }},
        {"the node itself", [&] { return first; }},
        {"another beacon under BEACONS", [&] { return model->getBeaconsNode()->getChild(1); }},
        {"the light's own old beacon", [&] { return oldBeacon; }},
    };
    const struct
    {
        const char* name;
        std::function<bool(OSG::NodeRecPtr)> run;
    } commands[] = {
        {"add light", [&](OSG::NodeRecPtr b) { return addLight(first, "sun", newLight(), b); }},
        {"edit light", [&](OSG::NodeRecPtr b) { return edit("lamp 2", newLight(), b); }},
    };
    for (const auto& command : commands)
        for (const auto& beacon : beacons) {
            SCOPED_TRACE(std::string(command.name) + " with " + beacon.name);
            // Taken anew for each pair, so a pair is measured against the tree it started from.
            const std::string before = tree();
            OSG::NodeRecPtr node = beacon.beacon();
            ASSERT_TRUE(command.run(node));
            // This holds for the awkward pairs too. With first as both node and beacon, it ends
            // under BEACONS and not below its new light; with parent, the whole branch including
            // the light moves there.
            EXPECT_EQ(node->getParent(), model->getBeaconsNode());
            EXPECT_TRUE(undoesAndRedoes(before, tree()));
        }
}

// SCENE is the parent of BEACONS, so hanging it there would close a loop in the tree. Five layout
// nodes tried with two commands give the 10 refusals counted below.
TEST_F(LightEditing, LayoutNodesAndAncestorsOfBeaconsAreNoBeacons)
{
    const std::string before = tree();
    VyrTest::LogCapture log;
    for (OSG::NodeRecPtr layout : {model->getSceneNode(), model->getBeaconsNode(), model->getPluginDataNode(),
                                   MODCMD::camerasNode(*model), model->getRootNode()}) {
        EXPECT_FALSE(addLight(first, "sun", newLight(), layout)) << OSGU::getNodeName(layout);
        EXPECT_FALSE(edit("lamp 2", newLight(), layout)) << OSGU::getNodeName(layout);
    }
    EXPECT_EQ(log.count("belongs to the model's fixed layout and cannot be moved"), 10u);
    // A light node of the layout is not renamed by an edit either.
    OSG::NodeRecPtr layoutLight = model->getPluginDataNode();
    // Holds the group core while a light takes its place, so that it can be put back before the
    // trees are compared.
    OSG::NodeCoreRecPtr group = layoutLight->getCore();
    // Without a light core the edit could be refused just because the node carries no light, and
    // the layout rule would go untested.
    layoutLight->setCore(newLight());
    EXPECT_FALSE(
        MODCMD::executeLightEdit(model.get(), "x", "PointLight", layoutLight, newLight(), makeNamedGroup("b")));
    EXPECT_TRUE(log.contains("LightEdit::prepare: \"PLUGIN_DATA\" belongs to the model's fixed layout"));
    layoutLight->setCore(group);
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(LightCameraCommands, CameraCreateHangsANamedBeaconUnderCameras)
{
    struct Case
    {
        OSG::UInt32 type;
        bool orthographic;
    };
    // Type 1 gives an orthographic camera, type 0 a perspective one, and 7 shows that an unlisted
    // type falls back to perspective.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{7, false}}) {
        // The pointer is still read after execution. That works because the undo stack owns the
        // command and keeps it through undo and redo; the ASSERT on executeCommand ends the test
        // before a refused command could be read.
        auto* command = new MODCMD::CameraCreate;
        command->setNode(model->getRootNode());
        command->setName("cam");
        command->setType(c.type);
        // All values are set whatever the type, and the checks below read those that the camera
        // made has. They are exact in binary, so comparing floats with EXPECT_EQ holds.
        command->setNear(0.5f);
        command->setFar(50.f);
        command->setAspect(2.f);
        command->setFov(0.5f);
        command->setHorizontalSize(10.f);
        command->setVerticalSize(20.f);
        VyrTest::LogCapture log;
        ASSERT_TRUE(model->executeCommand(command));
        // This library does not register the attachment type; the stage library does.
        EXPECT_TRUE(log.contains("The camera attachment type is not registered"));
        OSG::NodeRecPtr beacon = command->getBeacon();
        OSG::CameraRecPtr camera = command->getCamera();
        EXPECT_EQ(beacon->getParent(), MODCMD::camerasNode(*model));
        EXPECT_EQ(OSGU::getNodeName(beacon), "cam");
        EXPECT_EQ(camera->getBeacon(), beacon);
        EXPECT_EQ(camera->getNear(), 0.5f);
        EXPECT_EQ(camera->getFar(), 50.f);
        if (c.orthographic) {
            auto* ortho = dynamic_cast<OSG::OrthographicCamera*>(camera.get());
            ASSERT_TRUE(ortho);
            EXPECT_EQ(ortho->getHorizontalSize(), 10.f);
            EXPECT_EQ(ortho->getVerticalSize(), 20.f);
            EXPECT_EQ(ortho->getAspect(), 2.f);
        } else {
            auto* perspective = dynamic_cast<OSG::PerspectiveCamera*>(camera.get());
            ASSERT_TRUE(perspective);
            EXPECT_EQ(perspective->getFov(), 0.5f);
            EXPECT_EQ(perspective->getAspect(), 2.f);
        }
        stack()->undo();
        EXPECT_EQ(beacon->getParent(), nullptr);
        // Leaves the camera in place, so the next pass adds another step behind this one.
        stack()->redo();
        EXPECT_EQ(beacon->getParent(), MODCMD::camerasNode(*model));
        EXPECT_EQ(command->getBeacon(), beacon); // made once
    }
    EXPECT_EQ(stack()->undoText(), "Create camera");
}

} // namespace
