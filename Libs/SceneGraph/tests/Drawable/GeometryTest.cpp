// Geometry slots and indices, its volume, and copies.
#include "GeoTestUtil.h"

#include "OSGDeepClone.h"
#include "OSGNode.h"
#include "OSGThread.h"

#include "../Base/MathTestUtil.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::makeIndex;
using OSGTest::makeProp;

namespace
{

// Checks how a geometry keeps vertex properties and indices in numbered slots, and what follows
// from that storage: the index a slot reads through, the box of its positions, what copies share
// and which field a property edit marks. The tests build small geometries, change them through the
// setters and read back both the slot and the bookkeeping on the property, meaning its parent
// entries and reference count. A parent entry links a property to the geometry holding it, and the
// change marks in the last test depend on that link.
TEST(Geometry, SlotConstantsAndDefaults)
{
    EXPECT_EQ(Geometry::PositionsIndex, 0);
    EXPECT_EQ(Geometry::NormalsIndex, 2);
    EXPECT_EQ(Geometry::ColorsIndex, 3);
    EXPECT_EQ(Geometry::SecondaryColorsIndex, 4);
    EXPECT_EQ(Geometry::TexCoordsIndex, 8);
    EXPECT_EQ(Geometry::TexCoords1Index, 9);
    EXPECT_EQ(Geometry::TexCoords7Index, 15);
    // The array is ordered so that a type's position equals its value: GL_POINTS at 0,
    // GL_TRIANGLES at 4, GL_POLYGON at 9. The loop compares position with value, so reordering the
    // entries breaks the test.
    const UInt32 types[] = {GL_POINTS,         GL_LINES,        GL_LINE_LOOP, GL_LINE_STRIP, GL_TRIANGLES,
                            GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,     GL_QUAD_STRIP, GL_POLYGON};
    for(UInt32 i = 0; i < 10; ++i)
        EXPECT_EQ(types[i], i);

    GeometryRecPtr geo = Geometry::create();
    EXPECT_TRUE(geo->getDlistCache());
    EXPECT_EQ(geo->getTypes(), nullptr);
    EXPECT_EQ(geo->getPositions(), nullptr);
    // Slot 40 lies beyond the last slot, and reading it gives null just as an unfilled slot does.
    EXPECT_EQ(geo->getProperty(40), nullptr);
    EXPECT_TRUE(geo->getType().isDerivedFrom(Drawable::getClassType()));
    EXPECT_TRUE(geo->getType().isNodeCore());
}

// Each named setter fills its slot; unused slots in between are null, trailing nulls
// are dropped, so the field holds only what is needed.
TEST(Geometry, NamedSettersFillTheirSlots)
{
    GeometryRecPtr geo = Geometry::create();
    // Member function pointers let one loop drive the setter and getter pairs, so a new named slot
    // needs only a table row.
    typedef void (Geometry::*Setter)(GeoVectorProperty*);
    typedef GeoVectorProperty* (Geometry::*Getter)() const;
    // The rows rise by slot number. Slots 1 and 5 to 7 have no row, so they become null gaps as
    // soon as a higher slot is filled.
    const struct
    {
        Setter set;
        Getter get;
        UInt16 slot;
    } slots[] = {{&Geometry::setPositions, &Geometry::getPositions, 0},
                 {&Geometry::setNormals, &Geometry::getNormals, 2},
                 {&Geometry::setColors, &Geometry::getColors, 3},
                 {&Geometry::setSecondaryColors, &Geometry::getSecondaryColors, 4},
                 {&Geometry::setTexCoords, &Geometry::getTexCoords, 8},
                 {&Geometry::setTexCoords1, &Geometry::getTexCoords1, 9},
                 {&Geometry::setTexCoords2, &Geometry::getTexCoords2, 10},
                 {&Geometry::setTexCoords3, &Geometry::getTexCoords3, 11},
                 {&Geometry::setTexCoords4, &Geometry::getTexCoords4, 12},
                 {&Geometry::setTexCoords5, &Geometry::getTexCoords5, 13},
                 {&Geometry::setTexCoords6, &Geometry::getTexCoords6, 14},
                 {&Geometry::setTexCoords7, &Geometry::getTexCoords7, 15}};
    for(const auto& s : slots)
    {
        // A new property for each row makes the pointer comparisons meaningful: a setter that
        // wrote to a neighbouring slot would leave another row's property, or null, in this one.
        GeoVec3fPropertyRecPtr prop = GeoVec3fProperty::create();
        (geo.get()->*s.set)(prop);
        EXPECT_EQ((geo.get()->*s.get)(), prop.get()) << "slot " << s.slot;
        EXPECT_EQ(geo->getProperty(s.slot), prop.get());
        EXPECT_EQ(geo->getProperties(s.slot), prop.get());
        EXPECT_EQ(prop->getMFParents()->size(), 1u);
    }
    // The highest filled slot is 15, so the field has 16 entries although only twelve slots were
    // set.
    EXPECT_EQ(geo->getMFProperties()->size(), 16u);
    EXPECT_EQ(geo->getProperty(1), nullptr);

    // With slots 15 and 14 emptied, slot 13 is the last one in use and the field shrinks to 14
    // entries. The null gaps lower down stay, since they hold the later slots in place.
    geo->setTexCoords7(nullptr);
    geo->setTexCoords6(nullptr);
    EXPECT_EQ(geo->getMFProperties()->size(), 14u);
    // Storing null past the end must not grow the field to reach slot 30.
    geo->setProperty(nullptr, 30);
    EXPECT_EQ(geo->getMFProperties()->size(), 14u);
}

// Valid slots end at 15, so slot 16 tests the exact boundary and slot 20 a value well past it. A
// refused call leaves its field empty and logs one warning.
TEST(Geometry, RefusesSlotsOutOfRange)
{
    GeometryRecPtr                geo = Geometry::create();
    // The capture has to exist before the setters run, or their warnings would go unrecorded.
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    geo->setProperty(GeoVec3fPropertyRecPtr(GeoVec3fProperty::create()), 16);
    geo->setIndex(makeIndex({0}), 20);
    // Flushing before the pieces are read makes sure a message still pending is counted.
    osgLog().flushMessage();
    EXPECT_EQ(geo->getMFProperties()->size(), 0u);
    EXPECT_EQ(geo->getMFPropIndices()->size(), 0u);
    ASSERT_EQ(log.pieces().size(), 2u);
    // Pieces arrive in call order, so the first belongs to setProperty and names its slot.
    EXPECT_NE(log.pieces()[0].find("slot 16"), std::string::npos);
}

// A slot reads through its own index, else through the positions' index, else not at
// all; setIndices gives every slot the one index.
TEST(Geometry, EffectiveIndexAndSingleIndex)
{
    GeometryRecPtr geo = Geometry::create();
    geo->setPositions(GeoPnt3fPropertyRecPtr(GeoPnt3fProperty::create()));
    geo->setNormals(GeoVec3fPropertyRecPtr(GeoVec3fProperty::create()));
    geo->setTexCoords(GeoVec2fPropertyRecPtr(GeoVec2fProperty::create()));
    // Having no index counts as single: no slot reads through an index that differs from the
    // positions' one.
    EXPECT_TRUE(geo->isSingleIndex()) << "not indexed at all";
    EXPECT_EQ(geo->getEffectiveIndex(Geometry::NormalsIndex), nullptr);

    GeoUInt32PropertyRecPtr positions = makeIndex({0, 1, 2});
    GeoUInt32PropertyRecPtr texCoords = makeIndex({2, 1, 0});
    // Only the positions slot stores the index. The normals have none of their own, which is why
    // getIndex gives null for them while getEffectiveIndex falls back to the positions' index.
    geo->setIndices(positions);
    EXPECT_EQ(geo->getIndices(), positions.get());
    EXPECT_EQ(geo->getIndex(Geometry::NormalsIndex), nullptr);
    EXPECT_EQ(geo->getEffectiveIndex(Geometry::NormalsIndex), positions.get());
    EXPECT_TRUE(geo->isSingleIndex());

    geo->setIndex(texCoords, Geometry::TexCoordsIndex);
    EXPECT_EQ(geo->getEffectiveIndex(Geometry::TexCoordsIndex), texCoords.get());
    // The two indices have the same length but are different objects with different values, so one
    // stream position now leads to different entries in positions and texture coordinates.
    EXPECT_FALSE(geo->isSingleIndex());
    // An own index equal to the positions' is still a single index.
    geo->setIndex(positions, Geometry::TexCoordsIndex);
    EXPECT_TRUE(geo->isSingleIndex());
    // Parent entries are counted per slot, not per geometry: the same index in two slots of one
    // geometry has two.
    EXPECT_EQ(positions->getMFParents()->size(), 2u);

    // A separate index is put back first, so that setIndices has something to remove. Afterwards
    // the index field is down to the positions' entry and the removed index has lost its parent.
    geo->setIndex(texCoords, Geometry::TexCoordsIndex);
    geo->setIndices(positions);
    EXPECT_EQ(geo->getIndex(Geometry::TexCoordsIndex), nullptr);
    EXPECT_EQ(geo->getMFPropIndices()->size(), 1u);
    EXPECT_EQ(texCoords->getMFParents()->size(), 0u);
    EXPECT_TRUE(geo->isSingleIndex());

    // An index in an empty slot does not matter.
    geo->setIndex(texCoords, Geometry::ColorsIndex);
    EXPECT_TRUE(geo->isSingleIndex());
}

TEST(Geometry, VolumeIsTheBoxOfAllPositions)
{
    // Both points contribute to the lower corner: x and y come from the second point and z from
    // the first, giving (-1, 0, 3). A box that simply took one point as its minimum would fail.
    GeometryRecPtr geo  = OSGTest::makeGeo({{GL_POINTS, 1}}, {Pnt3f(1, 2, 3), Pnt3f(-1, 0, 5)});
    NodeRecPtr     node = Node::create();
    node->setCore(geo);
    EXPECT_TRUE(OSGTest::near(node->getVolume().getMin(), Pnt3f(-1, 0, 3)));
    EXPECT_TRUE(OSGTest::near(node->getVolume().getMax(), Pnt3f(1, 2, 5)));

    // Positions kept as vectors count the same.
    geo->setPositions(makeProp<GeoVec3fProperty>(std::vector<Vec3f>{Vec3f(4, 4, 4), Vec3f(5, 6, 7)}));
    // Replacing the positions invalidates the node's volume. Passing false shows that state, so
    // this check has to come before the plain getVolume call, which brings the box up to date.
    EXPECT_FALSE(node->getVolume(false).isValid());
    EXPECT_TRUE(OSGTest::near(node->getVolume().getMin(), Pnt3f(4, 4, 4)));
    EXPECT_TRUE(OSGTest::near(node->getVolume().getMax(), Pnt3f(5, 6, 7)));

    // Without positions the volume must become empty and not keep the previous box.
    geo->setPositions(nullptr);
    EXPECT_TRUE(node->getVolume().isEmpty());
}

// A shallow copy shares the properties; destroying a geometry frees its properties'
// parent entries.
TEST(Geometry, CopiesShareProperties)
{
    // The property and index are held outside the inner block so that they outlive both geometries
    // and can be inspected afterwards.
    GeoPnt3fPropertyRecPtr  points = makeProp<GeoPnt3fProperty>(std::vector<Pnt3f>{Pnt3f(0, 0, 0)});
    GeoUInt32PropertyRecPtr index  = makeIndex({0});
    {
        GeometryRecPtr geo = Geometry::create();
        geo->setPositions(points);
        geo->setIndices(index);
        // The default is true, so only a copied false proves that the copy took the value from its
        // source.
        geo->setDlistCache(false);
        GeometryRecPtr copy = dynamic_pointer_cast<Geometry>(FieldContainerRecPtr(geo->shallowCopy()));
        ASSERT_TRUE(copy != nullptr);
        EXPECT_EQ(copy->getPositions(), points.get());
        EXPECT_EQ(copy->getIndices(), index.get());
        EXPECT_FALSE(copy->getDlistCache());
        EXPECT_EQ(points->getMFParents()->size(), 2u);
        // Three references: the local pointer, the source geometry and the copy.
        EXPECT_EQ(points->getRefCount(), 3);
    }
    EXPECT_EQ(points->getMFParents()->size(), 0u);
    EXPECT_EQ(points->getRefCount(), 1);
    EXPECT_EQ(index->getMFParents()->size(), 0u);
}

// A deep copy (undo records keep one) owns copies of every property; an index shared
// by several slots stays shared in the copy.
TEST(Geometry, DeepCopyKeepsTheSharing)
{
    GeometryRecPtr geo = OSGTest::makeGeo({{GL_TRIANGLES, 3}}, {Pnt3f(0, 0, 0), Pnt3f(1, 0, 0), Pnt3f(0, 1, 0)});
    GeoUInt32PropertyRecPtr index = makeIndex({0, 1, 2});
    geo->setNormals(makeProp<GeoVec3fProperty>(std::vector<Vec3f>(3, Vec3f(0, 0, 1))));
    geo->setIndex(index, Geometry::PositionsIndex);
    geo->setIndex(index, Geometry::NormalsIndex);
    // This slot has an index but no texture coordinates, and the index must still be copied.
    geo->setIndex(makeIndex({2, 1, 0}), Geometry::TexCoordsIndex);

    GeometryRecPtr copy = dynamic_pointer_cast<Geometry>(FieldContainerRecPtr(deepClone(geo)));
    ASSERT_TRUE(copy != nullptr);
    EXPECT_NE(copy->getPositions(), geo->getPositions());
    EXPECT_NE(copy->getIndices(), geo->getIndices());
    // Normals and positions used one index object in the source, so their slots in the copy must
    // also point to one object, though a new one.
    EXPECT_EQ(copy->getIndex(Geometry::NormalsIndex), copy->getIndices());
    EXPECT_NE(copy->getIndex(Geometry::TexCoordsIndex), nullptr);
    // Slots 0 and 2 are positions and normals, the two properties this geometry has.
    EXPECT_TRUE(OSGTest::sameTriangles(OSGTest::triangleSet(copy, {0, 2}), OSGTest::triangleSet(geo, {0, 2})));
    // Writing through the copy and then reading the source proves that the values themselves are
    // separate, not just the property objects.
    copy->getPositions()->setValue(Pnt3f(9, 9, 9), 0);
    EXPECT_TRUE(OSGTest::near(geo->getPositions()->getValue<Pnt3f>(0), Pnt3f(0, 0, 0)));
}

// Index edits mark the geometry's index field; type edits its types field.
TEST(Geometry, PropertyEditsMarkTheFieldHoldingThem)
{
    GeometryRecPtr geo = OSGTest::makeGeo({{GL_TRIANGLES, 3}}, {Pnt3f(0, 0, 0), Pnt3f(1, 0, 0), Pnt3f(0, 1, 0)});
    GeoUInt32PropertyRecPtr index = makeIndex({0, 1, 2});
    geo->setIndices(index);
    // Committing clears the marks left by building the geometry, so the mask read below comes from
    // the single edit in between.
    commitChanges();
    index->setValue(2, 0);
    // The edit is made on the index, yet the geometry that holds it is marked. Comparing the whole
    // mask also shows that no other field was touched.
    EXPECT_EQ(geo->getChangedMask(), Geometry::PropIndicesFieldMask);
    commitChanges();
    geo->getTypes()->setValue(GL_POINTS, 0);
    EXPECT_EQ(geo->getChangedMask(), Geometry::TypesFieldMask);
    // A last commit leaves no pending changes behind for later tests.
    commitChanges();
}

} // namespace
