// A long random run of every model command with undos and redos over a loaded scene, through the
// public execute functions with every kind of node a plug-in can hand them: nodes in the scene,
// layout nodes, nodes no longer in the tree, fresh ones and null. After every step the scene, written
// as a text scene file, and the selection must equal what they were at the same place of the undo
// history, the model's layout nodes must be where the model finds them, and the scene tree shown
// beside it must show what a tree built anew shows, its item model keeping Qt's rules throughout.
// Every command class of src/ModelCommands has its kind of step (a test fails for one without).
//
// The run takes VYR_RANDOM_STEPS steps (a long run sets it high; the default keeps CI quick) from the
// seed VYR_RANDOM_SEED (a fixed one by default).

#include "ModelTestSupport.h"
#include "TreePicture.h"

#include "CameraCreate.h"
#include "CommandClasses.h"
#include "FileRootShowAll.h"
#include "GeometryCreateSimpleBox.h"
#include "GeometryCreateSimpleCone.h"
#include "GeometryCreateSimpleCylinder.h"
#include "GeometryCreateSimplePlane.h"
#include "GeometryCreateSimpleSphere.h"
#include "GeometryCreateSimpleTorus.h"
#include "GeometryOptimize.h"
#include "LightEdit.h"
#include "LoadScene.h"
#include "LogCapture.h"
#include "NodeAddChild.h"
#include "NodeAddLight.h"
#include "NodeAddNode.h"
#include "NodeDeleteSubtree.h"
#include "NodeFlushSubtreeMaterialGroups.h"
#include "NodeHide.h"
#include "NodeLoadSubtree.h"
#include "NodeMoveToOrigin.h"
#include "NodeRename.h"
#include "NodeReparent.h"
#include "NodeSaveSubtree.h"
#include "NodeSetTravMask.h"
#include "NodeShow.h"
#include "NodeTreeChecks.h"
#include "OSGComponentTransform.h"
#include "OSGDirectionalLight.h"
#include "OSGMaterialGroup.h"
#include "OSGPointLight.h"
#include "OSGSceneFileHandler.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "OSGTransform.h"
#include "RenderToggleWireframe.h"
#include "SaveScene.h"
#include "SelectedNodesSet.h"
#include "TempDir.h"
#include "UndoHistory.h"

#include <QUndoStack>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <typeindex>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

// A positive whole number from the environment, or the default.
unsigned fromEnvironment(const char* name, unsigned byDefault)
{
    const char* text = std::getenv(name);
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? static_cast<unsigned>(value) : byDefault;
}

int randomSteps()
{
    return static_cast<int>(fromEnvironment("VYR_RANDOM_STEPS", 1500));
}

// Empty when the texts are equal; else the lines around the first one that differs, in both.
std::string firstDifference(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return {};
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    auto around = [at](const std::string& text) {
        std::size_t from = at;
        for (int lines = 0; from > 0 && lines < 8; --from)
            lines += text[from - 1] == '\n';
        return text.substr(from, std::min<std::size_t>(600, text.size() - from));
    };
    return "actual:\n" + around(actual) + "\nexpected:\n" + around(expected);
}

class RandomUndoRedo : public ModelFixture
{
protected:
    RandomUndoRedo()
        : ModelFixture({"TestSceneFilePlugins"})
    {
        // The tree as the viewer's panel keeps it (SCENE open), over the whole layout.
        treeView = std::make_unique<OSGTreeViewWithoutCores>(kernel(), nullptr, model);
        reference = TreeTest::rebuildingTree(kernel(), model);
        for (OSGTreeViewWithoutCores* view : {treeView.get(), reference.get()}) {
            view->setExpandScene(true);
            view->resize(300, 400);
            view->show();
        }
        itemModelCheck = std::make_unique<TreeTest::ItemModelCheck>(treeView->model());
    }

    // A lit, transformed and textured-free scene with material groups, saved from a second model.
    void writeFiles()
    {
        std::shared_ptr<IOSGModel> source =
            OSGModel::create(kernel()->getPluginFactory(), &events, "source", boost::uuids::uuid{});
        OSG::Node* scene = source->getSceneNode();
        OSG::NodeRecPtr lamp = OSG::Node::create();
        OSG::PointLightRecPtr light = OSG::PointLight::create();
        light->setBeacon(makeNamedGroup("lampBeacon", source->getBeaconsNode()));
        lamp->setCore(light);
        OSG::setName(lamp, "lamp");
        scene->addChild(lamp);
        OSG::NodeRecPtr moved = makeNamedGroup("moved", lamp);
        OSG::TransformRecPtr transform = OSG::Transform::create();
        OSG::Matrix m;
        m.setTransform(OSG::Vec3f(1, 2, 3), OSG::Quaternion(OSG::Vec3f(0, 1, 0), 0.5f));
        transform->setMatrix(m);
        moved->setCore(transform);
        OSG::NodeRecPtr tinted = makeNamedGroup("tinted", moved);
        OSG::MaterialGroupRecPtr group = OSG::MaterialGroup::create();
        group->setMaterial(OSG::SimpleMaterialRecPtr(OSG::SimpleMaterial::create()));
        tinted->setCore(group);
        makeNamedGroup("box", tinted)->setCore(OSG::makeBoxGeo(1, 2, 3, 1, 1, 1).get());
        OSG::NodeRecPtr spun = makeNamedGroup("spun", scene);
        OSG::ComponentTransformRecPtr component = OSG::ComponentTransform::create();
        component->setTranslation(OSG::Vec3f(-2, 0, 1));
        spun->setCore(component);
        makeNamedGroup("ball", spun)->setCore(OSG::makeSphereGeo(0, 1).get());
        makeNamedGroup("empty", scene);
        makeNamedGroup("notes", source->getPluginDataNode());
        sceneFile = dir.str() + "/scene.osb";
        MODCMD::SaveScene save(sceneFile);
        source->executeCommand(&save);
        ASSERT_TRUE(save.wasSaved());
        partFile = dir.str() + "/part.osg";
        ASSERT_TRUE(OSG::SceneFileHandler::the()->write(lamp->getChild(0), partFile.c_str()));
    }

    // The scene as a text scene file, and the selection as paths of child indices.
    std::string snapshot()
    {
        const std::string path = dir.str() + "/snapshot.osg";
        EXPECT_TRUE(OSG::SceneFileHandler::the()->write(model->getRootNode(), path.c_str()));
        // Node volumes are a cache filled when something asks for bounds: they are left out.
        std::istringstream file(VyrTest::readFile(path));
        std::string text, line;
        while (std::getline(file, line))
            if (line.rfind("    volume = ", 0) != 0)
                text += line + '\n';
        std::vector<std::string> selected;
        for (const OSG::NodeRecPtr& node : model->getSelectedNodes()) {
            std::string where;
            const OSG::Node* current = node;
            for (; current && current->getParent(); current = current->getParent())
                where = std::to_string(current->getParent()->findChild(const_cast<OSG::Node*>(current))) + "/" + where;
            selected.push_back(current == model->getRootNode() ? where : "detached");
        }
        std::sort(selected.begin(), selected.end());
        for (const std::string& s : selected)
            text += "selected " + s + "\n";
        return text;
    }

    // The layout nodes the model hands out are where its layout puts them, with their names.
    ::testing::AssertionResult layoutHolds()
    {
        IOSGModel& m = *model;
        const struct
        {
            OSG::NodeRecPtr node, parent;
            std::string name;
        } links[] = {{m.getStagesNode(), m.getRootNode(), "STAGES"},
                     {m.getRenderRootNode(), m.getRootNode(), "RENDER_ROOT"},
                     {m.getAppearanceNode(), m.getRenderRootNode(), "APPEARANCE"},
                     {m.getToolsNode(), m.getRenderRootNode(), "TOOLS"},
                     {m.getFileRootNode(), m.getAppearanceNode(), "FILE_ROOT"},
                     {m.getSceneNode(), m.getFileRootNode(), "SCENE"},
                     {m.getPluginDataNode(), m.getFileRootNode(), "PLUGIN_DATA"},
                     {m.getBeaconsNode(), m.getSceneNode(), "BEACONS"},
                     {MODCMD::camerasNode(m), m.getSceneNode(), "CAMERAS"}};
        for (const auto& link : links) {
            if (!link.node || !link.parent || link.node->getParent() != link.parent
                || OSGU::getNodeName(link.node) != link.name)
                return ::testing::AssertionFailure() << link.name << " is not where the model finds it";
        }
        if (OSGU::findNodeByName(m.getSceneNode(), "BEACONS", false) != m.getBeaconsNode())
            return ::testing::AssertionFailure() << "another BEACONS comes first under SCENE";
        return ::testing::AssertionSuccess();
    }

    std::vector<OSG::NodeRecPtr> treeNodes() { return ModelTest::nodesBelow(model->getRootNode()); }

    // The tree shows what a tree built anew shows, and its item model broke no rule.
    ::testing::AssertionResult treeInStep()
    {
        const std::string mine = TreeTest::picture(*treeView, true), rebuilt = TreeTest::picture(*reference, true);
        if (mine != rebuilt)
            return ::testing::AssertionFailure() << "the tree differs from one built anew:\n"
                                                 << firstDifference(mine, rebuilt);
        const std::string broken = itemModelCheck->broken();
        if (!broken.empty())
            return ::testing::AssertionFailure() << "the tree's item model broke rules:\n" << broken;
        return ::testing::AssertionSuccess();
    }

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    template <class T>
    const T& pickOf(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
    }
    // A node as plug-ins may hand one to a command: mostly one in the tree, sometimes one of the
    // model's layout nodes, one that was in the tree and is no longer, or null.
    OSG::NodeRecPtr anyNode()
    {
        const std::vector<OSG::NodeRecPtr> inTree = treeNodes();
        for (const OSG::NodeRecPtr& node : inTree)
            if (everInTree.insert(node.get()).second)
                formerlyInTree.push_back(node);
        const int kind = pick(40);
        if (kind == 0)
            return nullptr;
        if (kind < 4)
            return pickOf(layoutNodes());
        if (kind < 8) {
            std::vector<OSG::NodeRecPtr> gone;
            for (const OSG::NodeRecPtr& node : formerlyInTree)
                if (std::find(inTree.begin(), inTree.end(), node) == inTree.end())
                    gone.push_back(node);
            if (!gone.empty())
                return pickOf(gone);
        }
        return pickOf(inTree);
    }
    // A node to be hung somewhere: a fresh one, or any node as above.
    OSG::NodeRecPtr freshOrAny(const char* name) { return pick(2) ? makeNamedGroup(name) : anyNode(); }
    std::vector<OSG::NodeRecPtr> layoutNodes()
    {
        IOSGModel& m = *model;
        return {m.getRootNode(),       m.getStagesNode(),     m.getRenderRootNode(), m.getAppearanceNode(),
                m.getToolsNode(),      m.getFileRootNode(),   m.getSceneNode(),      m.getBeaconsNode(),
                m.getPluginDataNode(), MODCMD::camerasNode(m)};
    }
    OSG::NodeRecPtr lightNodeOrAny()
    {
        std::vector<OSG::NodeRecPtr> lights;
        for (const OSG::NodeRecPtr& node : treeNodes())
            if (dynamic_cast<OSG::Light*>(node->getCore()))
                lights.push_back(node);
        return lights.empty() || pick(5) == 0 ? anyNode() : pickOf(lights);
    }
    SetOfNodes someNodes()
    {
        SetOfNodes set;
        for (int n = pick(4); n > 0; --n)
            if (OSG::NodeRecPtr node = anyNode())
                set.insert(node);
        return set;
    }
    OSG::LightRecPtr newLight()
    {
        if (pick(2))
            return OSG::DirectionalLightRecPtr(OSG::DirectionalLight::create());
        return OSG::PointLightRecPtr(OSG::PointLight::create());
    }

    // A kind of step: the command it runs, what the failure messages call it, and how it runs it.
    struct CommandKind
    {
        std::type_index command;
        const char* what;
        std::function<void(IOSGModel* m)> run;
    };
    template <class Command>
    static CommandKind kind(const char* what, std::function<void(IOSGModel* m)> run)
    {
        return {typeid(Command), what, std::move(run)};
    }

    // Every model command, each with random arguments of every kind; the test fails when a command
    // class is missing here.
    std::vector<CommandKind> commandKinds()
    {
        const std::vector<std::string> names{"a", "b", "", "BEACONS", "renamed"};
        const std::vector<std::map<std::string, double>> optionSets{
            {{"calcVertexNormals", 1}, {"createSharedIndexCB", 1}},
            {{"createOptimizedPrimitivesCB", 1}, {"opCreateStrips", 1}, {"opCreateFans", 1}, {"opIterations", 2}},
            {{"calcFaceNormals", 1}, {"createSingleIndexCB", 1}, {"calcVertexTexCoordsProp2D", 1}},
            {{"calcVertexTangentsProp", 1}, {"srcTexProp", 4}, {"srcNormalProp", 1}, {"dstPropTan", 5}},
        };
        using namespace MODCMD;
        return {
            kind<NodeAddChild>("add child",
                               [this](IOSGModel* m) { executeNodeAddChild(m, anyNode(), freshOrAny("child")); }),
            kind<NodeReparent>("reparent",
                               [this](IOSGModel* m) {
                                   std::vector<OSG::NodeRecPtr> nodes;
                                   for (int n = 1 + pick(3); n > 0; --n)
                                       nodes.push_back(anyNode());
                                   executeNodeReparent(m, anyNode(), nodes);
                               }),
            kind<LoadScene>("load scene",
                            [this](IOSGModel* m) {
                                m->executeCommand(new LoadScene(pick(3) ? sceneFile : partFile, pick(2) == 0));
                            }),
            kind<NodeRename>("rename", [this, names](IOSGModel* m) { executeNodeRename(m, anyNode(), pickOf(names)); }),
            kind<NodeHide>("hide", [this](IOSGModel* m) { executeNodeHide(m, anyNode()); }),
            kind<NodeShow>("show", [this](IOSGModel* m) { executeNodeShow(m, anyNode()); }),
            kind<NodeSetTravMask>(
                "set mask",
                [this](IOSGModel* m) {
                    executeNodeSetTravMask(m, anyNode(), pickOf(std::vector<OSG::UInt32>{0, 1, 2, 6}));
                }),
            kind<FileRootShowAll>(
                "show all",
                [this](IOSGModel* m) { executeFileRootShowAll(m, pick(2) ? m->getFileRootNode() : anyNode()); }),
            kind<NodeLoadSubtree>("load subtree",
                                  [this](IOSGModel* m) {
                                      executeNodeLoadSubtree(m, anyNode(),
                                                             pick(8) ? partFile : dir.str() + "/missing.osg");
                                  }),
            kind<NodeDeleteSubtree>("delete subtree",
                                    [this](IOSGModel* m) {
                                        OSG::NodeRecPtr node = anyNode();
                                        executeNodeDeleteSubtree(
                                            m, node && pick(4) ? OSG::NodeRecPtr(node->getParent()) : anyNode(), node);
                                    }),
            kind<NodeAddNode>("add node",
                              [this, names](IOSGModel* m) {
                                  executeNodeAddNode(
                                      m, pickOf(names),
                                      pickOf(std::vector<std::string>{"Group", "Transform", "ComponentTransform",
                                                                      "MaterialGroup", "Nope"}),
                                      anyNode());
                              }),
            kind<NodeAddLight>("add light",
                               [this, names](IOSGModel* m) {
                                   executeNodeAddLight(m, anyNode(), pickOf(names), "PointLight", newLight(),
                                                       freshOrAny("beacon"));
                               }),
            kind<LightEdit>("edit light",
                            [this, names](IOSGModel* m) {
                                executeLightEdit(m, pickOf(names), "SpotLight", lightNodeOrAny(), newLight(),
                                                 freshOrAny("newBeacon"));
                            }),
            kind<CameraCreate>("create camera",
                               [this](IOSGModel* m) {
                                   auto* camera = new CameraCreate;
                                   camera->setName("camera");
                                   camera->setType(static_cast<OSG::UInt32>(pick(2)));
                                   camera->setNode(pick(2) ? m->getRootNode() : anyNode());
                                   m->executeCommand(camera);
                               }),
            kind<RenderToggleWireframe>("wireframe",
                                        [this](IOSGModel* m) {
                                            auto* wireframe = new RenderToggleWireframe;
                                            wireframe->setWireframe(pick(2));
                                            m->executeCommand(wireframe);
                                        }),
            kind<GeometryCreateSimplePlane>(
                "plane", [this](IOSGModel* m) { executeGeometryCreateSimplePlane(m, anyNode(), 1, 2, 1, 2); }),
            kind<GeometryCreateSimpleBox>("box",
                                          [this](IOSGModel* m) {
                                              executeGeometryCreateSimpleBox(m, anyNode(), {1, 1, 2}, 1, 1, 1);
                                          }),
            kind<GeometryCreateSimpleCone>(
                "cone",
                [this](IOSGModel* m) {
                    executeGeometryCreateSimpleCone(m, anyNode(), 1, 1, 3, {true, pick(2) == 0});
                }),
            kind<GeometryCreateSimpleCylinder>(
                "cylinder",
                [this](IOSGModel* m) {
                    executeGeometryCreateSimpleCylinder(m, anyNode(), 2, 1, 4, {true, true, false});
                }),
            kind<GeometryCreateSimpleTorus>(
                "torus", [this](IOSGModel* m) { executeGeometryCreateSimpleTorus(m, anyNode(), .5f, 1, 3, 4); }),
            kind<GeometryCreateSimpleSphere>(
                "sphere", [this](IOSGModel* m) { executeGeometryCreateSimpleSphere(m, anyNode(), 1, 0); }),
            kind<GeometryOptimize>("optimize",
                                   [this, optionSets](IOSGModel* m) {
                                       executeGeometryOptimize(m, pickOf(optionSets), someNodes(), pick(2) == 0);
                                   }),
            kind<NodeFlushSubtreeMaterialGroups>("flush",
                                                 [this](IOSGModel* m) {
                                                     if (pick(8) == 0) {
                                                         // A subtree of its own, handed over.
                                                         OSG::NodeTransitPtr loose = OSG::Node::create();
                                                         loose->setCore(OSG::Group::create());
                                                         executeNodeFlushSubtreeMaterialGroups(m, std::move(loose));
                                                     } else {
                                                         executeNodeFlushSubtreeMaterialGroups(m, anyNode());
                                                     }
                                                 }),
            kind<SelectedNodesSet>("select", [this](IOSGModel* m) { executeSelectedNodesSet(m, someNodes()); }),
            kind<NodeMoveToOrigin>("move to origin", [this](IOSGModel* m) { executeNodeMoveToOrigin(m, anyNode()); }),
            kind<NodeSaveSubtree>("save subtree",
                                  [this](IOSGModel* m) {
                                      executeNodeSaveSubtree(m, anyNode(),
                                                             dir.str() + (pick(2) ? "/saved.osb" : "/saved.none"));
                                  }),
            kind<SaveScene>("save scene",
                            [this](IOSGModel* m) {
                                SaveScene save(dir.str() + "/whole.osg");
                                m->executeCommand(&save);
                            }),
        };
    }

    // One command of a random kind on random nodes; the command's kind for the failure message.
    // A command that lands on the undo stack must be of the class its kind names.
    std::string runRandomCommand()
    {
        const CommandKind& chosen = pickOf(kinds);
        const int index = stack()->index();
        chosen.run(model.get());
        if (stack()->index() == index + 1) {
            const MODCMD::IModelCommand* pushed = UndoHistory::commandOf(stack()->command(index));
            EXPECT_TRUE(pushed && std::type_index(typeid(*pushed)) == chosen.command) << chosen.what;
        }
        return chosen.what;
    }

    VyrTest::TempDir dir;
    std::string sceneFile, partFile;
    std::mt19937 random{fromEnvironment("VYR_RANDOM_SEED", 20240611u)};
    std::unique_ptr<OSGTreeViewWithoutCores> treeView, reference;
    std::unique_ptr<TreeTest::ItemModelCheck> itemModelCheck;
    // Every node seen in the tree, so that nodes no longer in it can be handed to commands.
    std::set<OSG::Node*> everInTree;
    std::vector<OSG::NodeRecPtr> formerlyInTree;
    const std::vector<CommandKind> kinds = commandKinds();
};

// The run covers every command there is: a new command fails here until it has its kind above.
// The other way round, every command the run knows is one the build lists, so a list that lost a
// command (a form of declaration it did not read) or came out empty fails here too, however many
// commands there are.
TEST_F(RandomUndoRedo, EveryModelCommandHasItsKindOfStep)
{
    std::set<std::type_index> run;
    for (const CommandKind& k : kinds)
        run.insert(k.command);
    std::set<std::type_index> listed;
    for (const CommandTest::CommandClass& command : CommandTest::modelCommandClasses()) {
        listed.insert(command.type);
        EXPECT_EQ(run.count(command.type), 1u) << "the random run never runs MODCMD::" << command.name;
    }
    for (const CommandKind& k : kinds)
        EXPECT_EQ(listed.count(k.command), 1u)
            << "the build's list of model commands lacks the command of the step \"" << k.what << "\"";
}

TEST_F(RandomUndoRedo, EveryStepUndoesAndRedoesExactly)
{
    writeFiles();
    ASSERT_TRUE(model->executeCommand(new MODCMD::LoadScene(sceneFile, true)));
    stack()->clear();
    VyrTest::LogCapture quiet; // refusals are expected; their lines stay out of the test output
    // states[i]: the scene at undo-stack index i.
    std::vector<std::string> states{snapshot()};
    int commands = 0, undos = 0, redos = 0, refused = 0;
    const int steps = randomSteps();
    for (int step = 0; step < steps; ++step) {
        const int index = stack()->index();
        // Undos grow likelier as the history grows, so the scene stays small and undo runs deep.
        const int roll = pick(100);
        const int undoShare = index > 30 ? 45 : 20;
        std::string what;
        if (roll < undoShare && stack()->canUndo()) {
            stack()->undo();
            ++undos;
            what = "undo of " + stack()->text(index - 1).toStdString();
        } else if (roll < undoShare + 15 && stack()->canRedo()) {
            stack()->redo();
            ++redos;
            what = "redo of " + stack()->text(index).toStdString();
        } else {
            what = runRandomCommand();
            ++commands;
            if (stack()->index() == index + 1) {
                states.resize(static_cast<std::size_t>(index) + 1);
                states.push_back(snapshot());
            } else {
                ASSERT_EQ(stack()->index(), index) << what;
                ++refused;
            }
        }
        ASSERT_EQ(firstDifference(snapshot(), states[static_cast<std::size_t>(stack()->index())]), "")
            << "step " << step << ": " << what;
        ASSERT_TRUE(layoutHolds()) << "step " << step << ": " << what;
        ASSERT_TRUE(treeInStep()) << "step " << step << ": " << what;
        eventLog.clear();
        quiet.clear();
    }
    // Back to the start, and forward to the end, one step at a time.
    while (stack()->canUndo())
        stack()->undo();
    ASSERT_EQ(firstDifference(snapshot(), states.front()), "");
    ASSERT_TRUE(treeInStep());
    while (stack()->canRedo())
        stack()->redo();
    ASSERT_EQ(firstDifference(snapshot(), states[static_cast<std::size_t>(stack()->index())]), "");
    ASSERT_TRUE(treeInStep());
    // Every kind of step had its share.
    EXPECT_GT(commands, steps / 3);
    EXPECT_GT(undos, steps / 5);
    EXPECT_GT(redos, steps / 20);
    EXPECT_GT(refused, steps / 50);
}

// A budget of a few of the scene's copies: the oldest steps are given up again and again, and the
// steps left still undo and redo exactly.
class RandomUndoRedoInBudget : public RandomUndoRedo
{
protected:
    const UndoHistory& history() { return dynamic_cast<OSGModel&>(*model).getUndoHistory(); }
    // The place in the whole run's history: steps given up still count.
    std::size_t place() { return static_cast<std::size_t>(stack()->index() + history().getGivenUpSteps()); }
};

TEST_F(RandomUndoRedoInBudget, StepsLeftAfterGivingUpUndoAndRedoExactly)
{
    writeFiles();
    for (int load = 0; load < 2; ++load)
        ASSERT_TRUE(model->executeCommand(new MODCMD::LoadScene(sceneFile, true)));
    // The second load holds the first one's scene.
    dynamic_cast<OSGModel&>(*model).setUndoMemoryBudget(2 * history().getHeldBytes());
    stack()->clear();
    VyrTest::LogCapture quiet;
    // states[i]: the scene at place i.
    std::vector<std::string> states{snapshot()};
    for (int step = 0; step < 800; ++step) {
        const std::size_t before = place();
        const int roll = pick(100);
        std::string what;
        if (roll < 30 && stack()->canUndo()) {
            stack()->undo();
            what = "undo";
        } else if (roll < 45 && stack()->canRedo()) {
            stack()->redo();
            what = "redo";
        } else {
            what = runRandomCommand();
            if (place() == before + 1) {
                states.resize(before + 1);
                states.push_back(snapshot());
            }
        }
        ASSERT_EQ(firstDifference(snapshot(), states[place()]), "") << "step " << step << ": " << what;
        quiet.clear();
    }
    EXPECT_GT(history().getGivenUpSteps(), 20);
    while (stack()->canUndo())
        stack()->undo();
    ASSERT_EQ(firstDifference(snapshot(), states[place()]), "");
}

} // namespace
