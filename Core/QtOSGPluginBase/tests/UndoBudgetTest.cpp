// The undo history's memory budget: commands tell what they keep out of the scene, the oldest steps
// are given up (with what they held) once the steps hold more than the budget, the newest step stays,
// and the steps left undo and redo as before.

#include "ModelTestSupport.h"

#include "CommandClasses.h"
#include "GeometryOptimize.h"
#include "LoadScene.h"
#include "LogCapture.h"
#include "NodeDeleteSubtree.h"
#include "NodeFlushSubtreeMaterialGroups.h"
#include "NodeLoadSubtree.h"
#include "NodeRename.h"
#include "OSGFieldContainerFactory.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGMaterialGroup.h"
#include "OSGReachableSize.h"
#include "OSGSceneFileHandler.h"
#include "OSGSimpleMaterial.h"
#include "TempDir.h"
#include "UndoHistory.h"

#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <map>
#include <typeindex>
#include <vector>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

constexpr OSG::UInt32 cloudPoints = 20000;
constexpr std::size_t cloudBytes = cloudPoints * sizeof(OSG::Pnt3f);

// A point cloud: one node with a geometry of `points` positions.
OSG::NodeRecPtr makeCloud(const std::string& name, OSG::UInt32 points = cloudPoints)
{
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    for (OSG::UInt32 i = 0; i < points; ++i)
        positions->push_back(OSG::Pnt3f(float(i % 100), float(i / 100), 0.f));
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    types->push_back(OSG::UInt8(GL_POINTS));
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    lengths->push_back(points);
    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    geometry->setPositions(positions);
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    OSG::NodeRecPtr node = makeNamedGroup(name);
    node->setCore(geometry);
    return node;
}

// The ids of the cloud's containers: its node, its geometry and the positions.
std::vector<OSG::UInt32> idsOf(OSG::Node* cloud)
{
    auto* geometry = dynamic_cast<OSG::Geometry*>(cloud->getCore());
    return {cloud->getId(), geometry->getId(), geometry->getPositions()->getId()};
}

// Whether every container of the ids is still alive (true) or every one is gone (false).
::testing::AssertionResult allLive(const std::vector<OSG::UInt32>& ids, bool live)
{
    for (OSG::UInt32 id : ids)
        if ((OSG::FieldContainerFactory::the()->getContainer(id) != nullptr) != live)
            return ::testing::AssertionFailure() << "container " << id << (live ? " is gone" : " is still alive");
    return ::testing::AssertionSuccess();
}

class UndoBudget : public ModelFixture
{
protected:
    OSGModel& osgModel() { return dynamic_cast<OSGModel&>(*model); }
    const UndoHistory& history() { return osgModel().getUndoHistory(); }

    // Reads the cloud in place of the scene; the reader lets go of it afterwards.
    void reload(OSG::NodeRecPtr cloud)
    {
        early()->setReadResult(std::move(cloud));
        ASSERT_TRUE(model->executeCommand(new MODCMD::LoadScene("cloud.dup", true)));
        early()->setReadResult(nullptr);
    }
    // The cloud the model's scene shows now.
    std::string shownCloud() { return OSGU::getNodeName(model->getSceneNode()->getChild(2)); }
};

TEST_F(UndoBudget, ReplacingLoadsGiveUpTheOldestStepsWithTheScenesTheyHeld)
{
    EXPECT_EQ(osgModel().getUndoMemoryBudget(), UndoHistory::defaultBudget());
    EXPECT_LE(UndoHistory::defaultBudget(), std::size_t(2) << 30);
    osgModel().setUndoMemoryBudget(cloudBytes * 5 / 2);
    VyrTest::LogCapture log;

    std::vector<std::vector<OSG::UInt32>> ids;
    for (const char* name : {"c1", "c2", "c3"}) {
        OSG::NodeRecPtr cloud = makeCloud(name);
        ids.push_back(idsOf(cloud));
        reload(cloud);
    }
    // The steps hold the default scene and the scenes of c1 and c2.
    EXPECT_EQ(stack()->count(), 3);
    EXPECT_EQ(history().getGivenUpSteps(), 0);
    EXPECT_GE(history().getHeldBytes(), 2 * cloudBytes);
    EXPECT_FALSE(log.contains("gave up"));

    // c3's scene passes the budget: the first two steps go, and c1 with the second.
    OSG::NodeRecPtr c4 = makeCloud("c4");
    ids.push_back(idsOf(c4));
    reload(c4);
    c4 = nullptr;
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->index(), 2);
    EXPECT_EQ(history().getGivenUpSteps(), 2);
    EXPECT_GE(history().getHeldBytes(), 2 * cloudBytes);
    EXPECT_LE(history().getHeldBytes(), osgModel().getUndoMemoryBudget());
    EXPECT_TRUE(allLive(ids[0], false));
    EXPECT_TRUE(allLive(ids[1], true));
    ASSERT_EQ(log.count("gave up"), 1u);
    const std::string line = log.find("gave up");
    EXPECT_EQ(line.rfind("INFO", 0), 0u) << line;
    EXPECT_NE(line.find("its 2 oldest step(s)"), std::string::npos) << line;
    EXPECT_NE(line.find("memory budget"), std::string::npos) << line;

    // The steps left undo and redo exactly.
    stack()->undo();
    EXPECT_EQ(shownCloud(), "c3");
    stack()->undo();
    EXPECT_EQ(shownCloud(), "c2");
    EXPECT_FALSE(stack()->canUndo());
    stack()->redo();
    stack()->redo();
    EXPECT_EQ(shownCloud(), "c4");

    // However small the budget, the newest step stays undoable.
    osgModel().setUndoMemoryBudget(1);
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(history().getGivenUpSteps(), 3);
    EXPECT_TRUE(allLive(ids[1], false));
    EXPECT_TRUE(allLive(ids[2], true));
    stack()->undo();
    EXPECT_EQ(shownCloud(), "c3");
    stack()->redo();
    EXPECT_EQ(shownCloud(), "c4");
    EXPECT_TRUE(allLive(ids[3], true));
}

// What each command keeps out of the scene after its redo and after its undo; every command that
// tells the budget what it keeps is weighed here or in a test of its own.
TEST_F(UndoBudget, CommandsTellWhatTheyKeepOutOfTheScene)
{
    VyrTest::TempDir dir;
    const std::string subtreeFile = dir.str() + "/cloud.osb";
    ASSERT_TRUE(OSG::SceneFileHandler::the()->write(makeCloud("saved"), subtreeFile.c_str()));
    OSG::Node* scene = model->getSceneNode();
    const struct
    {
        std::type_index command;
        const char* what;
        std::function<bool(OSG::Node* cloud)> run;
        bool holdsAfterRedo, holdsAfterUndo;
    } cases[] = {
        {typeid(MODCMD::NodeDeleteSubtree), "delete subtree",
         [&](OSG::Node* cloud) { return MODCMD::executeNodeDeleteSubtree(model.get(), scene, cloud); }, true, false},
        {typeid(MODCMD::NodeLoadSubtree), "load subtree",
         [&](OSG::Node* cloud) { return MODCMD::executeNodeLoadSubtree(model.get(), cloud, subtreeFile); }, false,
         true},
        {typeid(MODCMD::GeometryOptimize), "optimise geometry",
         [&](OSG::Node* cloud) {
             SetOfNodes nodes;
             nodes.insert(cloud);
             return MODCMD::executeGeometryOptimize(model.get(), {{"createSharedIndexCB", 1}}, nodes, false);
         },
         true, false},
        {typeid(MODCMD::NodeRename), "rename",
         [&](OSG::Node* cloud) { return MODCMD::executeNodeRename(model.get(), cloud, "renamed"); }, false, false},
    };
    // Loads are weighed by ReplacingLoadsGiveUpTheOldestStepsWithTheScenesTheyHeld, the flush by
    // FlushingMaterialGroupsKeepsTheMaterialsItTookOff.
    struct Weighed
    {
        std::type_index command;
        const char* what;
        bool keeps;
    };
    std::vector<Weighed> weighed{{typeid(MODCMD::LoadScene), "load scene", true},
                                 {typeid(MODCMD::NodeFlushSubtreeMaterialGroups), "flush", true}};
    for (const auto& c : cases)
        weighed.push_back({c.command, c.what, c.holdsAfterRedo || c.holdsAfterUndo});
    std::map<std::type_index, bool> listed;
    for (const CommandTest::CommandClass& command : CommandTest::modelCommandClasses()) {
        listed[command.type] = command.weighsWhatItKeeps;
        const bool isWeighed =
            std::any_of(weighed.begin(), weighed.end(), [&](const Weighed& w) { return w.command == command.type; });
        EXPECT_TRUE(!command.weighsWhatItKeeps || isWeighed)
            << "MODCMD::" << command.name << " tells what it keeps but is never weighed";
    }
    // The other way round: the list holds every command weighed here and tells which of them keep
    // something, or a list that lost them, or missed what they keep, would leave them unchecked above.
    for (const Weighed& w : weighed) {
        const auto found = listed.find(w.command);
        if (found == listed.end())
            ADD_FAILURE() << "the build's list of model commands lacks the command of \"" << w.what << "\"";
        else
            EXPECT_EQ(found->second, w.keeps) << "whether the command of \"" << w.what << "\" keeps anything";
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stack()->clear();
        OSG::NodeRecPtr cloud = makeCloud("cloud");
        scene->addChild(cloud);
        ASSERT_TRUE(c.run(cloud));
        ASSERT_EQ(stack()->count(), 1);
        if (c.holdsAfterRedo)
            EXPECT_GE(history().getHeldBytes(), cloudBytes);
        else
            EXPECT_LT(history().getHeldBytes(), 1024u);
        stack()->undo();
        if (c.holdsAfterUndo)
            EXPECT_GE(history().getHeldBytes(), cloudBytes);
        else
            EXPECT_LT(history().getHeldBytes(), 1024u);
        scene->subChild(cloud);
    }
}

TEST_F(UndoBudget, FlushingMaterialGroupsKeepsTheMaterialsItTookOff)
{
    // A geometry with a material of its own under a material group: the flush puts the group's
    // material on the geometry and keeps the geometry's former one, with its big texture data.
    OSG::NodeRecPtr tinted = makeNamedGroup("tinted", model->getSceneNode());
    OSG::MaterialGroupRecPtr group = OSG::MaterialGroup::create();
    group->setMaterial(OSG::SimpleMaterialRecPtr(OSG::SimpleMaterial::create()));
    tinted->setCore(group);
    OSG::NodeRecPtr cloud = makeCloud("cloud", 3);
    tinted->addChild(cloud);
    OSG::SimpleMaterialRecPtr own = OSG::SimpleMaterial::create();
    OSG::setName(own, std::string(cloudBytes, 'x'));
    dynamic_cast<OSG::Geometry*>(cloud->getCore())->setMaterial(own);
    own = nullptr;

    ASSERT_TRUE(MODCMD::executeNodeFlushSubtreeMaterialGroups(model.get(), tinted));
    EXPECT_GE(history().getHeldBytes(), cloudBytes);
    stack()->undo();
    EXPECT_LT(history().getHeldBytes(), 1024u);
}

// Steps in a macro and the clean state are carried over when older steps are given up.
TEST_F(UndoBudget, MacrosAndTheCleanStateOutliveGivenUpSteps)
{
    osgModel().setUndoMemoryBudget(cloudBytes * 7 / 2);
    model->getSceneNode()->addChild(makeCloud("c0"));
    reload(makeCloud("c1"));
    stack()->beginMacro("two steps");
    reload(makeCloud("c2"));
    OSG::NodeRecPtr extra = makeNamedGroup("extra", model->getSceneNode());
    ASSERT_TRUE(MODCMD::executeNodeRename(model.get(), extra, "renamed"));
    stack()->endMacro();
    stack()->setClean();
    reload(makeCloud("c3"));
    EXPECT_EQ(history().getGivenUpSteps(), 0);

    // The scenes of c0 to c3 pass the budget: the first step goes, the macro stays.
    reload(makeCloud("c4"));
    EXPECT_EQ(history().getGivenUpSteps(), 1);
    ASSERT_EQ(stack()->count(), 3);
    EXPECT_EQ(stack()->text(0), "two steps");
    EXPECT_EQ(stack()->cleanIndex(), 1);
    EXPECT_EQ(UndoHistory::commandOf(stack()->command(0)), nullptr);
    EXPECT_NE(dynamic_cast<const MODCMD::LoadScene*>(UndoHistory::commandOf(stack()->command(1))), nullptr);

    stack()->undo();
    stack()->undo();
    EXPECT_TRUE(stack()->isClean());
    EXPECT_EQ(shownCloud(), "c2");
    EXPECT_EQ(OSGU::getNodeName(extra), "renamed");
    stack()->undo();
    EXPECT_EQ(shownCloud(), "c1");
    EXPECT_EQ(OSGU::getNodeName(extra), "extra");
    EXPECT_FALSE(stack()->canUndo());
    stack()->redo();
    EXPECT_EQ(OSGU::getNodeName(extra), "renamed");
}

// A step pushed onto the stack by hand cannot be carried over: nothing is given up while it would
// stay, and once it is among the oldest it goes with them.
TEST_F(UndoBudget, AForeignStepThatWouldStayStopsTheGivingUp)
{
    struct Foreign : QUndoCommand
    {
        Foreign()
            : QUndoCommand("foreign")
        {}
    };
    osgModel().setUndoMemoryBudget(cloudBytes * 3 / 2);
    reload(makeCloud("c1"));
    reload(makeCloud("c2"));
    stack()->push(new Foreign);
    VyrTest::LogCapture log;
    reload(makeCloud("c3"));
    EXPECT_EQ(stack()->count(), 4);
    EXPECT_EQ(history().getGivenUpSteps(), 0);
    EXPECT_TRUE(log.contains("stops it from giving up"));

    reload(makeCloud("c4"));
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(history().getGivenUpSteps(), 4);
    stack()->undo();
    EXPECT_EQ(shownCloud(), "c3");
}

} // namespace
