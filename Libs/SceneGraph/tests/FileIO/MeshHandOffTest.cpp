// The mesh import helper hands the import library's scene over as a file of its own: what
// the calling program makes of it is what an import in the program itself makes, every
// material property the conversion reads included, and a hand-off that a helper could not have
// written (cut short, counts past its bytes, nodes that form no tree, more than the budget) is
// refused with a reason, never read past its end.
#include "OSGMeshConversion.h"
#include "OSGMeshHandOff.h"
#include "OSGMeshImport.h"
#include "OSGMeshMaterial.h"
#include "OSGSceneFileHandler.h"

#include "MeshFileText.h"
#include "SceneFileHandOffs.h"
#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"
#include "ScopedMeshImportBudget.h"
#include "SharedCornerModels.h"
#include "TexturedMeshSamples.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace OSG;

namespace
{

const UInt64 Budget = UInt64(64) << 20;

// Generous limits, or those given.
MeshHandOff::Limits limits(UInt64 memoryBytes = Budget, UInt64 maxNodes = 1000, UInt32 maxDepth = 64)
{
    MeshHandOff::Limits limits;
    limits.memoryBytes = memoryBytes;
    limits.maxNodes    = maxNodes;
    limits.maxDepth    = maxDepth;
    return limits;
}

// The hand-off the helper writes for `model`.
std::vector<UInt8> handOff(const std::string& model, const std::string& file)
{
    std::string error;
    const bool  imported = MeshConversion::importScene(model, Budget, {}, [&](const aiScene& scene) {
        EXPECT_TRUE(MeshHandOff::write(scene, file, Budget, error)) << error;
    });
    EXPECT_TRUE(imported) << model;
    return OSGTest::readBytes(file);
}

// What `scene` of `model` converts into once it crossed the hand-off through `file`; null where it did
// not cross, with why in `error`.
NodeTransitPtr convertedAfterHandOff(const aiScene& scene, const std::string& model, const std::string& file,
                                     std::string& error)
{
    if(!MeshHandOff::write(scene, file, Budget, error))
        return NodeTransitPtr();
    const MeshHandOff::ScenePtr handed = MeshHandOff::readFile(file, limits(), error);
    return handed != nullptr ? MeshConversion::convert(*handed, model) : NodeTransitPtr();
}

// Models of every format with what the conversion reads: nested named nodes with transforms,
// points, lines and triangles, normals (given, and made from faces that share corners), colours,
// texture coordinates, materials with their colours, files and embedded images; an OBJ material
// sets every property of the material table that an OBJ material can set (a base-colour texture
// comes of glTF alone, always beside a diffuse one).
std::vector<std::string> writeModels(const std::string& folder)
{
    const auto write = [&folder](const std::string& name, const std::string& text) {
        OSGTest::writeText(folder + "/" + name, text);
        return folder + "/" + name;
    };
    std::vector<std::string> models = {OSGTest::writeTexturedObj(folder, 2.f), OSGTest::writeTexturedGltf(folder, 3.f)};
    write("every.mtl", "newmtl every\nKa 0.1 0.2 0.3\nKd 0.4 0.5 0.6\nKe 0.05 0.1 0.15\nKs 0.7 0.8 0.9\nNs 20\n"
                       "d 0.25\nmap_Kd quadrants.png\n");
    models.push_back(write("every.obj", "mtllib every.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                                        "usemtl every\nf 1/1 2/2 3/3\n"));
    models.push_back(write("shapes.obj", "o Shapes\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 1\nv 2 2 2\n"
                                         "p 5\nl 1 5\nf 1 2 3 4\n"));
    models.push_back(write("tri.stl", "solid tri\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                      "vertex 0 1 0\nendloop\nendfacet\nendsolid tri\n"));
    models.push_back(write("quad.off", "COFF\n4 2 0\n0 0 0 255 0 0 255\n1 0 0 0 255 0 255\n1 1 0 0 0 255 255\n"
                                       "0 1 0 255 255 0 255\n3 0 1 2\n3 0 2 3\n"));
    // Faces that share corners, given corners of their own before their normals are made.
    models.push_back(write("cube.off", OSGTest::offText(OSGTest::sharedCornerCube())));
    models.push_back(write("cube.gltf", OSGTest::gltfText(OSGTest::sharedCornerCube(true))));
    models.push_back(write("nested.gltf", OSGTest::nestedGltf(12)));
    models.push_back(write("tree.dae", OSGTest::treeCollada(3, 4)));
    return models;
}

// Little-endian fields of a hand-off made by hand.
struct Bytes
{
    std::vector<UInt8> data;

    Bytes& raw(const void* from, size_t size)
    {
        const auto* at = static_cast<const UInt8*>(from);
        data.insert(data.end(), at, at + size);
        return *this;
    }
    Bytes& u32(UInt32 value) { return raw(&value, 4); }
    Bytes& u64(UInt64 value) { return raw(&value, 8); }
    Bytes& text(const std::string& value)
    {
        u32(static_cast<UInt32>(value.size()));
        return raw(value.data(), value.size());
    }
    Bytes& matrix()
    {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        return raw(identity, sizeof(identity));
    }
};

// A hand-off of one triangle under nodes that each parent[i] says hang from where.
struct Made
{
    std::vector<UInt32> parents     = {~UInt32(0)};
    std::string         nodeName    = "root";
    UInt32              nodeCount   = 0; // 0: as many as parents
    UInt32              vertexCount = 3;
    UInt32              faceCount   = 1;
    UInt64              indexCount  = 3;
    UInt32              faceSize    = 3;
    UInt32              imageWidth  = 0; // an image, when above 0: compressed, of that many bytes,
    UInt32              imageHeight = 0; // or of texels, when above 0
    UInt32              imageBytes  = 0;
    UInt32              materials   = 0; // each with a name, four colours, shininess and opacity
    std::string         magic       = "OSGMHOF1";
    std::string         tail;

    std::vector<UInt8> bytes() const
    {
        Bytes b;
        b.raw(magic.data(), magic.size());
        b.u32(nodeCount != 0 ? nodeCount : UInt32(parents.size()));
        for(size_t i = 0; i < parents.size(); ++i)
        {
            b.u32(parents[i]).text(i == 0 ? nodeName : "child").matrix();
            b.u32(i + 1 == parents.size() ? 1 : 0);
            if(i + 1 == parents.size())
                b.u32(0);
        }
        b.u32(1).text("triangle").u32(0).u32(vertexCount).u32(0);
        const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        b.raw(corners, sizeof(corners));
        b.u32(faceCount).u64(indexCount).u32(faceSize).u32(0).u32(1).u32(2);
        b.u32(materials);
        for(UInt32 i = 0; i < materials; ++i)
        {
            b.u32(0x7f).text("m");
            const float values[14] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 8, 1};
            b.raw(values, sizeof(values));
        }
        b.u32(imageWidth > 0 ? 1 : 0);
        if(imageWidth > 0)
        {
            b.text("*0").u32(imageWidth).u32(imageHeight).raw("png\0\0\0\0\0", 9);
            b.data.resize(b.data.size() + imageBytes, 0x55);
        }
        b.raw("END.", 4);
        return b.raw(tail.data(), tail.size()).data;
    }
};

} // namespace

// Through the helper and in the program itself, every model becomes the same nodes, cores,
// properties, materials and images.
TEST(MeshHandOff, TheCallingProgramMakesWhatAnImportInItselfMakes)
{
    VyrTest::TempDir folder;
    for(const std::string& model : writeModels(folder.path().string()))
    {
        SCOPED_TRACE(model);
        NodeRecPtr                    helped, inProcess;
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        {
            OSGTest::ScopedMeshImportBudget throughHelper([](MeshImportBudget& budget) { budget.inProcess = false; });
            helped = SceneFileHandler::the()->read(model.c_str());
        }
        {
            OSGTest::ScopedMeshImportBudget inItself([](MeshImportBudget& budget) { budget.inProcess = true; });
            inProcess = SceneFileHandler::the()->read(model.c_str());
        }
        ASSERT_NE(inProcess, nullptr) << ::testing::PrintToString(log.pieces());
        ASSERT_NE(helped, nullptr) << ::testing::PrintToString(log.pieces());
        EXPECT_EQ(OSGTest::compareGraphs(inProcess, helped), std::vector<std::string>());
    }
}

// Every row of the material table crosses the hand-off: the fuzzing's made scene sets each row
// on some material, to a value that shows in its nodes (converted without that row they differ),
// and what its hand-off converts into is what the scene itself converts into.
TEST(MeshHandOff, EveryMaterialPropertyOfTheTableCrossesTheHandOff)
{
    VyrTest::TempDir               folder;
    OSGTest::SceneGraphLogCapture  log(LOG_WARNING);
    const std::string&             model     = OSGFuzz::handedModel();
    const std::unique_ptr<aiScene> scene     = OSGFuzz::makeHandOffScene();
    const NodeRecPtr               inProcess = MeshConversion::convert(*scene, model);
    ASSERT_NE(inProcess, nullptr) << ::testing::PrintToString(log.pieces());

    std::string      error;
    const NodeRecPtr handed = convertedAfterHandOff(*scene, model, folder.file("handed-over"), error);
    ASSERT_NE(handed, nullptr) << error;
    EXPECT_EQ(OSGTest::compareGraphs(inProcess, handed), std::vector<std::string>());

    for(const MeshMaterial::Property& p : MeshMaterial::Properties)
    {
        SCOPED_TRACE(std::string(p.key) + " of type " + std::to_string(p.type));
        const std::unique_ptr<aiScene> without = OSGFuzz::makeHandOffScene();
        UInt32                         setting = 0;
        for(UInt32 m = 0; m < without->mNumMaterials; ++m)
        {
            setting += MeshMaterial::read(*without->mMaterials[m]).has(p.row) ? 1 : 0;
            without->mMaterials[m]->RemoveProperty(p.key, p.type, p.index);
        }
        EXPECT_GT(setting, 0u) << "no material of the scene sets it";
        EXPECT_NE(OSGTest::compareGraphs(inProcess, NodeRecPtr(MeshConversion::convert(*without, model))),
                  std::vector<std::string>())
            << "the nodes do not show it";
    }
}

// Every per-vertex array of the import library's meshes that the conversion reads crosses the
// hand-off: given to the made scene's first mesh, an array that shows in the nodes (they differ
// from those of the scene without it) shows in the nodes of the scene's hand-off alike. An array
// read by the conversion and left behind by the hand-off would be kept by an import in the program
// and dropped by one through the helper.
TEST(MeshHandOff, EveryVertexArrayTheConversionReadsCrossesTheHandOff)
{
    VyrTest::TempDir              folder;
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    const std::string&            model = OSGFuzz::handedModel();
    const NodeRecPtr              plain = MeshConversion::convert(*OSGFuzz::makeHandOffScene(), model);
    ASSERT_NE(plain, nullptr) << ::testing::PrintToString(log.pieces());
    // Values unlike the made scene's own at each of the mesh's vertices.
    const auto vectors = [](const aiMesh& mesh) {
        auto* values = new aiVector3D[mesh.mNumVertices];
        for(unsigned int v = 0; v < mesh.mNumVertices; ++v)
            values[v] = aiVector3D(0.125f * static_cast<float>(v + 1), 0.625f, -0.375f);
        return values;
    };
    const auto colours = [](const aiMesh& mesh) {
        auto* values = new aiColor4D[mesh.mNumVertices];
        for(unsigned int v = 0; v < mesh.mNumVertices; ++v)
            values[v] = aiColor4D(0.125f * static_cast<float>(v + 1), 0.625f, 0.375f, 0.25f);
        return values;
    };
    struct Array
    {
        std::string                  what;
        std::function<void(aiMesh&)> give;
    };
    std::vector<Array> arrays = {
        {"normals",
         [&](aiMesh& mesh) {
             delete[] mesh.mNormals;
             mesh.mNormals = vectors(mesh);
         }},
        {"tangents and bitangents",
         [&](aiMesh& mesh) {
             delete[] mesh.mTangents;
             delete[] mesh.mBitangents;
             mesh.mTangents   = vectors(mesh);
             mesh.mBitangents = vectors(mesh);
         }},
    };
    for(unsigned int set = 0; set < AI_MAX_NUMBER_OF_COLOR_SETS; ++set)
        arrays.push_back({"colour set " + std::to_string(set), [&, set](aiMesh& mesh) {
                              delete[] mesh.mColors[set];
                              mesh.mColors[set] = colours(mesh);
                          }});
    for(unsigned int set = 0; set < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++set)
        for(unsigned int components : {2u, 3u})
            arrays.push_back({"texture coordinate set " + std::to_string(set) + " of " + std::to_string(components),
                              [&, set, components](aiMesh& mesh) {
                                  delete[] mesh.mTextureCoords[set];
                                  mesh.mTextureCoords[set]   = vectors(mesh);
                                  mesh.mNumUVComponents[set] = components;
                              }});
    unsigned int shown = 0;
    for(const Array& array : arrays)
    {
        SCOPED_TRACE(array.what);
        const std::unique_ptr<aiScene> scene = OSGFuzz::makeHandOffScene();
        array.give(*scene->mMeshes[0]);
        const NodeRecPtr inProcess = MeshConversion::convert(*scene, model);
        ASSERT_NE(inProcess, nullptr) << ::testing::PrintToString(log.pieces());
        if(OSGTest::compareGraphs(plain, inProcess).empty())
            continue;
        ++shown;
        std::string      error;
        const NodeRecPtr handed = convertedAfterHandOff(*scene, model, folder.file("handed-over"), error);
        ASSERT_NE(handed, nullptr) << error;
        EXPECT_EQ(OSGTest::compareGraphs(inProcess, handed), std::vector<std::string>())
            << "the nodes show it, and the hand-off does not carry it";
    }
    // The normals, the colours and the texture coordinate sets at least.
    EXPECT_GE(shown, 3u);
}

// Each way a hand-off can break is told; the made one that breaks nothing is read.
TEST(MeshHandOff, AHandOffNoHelperWritesIsRefusedWithItsReason)
{
    const auto change = [](const std::function<void(Made&)>& edit) {
        Made made;
        edit(made);
        return made;
    };
    const UInt32 none = ~UInt32(0);
    struct Case
    {
        const char*         what;
        Made                made;
        MeshHandOff::Limits limits;
        std::string         reason; // empty: read
    } cases[] = {
        {"a hand-off", Made(), limits(), ""},
        {"nested nodes", change([=](Made& m) {
             m.parents = {none, 0, 1, 1};
         }),
         limits(), ""},
        {"a compressed image", change([](Made& m) { m.imageWidth = m.imageBytes = 7; }), limits(), ""},
        {"other bytes", change([](Made& m) { m.magic = "OSGMHOF0"; }), limits(),
         "it is no hand-off of the mesh import helper"},
        {"bytes past its end", change([](Made& m) { m.tail = "x"; }), limits(), "it goes on past its end"},
        {"no nodes", change([](Made& m) { m.parents.clear(); }), limits(), "it holds no nodes"},
        {"more nodes than bytes", change([](Made& m) { m.nodeCount = 100000000; }), limits(),
         "it lists more nodes than it holds"},
        {"more nodes than the limit", change([=](Made& m) {
             m.parents = {none, 0, 0};
         }),
         limits(Budget, 2), "it has 3 nodes, more than the 2 of the mesh import's node limit"},
        {"nodes nested too deep", change([=](Made& m) {
             m.parents = {none, 0, 1};
         }),
         limits(Budget, 1000, 2), "its nodes nest deeper than 2 levels"},
        {"a node hung from one after it", change([=](Made& m) {
             m.parents = {none, 2, 0};
         }),
         limits(), "its nodes form no tree"},
        {"a node hung from itself", change([=](Made& m) {
             m.parents = {none, 1};
         }),
         limits(), "its nodes form no tree"},
        {"a second root", change([=](Made& m) {
             m.parents = {none, none};
         }),
         limits(), "its nodes form no tree"},
        {"a name longer than the library's", change([](Made& m) { m.nodeName = std::string(1024, 'n'); }), limits(),
         "it holds a name of 1024 bytes, longer than the import's names"},
        {"more vertices than bytes", change([](Made& m) { m.vertexCount = 4000000; }), limits(),
         "it lists more values than it holds"},
        {"more faces than bytes", change([](Made& m) { m.faceCount = 100; }), limits(),
         "it lists more faces than it holds"},
        {"more indices than bytes", change([](Made& m) { m.indexCount = UInt64(1) << 60; }), limits(),
         "it lists more indices than it holds"},
        {"faces listing other indices", change([](Made& m) { m.faceSize = 2; }), limits(),
         "its faces list other indices than it holds"},
        {"an image past its bytes", change([](Made& m) {
             m.imageWidth = 4000;
             m.imageBytes = 7;
         }),
         limits(), "it lists more image bytes than it holds"},
        {"an image of texels", change([](Made& m) {
             m.imageWidth  = 3;
             m.imageHeight = 5;
             m.imageBytes  = 3 * 5 * 4;
         }),
         limits(), ""},
        // 65536 x 65537 texels: counted in 32 bits, 65536 of them, the bytes that follow.
        {"an image of more texels than 32 bits count", change([](Made& m) {
             m.imageWidth  = 65536;
             m.imageHeight = 65537;
             m.imageBytes  = 65536 * 4;
         }),
         limits(), "it lists more image bytes than it holds"},
        // Each property of a material takes the import library a kilobyte, from a few bytes.
        {"materials", change([](Made& m) { m.materials = 10; }), limits(UInt64(1) << 20), ""},
        {"materials past the memory budget", change([](Made& m) { m.materials = 200; }), limits(UInt64(1) << 20),
         "its scene takes more than the mesh import's memory budget"},
        {"more than the memory budget", Made(), limits(1024),
         "its scene takes more than the mesh import's memory budget"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<UInt8>    bytes = c.made.bytes();
        std::string                 error;
        const MeshHandOff::ScenePtr scene = MeshHandOff::read(bytes.data(), bytes.size(), c.limits, error);
        if(c.reason.empty())
        {
            ASSERT_NE(scene, nullptr) << error;
            EXPECT_EQ(scene->mNumMeshes, 1u);
            EXPECT_EQ(scene->mMeshes[0]->mNumFaces, 1u);
            continue;
        }
        EXPECT_EQ(scene, nullptr);
        EXPECT_EQ(error, c.reason);
    }
}

// A hand-off cut at any byte is refused; whole, it is read.
TEST(MeshHandOff, EveryCutOfAHandOffIsRefused)
{
    VyrTest::TempDir folder;
    for(const std::string& model : {OSGTest::writeTexturedGltf(folder.path().string(), 1.f),
                                    OSGTest::writeTexturedObj(folder.path().string(), 1.f)})
    {
        SCOPED_TRACE(model);
        const std::vector<UInt8> bytes = handOff(model, folder.file("handed-over"));
        ASSERT_GT(bytes.size(), 100u);
        std::string error;
        EXPECT_NE(MeshHandOff::read(bytes.data(), bytes.size(), limits(), error), nullptr) << error;
        UInt32 refused = 0;
        for(size_t size = 0; size < bytes.size(); ++size)
        {
            // The cut copy ends where its block ends: a read past it is a sanitizer's finding.
            const std::vector<UInt8> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            error.clear();
            refused += MeshHandOff::read(cut.data(), cut.size(), limits(), error) == nullptr && !error.empty() ? 1 : 0;
        }
        EXPECT_EQ(refused, bytes.size());
    }
}
