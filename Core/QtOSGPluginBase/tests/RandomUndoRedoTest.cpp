// A long random run of every model command with undos and redos over a loaded scene, through the
// public execute functions with every kind of node a plug-in can hand them: nodes in the scene,
// layout nodes, nodes no longer in the tree, fresh ones and null. After every step the scene, written
// as a text scene file, and the selection must equal what they were at the same place of the undo
// history, the model's layout nodes must be where the model finds them, and the scene tree shown
// beside it must show what a tree built anew shows, its item model keeping Qt's rules throughout.
//
// The run takes VYR_RANDOM_STEPS steps (a long run sets it high; the default keeps CI quick) from the
// seed VYR_RANDOM_SEED (a fixed one by default).

#include "ModelTestSupport.h"
#include "TreePicture.h"

#include "CameraCreate.h"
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

#include <QUndoStack>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>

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

    // One command of a random kind on random nodes; the command's kind for the failure message.
    std::string runRandomCommand()
    {
        IOSGModel* m = model.get();
        const std::vector<std::string> names{"a", "b", "", "BEACONS", "renamed"};
        const std::vector<std::map<std::string, double>> optionSets{
            {{"calcVertexNormals", 1}, {"createSharedIndexCB", 1}},
            {{"createOptimizedPrimitivesCB", 1}, {"opCreateStrips", 1}, {"opCreateFans", 1}, {"opIterations", 2}},
            {{"calcFaceNormals", 1}, {"createSingleIndexCB", 1}, {"calcVertexTexCoordsProp2D", 1}},
            {{"calcVertexTangentsProp", 1}, {"srcTexProp", 4}, {"srcNormalProp", 1}, {"dstPropTan", 5}},
        };
        switch (pick(27)) {
        case 0:
            MODCMD::executeNodeAddChild(m, anyNode(), freshOrAny("child"));
            return "add child";
        case 1: {
            std::vector<OSG::NodeRecPtr> nodes;
            for (int n = 1 + pick(3); n > 0; --n)
                nodes.push_back(anyNode());
            MODCMD::executeNodeReparent(m, anyNode(), nodes);
            return "reparent";
        }
        case 2:
            m->executeCommand(new MODCMD::LoadScene(pick(3) ? sceneFile : partFile, pick(2) == 0));
            return "load scene";
        case 3:
            MODCMD::executeNodeRename(m, anyNode(), pickOf(names));
            return "rename";
        case 4:
            MODCMD::executeNodeHide(m, anyNode());
            return "hide";
        case 5:
            MODCMD::executeNodeShow(m, anyNode());
            return "show";
        case 6:
            MODCMD::executeNodeSetTravMask(m, anyNode(), pickOf(std::vector<OSG::UInt32>{0, 1, 2, 6}));
            return "set mask";
        case 7:
            MODCMD::executeFileRootShowAll(m, pick(2) ? m->getFileRootNode() : anyNode());
            return "show all";
        case 8:
            MODCMD::executeNodeLoadSubtree(m, anyNode(), pick(8) ? partFile : dir.str() + "/missing.osg");
            return "load subtree";
        case 9: {
            OSG::NodeRecPtr node = anyNode();
            MODCMD::executeNodeDeleteSubtree(m, node && pick(4) ? OSG::NodeRecPtr(node->getParent()) : anyNode(), node);
            return "delete subtree";
        }
        case 10:
            MODCMD::executeNodeAddNode(
                m, pickOf(names),
                pickOf(std::vector<std::string>{"Group", "Transform", "ComponentTransform", "MaterialGroup", "Nope"}),
                anyNode());
            return "add node";
        case 11:
            MODCMD::executeNodeAddLight(m, anyNode(), pickOf(names), "PointLight", newLight(), freshOrAny("beacon"));
            return "add light";
        case 12:
            MODCMD::executeLightEdit(m, pickOf(names), "SpotLight", lightNodeOrAny(), newLight(),
                                     freshOrAny("newBeacon"));
            return "edit light";
        case 13: {
            auto* camera = new MODCMD::CameraCreate;
            camera->setName("camera");
            camera->setType(static_cast<OSG::UInt32>(pick(2)));
            camera->setNode(pick(2) ? m->getRootNode() : anyNode());
            m->executeCommand(camera);
            return "create camera";
        }
        case 14: {
            auto* wireframe = new MODCMD::RenderToggleWireframe;
            wireframe->setWireframe(pick(2));
            m->executeCommand(wireframe);
            return "wireframe";
        }
        case 15:
            MODCMD::executeGeometryCreateSimplePlane(m, anyNode(), 1, 2, 1, 2);
            return "plane";
        case 16:
            MODCMD::executeGeometryCreateSimpleBox(m, anyNode(), {1, 1, 2}, 1, 1, 1);
            return "box";
        case 17:
            MODCMD::executeGeometryCreateSimpleCone(m, anyNode(), 1, 1, 3, {true, pick(2) == 0});
            return "cone";
        case 18:
            MODCMD::executeGeometryCreateSimpleCylinder(m, anyNode(), 2, 1, 4, {true, true, false});
            return "cylinder";
        case 19:
            MODCMD::executeGeometryCreateSimpleTorus(m, anyNode(), .5f, 1, 3, 4);
            return "torus";
        case 20:
            MODCMD::executeGeometryCreateSimpleSphere(m, anyNode(), 1, 0);
            return "sphere";
        case 21:
            MODCMD::executeGeometryOptimize(m, pickOf(optionSets), someNodes(), pick(2) == 0);
            return "optimize";
        case 22:
            if (pick(8) == 0) {
                // A subtree of its own, handed over.
                OSG::NodeTransitPtr loose = OSG::Node::create();
                loose->setCore(OSG::Group::create());
                MODCMD::executeNodeFlushSubtreeMaterialGroups(m, std::move(loose));
            } else {
                MODCMD::executeNodeFlushSubtreeMaterialGroups(m, anyNode());
            }
            return "flush";
        case 23:
            MODCMD::executeSelectedNodesSet(m, someNodes());
            return "select";
        case 24:
            MODCMD::executeNodeMoveToOrigin(m, anyNode());
            return "move to origin";
        case 25:
            MODCMD::executeNodeSaveSubtree(m, anyNode(), dir.str() + (pick(2) ? "/saved.osb" : "/saved.none"));
            return "save subtree";
        default: {
            MODCMD::SaveScene save(dir.str() + "/whole.osg");
            m->executeCommand(&save);
            return "save scene";
        }
        }
    }

    VyrTest::TempDir dir;
    std::string sceneFile, partFile;
    std::mt19937 random{fromEnvironment("VYR_RANDOM_SEED", 20240611u)};
    std::unique_ptr<OSGTreeViewWithoutCores> treeView, reference;
    std::unique_ptr<TreeTest::ItemModelCheck> itemModelCheck;
    // Every node seen in the tree, so that nodes no longer in it can be handed to commands.
    std::set<OSG::Node*> everInTree;
    std::vector<OSG::NodeRecPtr> formerlyInTree;
};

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
