// The normals made for imported meshes without them, of their polygons: each face's own over
// sharp edges (a cube whose faces share its 8 corners, prisms of pentagons and of a concave
// outline), smooth over gentle ones (spheres, prisms of quads, a height field, also across a seam
// of duplicate positions or of positions a hair apart, within the limits of how far apart and
// across the cells of the grid that finds them), each polygon counting once at each of its
// corners, sensible around a vertex of very many faces (a disc, a cone, a fan folded over a sharp
// edge, past the corners compared face by face), one vertex per vertex and normal with everything
// else the mesh holds per vertex following it; meshes that have normals, points or lines are left
// as they are.
#include "OSGMeshNormals.h"

#include "SharedCornerModels.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace OSG;

namespace
{

const float Smoothing = 45.f;

using Face = std::vector<unsigned int>;

std::unique_ptr<aiMesh> faceMesh(const std::vector<aiVector3D>& positions, const std::vector<Face>& faces)
{
    auto mesh          = std::make_unique<aiMesh>();
    mesh->mNumVertices = static_cast<unsigned int>(positions.size());
    mesh->mVertices    = new aiVector3D[positions.size()];
    std::copy(positions.begin(), positions.end(), mesh->mVertices);
    mesh->mNumFaces = static_cast<unsigned int>(faces.size());
    mesh->mFaces    = new aiFace[faces.size()];
    for(size_t f = 0; f < faces.size(); ++f)
    {
        const auto corners          = static_cast<unsigned int>(faces[f].size());
        mesh->mFaces[f].mNumIndices = corners;
        mesh->mFaces[f].mIndices    = new unsigned int[corners];
        std::copy(faces[f].begin(), faces[f].end(), mesh->mFaces[f].mIndices);
        mesh->mPrimitiveTypes |= corners < 3    ? (corners == 1 ? aiPrimitiveType_POINT : aiPrimitiveType_LINE)
                                 : corners == 3 ? aiPrimitiveType_TRIANGLE
                                                : aiPrimitiveType_POLYGON;
    }
    return mesh;
}

// A model of shared corners as the import hands it over: its polygons not yet cut into triangles.
std::unique_ptr<aiMesh> meshOf(const OSGTest::IndexedMesh& model)
{
    std::vector<aiVector3D> positions;
    for(const Pnt3f& p : model.corners)
        positions.emplace_back(p[0], p[1], p[2]);
    return faceMesh(positions, std::vector<Face>(model.faces.begin(), model.faces.end()));
}

aiVector3D unit(aiVector3D v)
{
    return v.NormalizeSafe();
}

// In double precision: a float's cosine cannot tell angles below about 0.03 degrees apart.
float degreesBetween(const aiVector3D& a, const aiVector3D& b)
{
    const double x = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
    const double y = std::sqrt((double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z) *
                               (double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z));
    return float(std::acos(std::min(1.0, std::max(-1.0, x / y))) * 180.0 / M_PI);
}

// Newell's normal: the sums over the edges, each the area of the face's shadow on a plane of the
// axes, in double.
aiVector3D faceNormal(const aiMesh& mesh, unsigned int f)
{
    const aiFace& face = mesh.mFaces[f];
    double        n[3] = {0., 0., 0.};
    for(unsigned int i = 0; i < face.mNumIndices; ++i)
    {
        const aiVector3D& a = mesh.mVertices[face.mIndices[i]];
        const aiVector3D& b = mesh.mVertices[face.mIndices[(i + 1) % face.mNumIndices]];
        n[0] += (double(a.y) - b.y) * (double(a.z) + b.z);
        n[1] += (double(a.z) - b.z) * (double(a.x) + b.x);
        n[2] += (double(a.x) - b.x) * (double(a.y) + b.y);
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return length > 0. ? aiVector3D(float(n[0] / length), float(n[1] / length), float(n[2] / length)) : aiVector3D();
}

const aiVector3D& cornerNormal(const aiMesh& mesh, unsigned int f, unsigned int i)
{
    return mesh.mNormals[mesh.mFaces[f].mIndices[i]];
}

// The face normals of a mesh before its normals are made.
std::vector<aiVector3D> faceNormals(const aiMesh& mesh)
{
    std::vector<aiVector3D> normals;
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
        normals.push_back(faceNormal(mesh, f));
    return normals;
}

// The largest angle between the normal each vertex of `mesh` got and `expected` at its position.
template <class Expected> float worstDegrees(const aiMesh& mesh, Expected expected)
{
    float worst = 0.f;
    for(unsigned int v = 0; v < mesh.mNumVertices; ++v)
        worst = std::max(worst, degreesBetween(mesh.mNormals[v], expected(mesh.mVertices[v])));
    return worst;
}

// A sphere of radius 1 in rings x segments: a vertex at each pole, segments vertices per ring.
// With a seam, each ring starts and ends at the same position with two vertices (texture
// coordinates u = 0 and u = 1), as models with texture coordinates are laid out; `apart` moves
// the vertices of u = 1 that far along x, as some writers leave a seam.
std::unique_ptr<aiMesh> sphere(unsigned int rings, unsigned int segments, bool seam, float apart = 0.f)
{
    const unsigned int      perRing = seam ? segments + 1 : segments;
    std::vector<aiVector3D> positions{aiVector3D(0, 0, 1)}, texCoords{aiVector3D(0.5f, 1, 0)};
    for(unsigned int r = 1; r < rings; ++r)
    {
        const double polar = M_PI * r / rings;
        for(unsigned int s = 0; s < perRing; ++s)
        {
            const double azimuth = 2.0 * M_PI * (s % segments) / segments;
            positions.emplace_back(float(std::sin(polar) * std::cos(azimuth)) + (s == segments ? apart : 0.f),
                                   float(std::sin(polar) * std::sin(azimuth)), float(std::cos(polar)));
            texCoords.emplace_back(float(s) / float(segments), 1.f - float(r) / float(rings), 0.f);
        }
    }
    positions.emplace_back(0, 0, -1);
    texCoords.emplace_back(0.5f, 0.f, 0.f);
    const auto         south = static_cast<unsigned int>(positions.size() - 1);
    const auto         at    = [perRing](unsigned int r, unsigned int s) { return 1 + (r - 1) * perRing + s; };
    const unsigned int steps = seam ? segments : perRing; // around a ring
    const auto         next  = [seam, segments](unsigned int s) { return seam ? s + 1 : (s + 1) % segments; };
    std::vector<Face>  faces;
    for(unsigned int s = 0; s < steps; ++s)
    {
        faces.push_back({0, at(1, s), at(1, next(s))});
        faces.push_back({south, at(rings - 1, next(s)), at(rings - 1, s)});
        for(unsigned int r = 1; r + 1 < rings; ++r)
        {
            faces.push_back({at(r, s), at(r + 1, s), at(r + 1, next(s))});
            faces.push_back({at(r, s), at(r + 1, next(s)), at(r, next(s))});
        }
    }
    std::unique_ptr<aiMesh> mesh = faceMesh(positions, faces);
    mesh->mTextureCoords[0]      = new aiVector3D[texCoords.size()];
    mesh->mNumUVComponents[0]    = 2;
    std::copy(texCoords.begin(), texCoords.end(), mesh->mTextureCoords[0]);
    return mesh;
}

enum class Fan
{
    Disc,   // flat
    Cone,   // to a tip as high above the ring as the ring is wide
    Folded, // half of it flat, half upright: a sharp edge through the centre
};

// `count` triangles around vertex 0, each listing it and two neighbours of a ring; `far`: with a
// vertex no face lists 1,000 away, so that the ring is a fine part of a large model.
std::unique_ptr<aiMesh> fan(unsigned int count, Fan shape, bool far = false)
{
    std::vector<aiVector3D> positions{aiVector3D(0, 0, shape == Fan::Cone ? 1.f : 0.f)};
    for(unsigned int i = 0; i <= count; ++i)
    {
        // The last vertex of the ring lies where the first does.
        const double angle = M_PI * (i % count) / count;
        if(shape == Fan::Folded)
        {
            // Half a disc in the plane z = 0 and half a disc in the plane y = 0, meeting along x.
            const double half = 2.0 * angle;
            positions.emplace_back(float(std::cos(half)), i <= count / 2 ? float(-std::sin(half)) : 0.f,
                                   i <= count / 2 ? 0.f : float(-std::sin(half)));
        }
        else
            positions.emplace_back(float(std::cos(2.0 * angle)), float(std::sin(2.0 * angle)), 0.f);
    }
    if(far)
        positions.emplace_back(1000.f, 0.f, 0.f);
    std::vector<Face> faces;
    for(unsigned int i = 0; i < count; ++i)
        faces.push_back({0, i + 1, i + 2});
    return faceMesh(positions, faces);
}

// The normal the rule gives a corner whose face has the normal `own`: the sum of the normals of
// the faces `around` its position that lie within the smoothing angle of `own`.
aiVector3D ruleNormal(const std::vector<aiVector3D>& around, const aiVector3D& own)
{
    const float limit = std::cos(Smoothing * float(M_PI / 180.0));
    aiVector3D  sum;
    for(const aiVector3D& other : around)
    {
        if(other * own >= limit)
            sum += other;
    }
    return unit(sum);
}

// The rule's normal of each corner of `mesh`, counted through its faces in order, the faces around
// its position found by comparing positions.
std::vector<aiVector3D> ruleNormals(const aiMesh& mesh)
{
    std::map<std::tuple<float, float, float>, std::vector<aiVector3D>> around;
    const std::vector<aiVector3D>                                      faces = faceNormals(mesh);
    const auto                                                         at    = [&mesh](unsigned int f, unsigned int i) {
        const aiVector3D& p = mesh.mVertices[mesh.mFaces[f].mIndices[i]];
        return std::make_tuple(p.x, p.y, p.z);
    };
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        for(unsigned int i = 0; i < mesh.mFaces[f].mNumIndices; ++i)
            around[at(f, i)].push_back(faces[f]);
    }
    std::vector<aiVector3D> normals;
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        for(unsigned int i = 0; i < mesh.mFaces[f].mNumIndices; ++i)
            normals.push_back(ruleNormal(around[at(f, i)], faces[f]));
    }
    return normals;
}

// The largest angle between the normal each corner of `mesh` got and `expected`'s.
float worstCornerDegrees(const aiMesh& mesh, const std::vector<aiVector3D>& expected)
{
    float  worst  = 0.f;
    size_t corner = 0;
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        for(unsigned int i = 0; i < mesh.mFaces[f].mNumIndices; ++i)
            worst = std::max(worst, degreesBetween(cornerNormal(mesh, f, i), expected.at(corner++)));
    }
    return worst;
}

// The vertices of a mesh at the position of vertex 0.
unsigned int verticesAtCentre(const aiMesh& mesh, const aiVector3D& centre)
{
    unsigned int count = 0;
    for(unsigned int v = 0; v < mesh.mNumVertices; ++v)
        count += mesh.mVertices[v] == centre ? 1 : 0;
    return count;
}

TEST(MeshNormals, EachFaceOfACubeWhoseFacesShareItsCornersHasItsOwnNormal)
{
    const OSGTest::IndexedMesh cube   = OSGTest::sharedCornerCube(true);
    std::unique_ptr<aiMesh>    mesh   = meshOf(cube);
    const aiVector3D*          before = mesh->mVertices;
    // Each corner's colour and texture coordinates, told apart by its position.
    mesh->mColors[0]        = new aiColor4D[8];
    mesh->mTextureCoords[0] = new aiVector3D[8];
    std::map<std::tuple<float, float, float>, std::pair<aiColor4D, aiVector3D>> atPosition;
    for(unsigned int v = 0; v < 8; ++v)
    {
        const Color4f& c            = cube.colours[v];
        mesh->mColors[0][v]         = aiColor4D(c[0], c[1], c[2], c[3]);
        mesh->mTextureCoords[0][v]  = aiVector3D(cube.texCoords[v][0], cube.texCoords[v][1], 0.f);
        const aiVector3D& p         = mesh->mVertices[v];
        atPosition[{p.x, p.y, p.z}] = {mesh->mColors[0][v], mesh->mTextureCoords[0][v]};
    }
    const std::vector<aiVector3D> faces = faceNormals(*mesh);

    ASSERT_TRUE(MeshNormals::makeNormals(*mesh, Smoothing));
    EXPECT_NE(mesh->mVertices, before);
    // Each of the 8 corners became one vertex per face meeting there: 3 of them.
    ASSERT_EQ(mesh->mNumVertices, 24u);
    ASSERT_NE(mesh->mNormals, nullptr);
    for(unsigned int f = 0; f < mesh->mNumFaces; ++f)
    {
        for(unsigned int i = 0; i < mesh->mFaces[f].mNumIndices; ++i)
            EXPECT_LT(degreesBetween(cornerNormal(*mesh, f, i), faces[f]), 1e-3f) << "face " << f << ", corner " << i;
        // Still the face it was.
        EXPECT_LT(degreesBetween(faceNormal(*mesh, f), faces[f]), 1e-3f) << "face " << f;
    }
    // The colour and texture coordinates of a new vertex are those of the corner it copies.
    for(unsigned int v = 0; v < mesh->mNumVertices; ++v)
    {
        const aiVector3D& p = mesh->mVertices[v];
        ASSERT_EQ(atPosition.count({p.x, p.y, p.z}), 1u) << "vertex " << v;
        EXPECT_EQ(mesh->mColors[0][v], (atPosition[{p.x, p.y, p.z}].first)) << "vertex " << v;
        EXPECT_EQ(mesh->mTextureCoords[0][v], (atPosition[{p.x, p.y, p.z}].second)) << "vertex " << v;
    }
    // The new vertices come in the order the faces first list them.
    unsigned int listed = 0;
    for(unsigned int f = 0; f < mesh->mNumFaces; ++f)
    {
        for(unsigned int i = 0; i < mesh->mFaces[f].mNumIndices; ++i)
        {
            const unsigned int v = mesh->mFaces[f].mIndices[i];
            EXPECT_LE(v, listed) << "face " << f << ", corner " << i;
            listed = std::max(listed, v + 1);
        }
    }
}

TEST(MeshNormals, FacesFarLargerOrSmallerThanAUnitKeepTheirNormals)
{
    // The squares of their cross products pass what a float holds, or fall below it.
    for(const float scale : {1e13f, 1e-15f})
    {
        std::unique_ptr<aiMesh>       mesh  = meshOf(OSGTest::sharedCornerCube(true));
        const std::vector<aiVector3D> faces = faceNormals(*mesh);
        for(unsigned int v = 0; v < mesh->mNumVertices; ++v)
            mesh->mVertices[v] *= scale;
        ASSERT_TRUE(MeshNormals::makeNormals(*mesh, Smoothing));
        for(unsigned int f = 0; f < mesh->mNumFaces; ++f)
        {
            for(unsigned int i = 0; i < mesh->mFaces[f].mNumIndices; ++i)
                EXPECT_LT(degreesBetween(cornerNormal(*mesh, f, i), faces[f]), 1e-3f)
                    << "scale " << scale << ", face " << f << ", corner " << i;
        }
    }
}

// A smooth surface keeps one vertex per vertex, each with the rule's normal there (the faces around
// each vertex lie within the smoothing angle of each other: their sum), close to the surface's
// own; across a seam, where two vertices of other texture coordinates share a position (or lie a
// hair apart), both sides get the same.
TEST(MeshNormals, SmoothSurfacesStaySmoothAlsoAcrossASeam)
{
    struct Case
    {
        const char*             what;
        std::unique_ptr<aiMesh> mesh, reference; // the rule's normals are those of the reference
        aiVector3D (*surface)(const aiVector3D& p);
        float degrees; // how far the rule's normals lie from the surface's
    };
    const auto sphereNormal = [](const aiVector3D& p) { return unit(p); };
    // The curved grid's height field, 0.02 ((x - 10)^2 + (y - 10)^2).
    const auto gridNormal = [](const aiVector3D& p) {
        return unit(aiVector3D(-0.04f * (p.x - 10.f), -0.04f * (p.y - 10.f), 1.f));
    };
    Case cases[] = {
        {"sphere", sphere(24, 48, false), sphere(24, 48, false), sphereNormal, 1.f},
        {"sphere with a seam", sphere(24, 48, true), sphere(24, 48, true), sphereNormal, 1.f},
        // 1e-5 of the sphere's size.
        {"sphere with a seam a hair apart", sphere(24, 48, true, 3.5e-5f), sphere(24, 48, true), sphereNormal, 1.f},
        {"height field", meshOf(OSGTest::curvedGrid(20)), meshOf(OSGTest::curvedGrid(20)), gridNormal, 1.5f},
    };
    for(Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        aiMesh&                           mesh     = *c.mesh;
        const unsigned int                vertices = mesh.mNumVertices;
        const std::vector<aiVector3D>     expected = ruleNormals(*c.reference);
        std::set<std::pair<float, float>> texCoords;
        for(unsigned int v = 0; v < vertices && mesh.mTextureCoords[0] != nullptr; ++v)
            texCoords.emplace(mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y);

        ASSERT_TRUE(MeshNormals::makeNormals(mesh, Smoothing));
        EXPECT_EQ(mesh.mNumVertices, vertices);
        EXPECT_LT(worstCornerDegrees(mesh, expected), 1e-2f);
        EXPECT_LT(worstDegrees(mesh, c.surface), c.degrees);
        // Vertices of one position have one normal, and the two sides of a seam (of one row of
        // texture coordinates, at u = 0 and 1) alike; the texture coordinates stay theirs.
        std::map<std::tuple<float, float, float>, aiVector3D> normalAt;
        std::map<float, std::vector<aiVector3D>>              seamAt;
        std::set<std::pair<float, float>>                     keptTexCoords;
        for(unsigned int v = 0; v < mesh.mNumVertices; ++v)
        {
            const aiVector3D& p          = mesh.mVertices[v];
            const auto [known, inserted] = normalAt.emplace(std::make_tuple(p.x, p.y, p.z), mesh.mNormals[v]);
            EXPECT_TRUE(inserted || known->second == mesh.mNormals[v]) << "vertex " << v;
            if(mesh.mTextureCoords[0] == nullptr)
                continue;
            const aiVector3D& t = mesh.mTextureCoords[0][v];
            keptTexCoords.emplace(t.x, t.y);
            if(t.x == 0.f || t.x == 1.f)
                seamAt[t.y].push_back(mesh.mNormals[v]);
        }
        EXPECT_EQ(keptTexCoords, texCoords);
        for(const auto& [row, normals] : seamAt)
        {
            for(const aiVector3D& normal : normals)
                EXPECT_LT(degreesBetween(normal, normals.front()), 1e-3f) << "row " << row;
        }
    }
}

// Each polygon counts once at each of its corners, with its own normal whatever its shape: smooth
// prisms and a sphere of quads get the normals of their surface (two triangles of a quad summed
// apiece would tilt them: 5.1 degrees on the prism of 12), and faceted prisms of pentagons and of
// a concave outline (whose first three corners turn the other way) keep each face's own.
TEST(MeshNormals, EachPolygonCountsOnceAtEachOfItsCornersWhateverItsShape)
{
    const auto              radial  = [](const aiVector3D& p) { return unit(aiVector3D(p.x, p.y, 0.f)); };
    const auto              central = [](const aiVector3D& p) { return unit(p); };
    std::vector<OSG::Vec2f> pentagon;
    for(int i = 0; i < 5; ++i)
        pentagon.emplace_back(float(std::cos(2.0 * M_PI * i / 5)), float(std::sin(2.0 * M_PI * i / 5)));
    // An L whose first corner comes before its inner corner.
    const std::vector<OSG::Vec2f> ell{{2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}};
    struct Case
    {
        const char*          what;
        OSGTest::IndexedMesh model;
        aiVector3D (*surface)(const aiVector3D& p); // none: faceted, each corner its face's normal
        float degrees;                              // how far the normals may lie from the surface's
    } cases[] = {
        {"open prism of 12 quads", OSGTest::openPrism(12), radial, 1e-3f},
        {"open prism of 16 quads", OSGTest::openPrism(16), radial, 1e-3f},
        // Quads of the sphere, not squares, tilt the sum a little.
        {"sphere of 16 x 8", OSGTest::uvSphere(16, 8), central, 0.1f},
        {"prism of pentagons", OSGTest::closedPrism(pentagon), nullptr, 1e-3f},
        {"prism of a concave outline", OSGTest::closedPrism(ell), nullptr, 1e-3f},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<aiMesh>       mesh     = meshOf(c.model);
        const std::vector<aiVector3D> expected = ruleNormals(*mesh), faces = faceNormals(*mesh);
        ASSERT_TRUE(MeshNormals::makeNormals(*mesh, Smoothing));
        EXPECT_LT(worstCornerDegrees(*mesh, expected), 1e-2f);
        if(c.surface != nullptr)
        {
            EXPECT_EQ(mesh->mNumVertices, c.model.corners.size());
            EXPECT_LT(worstDegrees(*mesh, c.surface), c.degrees);
            continue;
        }
        // Every face keeps its edges: its corners have its normal (the caps straight up and down).
        for(unsigned int f = 0; f < mesh->mNumFaces; ++f)
        {
            for(unsigned int i = 0; i < mesh->mFaces[f].mNumIndices; ++i)
                EXPECT_LT(degreesBetween(cornerNormal(*mesh, f, i), faces[f]), c.degrees)
                    << "face " << f << ", corner " << i;
        }
        EXPECT_LT(degreesBetween(faces[mesh->mNumFaces - 1], aiVector3D(0, 0, 1)), 1e-3f);
        EXPECT_LT(degreesBetween(faces[mesh->mNumFaces - 2], aiVector3D(0, 0, -1)), 1e-3f);
    }
}

// An open prism of quads about the z axis (radius 1, from z = 0 to 1) whose first column of
// corners is listed twice, as a seam of texture coordinates lists it: once by the first quad, and
// once, moved by `apart`, by the last. `degrees`: where the columns stand around the axis (the
// copy at 360). `copyFirst`: the copy's vertices come first in the mesh, else last; `far`: with a
// vertex no face lists 10,000 away, so that the prism is a fine part of a large model.
struct SeamedPrism
{
    std::unique_ptr<aiMesh> mesh;
    aiVector3D              seam[2][2]; // the seam's two sides (the first column's, the copy's), bottom and top
};

SeamedPrism seamedPrism(const std::vector<double>& degrees, const aiVector3D& apart, const aiVector3D& offset,
                        bool copyFirst, bool far)
{
    const auto                columns = static_cast<unsigned int>(degrees.size()) + 1;
    std::vector<unsigned int> order; // of the columns in the mesh
    for(unsigned int c = 0; c < columns; ++c)
        order.push_back(copyFirst ? (c + columns - 1) % columns : c);
    SeamedPrism               prism;
    std::vector<aiVector3D>   positions;
    std::vector<unsigned int> vertexOf(columns); // of each column's bottom
    for(unsigned int c : order)
    {
        const double     angle = (c + 1 < columns ? degrees[c] : 0.) * M_PI / 180.;
        const aiVector3D moved = offset + (c + 1 < columns ? aiVector3D() : apart);
        vertexOf[c]            = static_cast<unsigned int>(positions.size());
        for(float z : {0.f, 1.f})
            positions.push_back(aiVector3D(float(std::cos(angle)), float(std::sin(angle)), z) + moved);
    }
    for(int z = 0; z < 2; ++z)
    {
        prism.seam[0][z] = positions[vertexOf[0] + z];
        prism.seam[1][z] = positions[vertexOf[columns - 1] + z];
    }
    if(far)
        positions.push_back(aiVector3D(10000.f, 0.f, 0.f) + offset);
    std::vector<Face> faces;
    for(unsigned int c = 0; c + 1 < columns; ++c)
        faces.push_back({vertexOf[c], vertexOf[c + 1], vertexOf[c + 1] + 1, vertexOf[c] + 1});
    prism.mesh = faceMesh(positions, faces);
    return prism;
}

// The normal of the vertex at `position`.
aiVector3D normalAt(const aiMesh& mesh, const aiVector3D& position)
{
    for(unsigned int v = 0; v < mesh.mNumVertices; ++v)
    {
        if(mesh.mVertices[v] == position)
            return mesh.mNormals[v];
    }
    ADD_FAILURE() << "no vertex at " << position.x << " " << position.y << " " << position.z;
    return aiVector3D();
}

// Whether the two sides of a seam got one normal (within 1e-3 degrees, at the bottom and the top),
// or normals of their own (5 degrees apart or more, the prism's quads standing 16 and more apart).
std::string sidesOf(const SeamedPrism& prism)
{
    float nearest = 180.f, farthest = 0.f;
    for(int z = 0; z < 2; ++z)
    {
        const float between =
            degreesBetween(normalAt(*prism.mesh, prism.seam[0][z]), normalAt(*prism.mesh, prism.seam[1][z]));
        nearest  = std::min(nearest, between);
        farthest = std::max(farthest, between);
    }
    return farthest < 1e-3f ? "one normal" : nearest > 5.f ? "normals of their own" : "neither";
}

std::vector<double> evenly(int columns, double first = 360.0 / 12)
{
    std::vector<double> degrees{0.};
    for(int c = 1; c < columns; ++c)
        degrees.push_back(first + (360.0 - first) * (c - 1) / (columns - 1));
    return degrees;
}

// The two sides of a seam are one position when they lie closer than 1e-4 of the model's size and
// than a quarter of the shortest edge at each, and only then: a seam a little wider stays a hard
// line, as does one across a fine part beside a coarse one.
TEST(MeshNormals, PositionsAHairApartAreOnePositionWithinTheirLimitsOnly)
{
    // The prism alone is 3 wide corner to corner (1e-4 of it: 3e-4); with the far vertex 10,000 (1).
    // Its quads are 0.52 wide (a quarter: 0.13); the first, a fine part, is 3 degrees (0.05,
    // a quarter: 0.013).
    struct Case
    {
        const char*         what;
        std::vector<double> degrees;
        float               apart; // up the axis
        bool                copyFirst, far, joined;
    } cases[] = {
        {"1/3 of 1e-4 of the size apart", evenly(12), 1e-4f, false, false, true},
        {"2e-4 of the size apart", evenly(12), 6e-4f, false, false, false},
        {"a tenth of the shortest edge apart", evenly(12), 0.05f, false, true, true},
        {"0.39 of the shortest edge apart", evenly(12), 0.2f, false, true, false},
        // 0.05 apart: within a quarter of the coarse side's shortest edge, four such of the fine side's.
        {"beside a fine part, the fine side first", evenly(12, 3.), 0.05f, false, true, false},
        {"beside a fine part, the fine side last", evenly(12, 3.), 0.05f, true, true, false},
        {"beside a coarse part", evenly(12), 0.05f, true, true, true},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SeamedPrism prism = seamedPrism(c.degrees, aiVector3D(0.f, 0.f, c.apart), aiVector3D(), c.copyFirst, c.far);
        ASSERT_TRUE(MeshNormals::makeNormals(*prism.mesh, Smoothing));
        EXPECT_EQ(sidesOf(prism), c.joined ? "one normal" : "normals of their own");
    }
}

// The positions a hair apart are found through a grid of cells: two sides of a seam in cells
// next to each other, across a border of each axis, either side listed first, are one position.
TEST(MeshNormals, PositionsAHairApartAcrossACellBorderAreOnePosition)
{
    const float apart = 1e-4f; // a third of 1e-4 of the prism's size
    for(int axis = 0; axis < 3; ++axis)
        for(bool copyAbove : {true, false})
        {
            SCOPED_TRACE(testing::Message()
                         << "across a border of axis " << axis << ", the copy " << (copyAbove ? "above" : "below"));
            // The grid's cells are 8e-4 of the size wide, counted from 0.
            std::unique_ptr<aiMesh> plain = seamedPrism(evenly(12), aiVector3D(), aiVector3D(), false, false).mesh;
            aiVector3D              low = plain->mVertices[0], high = low;
            for(unsigned int v = 0; v < plain->mNumVertices; ++v)
            {
                const aiVector3D& p = plain->mVertices[v];
                low                 = aiVector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high                = aiVector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
            const double cell = 8e-4 * double((high - low).Length());
            // The first column's bottom corner, (1, 0, 0), moved to half the distance before a
            // border (or after it), the copy as far after it (or before it).
            aiVector3D move, between;
            between[axis]   = copyAbove ? apart : -apart;
            const double at = axis == 0 ? 1. : 0., border = std::ceil(at / cell + 3.) * cell;
            move[axis]        = float(border - at - between[axis] / 2.);
            SeamedPrism prism = seamedPrism(evenly(12), between, move, false, false);
            ASSERT_NE(std::floor(prism.seam[0][0][axis] / cell), std::floor(prism.seam[1][0][axis] / cell));
            ASSERT_TRUE(MeshNormals::makeNormals(*prism.mesh, Smoothing));
            EXPECT_EQ(sidesOf(prism), "one normal");
        }
}

// Around a vertex of many faces, face by face and (past the corners compared so, from one corner
// more than ExactCorners on) in cells of directions: a flat disc keeps one centre vertex facing
// up, a cone's centre corners take normals close to the rule's, and a fan folded over a sharp edge
// keeps it.
TEST(MeshNormals, AVertexOfManyFacesGetsSensibleNormalsAndKeepsSharpEdges)
{
    const unsigned int counts[] = {100, MeshNormals::ExactCorners, MeshNormals::ExactCorners + 1, 20000};
    for(unsigned int count : counts)
    {
        SCOPED_TRACE(std::to_string(count) + " triangles");
        const bool exact = count <= MeshNormals::ExactCorners;
        {
            SCOPED_TRACE("disc");
            std::unique_ptr<aiMesh> mesh = fan(count, Fan::Disc);
            ASSERT_TRUE(MeshNormals::makeNormals(*mesh, Smoothing));
            EXPECT_EQ(verticesAtCentre(*mesh, aiVector3D(0, 0, 0)), 1u);
            EXPECT_EQ(mesh->mNumVertices, count + 2);
            EXPECT_LT(worstDegrees(*mesh, [](const aiVector3D&) { return aiVector3D(0, 0, 1); }), 1e-3f);
        }
        {
            SCOPED_TRACE("cone");
            // A fine part of a large model: its ring's vertices lie closer than 1e-4 of the model's
            // size from each other, yet are not one position.
            std::unique_ptr<aiMesh>       mesh     = fan(count, Fan::Cone, true);
            const std::vector<aiVector3D> expected = ruleNormals(*mesh);
            ASSERT_TRUE(MeshNormals::makeNormals(*mesh, Smoothing));
            float worst = 0.f, total = 0.f, widest = 0.f, ring = 0.f;
            for(unsigned int f = 0; f < count; ++f)
            {
                for(unsigned int i = 1; i < 3; ++i)
                    ring = std::max(ring, degreesBetween(cornerNormal(*mesh, f, i), expected[3 * f + i]));
                const aiVector3D& tip  = cornerNormal(*mesh, f, 0);
                const float       away = degreesBetween(tip, expected[3 * f]);
                worst                  = std::max(worst, away);
                total += away;
                // Neighbouring faces' tips turn little: no crease runs down the cone.
                widest = std::max(widest, degreesBetween(tip, cornerNormal(*mesh, (f + 1) % count, 0)));
            }
            // The cells are about 7.5 degrees wide; the rule tilts a tip's normal about 6.5 degrees
            // from its face's towards the axis.
            EXPECT_LT(worst, exact ? 1e-3f : 6.f);
            EXPECT_LT(total / float(count), exact ? 1e-3f : 3.f);
            EXPECT_LT(widest, exact ? 360.f / float(count) + 1e-2f : 10.f);
            EXPECT_LT(ring, 1e-2f);
            // The tip's new vertices: one per face (their normals all differ), or one per cell of
            // the faces' normals (a ring of some 35 to 70 cells).
            const unsigned int tip = verticesAtCentre(*mesh, aiVector3D(0, 0, 1));
            if(exact)
            {
                EXPECT_EQ(tip, count);
            }
            else
            {
                EXPECT_LE(tip, 6 * MeshNormals::CellsPerEdge * MeshNormals::CellsPerEdge);
                EXPECT_LT(tip, count / 2);
            }
        }
        {
            SCOPED_TRACE("folded");
            std::unique_ptr<aiMesh>       mesh  = fan(count, Fan::Folded);
            const std::vector<aiVector3D> faces = faceNormals(*mesh);
            ASSERT_TRUE(MeshNormals::makeNormals(*mesh, Smoothing));
            for(unsigned int f = 0; f < count; ++f)
            {
                // The triangle across the fold stands at 45 degrees to both halves: within the
                // smoothing angle, it is smoothed with them; the halves are not with each other.
                const bool flat = faces[f].z > 0.99f, upright = faces[f].y > 0.99f;
                if(!flat && !upright)
                    continue;
                for(unsigned int i = 0; i < 3; ++i)
                {
                    const aiVector3D& made = cornerNormal(*mesh, f, i);
                    EXPECT_LT(degreesBetween(made, faces[f]), 25.f) << "face " << f << ", corner " << i;
                    EXPECT_GT(degreesBetween(made, flat ? aiVector3D(0, 1, 0) : aiVector3D(0, 0, 1)), 65.f)
                        << "face " << f << ", corner " << i;
                }
            }
        }
    }
}

// Only meshes of faces without normals change: those that have normals, or points or lines among
// their faces, keep their very arrays.
TEST(MeshNormals, MeshesThatHaveNormalsOrPointsOrLinesAreLeftAsTheyAre)
{
    aiScene scene;
    scene.mNumMeshes = 4;
    scene.mMeshes    = new aiMesh*[4];
    scene.mMeshes[0] = meshOf(OSGTest::sharedCornerCube()).release();
    // Its normals are given.
    scene.mMeshes[1]           = meshOf(OSGTest::sharedCornerCube()).release();
    scene.mMeshes[1]->mNormals = new aiVector3D[8];
    for(unsigned int v = 0; v < 8; ++v)
        scene.mMeshes[1]->mNormals[v] = unit(scene.mMeshes[1]->mVertices[v]);
    // A line among triangles, and a point: lines and points get no normals.
    scene.mMeshes[2]                        = fan(4, Fan::Disc).release();
    scene.mMeshes[2]->mPrimitiveTypes       = aiPrimitiveType_TRIANGLE | aiPrimitiveType_LINE;
    scene.mMeshes[2]->mFaces[1].mNumIndices = 2;
    scene.mMeshes[3]                        = fan(4, Fan::Disc).release();
    scene.mMeshes[3]->mPrimitiveTypes       = aiPrimitiveType_TRIANGLE | aiPrimitiveType_POINT;
    scene.mMeshes[3]->mFaces[3].mNumIndices = 1;

    const aiVector3D* before[4];
    for(int m = 0; m < 4; ++m)
        before[m] = scene.mMeshes[m]->mVertices;
    EXPECT_EQ(MeshNormals::makeMissingNormals(scene, Smoothing), std::vector<aiMesh*>{scene.mMeshes[0]});
    EXPECT_EQ(scene.mMeshes[0]->mNumVertices, 24u);
    EXPECT_NE(scene.mMeshes[0]->mNormals, nullptr);
    const unsigned int kept[] = {8, 6, 6};
    for(int m = 1; m < 4; ++m)
    {
        EXPECT_EQ(scene.mMeshes[m]->mVertices, before[m]) << "mesh " << m;
        EXPECT_EQ(scene.mMeshes[m]->mNumVertices, kept[m - 1]) << "mesh " << m;
        EXPECT_EQ(scene.mMeshes[m]->mNormals != nullptr, m == 1) << "mesh " << m;
    }
    EXPECT_EQ(scene.mMeshes[1]->mNormals[0], unit(scene.mMeshes[1]->mVertices[0]));
}

} // namespace
