// Geometry functions: every function keeps the geometry's triangles, normals come out
// unit length, and each function does its own job on chosen cases.
#include "GeoTestUtil.h"

#include "OSGGeoFunctions.h"

#include "../Base/MathTestUtil.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace OSG;
using OSGTest::makeGeo;
using OSGTest::makeIndex;
using OSGTest::makeProp;
using OSGTest::near;
using OSGTest::sameTriangles;
using OSGTest::triangleSet;

namespace
{

// The corners of the unit cube, corner i at (i & 1, (i >> 1) & 1, (i >> 2) & 1).
Pnt3f cubeCorner(UInt32 i)
{
    // Corner 6 is binary 110, which gives (0, 1, 1).
    return Pnt3f(Real32(i & 1), Real32((i >> 1) & 1), Real32((i >> 2) & 1));
}

// The cube's faces as corner numbers, counter-clockwise seen from outside.
const UInt32 cubeFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

// The cube as 12 triangles without index (36 stream vertices, every one its own).
GeometryRecPtr cubeTriangleSoup()
{
    std::vector<Pnt3f> p;
    // A face a, b, c, d becomes the triangles a, b, c and a, c, d, which keeps its winding: {0, 2,
    // 3, 1} gives 0, 2, 3 and 0, 3, 1.
    for(const auto& f : cubeFaces)
        for(UInt32 k : {0u, 1u, 2u, 0u, 2u, 3u})
            p.push_back(cubeCorner(f[k]));
    return makeGeo({{GL_TRIANGLES, 36}}, p);
}

// The cube as 6 quads over 8 shared positions, with a colour per position.
GeometryRecPtr cubeIndexedQuads()
{
    std::vector<Pnt3f>   p;
    std::vector<Color3f> c;
    for(UInt32 i = 0; i < 8; ++i)
    {
        p.push_back(cubeCorner(i));
        // Red differs from corner to corner, so a colour that ends up at the wrong corner changes
        // the set of triangles.
        c.push_back(Color3f(Real32(i) / 8.f, 0.f, 1.f));
    }
    std::vector<UInt32> indices;
    for(const auto& f : cubeFaces)
        indices.insert(indices.end(), f, f + 4);
    // The length counts indices, 6 faces of 4, not the 8 positions.
    GeometryRecPtr geo = makeGeo({{GL_QUADS, 24}}, p);
    geo->setColors(makeProp<GeoColor3fProperty>(c));
    geo->setIndices(makeIndex(indices));
    return geo;
}

// A textured square as a reader builds it: positions, colours and normals through one
// index, texture coordinates through their own (one per corner).
GeometryRecPtr multiIndexedSquare()
{
    // Only four positions serve six corners, so corners 0 and 2 of the square are each used by
    // both triangles.
    GeometryRecPtr geo = makeGeo({{GL_TRIANGLES, 6}}, {Pnt3f(0, 0, 0), Pnt3f(1, 0, 0), Pnt3f(1, 1, 0), Pnt3f(0, 1, 0)});
    GeoUInt32PropertyRecPtr vertexIndex = makeIndex({0, 1, 2, 0, 2, 3});
    geo->setIndex(vertexIndex, Geometry::PositionsIndex);
    geo->setIndex(vertexIndex, Geometry::ColorsIndex);
    geo->setIndex(vertexIndex, Geometry::NormalsIndex);
    geo->setColors(makeProp<GeoColor3fProperty>(
        std::vector<Color3f>{Color3f(1, 0, 0), Color3f(0, 1, 0), Color3f(0, 0, 1), Color3f(1, 1, 1)}));
    geo->setNormals(makeProp<GeoVec3fProperty>(std::vector<Vec3f>(4, Vec3f(0, 0, 1))));
    // Entries 0 and 3 are equal, and so are 2 and 4. They have separate index numbers but the same
    // values, which tells merging by index apart from merging by value.
    geo->setTexCoords(
        makeProp<GeoVec4fProperty>(std::vector<Vec4f>{Vec4f(0, 0, 0, 0), Vec4f(1, 0, 0, 0), Vec4f(1, 1, 0, 0),
                                                      Vec4f(0, 0, 0, 0), Vec4f(1, 1, 0, 0), Vec4f(0, 1, 0, 0)}));
    geo->setIndex(makeIndex({0, 1, 2, 3, 4, 5}), Geometry::TexCoordsIndex);
    return geo;
}

// A bumpy height field of n x n cells as indexed triangles, with texture coordinates,
// followed by a wheel: a centre with `spokes` triangles around it, and a line strip.
GeometryRecPtr gridAndWheel(UInt32 n = 6, UInt32 spokes = 20)
{
    // With the default n of 6 this makes 49 grid points and 72 triangles; the wheel adds a centre,
    // 20 rim points and 20 triangles.
    std::vector<Pnt3f> p;
    std::vector<Vec2f> uv;
    for(UInt32 y = 0; y <= n; ++y)
        for(UInt32 x = 0; x <= n; ++x)
        {
            p.push_back(Pnt3f(Real32(x), Real32(y), 0.3f * std::sin(Real32(x * 3 + y))));
            uv.push_back(Vec2f(Real32(x) / Real32(n), Real32(y) / Real32(n)));
        }
    std::vector<UInt32> indices;
    for(UInt32 y = 0; y < n; ++y)
        for(UInt32 x = 0; x < n; ++x)
        {
            // The corners a and b lie on the lower row, c and d above them. The first cell for n =
            // 6 has a = 0, b = 1, c = 7, d = 8, giving the triangles 0, 1, 8 and 0, 8, 7, both
            // counter-clockwise seen from +z.
            const UInt32 a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    // Taken before the centre is added, so it is the centre's own index: 49 for n = 6. The rim
    // follows directly after it.
    const UInt32 centre = UInt32(p.size());
    p.push_back(Pnt3f(20, 20, 1));
    uv.push_back(Vec2f(0.5f, 0.5f));
    for(UInt32 s = 0; s < spokes; ++s)
    {
        const Real32 a = 2.f * Pi * Real32(s) / Real32(spokes);
        p.push_back(Pnt3f(20 + std::cos(a), 20 + std::sin(a), 0));
        uv.push_back(Vec2f(std::cos(a), std::sin(a)));
    }
    // The remainder closes the ring: with 20 spokes the last triangle is 49, 69, 50 and reuses the
    // first rim point.
    for(UInt32 s = 0; s < spokes; ++s)
        indices.insert(indices.end(), {centre, centre + 1 + s, centre + 1 + (s + 1) % spokes});
    // Holds a number of indices, not of triangles, since that is what a GL_TRIANGLES run takes as
    // its length: 92 triangles give 276. It must be read before the line strip's indices are
    // added.
    const UInt32 triangleCount = UInt32(indices.size());
    // The line strip reuses grid points and lets the tests see what happens to a primitive that
    // has no triangles.
    indices.insert(indices.end(), {0, 1, 2, 3});

    GeometryRecPtr geo = makeGeo({{GL_TRIANGLES, triangleCount}, {GL_LINE_STRIP, 4}}, p);
    geo->setTexCoords(makeProp<GeoVec2fProperty>(uv));
    geo->setIndices(makeIndex(indices));
    return geo;
}

// Strips, fans, quad strips and a polygon in one geometry, without index.
GeometryRecPtr mixedPrimitives()
{
    // Each of the four runs takes 6 vertices and makes 4 triangles, 16 in total. The runs lie in
    // separate places, so vertices of different runs are not equal by chance. Without an index,
    // the order of the points must match the order of the runs below.
    std::vector<Pnt3f> p;
    for(UInt32 i = 0; i < 6; ++i) // strip zig-zag
        p.push_back(Pnt3f(Real32(i / 2), Real32(i % 2), 0.1f * Real32(i)));
    p.push_back(Pnt3f(10, 0, 0)); // fan
    for(UInt32 i = 0; i < 5; ++i)
        p.push_back(Pnt3f(10 + std::cos(0.5f * Real32(i)), std::sin(0.5f * Real32(i)), 0));
    for(UInt32 i = 0; i < 6; ++i) // quad strip
        p.push_back(Pnt3f(Real32(i % 2), 5 + Real32(i / 2), 0.2f * Real32(i / 2)));
    // Angles of 0 to 5 radians stay below a full turn, so the corners go round once and in order,
    // unevenly spaced but convex.
    for(UInt32 i = 0; i < 6; ++i) // convex hexagon
        p.push_back(Pnt3f(30 + std::cos(Real32(i)), std::sin(Real32(i)), 2));
    return makeGeo({{GL_TRIANGLE_STRIP, 6}, {GL_TRIANGLE_FAN, 6}, {GL_QUAD_STRIP, 6}, {GL_POLYGON, 6}}, p);
}

// Holds a maker instead of a finished geometry, because the functions change their argument in
// place and each test needs a fresh one.
struct Fixture
{
    const char*                     name;
    std::function<GeometryRecPtr()> make;
};

const Fixture fixtures[] = {{"CubeSoup", cubeTriangleSoup},
                            {"CubeQuads", cubeIndexedQuads},
                            {"MultiIndexed", multiIndexedSquare},
                            {"GridAndWheel", [] { return gridAndWheel(); }},
                            {"Mixed", mixedPrimitives}};

// A function under test with the promises to check after it has run. The name becomes part of the
// test name, so it may hold only letters, digits and underscores.
struct Function
{
    const char*                    name;
    std::function<void(Geometry*)> apply;
    // When set, normals must exist afterwards and have unit length at each triangle corner.
    bool                           writesNormals;
    // Must be false for a function that writes normals, as the comparison would otherwise hold old
    // normals against new ones.
    bool                           keepsAllSlots; // else only positions, colours, texture coordinates
};

const Function functions[] = {
    {"SingleIndex", [](Geometry* g) { createSingleIndex(g); }, false, true},
    {"SharedIndex", [](Geometry* g) { createSharedIndex(g); }, false, true},
    {"VertexNormals", [](Geometry* g) { calcVertexNormals(g); }, true, false},
    {"VertexNormalsCrease", [](Geometry* g) { calcVertexNormals(g, 0.5f); }, true, false},
    {"FaceNormals", [](Geometry* g) { calcFaceNormals(g); }, true, false},
    {"Tangents",
     [](Geometry* g) {
         // The order matters: tangents are computed from normals and texture coordinates, and some
         // fixtures have neither. So normals are made first, then coordinates in slot 3, and then
         // the tangents and binormals go to slots 4 and 5.
         calcVertexNormals(g);
         calcVertexTexCoordsProp2D(g, Geometry::TexCoords3Index);
         calcVertexTangentsProp(g, Geometry::TexCoords3Index, Geometry::NormalsIndex, Geometry::TexCoords4Index,
                                Geometry::TexCoords5Index);
     },
     true, false},
    {"TexCoords2D", [](Geometry* g) { calcVertexTexCoordsProp2D(g, Geometry::TexCoords1Index); }, false, false},
    {"Strips", [](Geometry* g) { createOptimizedPrimitives(g, 1, true, false, 16, false, false); }, false, true},
    {"StripsAndFans", [](Geometry* g) { createOptimizedPrimitives(g, 3, true, true, 8, false, false); }, false, true},
    {"FansOnly", [](Geometry* g) { createOptimizedPrimitives(g, 1, false, true, 4, false, false); }, false, true},
    {"StitchedStrips", [](Geometry* g) { createOptimizedPrimitives(g, 2, true, true, 16, false, true); }, false, true},
    {"ConvexPrimitives", [](Geometry* g) { createConvexPrimitives(g); }, false, true},
};

// GoogleTest finds this overload by argument type and uses it in failure messages; otherwise it
// would print the raw bytes of the struct.
void PrintTo(const Fixture& f, std::ostream* os)
{
    *os << f.name;
}

void PrintTo(const Function& f, std::ostream* os)
{
    *os << f.name;
}

// Each test gets one geometry and one function: 5 fixtures with 12 functions make 60 tests.
class GeoFunction : public ::testing::TestWithParam<std::tuple<Fixture, Function>>
{};

// Takes the triangles before and after the function and compares them as sets, so a function may
// reorder them or change the primitive types. A second geometry holds the same positions property,
// to show that a function that needs other positions makes new ones and does not write into a
// shared property.
TEST_P(GeoFunction, KeepsTheTrianglesAndMakesUnitNormals)
{
    const Fixture&  fixture  = std::get<0>(GetParam());
    const Function& function = std::get<1>(GetParam());
    GeometryRecPtr  geo      = fixture.make();

    // Has to be read before the function runs, since that changes the geometry in place. Slot 0
    // holds the positions, 2 the normals, 3 the colours and 8 the first texture coordinates.
    const std::vector<OSGTest::Tri> before =
        function.keepsAllSlots ? triangleSet(geo, {0, 2, 3, 8}) : triangleSet(geo, {0, 3, 8});
    // A property another geometry uses too must stay as it is.
    GeometryRecPtr          other     = Geometry::create();
    // The counted pointer keeps the original property for the checks below, even if the function
    // gives the geometry another one.
    GeoVectorPropertyRecPtr positions = geo->getPositions();
    other->setPositions(positions);
    // A copy of the values is needed: comparing the property with itself later would pass whatever
    // had been written to it.
    std::vector<Pnt3f> shared;
    for(SizeT i = 0; i < positions->size(); ++i)
        shared.push_back(positions->getValue<Pnt3f>(i));

    function.apply(geo);

    const std::vector<OSGTest::Tri> after =
        function.keepsAllSlots ? triangleSet(geo, {0, 2, 3, 8}) : triangleSet(geo, {0, 3, 8});
    EXPECT_TRUE(sameTriangles(after, before));
    EXPECT_EQ(other->getPositions(), positions.get());
    // Ends the test on a changed size, so that the loop below cannot read past the end of the
    // property.
    ASSERT_EQ(positions->size(), shared.size());
    for(SizeT i = 0; i < shared.size(); ++i)
        EXPECT_EQ(positions->getValue<Pnt3f>(i), shared[i]) << "the shared property is untouched";

    if(function.writesNormals)
    {
        ASSERT_NE(geo->getNormals(), nullptr);
        // Going through the triangles and not the property finds the normal that each corner
        // really uses, also when the normals have an index of their own.
        for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
            for(Int32 k = 0; k < 3; ++k)
                EXPECT_NEAR(it.getNormal(k).length(), 1.f, 1e-5f) << "triangle " << it.getIndex();
    }
}

INSTANTIATE_TEST_SUITE_P(Geometries, GeoFunction,
                         ::testing::Combine(::testing::ValuesIn(fixtures), ::testing::ValuesIn(functions)),
                         [](const ::testing::TestParamInfo<std::tuple<Fixture, Function>>& p) {
                             // Joins both names, for example CubeSoup_Strips, so one pair can be
                             // picked with a test filter.
                             return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

// Works the normal out from the positions alone, so it can be held against the stored normals. The
// winding decides its direction; a triangle without area gives no usable one.
Vec3f triangleNormal(const TriangleIterator& it)
{
    Vec3f n = (it.getPosition(1) - it.getPosition(0)).cross(it.getPosition(2) - it.getPosition(0));
    n.normalize();
    return n;
}

// Strips, fans and polygons count as the triangles they break up into, so the number can be
// compared before and after a change of primitive types.
UInt32 countTriangles(const Geometry* geo)
{
    UInt32 count = 0;
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
        ++count;
    return count;
}

TEST(CreateSingleIndex, GivesEverySlotTheSameIndex)
{
    GeometryRecPtr geo = multiIndexedSquare();
    // If the fixture already had a single index, the checks below would pass without any work
    // being done, so the test stops here.
    ASSERT_FALSE(geo->isSingleIndex());
    // Six corners, each with its own texture coordinate index.
    EXPECT_EQ(createSingleIndex(geo), 6);
    EXPECT_TRUE(geo->isSingleIndex());
    // A slot without an index of its own follows that of the positions, so null is the expected
    // result here.
    EXPECT_EQ(geo->getIndex(Geometry::TexCoordsIndex), nullptr);
    // Four positions become six: position 0 is used with texture coordinates 0 and 3, and position
    // 2 with 2 and 4, so both are stored twice.
    EXPECT_EQ(geo->getPositions()->size(), 6u);
    EXPECT_EQ(geo->getTexCoords()->size(), 6u);
    EXPECT_EQ(geo->getTexCoords()->getType(), GeoVec4fProperty::getClassType()) << "value types are kept";

    // A single-indexed geometry is left alone.
    GeoVectorProperty* positions = geo->getPositions();
    // The unchanged property pointer shows that nothing was rebuilt, not just that the values are
    // equal.
    EXPECT_EQ(createSingleIndex(geo), 6);
    EXPECT_EQ(geo->getPositions(), positions);
    // Two pairs of corners hold equal values everywhere.
    EXPECT_EQ(createSharedIndex(geo), 4u);
}

TEST(CreateSharedIndex, StoresEqualVerticesOnce)
{
    GeometryRecPtr soup = cubeTriangleSoup();
    // The 36 stream vertices hold only positions, so those at the same corner are equal and 8
    // remain. The 36 indices then carry the triangles.
    EXPECT_EQ(createSharedIndex(soup), 8u);
    EXPECT_EQ(soup->getPositions()->size(), 8u);
    EXPECT_EQ(soup->getIndices()->size(), 36u);

    // With a normal per face, the corners of different faces stay apart.
    GeometryRecPtr faces = cubeTriangleSoup();
    calcFaceNormals(faces);
    // Three faces meet at each of the 8 corners, each with a different normal, so 8 * 3 = 24
    // vertices differ.
    EXPECT_EQ(createSharedIndex(faces), 24u);
    EXPECT_TRUE(faces->isSingleIndex());
}

TEST(CalcVertexNormals, AveragesOverSharedPositions)
{
    // Shared corners: the normals point away from the cube's centre.
    GeometryRecPtr cube = cubeIndexedQuads();
    calcVertexNormals(cube);
    EXPECT_EQ(cube->getIndex(Geometry::NormalsIndex), nullptr) << "normals follow the positions";
    ASSERT_EQ(cube->getNormals()->size(), 8u);
    for(UInt32 i = 0; i < 8; ++i)
    {
        // By symmetry the three faces at a corner must count equally: corner 7 gets (1,1,1) /
        // sqrt(3). If one face counted twice, because two of its triangles touch the corner, the
        // result would be (2,1,1) / sqrt(6) and the test would fail.
        Vec3f outward = cubeCorner(i) - Pnt3f(0.5f, 0.5f, 0.5f);
        outward.normalize();
        EXPECT_TRUE(near(cube->getNormals()->getValue<Vec3f>(i), outward, 1e-5f)) << "corner " << i;
    }

    // Corners of their own: each gets its face's normal.
    GeometryRecPtr soup = cubeTriangleSoup();
    // Without an index no position is shared, so there is nothing to average, even where corners
    // lie at the same place.
    calcVertexNormals(soup);
    for(TriangleIterator it = soup->beginTriangles(); it != soup->endTriangles(); ++it)
        for(Int32 k = 0; k < 3; ++k)
            EXPECT_TRUE(near(it.getNormal(k), triangleNormal(it), 1e-5f));
}

TEST(CalcVertexNormals, CreaseAngleKeepsSharpEdges)
{
    // The cube's faces meet at 90 degrees: below that they stay flat...
    GeometryRecPtr sharp = cubeTriangleSoup();
    calcVertexNormals(sharp, osgDegree2Rad(60.f));
    for(TriangleIterator it = sharp->beginTriangles(); it != sharp->endTriangles(); ++it)
        for(Int32 k = 0; k < 3; ++k)
            EXPECT_TRUE(near(it.getNormal(k), triangleNormal(it), 1e-5f));
    EXPECT_EQ(sharp->getIndex(Geometry::NormalsIndex), nullptr) << "one normal per corner: as the positions";

    // Shared corners with three normals each: the six normals get an index of their own.
    GeometryRecPtr quads = cubeIndexedQuads();
    // Each of the 8 positions needs three normals, so the normals cannot follow the position
    // index. Equal normals are stored once, which leaves one for each face direction.
    calcVertexNormals(quads, osgDegree2Rad(60.f));
    EXPECT_EQ(quads->getNormals()->size(), 6u);
    ASSERT_NE(quads->getIndex(Geometry::NormalsIndex), nullptr);
    for(TriangleIterator it = quads->beginTriangles(); it != quads->endTriangles(); ++it)
        for(Int32 k = 0; k < 3; ++k)
            EXPECT_TRUE(near(it.getNormal(k), triangleNormal(it), 1e-5f));

    // ...above it, corners at the same place are smoothed, though not indexed together.
    GeometryRecPtr smooth = cubeTriangleSoup();
    calcVertexNormals(smooth, osgDegree2Rad(100.f));
    for(TriangleIterator it = smooth->beginTriangles(); it != smooth->endTriangles(); ++it)
        for(Int32 k = 0; k < 3; ++k)
        {
            Vec3f outward = it.getPosition(k) - Pnt3f(0.5f, 0.5f, 0.5f);
            outward.normalize();
            // The limit is looser than in the test above and allows uneven weights: (2,1,1) /
            // sqrt(6) against the diagonal gives 0.943 and passes. A normal left flat gives only
            // 0.577 and fails.
            EXPECT_GT(it.getNormal(k).dot(outward), 0.9f);
        }
}

TEST(CalcFaceNormals, GivesEachFaceItsNormal)
{
    GeometryRecPtr cube = cubeIndexedQuads();
    calcFaceNormals(cube);
    // One normal for each quad: its two triangles share it, so there are 6 and not 12.
    EXPECT_EQ(cube->getNormals()->size(), 6u);
    for(TriangleIterator it = cube->beginTriangles(); it != cube->endTriangles(); ++it)
        for(Int32 k = 0; k < 3; ++k)
            EXPECT_TRUE(near(it.getNormal(k), triangleNormal(it), 1e-5f));

    // Strips and fans: the vertex completing a triangle carries its normal.
    GeometryRecPtr mixed = mixedPrimitives();
    calcFaceNormals(mixed);
    for(TriangleIterator it = mixed->beginTriangles(); it != mixed->endTriangles(); ++it)
    {
        // OpenGL's flat shading takes the last vertex of a strip or fan triangle but the first
        // vertex of a polygon, hence corner 0 there. Neighbouring triangles share the other
        // corners, which may carry another triangle's normal.
        const Int32 completing = it.getType() == GL_POLYGON ? 0 : 2;
        if(it.getType() == GL_QUAD_STRIP)
            continue; // a quad's two triangles need not be coplanar
        EXPECT_TRUE(near(it.getNormal(completing), triangleNormal(it), 1e-5f)) << "triangle " << it.getIndex();
    }
}

TEST(CalcVertexTangents, FollowTheTextureDirections)
{
    // In this square the texture coordinates equal x and y, so the tangent must be +x and the
    // binormal +y.
    GeometryRecPtr geo = multiIndexedSquare();
    calcVertexTangentsProp(geo, Geometry::TexCoordsIndex, Geometry::NormalsIndex, Geometry::TexCoords6Index,
                           Geometry::TexCoords7Index);
    ASSERT_NE(geo->getTexCoords6(), nullptr);
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
        for(Int32 k = 0; k < 3; ++k)
        {
            // The index is looked up for each corner, so the check does not depend on how the new
            // slots are indexed.
            const Int32 t = it.getPropertyIndex(Geometry::TexCoords6Index, k);
            const Int32 b = it.getPropertyIndex(Geometry::TexCoords7Index, k);
            EXPECT_TRUE(near(geo->getTexCoords6()->getValue<Vec4f>(SizeT(t)), Vec4f(1, 0, 0, 1)));
            EXPECT_TRUE(near(geo->getTexCoords7()->getValue<Vec3f>(SizeT(b)), Vec3f(0, 1, 0)));
        }

    // Mirrored texture: the tangent turns, the handedness says so, the binormal stays.
    GeometryRecPtr     mirrored = multiIndexedSquare();
    GeoVectorProperty* uv       = mirrored->getTexCoords();
    for(SizeT i = 0; i < uv->size(); ++i)
    {
        Vec4f v = uv->getValue<Vec4f>(i);
        // Replaces u by 1 - u, so u now grows towards -x while v still grows towards +y.
        uv->setValue(Vec4f(1 - v[0], v[1], 0, 0), i);
    }
    calcVertexTangentsProp(mirrored, Geometry::TexCoordsIndex, Geometry::NormalsIndex, Geometry::TexCoords6Index,
                           Geometry::TexCoords7Index);
    // The fourth component is the sign in binormal = (normal cross tangent) * w. Here (0,0,1)
    // cross (-1,0,0) is (0,-1,0), and the factor -1 turns it back to +y.
    EXPECT_TRUE(near(mirrored->getTexCoords6()->getValue<Vec4f>(0), Vec4f(-1, 0, 0, -1)));
    EXPECT_TRUE(near(mirrored->getTexCoords7()->getValue<Vec3f>(0), Vec3f(0, 1, 0)));
}

TEST(CalcVertexTangents, RefusesMissingSourcesAndThePositionsSlot)
{
    // Has to exist before the calls, as it collects the warnings counted below.
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    GeometryRecPtr                geo = multiIndexedSquare();
    // This source slot is empty in the square; the two calls after it name the positions slot as
    // the target. Each of the three must give one message.
    calcVertexTangentsProp(geo, Geometry::TexCoords1Index, Geometry::NormalsIndex, Geometry::TexCoords6Index,
                           Geometry::TexCoords7Index);
    calcVertexTangentsProp(geo, Geometry::TexCoordsIndex, Geometry::NormalsIndex, Geometry::PositionsIndex,
                           Geometry::TexCoords7Index);
    calcVertexTexCoordsProp2D(geo, Geometry::PositionsIndex);
    osgLog().flushMessage();
    EXPECT_EQ(log.pieces().size(), 3u);
    EXPECT_EQ(geo->getTexCoords6(), nullptr);
    // Slot 7 was a valid target in both tangent calls, so its being empty shows that a refused
    // call does not write half of its result.
    EXPECT_EQ(geo->getTexCoords7(), nullptr);
    EXPECT_EQ(geo->getPositions()->getType(), GeoPnt3fProperty::getClassType());
}

TEST(CalcVertexTexCoords, ProjectOntoTheTwoLongestAxes)
{
    // The extents are 2 in x, 1 in y and 0.5 in z, so z is dropped. Each kept axis is scaled by
    // its own extent: the second point gets u = (1 + 1) / 2 = 1 and v = 0.5 / 1 = 0.5.
    std::vector<Pnt3f> p   = {Pnt3f(-1, 0, 0), Pnt3f(1, 0.5f, 0.5f), Pnt3f(0, 1, 0.25f)};
    GeometryRecPtr     geo = makeGeo({{GL_TRIANGLES, 3}}, p);
    calcVertexTexCoordsProp2D(geo);
    GeoVectorProperty* uv = geo->getTexCoords();
    ASSERT_NE(uv, nullptr);
    EXPECT_TRUE(near(uv->getValue<Vec2f>(0), Vec2f(0, 0)));
    EXPECT_TRUE(near(uv->getValue<Vec2f>(1), Vec2f(1, 0.5f)));
    EXPECT_TRUE(near(uv->getValue<Vec2f>(2), Vec2f(0.5f, 1)));
}

TEST(CreateOptimizedPrimitives, BuildsFansStripsAndKeepsLines)
{
    // 8 * 8 cells give 128 triangles and the wheel 20, so there are 148.
    GeometryRecPtr geo       = gridAndWheel(8, 20);
    const UInt32   triangles = countTriangles(geo);

    // The wheel's centre has 20 triangles around it and a grid point at most 6, so with 12 passed
    // here only the wheel is expected to become a fan.
    const Int32              primitives = createOptimizedPrimitives(geo, 2, true, true, 12, false, false);
    std::map<UInt32, UInt32> byType;
    for(PrimitiveIterator it = geo->beginPrimitives(); it != geo->endPrimitives(); ++it)
        ++byType[it.getType()];
    EXPECT_EQ(Int32(geo->getTypes()->size()), primitives);
    EXPECT_EQ(byType[GL_TRIANGLE_FAN], 1u) << "the wheel";
    EXPECT_GE(byType[GL_TRIANGLE_STRIP], 1u);
    EXPECT_EQ(byType[GL_LINE_STRIP], 1u);
    // 148 / 4 = 37: the triangles must really be joined into long runs, not just handed back in
    // small pieces.
    EXPECT_LT(primitives, Int32(triangles) / 4);
    EXPECT_EQ(countTriangles(geo), triangles);

    GeometryRecPtr stitched = gridAndWheel(8, 20);
    // Fans are switched off here, so the wheel has to go into strips as well, and stitching must
    // leave one strip for the grid and the wheel together.
    createOptimizedPrimitives(stitched, 1, true, false, 16, false, true);
    // The map is used again, so the counts of the first geometry must go.
    byType.clear();
    for(PrimitiveIterator it = stitched->beginPrimitives(); it != stitched->endPrimitives(); ++it)
        ++byType[it.getType()];
    EXPECT_EQ(byType[GL_TRIANGLE_STRIP], 1u);
}

TEST(CreateOptimizedPrimitives, ColorCodeColoursEachPrimitive)
{
    GeometryRecPtr geo = gridAndWheel(4, 12);
    createOptimizedPrimitives(geo, 1, true, true, 8, true, false);
    ASSERT_NE(geo->getColors(), nullptr);
    // Collects the colours at the vertices of each primitive under the primitive's number, line
    // strip included.
    std::map<UInt32, std::vector<Color3f>> colours;
    for(PrimitiveIterator it = geo->beginPrimitives(); it != geo->endPrimitives(); ++it)
        for(UInt32 k = 0; k < it.getLength(); ++k)
            colours[it.getIndex()].push_back(
                geo->getColors()->getValue<Color3f>(SizeT(it.getPropertyIndex(Geometry::ColorsIndex, k))));
    // The last check reads entries 0 and 1. Asking the map for a missing key would add an empty
    // list, and front() on that is undefined, so the test ends here if there are fewer than two.
    ASSERT_GE(colours.size(), 2u);
    for(const auto& primitive : colours)
        for(const Color3f& c : primitive.second)
            EXPECT_TRUE(near(c, primitive.second.front()));
    EXPECT_FALSE(near(colours[0].front(), colours[1].front()));
}

TEST(CreateConvexPrimitives, SplitsConcavePolygonsOnly)
{
    // An L shape (area 3) and a square, both facing +z.
    std::vector<Pnt3f> p   = {Pnt3f(0, 0, 0), Pnt3f(2, 0, 0), Pnt3f(2, 1, 0), Pnt3f(1, 1, 0), Pnt3f(1, 2, 0),
                              Pnt3f(0, 2, 0), Pnt3f(5, 0, 0), Pnt3f(6, 0, 0), Pnt3f(6, 1, 0), Pnt3f(5, 1, 0)};
    GeometryRecPtr     geo = makeGeo({{GL_POLYGON, 6}, {GL_POLYGON, 4}}, p);
    createConvexPrimitives(geo);

    // Still two runs: the L becomes one run of 4 triangles, which is 12 indices, while the square
    // stays a polygon in its old place.
    ASSERT_EQ(geo->getTypes()->size(), 2u);
    EXPECT_EQ(geo->getTypes()->getValue<UInt32>(0), UInt32(GL_TRIANGLES));
    EXPECT_EQ(geo->getLengths()->getValue<UInt32>(0), 12u);
    EXPECT_EQ(geo->getTypes()->getValue<UInt32>(1), UInt32(GL_POLYGON));
    Real32 lArea = 0.f;
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
    {
        // Left unnormalised on purpose: the sign of z tells the winding, and half the length is
        // the triangle's area.
        const Vec3f n = (it.getPosition(1) - it.getPosition(0)).cross(it.getPosition(2) - it.getPosition(0));
        EXPECT_GT(n[2], 0.f) << "winding kept";
        // Leaves out the square, which is still a polygon, so the sum covers just the L: 2 * 1 for
        // the foot plus 1 * 1 for the upright gives 3.
        if(it.getType() == GL_TRIANGLES)
            lArea += 0.5f * n.length();
    }
    EXPECT_NEAR(lArea, 3.f, 1e-5f);

    // A clockwise concave polygon keeps its (clockwise) winding too.
    std::vector<Pnt3f> reversed(p.rbegin() + 4, p.rend());
    GeometryRecPtr     back = makeGeo({{GL_POLYGON, 6}}, reversed);
    createConvexPrimitives(back);
    for(TriangleIterator it = back->beginTriangles(); it != back->endTriangles(); ++it)
        EXPECT_LT(((it.getPosition(1) - it.getPosition(0)).cross(it.getPosition(2) - it.getPosition(0)))[2], 0.f);
}

TEST(GeoFunctions, BadGeometriesAreReportedAndLeftAlone)
{
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    // Two calls get no geometry and two get one without positions. Each of the four must give one
    // message and return without a crash.
    createSingleIndex(nullptr);
    calcVertexNormals(nullptr);
    GeometryRecPtr noPositions = Geometry::create();
    calcFaceNormals(noPositions);
    createOptimizedPrimitives(noPositions);
    osgLog().flushMessage();
    // Counted before the cloud is tried, so messages about the cloud do not enter into the number.
    EXPECT_EQ(log.pieces().size(), 4u);
    EXPECT_EQ(noPositions->getNormals(), nullptr);

    // Positions without primitives (a cloud whose runs are missing) keep their data.
    GeometryRecPtr cloud = makeGeo({}, {Pnt3f(1, 2, 3), Pnt3f(4, 5, 6)});
    // The two points differ, so merging equal vertices must keep both. With no primitive using
    // them, they must not be dropped as unused either.
    createSharedIndex(cloud);
    createSingleIndex(cloud);
    createOptimizedPrimitives(cloud);
    EXPECT_EQ(cloud->getPositions()->size(), 2u);
}

} // namespace
