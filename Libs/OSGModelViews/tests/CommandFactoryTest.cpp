// The command factory's requests: the selection read on every call, refusals of the wrong number of
// nodes, what the dialogs' values become, undo granularity, and the messages, all through a model
// with the test writer plug-in and dialogs that answer as the test says.

#include "CommandFactory.h"

#include "CameraCreate.h"
#include "FakeDialogs.h"
#include "LogCapture.h"
#include "ModelTestSupport.h"
#include "NodeTreeChecks.h"
#include "OSGCamerasAttachment.h"
#include "OSGDirectionalLight.h"
#include "OSGOrthographicCamera.h"
#include "OSGPerspectiveCamera.h"
#include "OSGSceneFileHandler.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "OSGTransform.h"
#include "TempDir.h"

#include <QUndoStack>

#include <functional>

namespace {

using ModelTest::makeNamedGroup;
using Dialogs = ICommandFactoryDialogs;

// Gives each test a factory with fake dialogs, working on the fixture's model with the three
// sibling groups a, b and c below the scene node.
class CommandFactoryTest : public ModelTest::ModelFixture
{
protected:
    CommandFactoryTest()
        : factory(kernel())
    {
        auto owned = std::make_unique<FakeDialogs>();
        // The raw pointer is taken before the move, because the factory owns the fake from then on
        // while the tests still have to prepare its answers.
        dialogs = owned.get();
        factory.setDialogs(std::move(owned));
        factory.setModel(model);
        scene = model->getSceneNode();
        // The groups are made directly and not through the factory, so the undo stack is still
        // empty when a test starts and absolute counts can be compared.
        a = makeNamedGroup("a", scene);
        b = makeNamedGroup("b", scene);
        c = makeNamedGroup("c", scene);
    }
    // Replaces the whole selection; an empty list clears it. It sets the model directly and so
    // leaves no undo step.
    void select(std::initializer_list<OSG::NodeRecPtr> nodes)
    {
        SetOfNodes set;
        for (const OSG::NodeRecPtr& node : nodes)
            set.insert(node);
        model->setSelectedNodes(set);
    }
    // Finds what a request has just appended. The node needs at least one child, since the index
    // is the count minus one.
    OSG::NodeRecPtr lastChild(OSG::Node* node) { return node->getChild(node->getNChildren() - 1); }

    CommandFactory factory;
    // Owned by the factory and valid only until its dialogs are replaced.
    FakeDialogs* dialogs;
    OSG::NodeRecPtr scene, a, b, c;
};

struct Request
{
    const char* name;
    // A member pointer lets one loop run all these requests through (factory.*slot)().
    void (CommandFactory::*slot)();
    const char* refusal; // logged for several nodes (null: refused silently)
};

// Requests that work on exactly one node, each with the text it logs when several are selected.
const Request singleNodeRequests[] = {
    {"nodeAdd", &CommandFactory::nodeAdd, "You can only select one Node at once"},
    {"nodeAddLight", &CommandFactory::nodeAddLight, "You can only select one Node at once"},
    {"editLight", &CommandFactory::editLight, "You can only select one Node at once"},
    {"nodeDeleteSubtree", &CommandFactory::nodeDeleteSubtree, "You can only delete one subtree at once"},
    {"nodeSaveSubtree", &CommandFactory::nodeSaveSubtree, "You can only save one subtree at once"},
    {"nodeLoadSubtree", &CommandFactory::nodeLoadSubtree, nullptr},
    {"nodeMoveToOrigin", &CommandFactory::nodeMoveToOrigin, "More than one node selected. Please select a single one."},
    {"geometryCreateSimplePlane", &CommandFactory::geometryCreateSimplePlane, "You can only select one Node at once"},
    {"geometryCreateSimpleBox", &CommandFactory::geometryCreateSimpleBox, "You can only select one Node at once"},
    {"geometryCreateSimpleCone", &CommandFactory::geometryCreateSimpleCone, "You can only select one Node at once"},
    {"geometryCreateSimpleCylinder", &CommandFactory::geometryCreateSimpleCylinder,
     "You can only select one Node at once"},
    {"geometryCreateSimpleTorus", &CommandFactory::geometryCreateSimpleTorus, "You can only select one Node at once"},
    {"geometryCreateSimpleSphere", &CommandFactory::geometryCreateSimpleSphere, "You can only select one Node at once"},
};

TEST_F(CommandFactoryTest, SingleNodeRequestsRefuseSeveralNodesAndNoneBeforeAskingAnything)
{
    const std::string before = tree();
    for (const Request& request : singleNodeRequests) {
        select({a, b});
        // A fresh capture for each call keeps a line logged by an earlier request from satisfying
        // this check.
        VyrTest::LogCapture several;
        (factory.*request.slot)();
        if (request.refusal) {
            const std::string line = several.find(request.refusal);
            // nodeMoveToOrigin logs at other levels than the rest: WARN for several nodes and
            // ERROR for none, where the others use INFO. The std::string makes this a comparison
            // of text, not of pointers.
            EXPECT_NE(line.find(request.name == std::string("nodeMoveToOrigin") ? "WARN" : "INFO"), std::string::npos)
                << request.name << ": " << line;
        } else {
            EXPECT_TRUE(several.lines().empty()) << request.name;
        }
        select({});
        VyrTest::LogCapture none;
        (factory.*request.slot)();
        const std::string line = none.find("No selection.");
        EXPECT_NE(line.find(request.name == std::string("nodeMoveToOrigin") ? "ERROR" : "INFO"), std::string::npos)
            << request.name << ": " << line;
    }
    // An empty list of questions shows that the selection is checked before a dialog opens, so the
    // user never fills in a form for nothing.
    EXPECT_TRUE(dialogs->asked.empty());
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(tree(), before);
}

TEST_F(CommandFactoryTest, MultiNodeRequestsMakeOneCommandPerNode)
{
    select({a, b, c});
    factory.nodeHide();
    EXPECT_EQ(stack()->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stack()->text(i), "Hide Node");
    // Each node has its own command, so one undo brings back one of the three hidden nodes and
    // shown becomes 1.
    stack()->undo();
    int shown = 0;
    for (const OSG::NodeRecPtr& node : {a, b, c})
        shown += node->getTravMask() != 0;
    EXPECT_EQ(shown, 1);
    factory.nodeShow();
    factory.nodeFlushSubtreeMaterialGroups();
    // The next push drops the undone command, which leaves 2; showing and flushing then add one
    // command for each of the three nodes, 8 in all.
    EXPECT_EQ(stack()->count(), 2 + 3 + 3);
    select({});
    factory.nodeHide();
    factory.nodeFlushSubtreeMaterialGroups();
    // With nothing selected there is no node to make a command for, so the count stays at 8.
    EXPECT_EQ(stack()->count(), 8);
    // Flushing the whole scene does not depend on the selection and works although it is empty.
    factory.nodeFlushSceneMaterialGroups();
    EXPECT_EQ(stack()->undoText(), "Flush Scene Material Groups");
}

TEST_F(CommandFactoryTest, GroupingMakesTwoStepsUnderANewNode)
{
    const std::string before = tree();
    select({a, c});
    factory.nodeGroupUnderTransformNode();
    // Two nodes are moved, yet there are only two steps: one adds the new group and one moves both
    // nodes into it.
    ASSERT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->text(0), "Add Child");
    EXPECT_EQ(stack()->text(1), "Reparent Node");
    OSG::NodeRecPtr group = lastChild(scene);
    EXPECT_TRUE(dynamic_cast<OSG::Transform*>(group->getCore()));
    EXPECT_EQ(group->getNChildren(), 2u);
    EXPECT_EQ(a->getParent(), group);
    // The first undo takes the nodes out again and leaves the empty group in the scene; the second
    // removes the group.
    stack()->undo();
    EXPECT_EQ(group->getParent(), scene);
    EXPECT_EQ(group->getNChildren(), 0u);
    stack()->undo();
    EXPECT_EQ(tree(), before);
}

TEST_F(CommandFactoryTest, GroupingRefusesLayoutNodesAndTypesThatAreNoCores)
{
    struct Case
    {
        OSG::NodeRecPtr node;
        const char* message;
    };
    // Covers a node above the scene node and two from the fixed layout, as the two kinds are
    // refused with different messages.
    const Case cases[] = {
        {model->getFileRootNode(), "nodeGroupUnderNewNode: one of the selected nodes is a parent of the scene node"},
        {model->getToolsNode(), "nodeGroupUnderNewNode: one of the selected nodes belongs to the model's fixed layout"},
        {model->getBeaconsNode(),
         "nodeGroupUnderNewNode: one of the selected nodes belongs to the model's fixed layout"},
    };
    const std::string before = tree();
    for (const Case& c : cases) {
        // The valid node a is selected as well: one unsuitable node must refuse the whole request,
        // not just be left out, as the unchanged tree shows at the end.
        select({a, c.node});
        VyrTest::LogCapture log;
        factory.nodeGroupUnderGroupNode();
        EXPECT_TRUE(log.contains(c.message)) << OSGU::getNodeName(c.node);
    }
    VyrTest::LogCapture log;
    // A material is a type known to the scene graph but no node core, so it cannot serve as the
    // core of a group.
    factory.nodeGroupUnderNewNode(OSG::SimpleMaterial::getClassType());
    EXPECT_TRUE(log.contains("is not a Node Core type."));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(CommandFactoryTest, TraversalMasksWithTheirUndoMacros)
{
    OSG::NodeRecPtr grandparent = makeNamedGroup("grandparent", scene);
    OSG::NodeRecPtr parent = makeNamedGroup("parent", grandparent);
    OSG::NodeRecPtr node = makeNamedGroup("node", parent);
    // Different start masks make it visible whether bits are replaced or added.
    grandparent->setTravMask(1);
    parent->setTravMask(1);
    node->setTravMask(3);
    const std::string before = tree();
    select({node});
    factory.nodeSetTravMask(4, true);
    // The node's mask 3 is replaced by 4, while each ancestor keeps its 1 and gains the bit: 1 | 4
    // = 5. The root already has all bits and stays as it is.
    EXPECT_EQ(node->getTravMask(), 4u);
    EXPECT_EQ(parent->getTravMask(), 5u);
    EXPECT_EQ(grandparent->getTravMask(), 5u);
    EXPECT_EQ(model->getRootNode()->getTravMask(), 0xFFFFFFFFu);
    // The changes to the node and its ancestors form one step, so a single undo has to restore
    // them all.
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), "nodeSetTravMask");
    stack()->undo();
    EXPECT_EQ(tree(), before);

    select({a, b});
    factory.nodeSetTravMask(4);
    // The undone step disappears with the next push, so both entries come from this one call on
    // two selected nodes.
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->text(1), "nodeSetTravMask");

    // Undo had put the node back to 3, so adding gives 3 | 4 = 7; setting replaces that with 2.
    factory.nodeAddTravMask(node, 4);
    EXPECT_EQ(node->getTravMask(), 7u);
    factory.nodeSetTravMask(node, 2);
    EXPECT_EQ(node->getTravMask(), 2u);
    EXPECT_EQ(stack()->undoText(), "Set Trav Mask to Node");

    const int count = stack()->count();
    factory.subTreeSetTravMask(grandparent, 8);
    // Three nodes change, but the whole subtree counts as one undo step.
    EXPECT_EQ(stack()->count(), count + 1);
    EXPECT_EQ(stack()->undoText(), "subTreeSetTravMask");
    for (const OSG::NodeRecPtr& n : {grandparent, parent, node})
        EXPECT_EQ(n->getTravMask(), 8u);
    stack()->undo();
    EXPECT_EQ(node->getTravMask(), 2u);
    EXPECT_EQ(grandparent->getTravMask(), 1u);
    // Kept bits stay where a node has them.
    factory.subTreeSetTravMask(grandparent, 8, 2 | 16);
    // The kept bits are 2 | 16 = 18. The node held 2, so it gets 8 | (2 & 18) = 10; the
    // grandparent held 1, which is not among them, and gets plain 8. Bit 16 appears nowhere
    // because no node had it.
    EXPECT_EQ(node->getTravMask(), 10u);
    EXPECT_EQ(grandparent->getTravMask(), 8u);
    stack()->undo();
    EXPECT_EQ(node->getTravMask(), 2u);
    VyrTest::LogCapture log;
    factory.subTreeSetTravMask(nullptr, 8);
    EXPECT_TRUE(log.contains("CommandFactory::subTreeSetTravMask: No root node given."));
    // The stack still counts the undone step, hence the + 1; the call with a null root has added
    // nothing.
    EXPECT_EQ(stack()->count(), count + 1);
}

// Creates one camera of each type from dialog values and follows them into the command, the camera
// and its beacon.
TEST_F(CommandFactoryTest, CameraValuesBecomeTheCommandsSettings)
{
    struct Case
    {
        int typeIndex;
        double orthographicAspect, perspectiveAspect;
        bool orthographic;
        float aspect;
    };
    // The two aspects differ on purpose, so taking the one that belongs to the other type would
    // show: type 0 must end with 1, type 1 with 2.
    for (const Case c : {Case{0, 2.0, 1.0, false, 1.0f}, Case{1, 2.0, 1.0, true, 2.0f}}) {
        dialogs->camera = Dialogs::CameraValues{};
        dialogs->camera->name = "view";
        dialogs->camera->typeIndex = c.typeIndex;
        dialogs->camera->orthographicAspect = c.orthographicAspect;
        dialogs->camera->perspectiveAspect = c.perspectiveAspect;
        dialogs->camera->orthographicHorizontalSize = 30;
        factory.createCamera();
        // The index points behind the last executed command, so the newest one is at index - 1.
        auto* command =
            dynamic_cast<const MODCMD::CameraCreate*>(UndoHistory::commandOf(stack()->command(stack()->index() - 1)));
        ASSERT_TRUE(command);
        OSG::NodeRecPtr beacon = command->getBeacon();
        EXPECT_EQ(beacon->getParent(), MODCMD::camerasNode(*model));
        EXPECT_EQ(OSGU::getNodeName(beacon), "view");
        OSG::Camera* camera = command->getCamera();
        // Near and far are not set above, so these are the defaults of CameraValues.
        EXPECT_EQ(camera->getNear(), 0.01f);
        EXPECT_EQ(camera->getFar(), 1000.f);
        if (c.orthographic) {
            auto* ortho = dynamic_cast<OSG::OrthographicCamera*>(camera);
            ASSERT_TRUE(ortho);
            EXPECT_EQ(ortho->getAspect(), c.aspect);
            EXPECT_EQ(ortho->getHorizontalSize(), 30.f);
        } else {
            auto* perspective = dynamic_cast<OSG::PerspectiveCamera*>(camera);
            ASSERT_TRUE(perspective);
            EXPECT_EQ(perspective->getAspect(), c.aspect);
            // The camera stores the angle in radians: 45 degrees become 45 / 360 * 2 * pi, about
            // 0.785.
            EXPECT_EQ(perspective->getFov(), static_cast<float>(45.0 / 360.0 * 2.0 * 3.1415926535));
        }
        // The stage library keeps the camera with its beacon in the scene.
        auto* held =
            dynamic_cast<OSG::CamerasAttachment*>(beacon->findAttachment(OSG::CamerasAttachment::getClassType()));
        ASSERT_TRUE(held);
        ASSERT_EQ(held->getMFCameras()->size(), 1u);
        EXPECT_EQ(held->getCameras(0), camera);
    }
    // Neither camera type has index 2, so the request must be refused with a message.
    dialogs->camera->typeIndex = 2;
    VyrTest::LogCapture log;
    factory.createCamera();
    EXPECT_TRUE(log.contains("CommandFactory::createCamera: Unknown camera type."));
    dialogs->camera.reset();
    factory.createCamera();
    // The unknown type and the cancelled dialog add nothing; the two steps are those of the loop.
    EXPECT_EQ(stack()->count(), 2);
}

TEST_F(CommandFactoryTest, LightRequests)
{
    OSG::DirectionalLightRecPtr oldCore = OSG::DirectionalLight::create();
    OSG::NodeRecPtr lamp = makeNamedGroup("lamp", scene);
    lamp->setCore(oldCore);
    // Without a name the dialog must be given the placeholder text that is checked below.
    OSG::clearName(lamp);
    dialogs->light =
        Dialogs::LightValues{"sun", "DirectionalLight", OSG::DirectionalLightRecPtr(OSG::DirectionalLight::create()),
                             makeNamedGroup("beacon")};
    VyrTest::LogCapture log;
    select({a});
    factory.editLight();
    EXPECT_TRUE(log.contains("CommandFactory::lightEdit: Selected node is not a light node."));
    // A plain group is rejected before the dialog is asked.
    EXPECT_TRUE(dialogs->asked.empty());

    select({lamp});
    factory.editLight();
    EXPECT_EQ(dialogs->editedName, "No Name Set");
    // Editing exchanges the core and keeps the node, so lamp now holds the very core the dialog
    // supplied.
    EXPECT_EQ(lamp->getCore(), dialogs->light->core);
    EXPECT_EQ(stack()->undoText(), "Edit Light");

    // An accepted dialog without a beacon is refused as well, and the history keeps its single
    // step.
    dialogs->light->beacon = nullptr;
    factory.editLight();
    EXPECT_TRUE(log.contains("CommandFactory::editLight: The new lightcore or beacon is not created!"));
    EXPECT_EQ(stack()->count(), 1);

    // An empty answer stands for a cancelled dialog; editing and adding each report it in their
    // own words.
    dialogs->light.reset();
    factory.editLight();
    EXPECT_TRUE(log.contains("CommandFactory::nodeEditLight: Reading input from Dialog canceled!"));
    select({a});
    factory.nodeAddLight();
    EXPECT_TRUE(log.contains("CommandFactory::nodeAddLight: Reading input from Dialog failed!"));
    dialogs->light = Dialogs::LightValues{
        "spot", "SpotLight", OSG::DirectionalLightRecPtr(OSG::DirectionalLight::create()), makeNamedGroup("beacon2")};
    factory.nodeAddLight();
    // The new light is placed between a and its former parent, so a becomes its child.
    EXPECT_EQ(OSGU::getNodeName(a->getParent()), "spot");
    EXPECT_EQ(stack()->count(), 2);
}

TEST_F(CommandFactoryTest, PrimitiveCountsAreCheckedBeforeTheyAreCutTo16Bits)
{
    select({a});
    dialogs->cone = Dialogs::ConeValues{2, 1, 8, false, true};
    factory.geometryCreateSimpleCone();
    OSG::NodeRecPtr cone = lastChild(a);
    auto* geometry = dynamic_cast<OSG::Geometry*>(cone->getCore());
    ASSERT_TRUE(geometry);
    // Building the same cone directly gives the expected number of positions, so no number tied to
    // the library's tessellation is written here.
    EXPECT_EQ(geometry->getPositions()->size(),
              OSG::GeometryRecPtr(OSG::makeConeGeo(2, 1, 8, false, true))->getPositions()->size());
    EXPECT_EQ(stack()->undoText(), "Create Geometry");

    struct Case
    {
        std::function<void()> request;
        const char* message;
    };
    // The lambdas capture by reference and run in the loop below, so each sets its dialog answer
    // just before its own request.
    const Case cases[] = {
        {[&] {
             dialogs->cone->sides = 70000; // would be 4464 once cut to 16 bits
             factory.geometryCreateSimpleCone();
         },
         "CommandFactory::geometryCreateSimpleCone: sides 70000 lies outside 3..1024; nothing created."},
        {[&] {
             dialogs->sphere = Dialogs::SphereValues{1, 9};
             factory.geometryCreateSimpleSphere();
         },
         "CommandFactory::geometryCreateSimpleSphere: depth 9 lies outside 0..8"},
        {[&] {
             dialogs->plane = Dialogs::PlaneValues{1, 1, 0, 4};
             factory.geometryCreateSimplePlane();
         },
         "CommandFactory::geometryCreateSimplePlane: hor 0 lies outside 1..1024"},
        {[&] {
             // Only the last count is out of range, and the message has to name it and not one of
             // the valid ones.
             dialogs->box = Dialogs::BoxValues{1, 1, 1, 1, 1, 2000};
             factory.geometryCreateSimpleBox();
         },
         "CommandFactory::geometryCreateSimpleBox: depth 2000 lies outside 1..1024"},
        {[&] {
             // The 3 sides are just allowed, so the refusal can come only from the 2 rings.
             dialogs->torus = Dialogs::TorusValues{1, 2, 3, 2};
             factory.geometryCreateSimpleTorus();
         },
         "CommandFactory::geometryCreateSimpleTorus: rings 2 lies outside 3..1024"},
        {[&] {
             // A negative count must be reported as -1, which requires the check to come before a
             // conversion to an unsigned type.
             dialogs->cylinder = Dialogs::CylinderValues{1, 1, -1, true, true, true};
             factory.geometryCreateSimpleCylinder();
         },
         "CommandFactory::geometryCreateSimpleCylinder: sides -1 lies outside 3..1024"},
    };
    for (const Case& c : cases) {
        VyrTest::LogCapture log;
        c.request();
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
    // The one step is the valid cone from the beginning; the refused shapes left no trace.
    EXPECT_EQ(stack()->count(), 1);
    // A depth of 8 is the upper limit itself and has to be accepted, the counterpart to the
    // refused 9.
    dialogs->sphere = Dialogs::SphereValues{1, 8};
    factory.geometryCreateSimpleSphere();
    EXPECT_EQ(stack()->count(), 2);
}

TEST_F(CommandFactoryTest, NodeFileAndOptimizeRequests)
{
    VyrTest::TempDir dir;
    select({a});
    VyrTest::LogCapture log;
    // No file name has been prepared yet, so the request gets no path and must report the failure.
    factory.nodeLoadSubtree();
    EXPECT_TRUE(log.contains("CommandFactory::nodeLoadSubtree: Loading failed!"));
    const std::string part = dir.str() + "/part.osg";
    // Writes a real scene file first, because loading goes through the actual file handler.
    ASSERT_TRUE(OSG::SceneFileHandler::the()->write(makeNamedGroup("part"), part.c_str()));
    dialogs->fileName = part;
    factory.nodeLoadSubtree();
    EXPECT_EQ(OSGU::getNodeName(lastChild(a)), "part");
    EXPECT_EQ(stack()->undoText(), "Load Subtree");

    dialogs->fileName = "/data/a.out";
    factory.nodeSaveSubtree();
    // The test writer records the node it was given, which shows that the selected subtree a was
    // handed over.
    EXPECT_EQ(writer()->lastWritten(), a);
    EXPECT_EQ(dialogs->selectedFilter, "All Files (*.*)");
    EXPECT_TRUE(dialogs->saveFilter.contains("Writer (*.out)"));
    EXPECT_EQ(stack()->count(), 1); // saving keeps the history

    // A name without a core type is not enough to make a node.
    dialogs->newNode = Dialogs::NewNodeValues{"n", ""};
    factory.nodeAdd();
    EXPECT_TRUE(log.contains("CommandFactory::nodeAdd: No core type chosen; nothing added."));
    dialogs->newNode->coreType = "Transform";
    factory.nodeAdd();
    EXPECT_EQ(OSGU::getNodeName(lastChild(a)), "n");

    factory.nodeDeleteSubtree();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(stack()->undoText(), "Delete Subtree");

    select({});
    dialogs->optimize = Dialogs::OptimizeValues{true, {{"calcFaceNormals", 1}}};
    factory.geometryOptimize();
    // Optimising is not refused on an empty selection: the command is still pushed.
    EXPECT_EQ(stack()->undoText(), "Optimize Geometry"); // with an empty node set
    factory.nodeShowAll();
    EXPECT_EQ(stack()->undoText(), "Show all Nodes");
    select({b});
    // Unlike select(), this changes the selection through a command, so it can be undone.
    factory.nodeSelectedNodesSet(SetOfNodes());
    EXPECT_TRUE(model->getSelectedNodes().empty());
    EXPECT_EQ(stack()->undoText(), "Set Selected Nodes");
}

TEST_F(CommandFactoryTest, RequestsWithoutModelOrDialogsDoNothing)
{
    // The factory owned the fake, so the fixture's dialogs pointer must not be used after this.
    factory.setDialogs(nullptr);
    select({a});
    VyrTest::LogCapture log;
    factory.nodeAdd();
    EXPECT_TRUE(log.contains("CommandFactory::nodeAdd: No dialogs to ask the user with."));
    // From here requests have no target; stack() still belongs to the fixture's model and shows
    // that nothing reached it.
    factory.setModel(nullptr);
    factory.nodeHide();
    factory.subTreeSetTravMask(a, 2);
    EXPECT_TRUE(log.contains("CommandFactory::nodeHide: No model set."));
    EXPECT_EQ(stack()->count(), 0);
}

// Shows that the factory keeps nothing from the earlier model: selection and undo stack both come
// from the one set last.
TEST_F(CommandFactoryTest, ALaterModelTakesEveryLaterRequest)
{
    std::shared_ptr<IOSGModel> second =
        OSGModel::create(kernel()->getPluginFactory(), &events, "second", boost::uuids::uuid{});
    OSG::NodeRecPtr there = makeNamedGroup("there", second->getSceneNode());
    SetOfNodes set;
    set.insert(there);
    second->setSelectedNodes(set);
    factory.setModel(second);
    EXPECT_EQ(factory.getModel(), second);
    factory.nodeHide();
    EXPECT_EQ(there->getTravMask(), 0u);
    // Each model has its own history, so the step lands in the second model and the first one's
    // stack stays empty.
    EXPECT_EQ(second->getUndoStack()->count(), 1);
    EXPECT_EQ(stack()->count(), 0);
}

} // namespace
