// Saving a model into the scene graph's own scene files and loading them back, through reader and
// writer plug-ins built on the scene-file handler.

#include "ModelTestSupport.h"

#include "LoadScene.h"
#include "OSGDirectionalLight.h"
#include "OSGUNodeHelpers.h"
#include "SaveScene.h"
#include "TempDir.h"

#include <QUndoStack>

#include <filesystem>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

// Round-trips a small lit scene through files in a temporary folder and checks what arrives in the
// loading model. fill() builds the scene, save() and load() wrap the commands, and
// expectLitScene() verifies the result, including the light's link to a beacon that lies outside
// the light's own subtree. The tests load into a second model, back into the same one, with and
// without replacing, and from unreadable files, using undo, event kinds and tree descriptions as
// evidence.
class SceneFiles : public ModelFixture
{
protected:
    SceneFiles()
        : ModelFixture({"TestSceneFilePlugins"})
    {}

    std::shared_ptr<IOSGModel> newModel()
    {
        // Shares the plug-in factory and the events object with the fixture's model, so eventLog
        // also records what happens in this second model.
        return OSGModel::create(kernel()->getPluginFactory(), &events, "second", boost::uuids::uuid{});
    }

    // A lit scene: the light "sun" over "body", its beacon under BEACONS, a camera beacon under
    // CAMERAS and a node of plug-in data.
    static void fill(IOSGModel& target)
    {
        OSG::NodeRecPtr beacon = makeNamedGroup("sunBeacon", target.getBeaconsNode());
        OSG::DirectionalLightRecPtr light = OSG::DirectionalLight::create();
        light->setBeacon(beacon);
        OSG::NodeRecPtr sun = OSG::Node::create();
        sun->setCore(light);
        OSG::setName(sun, "sun");
        target.getSceneNode()->addChild(sun);
        makeNamedGroup("body", sun);
        makeNamedGroup("viewpoint", OSGU::findNodeByName(target.getSceneNode(), "CAMERAS", false));
        makeNamedGroup("notes", target.getPluginDataNode());
    }

    static bool save(IOSGModel& source, const std::string& path)
    {
        // A local object, because the outcome is read from the command itself after it has run.
        MODCMD::SaveScene command(path);
        source.executeCommand(&command);
        return command.wasSaved();
    }

    static bool load(IOSGModel& target, const std::string& path, bool replace)
    {
        // Allocated on the heap and not kept here, since a successful load stays on the undo stack
        // beyond this call.
        return target.executeCommand(new MODCMD::LoadScene(path, replace));
    }

    // Checks that the scene of `target` holds the lit scene of fill(), with its light's beacon
    // reachable under the model's BEACONS node.
    static void expectLitScene(IOSGModel& target)
    {
        OSG::NodeRecPtr sun = OSGU::findNodeByName(target.getSceneNode(), "sun", false);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_TRUE(sun);
        EXPECT_TRUE(OSGU::findNodeByName(sun, "body", false));
        auto* light = dynamic_cast<OSG::DirectionalLight*>(sun->getCore());
        ASSERT_TRUE(light);
        OSG::NodeRecPtr beacon = OSGU::findNodeByName(target.getBeaconsNode(), "sunBeacon", false);
        ASSERT_TRUE(beacon);
        // Compares node identity: the loaded light must point at the very node found under
        // BEACONS, not at another one of the same name.
        EXPECT_EQ(light->getBeacon(), beacon.get());
        // Loading must keep the chain FILE_ROOT, scene node, BEACONS intact instead of nesting the
        // file's own copy of it.
        EXPECT_EQ(target.getBeaconsNode()->getParent(), target.getSceneNode());
        EXPECT_EQ(target.getBeaconsNode()->getParent()->getParent(), target.getFileRootNode());
        EXPECT_TRUE(OSGU::findNodeByName(target.getPluginDataNode(), "notes", false));
        EXPECT_FALSE(OSGU::findNodeByName(target.getSceneNode(), "viewpoint", true)); // cameras stay out
        EXPECT_FALSE(OSGU::findNodeByName(target.getSceneNode(), "FILE_ROOT", true));
    }

    VyrTest::TempDir folder;
};

TEST_F(SceneFiles, FiltersComeFromTheSceneFileHandler)
{
    ASSERT_EQ(model->getReaders().size(), 1u);
    const std::string filter = model->getReaders().front()->getFilter();
    EXPECT_NE(filter.find("osb (*.osb)"), std::string::npos) << filter;
    EXPECT_TRUE(IFileIO::matchesFilter(model->getWriters().front(), "osg"));
}

TEST_F(SceneFiles, ASavedModelLoadsIntoAnotherModel)
{
    fill(*model);
    for (const char* suffix : {"osb", "osg"}) {
        const std::string path = folder.str() + "/scene." + suffix;
        ASSERT_TRUE(save(*model, path)) << suffix;
        ASSERT_TRUE(std::filesystem::exists(path));

        std::shared_ptr<IOSGModel> other = newModel();
        // Gives the target some content of its own, which replacing must remove and undo must
        // bring back.
        makeNamedGroup("before", other->getSceneNode());
        const std::string before = ModelTest::describeTree(other->getRootNode());
        // Creating and filling the second model may log events too; only those of the load are
        // compared below.
        eventLog.clear();
        ASSERT_TRUE(load(*other, path, true)) << suffix;
        expectLitScene(*other);
        EXPECT_FALSE(OSGU::findNodeByName(other->getSceneNode(), "before", false));
        EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{6, 0, 2}));

        other->getUndoStack()->undo();
        EXPECT_EQ(ModelTest::describeTree(other->getRootNode()), before) << suffix;
    }
}

TEST_F(SceneFiles, ReplacingLoadIntoTheSameModelKeepsLightsReachable)
{
    fill(*model);
    const std::string path = folder.str() + "/scene.osb";
    ASSERT_TRUE(save(*model, path));
    ASSERT_TRUE(load(*model, path, true));
    expectLitScene(*model);
    // The file brings one beacon and the model already had one; a count of 1 shows that the old
    // one was replaced, where appending would give 2.
    EXPECT_EQ(model->getBeaconsNode()->getNChildren(), 1u);

    // Loading it once more without replacing adds a second lit scene beside the first.
    ASSERT_TRUE(load(*model, path, false));
    EXPECT_EQ(model->getBeaconsNode()->getNChildren(), 2u);
    EXPECT_FALSE(OSGU::findNodeByName(model->getSceneNode(), "FILE_ROOT", true));
}

TEST_F(SceneFiles, AnEmptyModelRoundTrips)
{
    const std::string path = folder.str() + "/empty.osb";
    ASSERT_TRUE(save(*model, path)); // empty BEACONS, CAMERAS and PLUGIN_DATA groups
    std::shared_ptr<IOSGModel> other = newModel();
    const std::string before = ModelTest::describeTree(other->getRootNode());
    eventLog.clear();
    ASSERT_TRUE(load(*other, path, false));
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{6, 0, 2}));
    EXPECT_EQ(ModelTest::describeTree(other->getRootNode()), before);
    // The load counts as an undo step even though the tree reads the same as before.
    EXPECT_EQ(other->getUndoStack()->count(), 1);
}

TEST_F(SceneFiles, AFileThatCannotBeReadChangesNothing)
{
    fill(*model);
    const std::string before = tree();
    // Carries a suffix the handler supports, so the failure comes from the content; the second
    // load fails because its file does not exist.
    const std::string broken = folder.write("broken.osb", "not a scene file");
    // Both loads ask to replace, the mode in which a scene cleared before a failed read would be
    // lost.
    EXPECT_FALSE(load(*model, broken, true));
    EXPECT_FALSE(load(*model, folder.str() + "/missing.osg", true));
    EXPECT_EQ(tree(), before);
    // fill() edits the tree directly without commands, so zero means that neither failed load left
    // a step.
    EXPECT_EQ(stack()->count(), 0);
}

} // namespace
