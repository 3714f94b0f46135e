// Mesh files read through the scene-file handler: geometry with its vertex data and
// indices, SimpleMaterials, node names and transforms; malformed files give null and a
// warning; files a model refers to are read from its folder only.
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGImageFileHandler.h"
#include "OSGMeshNesting.h"
#include "OSGName.h"
#include "OSGSceneFileHandler.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGTransform.h"
#include "OSGTraverse.h"

#include "HostileFiles.h"
#include "HostileImages.h"
#include "MeshFileText.h"
#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"
#include "SharedCornerModels.h"
#include "TexturedMeshSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

using namespace OSG;

namespace
{

std::vector<Node*> geometryNodes(Node* root)
{
    std::vector<Node*> nodes;
    traverse(root, [&](Node* node) {
        if(dynamic_cast<Geometry*>(node->getCore()) != nullptr)
            nodes.push_back(node);
        return ActionBase::Continue;
    });
    return nodes;
}

Node* findNamed(Node* root, const std::string& name)
{
    Node* found = nullptr;
    traverse(root, [&](Node* node) {
        if(found == nullptr && getName(node) != nullptr && name == getName(node))
            found = node;
        return ActionBase::Continue;
    });
    return found;
}

UInt32 countTriangles(const Geometry* geo)
{
    UInt32 n = 0;
    for(TriangleIterator it = geo->beginTriangles(); it != geo->endTriangles(); ++it)
        ++n;
    return n;
}

const char* const QuadObj = "mtllib quad.mtl\n"
                            "o Plane\n"
                            "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                            "vn 0 0 1\n"
                            "usemtl red\n"
                            "f 1/1/1 2/2/1 3/3/1 4/4/1\n";
const char* const QuadMtl = "newmtl red\nKd 1 0 0\nKa 0.1 0.1 0.1\nKs 0.5 0.5 0.5\nNs 32\nd 0.75\n";

// One triangle with vertex colours below a named, translated node, and two empty siblings after
// it. Each colour channel of each corner holds a value of its own, so a channel taken from
// another shows.
const char* const TriangleGltf = R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Holder", "translation": [5, 6, 7], "children": [1, 2, 3]},
            {"name": "Triangle", "mesh": 0}, {"name": "Second"}, {"name": "Third"}],
  "meshes": [{"name": "TriangleMesh", "primitives": [{"attributes": {"POSITION": 0, "COLOR_0": 1}, "indices": 2, "material": 0}]}],
  "materials": [{"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.4, 0.6, 1.0]}}],
  "buffers": [{"byteLength": 92, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAPgAAgD4AAMA+AACAPwAAAD8AACA/AABAPwAAgD8AAGA/AACAPwAAgD0AAAA/AAABAAIAAAA="}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 36, "byteLength": 48},
                  {"buffer": 0, "byteOffset": 84, "byteLength": 6}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC4"},
                {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}]
})";

const char* const BoxDae = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><up_axis>Y_UP</up_axis></asset>
  <library_geometries>
    <geometry id="tri" name="tri">
      <mesh>
        <source id="tri-pos">
          <float_array id="tri-pos-array" count="9">0 0 0 1 0 0 0 1 0</float_array>
          <technique_common><accessor source="#tri-pos-array" count="3" stride="3">
            <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
          </accessor></technique_common>
        </source>
        <vertices id="tri-vtx"><input semantic="POSITION" source="#tri-pos"/></vertices>
        <triangles count="1"><input semantic="VERTEX" source="#tri-vtx" offset="0"/><p>0 1 2</p></triangles>
      </mesh>
    </geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scene" name="scene">
      <node id="Outer" name="Outer">
        <translate>1 2 3</translate>
        <node id="Inner" name="Inner">
          <instance_geometry url="#tri"/>
        </node>
      </node>
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";

class MeshImport : public ::testing::Test
{
  protected:
    std::string write(const std::string& name, const std::string& text)
    {
        OSGTest::writeText(_folder.file(name), text);
        return _folder.file(name);
    }

    NodeTransitPtr read(const std::string& path) { return SceneFileHandler::the()->read(path.c_str()); }

    VyrTest::TempDir _folder;
};

TEST_F(MeshImport, TheMeshFormatsAreReadOnly)
{
    std::list<const Char8*> readable, writable;
    SceneFileHandler::the()->getSuffixList(readable, SceneFileType::OSG_READ_SUPPORTED);
    SceneFileHandler::the()->getSuffixList(writable, SceneFileType::OSG_WRITE_SUPPORTED);
    std::vector<std::string> read(readable.begin(), readable.end());
    EXPECT_EQ(read, (std::vector<std::string>{"3ds", "dae", "glb", "gltf", "obj", "off", "osb", "osg", "stl"}));
    EXPECT_EQ(writable.size(), 2u);

    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    NodeRecPtr                    node = Node::create();
    EXPECT_FALSE(SceneFileHandler::the()->write(node, _folder.file("out.obj").c_str()));
    EXPECT_TRUE(log.warned("no writer"));
}

TEST_F(MeshImport, AnObjWithItsMaterialFileGivesGeometryAndASimpleMaterial)
{
    write("quad.mtl", QuadMtl);
    NodeRecPtr root = read(write("Quad.OBJ", QuadObj));
    ASSERT_NE(root, nullptr);
    std::vector<Node*> meshes = geometryNodes(root);
    ASSERT_EQ(meshes.size(), 1u);
    auto* geo = dynamic_cast<Geometry*>(meshes[0]->getCore());
    EXPECT_EQ(countTriangles(geo), 2u);
    ASSERT_NE(geo->getNormals(), nullptr);
    ASSERT_NE(geo->getTexCoords(), nullptr);
    EXPECT_EQ(geo->getNormals()->getValue<Vec3f>(0), Vec3f(0, 0, 1));
    EXPECT_NE(geo->getIndices(), nullptr);

    auto* material = dynamic_cast<SimpleMaterial*>(geo->getMaterial());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getDiffuse(), Color3f(1, 0, 0));
    EXPECT_EQ(material->getShininess(), 32.0f);
    EXPECT_NEAR(material->getTransparency(), 0.25f, 1e-6f);
    EXPECT_STREQ(getName(material), "red");
    EXPECT_NE(findNamed(root, "Plane"), nullptr);
}

TEST_F(MeshImport, GltfKeepsNodeNamesTransformsColoursAndMaterials)
{
    NodeRecPtr root = read(write("triangle.gltf", TriangleGltf));
    ASSERT_NE(root, nullptr);
    Node* holder = findNamed(root, "Holder");
    ASSERT_NE(holder, nullptr);
    auto* transform = dynamic_cast<Transform*>(holder->getCore());
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->getMatrix()[3], Vec4f(5, 6, 7, 1));
    // The children in the file's order.
    std::vector<std::string> children;
    for(UInt32 i = 0; i < holder->getNChildren(); ++i)
        children.push_back(getName(holder->getChild(i)) != nullptr ? getName(holder->getChild(i)) : "");
    EXPECT_EQ(children, (std::vector<std::string>{"Triangle", "Second", "Third"}));

    std::vector<Node*> meshes = geometryNodes(root);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_STREQ(getName(meshes[0]), "TriangleMesh");
    EXPECT_EQ(meshes[0]->getToWorld()[3], Vec4f(5, 6, 7, 1));
    auto* geo = dynamic_cast<Geometry*>(meshes[0]->getCore());
    EXPECT_EQ(countTriangles(geo), 1u);
    // Each corner keeps its colour, every channel in its place.
    ASSERT_NE(geo->getColors(), nullptr);
    ASSERT_EQ(geo->getColors()->size(), 3u);
    const std::pair<Pnt3f, Color4f> colours[] = {{Pnt3f(0, 0, 0), Color4f(0.125f, 0.25f, 0.375f, 1.f)},
                                                 {Pnt3f(1, 0, 0), Color4f(0.5f, 0.625f, 0.75f, 1.f)},
                                                 {Pnt3f(0, 1, 0), Color4f(0.875f, 1.f, 0.0625f, 0.5f)}};
    for(UInt32 i = 0; i < geo->getPositions()->size(); ++i)
    {
        const Pnt3f at    = geo->getPositions()->getValue<Pnt3f>(i);
        const auto  known = std::find_if(std::begin(colours), std::end(colours),
                                         [&at](const std::pair<Pnt3f, Color4f>& c) { return c.first == at; });
        ASSERT_NE(known, std::end(colours)) << "corner " << i;
        EXPECT_EQ(geo->getColors()->getValue<Color4f>(i), known->second) << "corner " << i;
    }
    auto* material = dynamic_cast<SimpleMaterial*>(geo->getMaterial());
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(getName(material), "Paint");
    EXPECT_NEAR(material->getDiffuse()[2], 0.6f, 1e-5f);
}

TEST_F(MeshImport, StlOffAndDaeGiveTheirTriangles)
{
    struct Case
    {
        const char* file;
        std::string text;
        UInt32      triangles;
    } cases[] = {
        {"tri.stl",
         "solid tri\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
         "endsolid tri\n",
         1},
        {"quad.off", "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n", 2},
        {"tri.dae", BoxDae, 1},
    };
    for(const Case& c : cases)
    {
        NodeRecPtr root = read(write(c.file, c.text));
        ASSERT_NE(root, nullptr) << c.file;
        UInt32 triangles = 0;
        for(Node* node : geometryNodes(root))
            triangles += countTriangles(dynamic_cast<Geometry*>(node->getCore()));
        EXPECT_EQ(triangles, c.triangles) << c.file;
    }
    NodeRecPtr dae   = read(_folder.file("tri.dae"));
    Node*      inner = findNamed(dae, "Inner");
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(findNamed(dae, "Outer"), nullptr);
    EXPECT_EQ(inner->getToWorld()[3][0], 1.0f);
    EXPECT_EQ(inner->getToWorld()[3][2], 3.0f);
}

TEST_F(MeshImport, MalformedMeshFilesGiveNullAndAWarning)
{
    struct Case
    {
        const char* file;
        std::string text;
    } cases[] = {
        {"junk.dae", "<COLLADA><library_geometries><geometry"},
        {"junk.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [ {"},
        {"junk.glb", "glTF\x02\0\0\0"},
        {"empty.obj", ""},
        {"words.off", "OFF\nthis is no mesh\n"},
        {"cut.stl", std::string("binary stl header") + std::string(70, '\0')},
        {"bad.gltf", R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 5}]})"},
    };
    for(const Case& c : cases)
    {
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        UInt32                        before = OSGTest::liveContainers();
        EXPECT_EQ(NodeRecPtr(read(write(c.file, c.text))), nullptr) << c.file;
        EXPECT_TRUE(log.warned(c.file)) << c.file;
        EXPECT_EQ(OSGTest::liveContainers(), before) << c.file;
    }
}

// The material of the only geometry below `root`.
Material* onlyMaterial(Node* root)
{
    std::vector<Node*> meshes = geometryNodes(root);
    EXPECT_EQ(meshes.size(), 1u);
    return meshes.empty() ? nullptr : dynamic_cast<Geometry*>(meshes[0]->getCore())->getMaterial();
}

TEST_F(MeshImport, TexturedModelsKeepTheirDiffuseImageAndCoordinates)
{
    struct Case
    {
        const char* what;
        std::string path;
    } cases[] = {
        {"obj with its image file", OSGTest::writeTexturedObj(_folder.str(), 1.f)},
        {"gltf with an embedded image", OSGTest::writeTexturedGltf(_folder.str(), 1.f)},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NodeRecPtr root = read(c.path);
        ASSERT_NE(root, nullptr);
        auto* material = dynamic_cast<SimpleTexturedMaterial*>(onlyMaterial(root));
        ASSERT_NE(material, nullptr);
        ASSERT_NE(material->getImage(), nullptr);
        EXPECT_EQ(material->getImage()->getWidth(), 8);
        EXPECT_EQ(material->getImage()->getHeight(), 8);
        EXPECT_EQ(material->getEnvMode(), GLenum(GL_MODULATE));
        EXPECT_EQ(material->getDiffuse(), Color3f(1, 1, 1));
        auto* geo = dynamic_cast<Geometry*>(geometryNodes(root)[0]->getCore());
        ASSERT_NE(geo->getTexCoords(), nullptr);
        EXPECT_EQ(geo->getTexCoords()->size(), geo->getPositions()->size());
    }
}

// A mesh whose file has no normals gets them from its faces: smooth where faces meet at a small
// angle, so a smooth model keeps one vertex per corner (each face's own normals would give every
// face corner a vertex of its own), and flat where faces meet at a sharp edge, so a faceted model
// keeps its edges; whether the reader gives each face corners of its own (OBJ) or keeps the
// corners the faces share (OFF, indexed glTF).
TEST_F(MeshImport, NormalsAreMadeSmoothOverGentleAndFlatOverSharpEdgesWhereverFacesShareCorners)
{
    const OSGTest::MeshFormat formats[] = {
        {".obj", OSGTest::objText}, {".off", OSGTest::offText}, {".gltf", OSGTest::gltfText}};
    for(const OSGTest::MeshFormat& format : formats)
    {
        SCOPED_TRACE(format.suffix);
        // 20 x 20 quads of a gently curved surface: 441 corners.
        NodeRecPtr curvedRoot =
            read(write(std::string("curved") + format.suffix, format.text(OSGTest::curvedGrid(20))));
        ASSERT_NE(curvedRoot, nullptr);
        auto* surface = dynamic_cast<Geometry*>(geometryNodes(curvedRoot).at(0)->getCore());
        EXPECT_EQ(countTriangles(surface), 800u);
        EXPECT_EQ(surface->getPositions()->size(), 441u);
        ASSERT_NE(surface->getNormals(), nullptr);
        // The lowest corner's normal is the surface's there: its faces' average.
        UInt32 lowest = 0;
        for(UInt32 i = 0; i < surface->getPositions()->size(); ++i)
        {
            if(surface->getPositions()->getValue<Pnt3f>(i) != Pnt3f(10, 10, 0))
                continue;
            ++lowest;
            EXPECT_LT((surface->getNormals()->getValue<Vec3f>(i) - Vec3f(0, 0, 1)).length(), 1e-4f);
        }
        EXPECT_EQ(lowest, 1u);

        // A cube: each face's corners have the face's normal, so 4 of the 24 corners per face.
        NodeRecPtr cubeRoot =
            read(write(std::string("cube") + format.suffix, format.text(OSGTest::sharedCornerCube())));
        ASSERT_NE(cubeRoot, nullptr);
        auto* box = dynamic_cast<Geometry*>(geometryNodes(cubeRoot).at(0)->getCore());
        EXPECT_EQ(countTriangles(box), 12u);
        EXPECT_EQ(box->getPositions()->size(), 24u);
        ASSERT_NE(box->getNormals(), nullptr);
        UInt32 otherNormals = 0;
        for(TriangleIterator it = box->beginTriangles(); it != box->endTriangles(); ++it)
        {
            Vec3f face = (it.getPosition(1) - it.getPosition(0)).cross(it.getPosition(2) - it.getPosition(0));
            face.normalize();
            for(Int32 corner = 0; corner < 3; ++corner)
                otherNormals += (it.getNormal(corner) - face).length() < 1e-4f ? 0 : 1;
        }
        EXPECT_EQ(otherNormals, 0u) << "of 36 triangle corners";
    }
}

// Smooth models of quads, written as modelling programs write OBJ files without normals (the quads
// sharing their corners by index, a sphere's poles closed by triangles), get the normals of their
// surface: each quad counts once at each of its corners, however the import cuts it into two
// triangles (summed apiece, the two would tilt the prism of 12 quads' normals by 5.1 degrees). A
// face of no area among them leaves the others' normals as they are, its own corners of zero.
TEST_F(MeshImport, SmoothModelsOfQuadsGetTheNormalsOfTheirSurfaceHoweverTheQuadsAreCut)
{
    OSGTest::IndexedMesh withoutArea = OSGTest::openPrism(12);
    withoutArea.faces.push_back({0, 0, 1});
    struct Case
    {
        const char*          file;
        OSGTest::IndexedMesh model;
        Vec3f (*surface)(const Pnt3f& p);
        UInt32 withoutNormal; // the vertices of the face of no area
    } cases[] = {
        {"prism12.obj", OSGTest::openPrism(12), [](const Pnt3f& p) { return Vec3f(p[0], p[1], 0.f); }, 0},
        {"prism16.obj", OSGTest::openPrism(16), [](const Pnt3f& p) { return Vec3f(p[0], p[1], 0.f); }, 0},
        {"sphere.obj", OSGTest::uvSphere(16, 8), [](const Pnt3f& p) { return p.subZero(); }, 0},
        // Its corners on two positions: two vertices.
        {"prism12-and-no-area.obj", withoutArea, [](const Pnt3f& p) { return Vec3f(p[0], p[1], 0.f); }, 2},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        NodeRecPtr root = read(write(c.file, OSGTest::objText(c.model)));
        ASSERT_NE(root, nullptr);
        auto* geo = dynamic_cast<Geometry*>(geometryNodes(root).at(0)->getCore());
        ASSERT_NE(geo->getNormals(), nullptr);
        // Smooth: one vertex per corner of the file.
        EXPECT_EQ(geo->getPositions()->size(), c.model.corners.size() + c.withoutNormal);
        double worst  = 0.;
        UInt32 ofZero = 0;
        for(UInt32 i = 0; i < geo->getPositions()->size(); ++i)
        {
            const Vec3f normal = geo->getNormals()->getValue<Vec3f>(i);
            const Vec3f away   = c.surface(geo->getPositions()->getValue<Pnt3f>(i));
            if(normal == Vec3f(0.f, 0.f, 0.f))
            {
                ++ofZero;
                continue;
            }
            const double cosine = double(normal.dot(away)) / (double(normal.length()) * double(away.length()));
            worst               = std::max(worst, std::acos(std::min(1., cosine)) * 180. / M_PI);
        }
        EXPECT_LT(worst, 0.5);
        EXPECT_EQ(ofZero, c.withoutNormal);
    }
}

// Faces that share corners become what the same faces with corners of their own become:
// normals, colours and texture coordinates at each corner, and the vertices and indices.
TEST_F(MeshImport, AModelWhoseFacesShareCornersBecomesWhatItsTwinWithCornersOfItsOwnBecomes)
{
    struct Case
    {
        const char*          what;
        OSGTest::MeshFormat  format;
        OSGTest::IndexedMesh mesh;
        bool                 colours, texCoords;
    } cases[] = {
        {"cube", {".off", OSGTest::offText}, OSGTest::sharedCornerCube(), false, false},
        {"cube with colours", {".off", OSGTest::offText}, OSGTest::sharedCornerCube(true), true, false},
        {"cube with colours and texture coordinates",
         {".gltf", OSGTest::gltfText},
         OSGTest::sharedCornerCube(true),
         true,
         true},
        {"curved surface", {".gltf", OSGTest::gltfText}, OSGTest::curvedGrid(6), false, false},
    };
    ASSERT_EQ(mkdir(_folder.file("own").c_str(), 0700), 0);
    for(const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + c.format.suffix);
        // The same file name, so that names taken from it are the same.
        const std::string name   = std::string("model") + c.format.suffix;
        NodeRecPtr        shared = read(write(name, c.format.text(c.mesh)));
        NodeRecPtr        own    = read(write("own/" + name, c.format.text(OSGTest::withOwnCorners(c.mesh))));
        ASSERT_NE(shared, nullptr);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(OSGTest::compareGraphs(own, shared), std::vector<std::string>());
        auto* geo = dynamic_cast<Geometry*>(geometryNodes(shared).at(0)->getCore());
        EXPECT_NE(geo->getNormals(), nullptr);
        EXPECT_EQ(geo->getColors() != nullptr, c.colours);
        EXPECT_EQ(geo->getTexCoords() != nullptr, c.texCoords);
    }
}

// A model whose mesh collapses to one point (the public test models' "invalid.off", or faces all
// listing one position) holds no face once its faces are triangulated and checked: it is not
// read, and the warning says why.
TEST_F(MeshImport, AModelWhoseFacesCollapseToAPointIsNotRead)
{
    struct Case
    {
        const char* file;
        std::string text;
    } cases[] = {
        // Byte for byte "invalid.off": 3 vertices, 4 faces declared, lines of 0, 2 (a carriage return
        // and 20 after it) and 4 corners listing none.
        {"invalid.off", "OFF\n3 4\n0.1 0.2 0.3\n0.2 0.3 0.4\n0.3 0.4 0.5\n0\n2\r20\n4\n"},
        {"point.off", "OFF\n4 2 0\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n3 0 1 2\n3 2 1 3\n"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        EXPECT_EQ(NodeRecPtr(read(write(c.file, c.text))), nullptr);
        EXPECT_TRUE(log.warned(std::string(c.file) + "': No meshes remaining"));
    }
}

// A sphere whose texture coordinates run once around it has a seam: two vertices of each
// position along one meridian, one with u = 0 and one with u = 1. It is smooth across the seam,
// each vertex keeping its texture coordinates and colour, one vertex per vertex of the file.
TEST_F(MeshImport, ASphereIsSmoothAcrossTheSeamOfItsTextureCoordinates)
{
    const int            rings = 12, segments = 24;
    OSGTest::IndexedMesh sphere;
    const auto           at = [](int r, int s) { return UInt32(1 + (r - 1) * (segments + 1) + s); };
    sphere.corners.emplace_back(0.f, 0.f, 1.f);
    sphere.texCoords.emplace_back(0.5f, 1.f);
    for(int r = 1; r < rings; ++r)
    {
        for(int s = 0; s <= segments; ++s)
        {
            const double polar = M_PI * r / rings, azimuth = 2.0 * M_PI * (s % segments) / segments;
            sphere.corners.emplace_back(float(std::sin(polar) * std::cos(azimuth)),
                                        float(std::sin(polar) * std::sin(azimuth)), float(std::cos(polar)));
            sphere.texCoords.emplace_back(float(s) / segments, 1.f - float(r) / rings);
        }
    }
    sphere.corners.emplace_back(0.f, 0.f, -1.f);
    sphere.texCoords.emplace_back(0.5f, 0.f);
    const auto south = UInt32(sphere.corners.size() - 1);
    for(int s = 0; s < segments; ++s)
    {
        sphere.faces.push_back({0, at(1, s), at(1, s + 1)});
        sphere.faces.push_back({south, at(rings - 1, s + 1), at(rings - 1, s)});
        for(int r = 1; r + 1 < rings; ++r)
            sphere.faces.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1)});
    }
    for(const Vec2f& t : sphere.texCoords)
        sphere.colours.emplace_back(t[0], t[1], 0.5f, 1.f);

    NodeRecPtr root = read(write("sphere.gltf", OSGTest::gltfText(sphere)));
    ASSERT_NE(root, nullptr);
    auto* geo = dynamic_cast<Geometry*>(geometryNodes(root).at(0)->getCore());
    ASSERT_NE(geo->getNormals(), nullptr);
    ASSERT_NE(geo->getTexCoords(), nullptr);
    ASSERT_NE(geo->getColors(), nullptr);
    EXPECT_EQ(geo->getPositions()->size(), sphere.corners.size());
    std::vector<std::pair<Pnt3f, Vec3f>> seam; // the vertices of u = 0 and u = 1, but the poles
    for(UInt32 i = 0; i < geo->getPositions()->size(); ++i)
    {
        const Pnt3f p      = geo->getPositions()->getValue<Pnt3f>(i);
        const Vec3f normal = geo->getNormals()->getValue<Vec3f>(i);
        const Vec2f t      = geo->getTexCoords()->getValue<Vec2f>(i);
        // The surface's own normal, as close as the faces around each vertex allow.
        EXPECT_GT(normal.dot(p.subZero()), std::cos(3.f * float(M_PI / 180.0))) << "vertex " << i;
        // The colour written for these texture coordinates (glTF counts v from the top, the
        // geometry from the bottom).
        const Color4f colour = geo->getColors()->getValue<Color4f>(i);
        EXPECT_NEAR(colour[0], t[0], 1e-6f) << "vertex " << i;
        EXPECT_NEAR(colour[1], 1.f - t[1], 1e-6f) << "vertex " << i;
        if((t[0] == 0.f || t[0] == 1.f) && std::fabs(p[2]) < 0.999f)
            seam.emplace_back(p, normal);
    }
    // Each position of the seam has its two vertices, of one normal.
    ASSERT_EQ(seam.size(), size_t(2 * (rings - 1)));
    for(const auto& [position, normal] : seam)
    {
        const size_t same = size_t(std::count_if(seam.begin(), seam.end(), [&](const std::pair<Pnt3f, Vec3f>& other) {
            return other.first == position && other.second == normal;
        }));
        EXPECT_EQ(same, 2u) << "at " << position[0] << " " << position[1] << " " << position[2];
    }
}

// A texture that cannot be had leaves the material plain, with its colours, and says why.
TEST_F(MeshImport, TexturesOutsideTheFolderOrMissingGivePlainMaterials)
{
    ::mkdir(_folder.file("model").c_str(), 0700);
    OSGTest::writeTexturedObj(_folder.str(), 1.f); // quadrants.png beside the folder
    // A link in the folder that leads out of it.
    ASSERT_EQ(::symlink("../quadrants.png", _folder.file("model/linked.png").c_str()), 0);
    struct Case
    {
        const char* reference;
        const char* warning;
    } cases[] = {
        {"../quadrants.png", "from its folder only"},
        {"/etc/passwd", "from its folder only"},
        {"linked.png", "from its folder only"},
        {"missing.png", "does not exist"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        const std::string             path = OSGTest::writeTexturedObj(_folder.file("model"), 1.f, c.reference);
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        NodeRecPtr                    root = read(path);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(log.warned(c.warning));
        Material* material = onlyMaterial(root);
        EXPECT_EQ(dynamic_cast<SimpleTexturedMaterial*>(material), nullptr);
        ASSERT_NE(dynamic_cast<SimpleMaterial*>(material), nullptr);
        EXPECT_EQ(dynamic_cast<SimpleMaterial*>(material)->getDiffuse(), Color3f(1, 1, 1));
    }
}

TEST_F(MeshImport, FilesOutsideTheModelFolderAreNotRead)
{
    write("quad.mtl", QuadMtl);
    ::mkdir(_folder.file("model").c_str(), 0700);
    std::string obj = QuadObj;
    obj.replace(obj.find("quad.mtl"), 8, "../quad.mtl");
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    NodeRecPtr                    root = read(write("model/outside.obj", obj));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.warned("from its folder only"));
    std::vector<Node*> meshes = geometryNodes(root);
    ASSERT_EQ(meshes.size(), 1u);
    auto* material = dynamic_cast<SimpleMaterial*>(dynamic_cast<Geometry*>(meshes[0]->getCore())->getMaterial());
    EXPECT_TRUE(material == nullptr || material->getDiffuse() != Color3f(1, 0, 0));
}

// A material file the model names and its folder lacks is told as missing, as the import library
// tells it; one outside the folder, there or not, as outside, so that a user does not put it
// there in vain. The model is laid out as the public test model cube_mtllib_after_g.obj: a group
// before the material file.
TEST_F(MeshImport, AMissingMaterialFileIsToldApartFromOneOutsideTheFolder)
{
    write("quad.mtl", QuadMtl);
    ::mkdir(_folder.file("model").c_str(), 0700);
    ASSERT_EQ(::symlink("../quad.mtl", _folder.file("model/linked.mtl").c_str()), 0);
    ASSERT_EQ(::symlink("../gone.mtl", _folder.file("model/linked-gone.mtl").c_str()), 0);
    ASSERT_EQ(::symlink("gone.mtl", _folder.file("model/linked-here.mtl").c_str()), 0);
    struct Case
    {
        const char* reference;
        bool        missing; // else outside
    } cases[] = {
        {"cube_mtllib_after_g.mat", true}, {"no/such/folder/cube.mat", true},
        {"linked-here.mtl", true},         {"../quad.mtl", false},
        {"../outside.mtl", false},         {"linked.mtl", false},
        {"linked-gone.mtl", false},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        std::string obj = QuadObj;
        obj.replace(0, obj.find('\n') + 1, std::string("g Object\nmtllib ") + c.reference + "\n");
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        NodeRecPtr                    root = read(write("model/cube.obj", obj));
        ASSERT_NE(root, nullptr);
        const std::string file = _folder.file(std::string("model/") + c.reference);
        EXPECT_EQ(log.warned("the file '" + file + "' does not exist."), c.missing)
            << ::testing::PrintToString(log.pieces());
        EXPECT_EQ(log.warned("not reading '" + file + "': files a model refers to are read from its folder only."),
                  !c.missing);
        EXPECT_TRUE(log.warned("Unable to locate material file " + std::string(c.reference)));
    }
}

// The import library recurses once per level of nesting: a file of a few hundred kilobytes
// nesting twenty thousand levels would overflow the stack inside it. Such files are refused
// before it reads them, like the native readers refuse theirs.
TEST_F(MeshImport, NestingDeeperThanTheNativeReadersAllowIsRefused)
{
    std::string deepJson = R"({"asset":{"version":"2.0"},"extras":)";
    deepJson += std::string(100000, '[') + std::string(100000, ']') + "}";
    const std::vector<UInt8> glb = OSGTest::binaryGltf(OSGTest::nestedGltf(20000));
    // Three library nodes, the last instancing the first.
    std::string       ring = OSGTest::nestedCollada(3, true);
    const std::string last = "<instance_geometry url=\"#tri\"/>";
    ring.replace(ring.find(last), last.size(), "<instance_node url=\"#n0\"/>");
    const std::string deeper = "nest deeper than " + std::to_string(MaxMeshNesting) + " levels";
    struct Case
    {
        const char* file;
        std::string text;
        std::string reason;
    } cases[] = {
        {"deep.gltf", OSGTest::nestedGltf(20000), deeper},
        {"deep.glb", std::string(glb.begin(), glb.end()), deeper},
        {"deep.dae", OSGTest::nestedCollada(20000, false), deeper},
        {"instanced.dae", OSGTest::nestedCollada(20000, true), deeper},
        // A COLLADA read under another name is still known by its content.
        {"named-as.obj", OSGTest::nestedCollada(20000, false), deeper},
        {"json.gltf", deepJson, "JSON nests deeper than " + std::to_string(MaxMeshNesting) + " levels"},
        {"ring.gltf",
         R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"children":[1]},{"children":[2]},{"children":[0]}]})",
         "holds itself"},
        {"ring.dae", ring, "holds itself"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        const UInt32                  before = OSGTest::liveContainers();
        EXPECT_EQ(NodeRecPtr(read(write(c.file, c.text))), nullptr);
        EXPECT_TRUE(log.warned(c.reason)) << ::testing::PrintToString(log.pieces());
        EXPECT_TRUE(log.warned(c.file));
        EXPECT_EQ(OSGTest::liveContainers(), before);
    }
}

TEST_F(MeshImport, NestingUpToTheLimitIsRead)
{
    const UInt32 limit = MaxMeshNesting;
    for(const auto& file : {std::make_pair("limit.gltf", OSGTest::nestedGltf(limit)),
                            std::make_pair("limit.dae", OSGTest::nestedCollada(limit, false)),
                            std::make_pair("instanced.dae", OSGTest::nestedCollada(limit - 1, true))})
    {
        SCOPED_TRACE(file.first);
        NodeRecPtr root = read(write(file.first, file.second));
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(geometryNodes(root).size(), 1u);
        EXPECT_EQ(countTriangles(dynamic_cast<Geometry*>(geometryNodes(root)[0]->getCore())), 1u);
    }
}

// Files the import library opens for a model (here an OBJ's material file) go through the
// same checks: a named pipe would block it for good.
TEST_F(MeshImport, MaterialFilesThatAreNoRegularFilesAreRefused)
{
    for(const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases())
    {
        SCOPED_TRACE(c.what);
        const std::string name = std::string(c.what) + ".mtl";
        ASSERT_TRUE(VyrTest::makeHostileFile(_folder.file(name), c.kind,
                                             SceneFileHandler::the()->getMeshImportBudget().memoryBytes + 1));
        std::string obj = QuadObj;
        obj.replace(obj.find("quad.mtl"), 8, name);
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        NodeRecPtr                    root = read(write("material.obj", obj));
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(log.warned(c.message)) << ::testing::PrintToString(log.pieces());
    }
}

// A texture named by a model may be a named pipe, a device, a folder, a file larger than
// any image within the decode budget, or a small file whose header declares an image far
// beyond that budget: the model is read with a plain material, and the warning says why.
TEST_F(MeshImport, TexturesThatAreNoFittingImageFilesGivePlainMaterials)
{
    struct Case
    {
        std::string uri;
        std::string reason;
    };
    std::vector<Case> cases;
    for(const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases())
    {
        const std::string name = std::string(c.what) + ".png";
        ASSERT_TRUE(
            VyrTest::makeHostileFile(_folder.file(name), c.kind, ImageFileHandler::the()->getMaxFileBytes() + 1));
        cases.push_back({name, c.message});
    }
    ASSERT_TRUE(OSGTest::writeFaxTiff(_folder.file("fax.tif"), 16384, 16384));
    OSGTest::writeBytes(_folder.file("huge.png"), OSGTest::pngClaiming(16384, 16384, 6, 40000));
    OSGTest::writeBytes(_folder.file("huge.hdr"), OSGTest::hdrClaiming(16384, 16384, 40000));
    cases.push_back({"fax.tif", "beyond the budget"});
    cases.push_back({"huge.png", "beyond the budget"});
    cases.push_back({"huge.hdr", "beyond the budget"});
    cases.push_back({OSGTest::dataUri("image/png", OSGTest::pngClaiming(16384, 16384, 6, 40000)), "beyond the budget"});
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.uri.substr(0, 40));
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        NodeRecPtr                    root = read(write("square.gltf", OSGTest::gltfSquare(1.f, c.uri)));
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(log.warned(c.reason)) << ::testing::PrintToString(log.pieces());
        Material* material = onlyMaterial(root);
        EXPECT_EQ(dynamic_cast<SimpleTexturedMaterial*>(material), nullptr);
        EXPECT_NE(dynamic_cast<SimpleMaterial*>(material), nullptr);
    }
}

} // namespace
