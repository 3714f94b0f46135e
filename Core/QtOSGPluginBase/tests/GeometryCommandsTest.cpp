// The primitive commands, geometry optimisation and material-group flushing: what each builds or
// changes, and that undo gives back exactly what was there.

#include "ModelTestSupport.h"

#include "GeometryCreateSimpleBox.h"
#include "GeometryCreateSimpleCone.h"
#include "GeometryCreateSimpleCylinder.h"
#include "GeometryCreateSimplePlane.h"
#include "GeometryCreateSimpleSphere.h"
#include "GeometryCreateSimpleTorus.h"
#include "GeometryOptimize.h"
#include "LogCapture.h"
#include "NodeFlushSubtreeMaterialGroups.h"
#include "OSGGeoProperties.h"
#include "OSGMaterialGroup.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"

#include <QUndoStack>

#include <algorithm>
#include <array>
#include <functional>

namespace {

using ModelTest::makeNamedGroup;
using ModelTest::ModelFixture;

// A unit cube: 8 shared corners, one index, 12 triangles in one list.
OSG::GeometryRecPtr makeSharedCube()
{
    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    // The bits of the corner number choose the signs: bit 0 for x, bit 1 for y, bit 2 for z.
    // Corner 5 (binary 101) is therefore (1, -1, 1).
    for (int corner = 0; corner < 8; ++corner)
        positions->push_back(OSG::Pnt3f(corner & 1 ? 1.f : -1.f, corner & 2 ? 1.f : -1.f, corner & 4 ? 1.f : -1.f));
    // A row walks around one face, counter-clockwise seen from outside, so the triangles made from
    // it face outwards. The normals calculated in the tests depend on this winding.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    for (const auto& f : faces)
        for (int corner : {f[0], f[1], f[2], f[0], f[2], f[3]})
            indices->push_back(OSG::UInt32(corner));
    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    types->push_back(OSG::UInt8(GL_TRIANGLES));
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    // One primitive takes in the whole index: 6 faces of 2 triangles with 3 corners make 36. The
    // number has to change with the face table.
    lengths->push_back(OSG::UInt32(36));
    geometry->setPositions(positions);
    geometry->setIndices(indices);
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    return geometry;
}

OSG::NodeRecPtr geometryNode(OSG::Geometry* geometry, const char* name, OSG::Node* parent)
{
    // The named group serves for its name and its place under the parent; its core is then
    // replaced by the geometry. Passing the same geometry again gives a second node that shares
    // the core.
    OSG::NodeRecPtr node = makeNamedGroup(name, parent);
    node->setCore(geometry);
    return node;
}

// Every triangle as its three corner positions, starting at the smallest corner and keeping the
// winding; sorted, so two geometries with the same triangles compare equal.
using Triangle = std::array<std::array<float, 3>, 3>;
std::vector<Triangle> triangles(const OSG::Geometry* geometry)
{
    std::vector<Triangle> result;
    for (OSG::TriangleIterator it = geometry->beginTriangles(); it != geometry->endTriangles(); ++it) {
        Triangle t;
        for (int c = 0; c < 3; ++c)
            t[c] = {it.getPosition(c)[0], it.getPosition(c)[1], it.getPosition(c)[2]};
        // Rotating keeps the cyclic order, which sorting the corners would lose: (b, c, a) becomes
        // (a, b, c), but the flipped (b, a, c) becomes (a, c, b) and still compares as different.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        result.push_back(t);
    }
    // Makes the order of the primitives irrelevant. Repeated triangles stay in the list, so a
    // doubled triangle is noticed, and the floats are compared exactly, without tolerance.
    std::sort(result.begin(), result.end());
    return result;
}

using Data = MODCMD::GeometryOptimize::GeometryData;
bool sameData(const Data& a, const Data& b)
{
    // The entries of indices are pointers, so they are equal when the same index objects are back
    // in place. That is stricter than comparing the numbers they hold.
    return a.types == b.types && a.lengths == b.lengths && a.properties == b.properties && a.indices == b.indices;
}

// Gives a test the node "parent" under the scene with one child, "sibling". Thanks to the sibling,
// a test can see that undo takes away the created node and nothing beside it.
class GeometryCommands : public ModelFixture
{
protected:
    GeometryCommands()
    {
        parent = makeNamedGroup("parent", model->getSceneNode());
        makeNamedGroup("sibling", parent);
        // Drops whatever building the nodes has posted, so the event counts in the tests stand for
        // the commands alone.
        eventLog.clear();
    }
    bool optimize(std::map<std::string, double> options, std::initializer_list<OSG::NodeRecPtr> nodes,
                  bool recurse = false)
    {
        // Without recurse just the nodes in this set are offered to the command; with it their
        // subtrees are reached too.
        SetOfNodes set;
        for (const OSG::NodeRecPtr& node : nodes)
            set.insert(node);
        return MODCMD::executeGeometryOptimize(model.get(), std::move(options), set, recurse);
    }
    OSG::NodeRecPtr parent;
};

TEST_F(GeometryCommands, PrimitivesAreMadeOnceWithTheMakersParameters)
{
    // A case pairs a command with a direct call of the library's maker using the same numbers. The
    // two results are compared by their triangles, so a swapped or lost parameter shows up as a
    // different shape.
    struct Case
    {
        const char* text;
        std::function<bool()> create;
        std::function<OSG::GeometryTransitPtr()> reference;
    };
    IOSGModel* m = model.get();
    const Case cases[] = {
        {"Create Simple Plane", [&] { return MODCMD::executeGeometryCreateSimplePlane(m, parent, 2, 3, 4, 5); },
         [] { return OSG::makePlaneGeo(2, 3, 4, 5); }},
        {"Create Simple Box",
         [&] {
             return MODCMD::executeGeometryCreateSimpleBox(m, parent, {1, 2, 3}, 2, 3, 4);
         },
         [] { return OSG::makeBoxGeo(1, 2, 3, 2, 3, 4); }},
        {"Create Geometry",
         [&] {
             // The list is spread over the maker's last two arguments. The two flags differ, so
             // passing them in the wrong order would change the triangles.
             return MODCMD::executeGeometryCreateSimpleCone(m, parent, 2, 1, 8, {false, true});
         },
         [] { return OSG::makeConeGeo(2, 1, 8, false, true); }},
        {"Create Simple Cylinder",
         [&] {
             return MODCMD::executeGeometryCreateSimpleCylinder(m, parent, 2, 1, 9, {true, false, true});
         },
         [] { return OSG::makeCylinderGeo(2, 1, 9, true, false, true); }},
        {"Create Simple Torus", [&] { return MODCMD::executeGeometryCreateSimpleTorus(m, parent, .5f, 2, 6, 7); },
         [] { return OSG::makeTorusGeo(.5f, 2, 6, 7); }},
        // The sphere maker takes the depth first.
        {"Create Simple Sphere", [&] { return MODCMD::executeGeometryCreateSimpleSphere(m, parent, 2.5f, 2); },
         [] { return OSG::makeSphereGeo(2, 2.5f); }},
    };
    for (const Case& c : cases) {
        eventLog.clear();
        ASSERT_TRUE(c.create()) << c.text;
        EXPECT_EQ(stack()->undoText(), c.text);
        // A new node is appended, so it is the last child. The counted pointer keeps it alive
        // after undo has taken it out of the tree, which the comparison after redo needs.
        OSG::NodeRecPtr created = parent->getChild(parent->getNChildren() - 1);
        auto* geometry = dynamic_cast<OSG::Geometry*>(created->getCore());
        ASSERT_TRUE(geometry) << c.text;
        EXPECT_EQ(geometry->getMaterial(), nullptr);
        // The maker hands over its geometry in a transit pointer; the counted pointer takes it and
        // frees it at the end of the comparison.
        EXPECT_EQ(triangles(geometry), triangles(OSG::GeometryRecPtr(c.reference()))) << c.text;
        stack()->undo();
        EXPECT_EQ(created->getParent(), nullptr);
        EXPECT_EQ(parent->getChild(0)->getParent(), parent); // the sibling stays
        stack()->redo();
        EXPECT_EQ(parent->getChild(parent->getNChildren() - 1), created); // the same node again
        EXPECT_EQ(created->getCore(), geometry);
        // One event of kind 0 each for creating, undo and redo. The log is cleared at the top of
        // the loop, so the cases do not add up.
        EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0, 0, 0}));
    }
}

TEST_F(GeometryCommands, PrimitivesTheMakersRefuseLeaveNoStep)
{
    IOSGModel* m = model.get();
    VyrTest::LogCapture log;
    // A zero among the maker's parameters yields no shape. The command finds this out in prepare,
    // before a step reaches the undo stack.
    EXPECT_FALSE(MODCMD::executeGeometryCreateSimplePlane(m, parent, 0, 1, 1, 1));
    EXPECT_FALSE(MODCMD::executeGeometryCreateSimpleTorus(m, parent, 1, 2, 0, 3));
    EXPECT_EQ(log.count("::prepare: The parameters give no shape; nothing created."), 2u);
    // Lists shorter than the shape reads are refused, never read past their end.
    EXPECT_FALSE(MODCMD::executeGeometryCreateSimpleBox(m, parent, {1, 2}, 1, 1, 1));
    EXPECT_TRUE(log.contains("GeometryCreateSimpleBox::setSizes: 2 value(s) given, 3 needed."));
    // The cone needs two flags and gets one; the cylinder below needs three and gets two.
    EXPECT_FALSE(MODCMD::executeGeometryCreateSimpleCone(m, parent, 1, 1, 8, {true}));
    EXPECT_FALSE(MODCMD::executeGeometryCreateSimpleCylinder(m, parent, 1, 1, 8, {true, true}));
    EXPECT_FALSE(MODCMD::executeGeometryCreateSimpleSphere(m, nullptr, 1, 1));
    EXPECT_TRUE(log.contains("GeometryCreateSimpleSphere::prepare: No parent given; nothing created."));
    EXPECT_EQ(stack()->count(), 0);
    // The one child left is the sibling, so a refused command has not touched the parent either.
    EXPECT_EQ(parent->getNChildren(), 1u);
}

TEST_F(GeometryCommands, OptimisationKeepsTheTrianglesAndUndoGivesBackTheOriginalData)
{
    // Two different starting points: the cube has one index over shared corners and no normals,
    // while the sphere comes as the library's maker builds it.
    OSG::GeometryRecPtr cube = makeSharedCube(), sphere = OSG::makeSphereGeo(2, 1);
    OSG::NodeRecPtr cubeNode = geometryNode(cube, "cube", parent), sphereNode = geometryNode(sphere, "sphere", parent);
    const auto cubeTriangles = triangles(cube), sphereTriangles = triangles(sphere);
    const Data cubeBefore = Data::of(cube), sphereBefore = Data::of(sphere);
    const std::string before = tree();
    // Switches several passes on in one command, so undo has to go back over the whole chain and
    // not just its last pass.
    ASSERT_TRUE(optimize({{"createSingleIndexCB", 1},
                          {"createSharedIndexCB", 1},
                          {"calcVertexNormals", 1},
                          {"createOptimizedPrimitivesCB", 1},
                          {"opIterations", 3},
                          {"opCreateStrips", 1},
                          {"opCreateFans", 1},
                          {"opMinFanEdgeCount", 4},
                          {"createConvexPrimitivesCB", 1}},
                         {cubeNode, sphereNode}));
    EXPECT_EQ(triangles(cube), cubeTriangles);
    EXPECT_EQ(triangles(sphere), sphereTriangles);
    // Equal triangles alone would also be found if nothing had been done; the changed data proves
    // that the passes ran.
    EXPECT_FALSE(sameData(Data::of(sphere), sphereBefore));
    EXPECT_TRUE(cube->getNormals());
    // Two geometries changed, yet a single event goes out, as both belong to one command.
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0}));
    const Data sphereAfter = Data::of(sphere);

    stack()->undo();
    EXPECT_TRUE(sameData(Data::of(cube), cubeBefore));
    EXPECT_TRUE(sameData(Data::of(sphere), sphereBefore));
    EXPECT_EQ(cube->getNormals(), nullptr);
    EXPECT_EQ(tree(), before);
    stack()->redo();
    // Redo is judged by the triangles and the index size, not by sameData, so it may build new
    // property objects as long as the result is the same.
    EXPECT_EQ(triangles(sphere), sphereTriangles);
    EXPECT_EQ(sphere->getIndices()->size(), sphereAfter.indices[0]->size());
}

TEST_F(GeometryCommands, ACoreReachedTwiceIsRestoredToItsFirstData)
{
    OSG::GeometryRecPtr shared = makeSharedCube();
    // Node b hangs below a and shares its core, so the core is reached through both selected nodes
    // and again by recursing from a. If a later visit recorded the data anew, undo would bring
    // back a half-optimised state.
    OSG::NodeRecPtr a = geometryNode(shared, "a", parent), b = geometryNode(shared, "b", a);
    const Data before = Data::of(shared);
    optimize({{"calcFaceNormals", 1}, {"createSharedIndexCB", 1}}, {a, b}, true);
    EXPECT_FALSE(sameData(Data::of(shared), before));
    stack()->undo();
    EXPECT_TRUE(sameData(Data::of(shared), before));
}

TEST_F(GeometryCommands, OptionsAreReadAsTheDialogWritesThem)
{
    OSG::GeometryRecPtr cube = makeSharedCube();
    OSG::NodeRecPtr node = geometryNode(cube, "cube", parent);
    const Data original = Data::of(cube);
    // Reads the types afresh at each call, because a command may give the geometry a new property
    // object.
    auto types = [&] {
        std::vector<OSG::UInt32> result;
        for (OSG::UInt32 i = 0; i < cube->getTypes()->size(); ++i)
            result.push_back(cube->getTypes()->getValue<OSG::UInt32>(i));
        return result;
    };

    // All off, or keys missing: nothing changes, the events still go out.
    optimize({{"calcVertexNormals", 0}, {"createSharedIndexCB", 2}}, {node});
    optimize({}, {node});
    EXPECT_TRUE(sameData(Data::of(cube), original));
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0, 0}));

    // A switch needs exactly 1, a flag anything but 0.
    optimize({{"createOptimizedPrimitivesCB", 1}, {"opCreateStrips", 2}, {"opIterations", 1}}, {node});
    EXPECT_NE(std::find(types().begin(), types().end(), OSG::UInt32(GL_TRIANGLE_STRIP)), types().end());
    stack()->undo();
    // The strip flag is 0 and the fan flag is missing, which counts as off too, so the single
    // triangle list remains.
    optimize({{"createOptimizedPrimitivesCB", 1}, {"opCreateStrips", 0}}, {node});
    EXPECT_EQ(types(), (std::vector<OSG::UInt32>{GL_TRIANGLES}));
    stack()->undo();

    // "hasCreaseAngle" counts by its presence: a crease angle of 0 keeps every cube edge sharp.
    auto normalsAxisAligned = [&] {
        // The length of a normal equals the sum of its absolute components just when at most one
        // of them is not zero. (0, 0, 1) gives 1 - 1 = 0, while a normal leaning equally to three
        // sides gives about 1 - 1.73, far beyond the tolerance.
        for (OSG::TriangleIterator it = cube->beginTriangles(); it != cube->endTriangles(); ++it)
            for (int c = 0; c < 3; ++c)
                if (std::abs(it.getNormal(c).length() - std::abs(it.getNormal(c)[0]) - std::abs(it.getNormal(c)[1])
                             - std::abs(it.getNormal(c)[2]))
                    > 1e-5f)
                    return false;
        return true;
    };
    optimize({{"calcVertexNormals", 1}, {"hasCreaseAngle", 0}, {"creaseAngle", 0}}, {node});
    EXPECT_TRUE(normalsAxisAligned());
    stack()->undo();
    // Without the crease key the normals are smoothed across the faces that meet at a corner, so
    // they no longer point along an axis.
    optimize({{"calcVertexNormals", 1}}, {node});
    EXPECT_FALSE(normalsAxisAligned());
    stack()->undo();
    EXPECT_TRUE(sameData(Data::of(cube), original));
}

TEST_F(GeometryCommands, PropertyChoicesMapToSlotsAndOutsideChoicesAreRefused)
{
    OSG::GeometryRecPtr cube = makeSharedCube();
    OSG::NodeRecPtr node = geometryNode(cube, "cube", parent);
    // The slot is the choice plus 4, with the fraction cut off first: 4 gives 8, 11 gives 15, and
    // 5.9 becomes 5 and gives 9.
    for (const auto& [choice, slot] : {std::pair<double, OSG::UInt16>{4, 8}, {11, 15}, {5.9, 9}}) {
        optimize({{"calcVertexTexCoordsProp2D", 1}, {"calcVertexTexCoordsProp2DIndex", choice}}, {node});
        EXPECT_TRUE(cube->getProperty(slot)) << choice;
        stack()->undo();
        EXPECT_FALSE(cube->getProperty(slot)) << choice;
    }
    VyrTest::LogCapture log;
    // 12 lies just above the highest choice accepted above, and -1 lies below zero. Both are
    // refused before a step is made, so there is nothing to undo here.
    EXPECT_FALSE(optimize({{"calcVertexTangentsProp", 1}, {"srcTexProp", 12}}, {node}));
    EXPECT_FALSE(optimize({{"calcVertexTexCoordsProp2D", 1}, {"calcVertexTexCoordsProp2DIndex", -1}}, {node}));
    EXPECT_EQ(log.count("GeometryOptimize::prepare: Nothing optimised: the property choice"), 2u);
}

TEST_F(GeometryCommands, RecurseReachesTheChildrenOfNodesWithoutGeometry)
{
    OSG::GeometryRecPtr cube = makeSharedCube();
    geometryNode(cube, "cube", parent);
    const std::map<std::string, double> normals{{"calcFaceNormals", 1}};
    // The parent has a plain group core, so without recursion the command finds no geometry to
    // work on and the cube below stays as it was.
    optimize(normals, {parent}, false);
    EXPECT_EQ(cube->getNormals(), nullptr);
    optimize(normals, {parent}, true);
    EXPECT_TRUE(cube->getNormals());
}

// Adds builders for materials, material groups and geometries, with which a test lays out nested
// groups under the fixture's parent.
class MaterialFlush : public GeometryCommands
{
protected:
    OSG::MaterialRecPtr material(const char* name)
    {
        OSG::SimpleMaterialRecPtr result = OSG::SimpleMaterial::create();
        OSG::setName(result, name);
        return result;
    }
    OSG::NodeRecPtr materialGroup(const char* name, OSG::Material* material, OSG::Node* under)
    {
        OSG::MaterialGroupRecPtr group = OSG::MaterialGroup::create();
        // The material may be null: the group is then still a material group, but one that decides
        // nothing.
        group->setMaterial(material);
        OSG::NodeRecPtr node = makeNamedGroup(name, under);
        node->setCore(group);
        return node;
    }
    OSG::GeometryRecPtr geometry(OSG::Material* own, const char* name, OSG::Node* under)
    {
        // Makes a new cube core at each call. A core shared by two nodes therefore has to be set
        // up openly with geometryNode.
        OSG::GeometryRecPtr result = makeSharedCube();
        result->setMaterial(own);
        geometryNode(result, name, under);
        return result;
    }
};

TEST_F(MaterialFlush, TheOutermostMaterialGroupDecidesAndUndoGivesEverythingBack)
{
    OSG::MaterialRecPtr outer = material("outer"), inner = material("inner"), own = material("own");
    OSG::NodeRecPtr outerGroup = materialGroup("outerGroup", outer, parent);
    OSG::NodeRecPtr innerGroup = materialGroup("innerGroup", inner, outerGroup);
    OSG::GeometryRecPtr deep = geometry(own, "deep", innerGroup);
    OSG::NodeRecPtr emptyGroup = materialGroup("emptyGroup", nullptr, parent);
    OSG::NodeRecPtr decidingGroup = materialGroup("decidingGroup", inner, emptyGroup);
    OSG::GeometryRecPtr belowNull = geometry(nullptr, "belowNull", decidingGroup);
    OSG::GeometryRecPtr outside = geometry(own, "outside", parent);
    // One core reached under two material groups.
    OSG::GeometryRecPtr shared = geometry(own, "shared1", outerGroup);
    // The groups above the two nodes name different materials, outer and inner, so the flush meets
    // this core twice with different answers. The test pins down just what undo restores.
    geometryNode(shared, "shared2", decidingGroup);
    // Taken once the whole layout stands, as undo is compared with this text.
    const std::string before = tree();

    ASSERT_TRUE(MODCMD::executeNodeFlushSubtreeMaterialGroups(model.get(), parent));
    EXPECT_EQ(stack()->undoText(), "Flush Scene Material Groups");
    // The group without a material is flushed as well, although it has none to hand down.
    for (OSG::Node* group : {outerGroup.get(), innerGroup.get(), emptyGroup.get(), decidingGroup.get()})
        EXPECT_EQ(group->getCore()->getType().getName(), "Group") << OSGU::getNodeName(group);
    // The path to this geometry passes outer first and then inner, and its own material is a third
    // one; the outermost wins over both.
    EXPECT_EQ(deep->getMaterial(), outer);
    EXPECT_EQ(belowNull->getMaterial(), inner); // a group with no material leaves the choice below
    // No material group lies above this geometry, so the flush leaves its own material alone.
    EXPECT_EQ(outside->getMaterial(), own);
    EXPECT_EQ(eventLog.kinds(), (std::vector<unsigned>{0}));

    stack()->undo();
    EXPECT_EQ(tree(), before); // the same material-group cores
    EXPECT_EQ(deep->getMaterial(), own);
    EXPECT_EQ(belowNull->getMaterial(), nullptr);
    // Restoring the material seen at the second visit would give one set by the flush itself; undo
    // has to return to the one from before the first visit.
    EXPECT_EQ(shared->getMaterial(), own);
    stack()->redo();
    EXPECT_EQ(deep->getMaterial(), outer);
}

TEST_F(MaterialFlush, ARootMaterialGroupAndNodesWithoutCore)
{
    OSG::MaterialRecPtr red = material("red");
    OSG::NodeRecPtr root = materialGroup("root", red, parent);
    OSG::GeometryRecPtr below = geometry(nullptr, "below", root);
    OSG::NodeRecPtr coreless = OSG::Node::create();
    // A node without a core has no type to look at. The flush must log it and still turn the root
    // into a plain group.
    root->addChild(coreless);
    VyrTest::LogCapture log;
    MODCMD::executeNodeFlushSubtreeMaterialGroups(model.get(), root);
    EXPECT_TRUE(log.contains("NodeFlushSubtreeMaterialGroups::flushSubtree( ... ): node core is NULL!"));
    // The node the command starts from is flushed like those below it, and its material goes to
    // the geometry underneath.
    EXPECT_EQ(root->getCore()->getType().getName(), "Group");
    EXPECT_EQ(below->getMaterial(), red);
    EXPECT_FALSE(MODCMD::executeNodeFlushSubtreeMaterialGroups(model.get(), OSG::NodeRecPtr()));
    EXPECT_TRUE(log.contains("NodeFlushSubtreeMaterialGroups::applyRedoChanges: ERROR: no node set."));
}

} // namespace
