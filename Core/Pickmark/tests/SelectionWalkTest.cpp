// The walks to the next and previous geometry object, on a small tree of the model's shape:
//
//   root
//   +- FILE_ROOT
//   |  +- a            geometry
//   |  +- g            group of two geometry objects
//   |  |  +- g1, g2    geometry
//   |  +- h            group holding an empty group
//   |     +- e
//   +- TOOLS
//      +- t            geometry

#include "PickmarkTestSupport.h"

#include "LogCapture.h"
#include "SelectionWalk.h"

#include <gtest/gtest.h>

namespace {

using namespace PickmarkTest;
using SelectionWalk::geometryCount;
using SelectionWalk::nextGeometryObject;
using SelectionWalk::previousGeometryObject;

class Walk : public ::testing::Test
{
protected:
    Walk()
    {
        a = geometry("a");
        g1 = geometry("g1");
        g2 = geometry("g2");
        g = group("g", {g1, g2});
        e = group("e");
        h = group("h", {e});
        fileRoot = group("FILE_ROOT", {a, g, h});
        t = geometry("t");
        tools = group("TOOLS", {t});
        root = group("root", {fileRoot, tools});
    }

    VyrTest::LogCapture log;
    OSG::NodeRecPtr root, fileRoot, a, g, g1, g2, h, e, tools, t;
};

TEST_F(Walk, GeometryCountCountsObjectsNotParts)
{
    EXPECT_EQ(geometryCount(fileRoot), 2u); // a and g; h holds none
    EXPECT_EQ(geometryCount(g), 2u);
    EXPECT_EQ(geometryCount(h), 0u);
    EXPECT_EQ(geometryCount(root), 1u); // FILE_ROOT holds some; the search never enters TOOLS
    // A geometry object deep in a subtree counts once for the child that holds it.
    OSG::NodeRecPtr deep = group("deep", {group("x", {group("y", {geometry("z"), geometry("w")})})});
    OSG::NodeRecPtr parent = group("parent", {deep, geometry("v"), group("empty")});
    EXPECT_EQ(geometryCount(parent), 2u);
    EXPECT_TRUE(SelectionWalk::isGeometryNode(a));
    EXPECT_FALSE(SelectionWalk::isGeometryNode(g));
    EXPECT_FALSE(SelectionWalk::isGeometryNode(group("coreless")));
}

TEST_F(Walk, NextVisitsObjectsInPreOrderAndStopsBeforeTools)
{
    const std::vector<std::pair<OSG::Node*, OSG::Node*>> steps = {
        {a, g},   // a group of several objects is one object
        {g, g1},  // from the group its first part comes next
        {g1, g2}, //
        {g2, g2}, // the rest holds no object before TOOLS: the walk stays
        {fileRoot, a}, {e, e},
    };
    for (const auto& [from, to] : steps)
        EXPECT_EQ(nextGeometryObject(from), to) << OSG::getName(from);
}

TEST_F(Walk, NextStaysAtTheEndOfTheTree)
{
    tools->subChild(t);
    root->subChild(tools);
    EXPECT_EQ(nextGeometryObject(g2), g2.get());
    // A TOOLS group of several objects is taken by the group test before its name is seen.
    tools->addChild(geometry("t1"));
    tools->addChild(geometry("t2"));
    root->addChild(tools);
    EXPECT_EQ(nextGeometryObject(g2), tools.get());
}

TEST_F(Walk, PreviousMirrorsNext)
{
    const std::vector<std::pair<OSG::Node*, OSG::Node*>> steps = {
        {g2, g1},             //
        {g1, g},              // the group comes before its first part
        {g, a},               //
        {a, fileRoot},        // FILE_ROOT holds two objects: it is one itself
        {fileRoot, fileRoot}, // FILE_ROOT bounds the walk
        {e, g2},              // the deepest last descendant of the preceding sibling
    };
    for (const auto& [from, to] : steps)
        EXPECT_EQ(previousGeometryObject(from), to) << OSG::getName(from);
    EXPECT_TRUE(log.contains("first Child\n"));
    EXPECT_TRUE(log.contains("other Child\n"));
}

TEST_F(Walk, PreviousStaysOnTheFirstObjectOfASingleObjectScene)
{
    fileRoot->subChild(g);
    fileRoot->subChild(h);
    EXPECT_EQ(geometryCount(fileRoot), 1u);
    EXPECT_EQ(previousGeometryObject(a), a.get());
}

TEST_F(Walk, PreviousFromOutsideTheSceneContentClimbsToTheRoot)
{
    OSG::NodeRecPtr lone = group("lone", {geometry("only")});
    EXPECT_EQ(previousGeometryObject(lone->getChild(0)), lone->getChild(0));
    EXPECT_EQ(previousGeometryObject(root), root.get());
}

TEST_F(Walk, NullStartsYieldNull)
{
    EXPECT_EQ(nextGeometryObject(nullptr), nullptr);
    EXPECT_EQ(previousGeometryObject(nullptr), nullptr);
    EXPECT_EQ(geometryCount(nullptr), 0u);
}

} // namespace
