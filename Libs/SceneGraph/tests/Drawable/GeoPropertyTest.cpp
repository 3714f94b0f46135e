// Geometry properties: typed and converting access, layout, change recording, and the
// geometries that share a property learning of its edits.
#include "GeoTestUtil.h"

#include "OSGFieldContainerFactory.h"
#include "OSGGroup.h"
#include "OSGNode.h"
#include "OSGThread.h"

#include "../Base/MathTestUtil.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::makeProp;
using OSGTest::near;

namespace
{

// One stored value read back as every vector type: components are copied, missing ones
// are 0, except the w of points and RGBA colours, which is 1.
TEST(GeoVectorProperty, ReadsAnyStoredTypeAsAnyVectorType)
{
    GeoPnt3fPropertyRecPtr points = makeProp<GeoPnt3fProperty>(std::vector<Pnt3f>{Pnt3f(1, 2, 3)});
    // Reading through the base class pointer means the conversion has to follow the stored type
    // found at run time, since the caller's static type no longer reveals it.
    GeoVectorProperty*     p      = points;
    EXPECT_TRUE(near(p->getValue<Vec3f>(0), Vec3f(1, 2, 3)));
    EXPECT_TRUE(near(p->getValue<Vec2f>(0), Vec2f(1, 2)));
    EXPECT_TRUE(near(p->getValue<Vec4f>(0), Vec4f(1, 2, 3, 0)));
    EXPECT_TRUE(near(p->getValue<Pnt4f>(0), Pnt4f(1, 2, 3, 1)));
    EXPECT_TRUE(near(p->getValue<Color3f>(0), Color3f(1, 2, 3)));
    EXPECT_TRUE(near(p->getValue<Color4f>(0), Color4f(1, 2, 3, 1)));

    // With two stored components the missing z reads as 0, even for a point; only a fourth
    // component can default to 1.
    GeoVec2fPropertyRecPtr uv = makeProp<GeoVec2fProperty>(std::vector<Vec2f>{Vec2f(0.25f, 0.5f)});
    EXPECT_TRUE(near(uv->getValue<Pnt3f>(0), Pnt3f(0.25f, 0.5f, 0)));
    EXPECT_TRUE(near(uv->getValue<Vec4f>(0), Vec4f(0.25f, 0.5f, 0, 0)));

    GeoColor4fPropertyRecPtr rgba = makeProp<GeoColor4fProperty>(std::vector<Color4f>{Color4f(.1f, .2f, .3f, .4f)});
    EXPECT_TRUE(near(rgba->getValue<Color3f>(0), Color3f(.1f, .2f, .3f)));
    // The stored alpha of .4 is copied into w. The default of 1 applies only when the source has
    // no fourth component.
    EXPECT_TRUE(near(rgba->getValue<Pnt4f>(0), Pnt4f(.1f, .2f, .3f, .4f)));
}

TEST(GeoVectorProperty, WritesAnyVectorTypeIntoAnyStoredType)
{
    // Normals stored as points, positions stored as vectors: both work both ways.
    GeoPnt3fPropertyRecPtr normals = GeoPnt3fProperty::create();
    normals->push_back(Vec3f(0, 0, 1));
    normals->addValue(Vec3f(0, 1, 0));
    ASSERT_EQ(normals->size(), 2u);
    // Without a template argument getValue returns the stored type, here Pnt3f; naming a type asks
    // for a conversion.
    EXPECT_TRUE(near(normals->getValue(1), Pnt3f(0, 1, 0)));
    normals->setValue(Vec3f(1, 0, 0), 0);
    EXPECT_TRUE(near(normals->getValue<Vec3f>(0), Vec3f(1, 0, 0)));

    GeoVec3fPropertyRecPtr positions = GeoVec3fProperty::create();
    positions->push_back(Pnt3f(4, 5, 6));
    // The resize has to come before the write to index 1, because setValue never grows a property:
    // without it the write would be dropped and the last check would read zeros.
    positions->resize(2);
    positions->setValue(Pnt3f(7, 8, 9), 1);
    EXPECT_TRUE(near(positions->getValue(0), Vec3f(4, 5, 6)));
    EXPECT_TRUE(near(positions->getValue<Pnt3f>(1), Pnt3f(7, 8, 9)));

    GeoVec2fPropertyRecPtr uv = GeoVec2fProperty::create();
    // Storing into a narrower type drops the surplus: (1, 2, 3) is kept as (1, 2).
    uv->push_back(Pnt3f(1, 2, 3));
    EXPECT_TRUE(near(uv->getValue(0), Vec2f(1, 2)));

    GeoColor4fPropertyRecPtr rgba = GeoColor4fProperty::create();
    // The default for a missing alpha is applied on writing as well, so the stored colour ends in
    // 1, while the Vec4f below gets a w of 0.
    rgba->push_back(Color3f(1, .5f, .25f));
    EXPECT_TRUE(near(rgba->getValue(0), Color4f(1, .5f, .25f, 1)));
    GeoVec4fPropertyRecPtr v4 = GeoVec4fProperty::create();
    v4->push_back(Vec3f(1, 2, 3));
    EXPECT_TRUE(near(v4->getValue(0), Vec4f(1, 2, 3, 0)));
}

TEST(GeoIntegralProperty, ConvertsBetweenIntegerWidths)
{
    GeoUInt8PropertyRecPtr  types   = GeoUInt8Property::create();
    GeoUInt16PropertyRecPtr shorts  = GeoUInt16Property::create();
    GeoUInt32PropertyRecPtr indices = GeoUInt32Property::create();
    types->push_back(GL_TRIANGLES);
    types->addValue(UInt8(GL_POLYGON));
    // 65535 is the largest 16-bit value. Reading it back as 65535 in 32 bits shows that it is
    // widened without sign extension.
    shorts->push_back(65535);
    indices->push_back(70000u);
    indices->setValue(12, 0);

    // The array holds base class pointers to the same three objects, so a write through all[1]
    // must show up when read through shorts.
    GeoIntegralProperty* all[] = {types, shorts, indices};
    EXPECT_EQ(all[0]->getValue<UInt32>(0), 4u);
    EXPECT_EQ(all[0]->getValue<Int32>(1), 9);
    EXPECT_EQ(all[1]->getValue<UInt32>(0), 65535u);
    EXPECT_EQ(all[2]->getValue<UInt32>(0), 12u);
    EXPECT_EQ(types->getValue(0), UInt8(GL_TRIANGLES));
    all[1]->setValue(7u, 0);
    EXPECT_EQ(shorts->getValue(0), 7);
}

TEST(GeoProperty, OutOfRangeReadsZeroAndWritesNothing)
{
    GeoPnt3fPropertyRecPtr  points  = makeProp<GeoPnt3fProperty>(std::vector<Pnt3f>{Pnt3f(1, 1, 1)});
    GeoUInt32PropertyRecPtr indices = OSGTest::makeIndex({5});
    EXPECT_TRUE(near(points->getValue<Vec3f>(3), Vec3f()));
    EXPECT_TRUE(near(points->getValue(3), Pnt3f()));
    // Index 1 equals the size, the first position past the end. Both the converting and the
    // stored-type overload must ignore it rather than append.
    points->setValue(Vec3f(9, 9, 9), 1);
    points->setValue(Pnt3f(9, 9, 9), 1);
    EXPECT_EQ(points->size(), 1u);
    EXPECT_EQ(indices->getValue<UInt32>(1), 0u);
    indices->setValue(3, 1);
    EXPECT_EQ(indices->size(), 1u);
}

struct LayoutCase
{
    // Serves both as the name handed to the factory and as the suffix of the test name, so it has
    // to be unique and made of letters, digits or underscores.
    const char* type;
    UInt32      format;
    // Size in bytes of one component, not of the whole value.
    UInt32      formatSize;
    UInt32      dimension;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase; otherwise a failure would print the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.type;
}

class GeoPropertyLayout : public ::testing::TestWithParam<LayoutCase>
{};

// Every concrete type is created by name, describes its layout for OpenGL and keeps
// its values contiguously in its "values" field.
TEST_P(GeoPropertyLayout, DescribesContiguousValues)
{
    const LayoutCase&                                c  = GetParam();
    FieldContainerTransitPtr                         fc = FieldContainerFactory::the()->createContainer(c.type);
    // The factory returns a general container, so the cast checks that the name produced a
    // geometry property. It yields null for another type, and the ASSERT then stops before prop is
    // dereferenced.
    RefCountPtr<GeoProperty, RecordedRefCountPolicy> prop(dynamic_pointer_cast<GeoProperty>(fc));
    ASSERT_TRUE(prop != nullptr) << c.type;
    EXPECT_EQ(prop->getFormat(), c.format);
    EXPECT_EQ(prop->getFormatSize(), c.formatSize);
    EXPECT_EQ(prop->getDimension(), c.dimension);
    // The stride is the full size of a packed value, never 0: three floats give 4 * 3 = 12, a
    // 16-bit index 2 * 1 = 2.
    EXPECT_EQ(prop->getStride(), c.formatSize * c.dimension);
    // An empty property has no first element to point to, so its data pointer is null until the
    // resize.
    EXPECT_EQ(prop->getData(), nullptr);

    prop->resize(3);
    EXPECT_EQ(prop->size(), 3u);
    ASSERT_NE(prop->getData(), nullptr);
    // Looks the field up by name, as generic code does without knowing the concrete type; its size
    // must match that of the property.
    GetFieldHandlePtr values = prop->getField("values");
    ASSERT_TRUE(values && values->isValid());
    EXPECT_EQ(values->size(), 3u);

    prop->clear();
    EXPECT_EQ(prop->size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GeoPropertyTypes, GeoPropertyLayout,
                         ::testing::Values(LayoutCase{"GeoUInt8Property", GL_UNSIGNED_BYTE, 1, 1},
                                           LayoutCase{"GeoUInt16Property", GL_UNSIGNED_SHORT, 2, 1},
                                           LayoutCase{"GeoUInt32Property", GL_UNSIGNED_INT, 4, 1},
                                           LayoutCase{"GeoPnt3fProperty", GL_FLOAT, 4, 3},
                                           LayoutCase{"GeoVec2fProperty", GL_FLOAT, 4, 2},
                                           LayoutCase{"GeoVec3fProperty", GL_FLOAT, 4, 3},
                                           LayoutCase{"GeoVec4fProperty", GL_FLOAT, 4, 4},
                                           LayoutCase{"GeoColor3fProperty", GL_FLOAT, 4, 3},
                                           LayoutCase{"GeoColor4fProperty", GL_FLOAT, 4, 4}),
                         [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.type); });

TEST(GeoProperty, FieldIsTheContiguousStorage)
{
    GeoVec3fPropertyRecPtr prop  = makeProp<GeoVec3fProperty>(std::vector<Vec3f>{Vec3f(1, 2, 3), Vec3f(4, 5, 6)});
    const MFVec3f&         field = prop->getField();
    EXPECT_EQ(prop->getData(), reinterpret_cast<const UInt8*>(&field[0]));
    // Two Vec3f lie in memory as six floats without padding, so raw[3] is the x of the second
    // vector and raw[5] its z.
    const Real32* raw = reinterpret_cast<const Real32*>(prop->getData());
    EXPECT_EQ(raw[3], 4.f);
    EXPECT_EQ(raw[5], 6.f);
    EXPECT_STREQ(prop->getField("values")->getType().getCName(), "MFVec3f");
}

TEST(GeoProperty, EditsAreRecorded)
{
    GeoPnt3fPropertyRecPtr prop = GeoPnt3fProperty::create();
    // Creating the property may itself record changes. Committing clears the mask, so later bits
    // can only come from the accesses under test.
    commitChanges();
    EXPECT_EQ(prop->getChangedMask(), 0u);
    EXPECT_EQ(prop->getField().size(), 0u);
    EXPECT_EQ(prop->getChangedMask(), 0u) << "reading records nothing";
    prop->editField().push_back(Pnt3f(1, 2, 3));
    EXPECT_NE(prop->getChangedMask() & GeoPnt3fProperty::ValuesFieldMask, 0u);
    // Clears the bit set through editField; left in place, it would satisfy the next check
    // whatever setValue did.
    commitChanges();
    prop->setValue(Pnt3f(0, 0, 0), 0);
    EXPECT_NE(prop->getChangedMask() & GeoPnt3fProperty::ValuesFieldMask, 0u);
    commitChanges();
}

TEST(GeoProperty, CloneCopiesTheValuesWithoutTheGeometries)
{
    GeoPnt3fPropertyRecPtr points = makeProp<GeoPnt3fProperty>(std::vector<Pnt3f>{Pnt3f(1, 2, 3), Pnt3f(4, 5, 6)});
    GeometryRecPtr         geo    = Geometry::create();
    // Gives the source a parent, so that the empty parent list of the copy means something.
    geo->setPositions(points);
    GeoVectorPropertyRecPtr copy = points->clone();
    ASSERT_TRUE(copy != nullptr);
    EXPECT_EQ(copy->getType(), points->getType());
    EXPECT_EQ(copy->size(), 2u);
    EXPECT_EQ(copy->getMFParents()->size(), 0u);
    // Changing the copy and then reading the source shows that the two do not share storage.
    copy->setValue(Pnt3f(0, 0, 0), 0);
    EXPECT_TRUE(near(points->getValue(0), Pnt3f(1, 2, 3)));
}

// Two geometries share one positions property: editing it invalidates the volumes of
// the nodes of both, and marks both geometries changed.
TEST(GeoProperty, SharedPropertyInvalidatesEveryUser)
{
    GeoPnt3fPropertyRecPtr points = makeProp<GeoPnt3fProperty>(std::vector<Pnt3f>{Pnt3f(0, 0, 0), Pnt3f(1, 1, 1)});
    GeometryRecPtr         geoA = Geometry::create(), geoB = Geometry::create();
    geoA->setPositions(points);
    geoB->setPositions(points);
    EXPECT_EQ(points->getMFParents()->size(), 2u);

    NodeRecPtr root = Node::create(), a = Node::create(), b = Node::create();
    root->setCore(Group::create());
    a->setCore(geoA);
    b->setCore(geoB);
    root->addChild(a);
    root->addChild(b);
    // getVolume without an argument brings the volume up to date. All three must be valid here, or
    // the later check for invalid volumes would prove nothing.
    EXPECT_TRUE(near(a->getVolume().getMax(), Pnt3f(1, 1, 1)));
    EXPECT_TRUE(near(b->getVolume().getMax(), Pnt3f(1, 1, 1)));
    EXPECT_TRUE(near(root->getVolume().getMax(), Pnt3f(1, 1, 1)));
    // Empties the change masks, so the bits tested below stem from the single edit that follows.
    commitChanges();

    points->setValue(Pnt3f(5, 0, 0), 1);
    // Passing false returns the volume as it stands; the default would recompute it and hide the
    // invalidation. These checks therefore precede the updating calls, and no commit is needed for
    // the invalidation to show.
    EXPECT_FALSE(a->getVolume(false).isValid());
    EXPECT_FALSE(b->getVolume(false).isValid());
    EXPECT_NE(geoA->getChangedMask() & Geometry::PropertiesFieldMask, 0u);
    EXPECT_NE(geoB->getChangedMask() & Geometry::PropertiesFieldMask, 0u);
    // The points are now (0, 0, 0) and (5, 0, 0), so the maximum falls to 0 in y and z: the volume
    // is rebuilt, not just extended.
    EXPECT_TRUE(near(a->getVolume().getMax(), Pnt3f(5, 0, 0)));
    EXPECT_TRUE(near(b->getVolume().getMax(), Pnt3f(5, 0, 0)));
    EXPECT_TRUE(near(root->getVolume().getMax(), Pnt3f(5, 0, 0)));
    commitChanges();

    // A geometry that no longer uses the property is not told any more.
    geoB->setPositions(makeProp<GeoPnt3fProperty>(std::vector<Pnt3f>{Pnt3f(2, 2, 2)}));
    EXPECT_EQ(points->getMFParents()->size(), 1u);
    // Replacing the positions touched geoB itself. Its volume is made valid and its mask cleared
    // first, so any change seen after the push_back would have come from the old property.
    b->getVolume();
    commitChanges();
    points->push_back(Pnt3f(-1, -1, -1));
    EXPECT_EQ(geoB->getChangedMask(), 0u);
    EXPECT_TRUE(b->getVolume(false).isValid());
    // The geometry still attached does follow the edit: the appended point becomes its new
    // minimum.
    EXPECT_TRUE(near(a->getVolume().getMin(), Pnt3f(-1, -1, -1)));
    commitChanges();
}

} // namespace
