// Typed reads, in-place transforms, collections, placeholders and merging of geometry data.

#include "OSGUGeometryData.h"

#include "GeometryTestUtil.h"
#include "LogCapture.h"
#include "OSGGeoProperties.h"
#include "OSGGroup.h"
#include "OSGTransform.h"

namespace {

using namespace OSGUTest;

// push_back converts each value to the property's element type, so one helper fills 8-bit run
// types as well as 32-bit indices and lengths. The counted pointer keeps the property alive until
// a geometry takes it.
template <class Property>
OSG::RefCountPtr<Property, OSG::RecordedRefCountPolicy> property(std::initializer_list<OSG::UInt32> values)
{
    OSG::RefCountPtr<Property, OSG::RecordedRefCountPolicy> p = Property::create();
    for (OSG::UInt32 v : values)
        p->push_back(v);
    return p;
}

// An indexed geometry of the given positions, with one run of `type` over `indices`, and normals.
OSG::GeometryRecPtr makeGeometry(std::vector<OSG::Pnt3f> positions, std::initializer_list<OSG::UInt32> indices,
                                 OSG::UInt8 type = GL_TRIANGLES)
{
    // Each position gets one normal, which merging requires, while colours stay unset, so the
    // tests can also check how absent colours are handled.
    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    OSG::GeoPnt3fPropertyRecPtr pos = OSG::GeoPnt3fProperty::create();
    OSG::GeoVec3fPropertyRecPtr normals = OSG::GeoVec3fProperty::create();
    for (const OSG::Pnt3f& p : positions) {
        pos->push_back(p);
        normals->push_back(OSG::Vec3f(0, 0, 1));
    }
    geometry->setPositions(pos);
    geometry->setNormals(normals);
    geometry->setIndices(property<OSG::GeoUInt32Property>(indices));
    geometry->setTypes(property<OSG::GeoUInt8Property>({type}));
    // The run length counts indices, not positions: the square drawn as two triangles has 4
    // positions but a length of 6.
    geometry->setLengths(property<OSG::GeoUInt32Property>({static_cast<OSG::UInt32>(indices.size())}));
    return geometry;
}

// The corners run counter-clockwise seen from +z, in agreement with the normals (0, 0, 1) that
// makeGeometry adds.
const std::vector<OSG::Pnt3f> triangle = {OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(1, 0, 0), OSG::Pnt3f(0, 1, 0)};
const std::vector<OSG::Pnt3f> square = {OSG::Pnt3f(0, 0, 0), OSG::Pnt3f(1, 0, 0), OSG::Pnt3f(1, 1, 0),
                                        OSG::Pnt3f(0, 1, 0)};

TEST(GeometryData, TypedReadersTakeOnlyTheirType)
{
    OSG::GeometryRecPtr geometry = makeGeometry(triangle, {0, 1, 2});
    EXPECT_EQ(OSGU::getGeometryPositions(geometry), triangle);
    EXPECT_EQ(OSGU::getGeometryNormals(geometry).size(), 3u);
    EXPECT_TRUE(OSGU::getGeometryColors(geometry).empty());
    EXPECT_TRUE(OSGU::getGeometryPositions(nullptr).empty());

    // Positions stored as vectors: not read as points, but still transformed.
    OSG::GeoVec3fPropertyRecPtr asVectors = OSG::GeoVec3fProperty::create();
    asVectors->push_back(OSG::Vec3f(1, 2, 3));
    geometry->setPositions(asVectors);
    EXPECT_TRUE(OSGU::getGeometryPositions(geometry).empty());
    OSG::Matrix shift;
    shift.setTranslate(1, 0, 0);
    // The transform works in place on the property the geometry shares with asVectors. The values
    // are moved as points, (1, 2, 3) to (2, 2, 3), although their type is a vector.
    EXPECT_TRUE(OSGU::transformGeometryPositions(geometry, shift));
    EXPECT_EQ(asVectors->getValue(0), OSG::Vec3f(2, 2, 3));

    OSG::GeoColor3fPropertyRecPtr colors = OSG::GeoColor3fProperty::create();
    colors->push_back(OSG::Color3f(0.5f, 0.5f, 0.5f));
    geometry->setColors(colors);
    OSG::Matrix scale;
    scale.setScale(2);
    // Colours go through the matrix as coordinates do, so 0.5 scaled by 2 becomes 1.
    EXPECT_TRUE(OSGU::transformGeometryColors(geometry, scale));
    EXPECT_EQ(OSGU::getGeometryColors(geometry), (std::vector<OSG::Color3f>{OSG::Color3f(1, 1, 1)}));

    // False means there was nothing to transform: no geometry, or one without colours.
    EXPECT_FALSE(OSGU::transformGeometryPositions(nullptr, shift));
    EXPECT_FALSE(OSGU::transformGeometryColors(OSG::Geometry::create(), shift));
}

TEST(GeometryData, CollectNodesAndWorldTriangles)
{
    OSG::TransformRecPtr move = OSG::Transform::create();
    OSG::Matrix m;
    m.setTranslate(0, 0, 5);
    move->setMatrix(m);
    OSG::NodeRecPtr root = nodeWith(OSG::Group::create());
    OSG::NodeRecPtr moved = nodeWith(move, root);
    OSG::NodeRecPtr quad = nodeWith(makeGeometry(square, {0, 1, 2, 3}, GL_QUADS), moved);
    OSG::NodeRecPtr tri = nodeWith(makeGeometry(triangle, {0, 1, 2}), root);

    // The walk is depth first in child order, so the quad below `moved` comes before the triangle
    // added to root later.
    EXPECT_EQ(OSGU::collectGeometryNodes(root, true), (std::vector<OSG::NodeRecPtr>{quad, tri}));
    // With false the node's children are not searched: root holds a group and gives nothing, while
    // quad gives itself.
    EXPECT_TRUE(OSGU::collectGeometryNodes(root, false).empty());
    EXPECT_EQ(OSGU::collectGeometryNodes(quad, false), (std::vector<OSG::NodeRecPtr>{quad}));
    EXPECT_TRUE(OSGU::collectGeometryNodes(nullptr, true).empty());
    // The group and the null entry are skipped, so four nodes give two cores.
    EXPECT_EQ(OSGU::getGeometryCores({root, quad, nullptr, tri}).size(), 2u);

    const std::vector<OSGU::Triangle> triangles = OSGU::collectWorldTriangles(root);
    ASSERT_EQ(triangles.size(), 3u); // the quad gives two
    // The stored corners have z = 0; the 5 comes from the transform above the quad and shows that
    // the result is in world coordinates.
    for (int i = 0; i < 2; ++i)
        for (const OSG::Pnt3f& corner : triangles[i].corners)
            EXPECT_FLOAT_EQ(corner[2], 5.0f);
    expectNear(triangles[2].corners[1], OSG::Pnt3f(1, 0, 0));
    EXPECT_EQ(OSGU::collectWorldTriangles(moved).size(), 2u);
    EXPECT_TRUE(OSGU::collectWorldTriangles(nodeWith(OSG::Group::create())).empty());
}

// The second geometry's indices are raised by the first one's position count, here 3, so 0, 1, 2
// become 3, 4, 5. Each input keeps its own run, even when both have the same type.
TEST(GeometryData, MergeAppendsAndOffsetsIndices)
{
    OSG::Matrix shift;
    shift.setTranslate(10, 0, 0);
    OSG::GeometryRecPtr merged = OSGU::mergeGeometries(makeGeometry(triangle, {0, 1, 2}),
                                                       makeGeometry(triangle, {0, 1, 2}), OSG::Matrix(), shift);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->getPositions()->size(), 6u);
    EXPECT_EQ(integrals(merged->getIndices()), (std::vector<OSG::UInt32>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(integrals(merged->getLengths()), (std::vector<OSG::UInt32>{3, 3}));
    EXPECT_EQ(integrals(merged->getTypes()), (std::vector<OSG::UInt32>{GL_TRIANGLES, GL_TRIANGLES}));
    // Position 4 is corner 1 of the second triangle, (1, 0, 0) moved by 10; each geometry is
    // placed by its own matrix.
    expectNear(points(merged->getPositions())[4], OSG::Pnt3f(11, 0, 0));
    EXPECT_EQ(merged->getNormals()->size(), 6u);
    EXPECT_EQ(merged->getColors(), nullptr);

    // Here positions and indices differ in number, which shows where the offset comes from: it is
    // 4, the positions, not 6, the indices.
    OSG::GeometryRecPtr quadAndTriangle = OSGU::mergeGeometries(
        makeGeometry(square, {0, 1, 2, 0, 2, 3}), makeGeometry(triangle, {0, 1, 2}), OSG::Matrix(), OSG::Matrix());
    EXPECT_EQ(quadAndTriangle->getPositions()->size(), 7u);
    EXPECT_EQ(integrals(quadAndTriangle->getIndices()), (std::vector<OSG::UInt32>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
}

// One incomplete or null input on either side is enough for a null result, and each of the three
// refusals logs its message.
TEST(GeometryData, MergeRefusesGeometriesWithMissingData)
{
    OSG::GeometryRecPtr complete = makeGeometry(triangle, {0, 1, 2});
    OSG::GeometryRecPtr noNormals = makeGeometry(triangle, {0, 1, 2});
    noNormals->setNormals(nullptr);
    OSG::GeometryRecPtr noIndices = makeGeometry(triangle, {0, 1, 2});
    noIndices->setIndices(nullptr);
    VyrTest::LogCapture log;
    EXPECT_FALSE(OSGU::mergeGeometries(complete, noNormals, OSG::Matrix(), OSG::Matrix()));
    EXPECT_FALSE(OSGU::mergeGeometries(noIndices, complete, OSG::Matrix(), OSG::Matrix()));
    EXPECT_FALSE(OSGU::mergeGeometries(complete, nullptr, OSG::Matrix(), OSG::Matrix()));
    EXPECT_EQ(log.count("OSGU::mergeGeometries: Both geometries need"), 3u);
}

TEST(GeometryData, Placeholder)
{
    // Four indices over three positions keep the counts apart: the run length must be 4, while
    // positions, colours and texture coordinates are 3 each.
    OSG::GeoUInt32PropertyRecPtr indices = property<OSG::GeoUInt32Property>({0, 1, 2, 2});
    OSG::GeometryRecPtr placeholder = OSGU::makePlaceholderGeometry(3, GL_LINES, indices);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(points(placeholder->getPositions()), std::vector<OSG::Pnt3f>(3, OSG::Pnt3f(0, 0, 0)));
    EXPECT_EQ(OSGU::getGeometryColors(placeholder), std::vector<OSG::Color3f>(3, OSG::Color3f(0.5f, 0.6f, 0.9f)));
    EXPECT_EQ(placeholder->getTexCoords()->size(), 3u);
    EXPECT_EQ(placeholder->getIndices(), indices.get()); // shared, not copied
    EXPECT_EQ(integrals(placeholder->getLengths()), (std::vector<OSG::UInt32>{4}));
    EXPECT_EQ(integrals(placeholder->getTypes()), (std::vector<OSG::UInt32>{GL_LINES}));

    // Zero positions still yield a geometry that holds the given indices, whereas null indices
    // below yield none and a log message.
    OSG::GeometryRecPtr empty = OSGU::makePlaceholderGeometry(0, GL_POINTS, indices);
    EXPECT_EQ(empty->getPositions()->size(), 0u);
    EXPECT_EQ(empty->getIndices(), indices.get());

    VyrTest::LogCapture log;
    EXPECT_FALSE(OSGU::makePlaceholderGeometry(3, GL_POINTS, nullptr));
    EXPECT_TRUE(log.contains("OSGU::makePlaceholderGeometry: No indices given."));
}

} // namespace
