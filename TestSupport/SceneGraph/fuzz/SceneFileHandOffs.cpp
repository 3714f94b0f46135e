#include "SceneFileHandOffs.h"

#include "SceneFileHostileFiles.h"

#include "OSGMeshConversion.h"
#include "OSGMeshHandOff.h"
#include "OSGMeshSceneFileType.h"
#include "OSGSceneFileHandler.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <unistd.h>

namespace OSGFuzz
{

using namespace OSG;

namespace
{

// The mesh import budget of the fuzzing, whatever the handler's budget.
MeshImportBudget fuzzingBudget()
{
    MeshImportBudget budget = SceneFileHandler::the()->getMeshImportBudget();
    useFuzzingMeshImportBudget(budget);
    return budget;
}

// The model whose hand-off an input is: a file of the hostile-file folder, so that the
// textures the materials name are looked for among its files.
const std::string& handedModel()
{
    static const std::string path = [] {
        const std::string model = hostileFileFolder() + "handed-over.obj";
        std::ofstream(model, std::ios::binary | std::ios::app);
        return model;
    }();
    return path;
}

void writeBytes(const std::string& path, const std::vector<UInt8>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<UInt8> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hands the model at `path` over into `handOff` as the helper does, after the checks its
// caller makes of the model file; false when either refuses it.
bool handOver(const std::string& path, const std::string& handOff)
{
    const MeshImportBudget budget = fuzzingBudget();
    std::string            reason;
    if(!MeshSceneFileType::checkModel(path, budget, reason))
        return false;
    bool written = false;
    MeshConversion::importScene(path, MeshSceneFileType::maxModelBytes(budget), {}, [&](const aiScene& scene) {
        written = MeshHandOff::write(scene, handOff, budget.memoryBytes, reason);
    });
    return written;
}

void listMeshes(aiNode* node, std::initializer_list<unsigned int> meshes)
{
    node->mNumMeshes = static_cast<unsigned int>(meshes.size());
    node->mMeshes    = new unsigned int[meshes.size()];
    std::copy(meshes.begin(), meshes.end(), node->mMeshes);
}

void addFace(aiFace& face, std::initializer_list<unsigned int> corners)
{
    face.mNumIndices = static_cast<unsigned int>(corners.size());
    face.mIndices    = new unsigned int[corners.size()];
    std::copy(corners.begin(), corners.end(), face.mIndices);
}

// A mesh of `n` corners around the origin with the faces given; `material` may lie past the
// materials.
aiMesh* makeMesh(const char* name, unsigned int n, std::initializer_list<std::initializer_list<unsigned int>> faces,
                 unsigned int material)
{
    aiMesh* mesh = new aiMesh();
    mesh->mName.Set(name);
    mesh->mMaterialIndex = material;
    if(n > 0)
    {
        mesh->mNumVertices = n;
        mesh->mVertices    = new aiVector3D[n];
        for(unsigned int i = 0; i < n; ++i)
            mesh->mVertices[i] = aiVector3D(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), 0.f);
    }
    mesh->mNumFaces = static_cast<unsigned int>(faces.size());
    mesh->mFaces    = faces.size() > 0 ? new aiFace[faces.size()] : nullptr;
    unsigned int f  = 0;
    for(const auto& corners : faces)
        addFace(mesh->mFaces[f++], corners);
    return mesh;
}

// The scene of what no seed model holds, handed over into `handOff`.
bool handOverMadeScene(const std::string& handOff)
{
    aiScene scene;
    aiNode* root     = new aiNode("made");
    aiNode* placed   = new aiNode("placed");
    aiNode* sharing  = new aiNode("sharing");
    aiNode* unnamed  = new aiNode();
    aiNode* level1[] = {placed, sharing};
    scene.mRootNode  = root;
    root->addChildren(2, level1);
    placed->addChildren(1, &unnamed);
    aiMatrix4x4::Translation(aiVector3D(1.f, 2.f, 3.f), placed->mTransformation);
    aiMatrix4x4::Scaling(aiVector3D(2.f, 2.f, 2.f), unnamed->mTransformation);
    listMeshes(root, {0});
    listMeshes(placed, {1, 9}); // the second past the meshes
    listMeshes(sharing, {1});
    listMeshes(unnamed, {2, 3});

    // Normals, colours and two sets of texture coordinates, the second of three components;
    // a point, a line, triangles, one naming a corner past the vertices, and a quad.
    aiMesh* full              = makeMesh("full", 4, {{0}, {0, 1}, {0, 1, 2}, {0, 2, 3}, {1, 2, 7}, {0, 1, 2, 3}}, 0);
    full->mNormals            = new aiVector3D[4];
    full->mColors[0]          = new aiColor4D[4];
    full->mTextureCoords[0]   = new aiVector3D[4];
    full->mTextureCoords[1]   = new aiVector3D[4];
    full->mNumUVComponents[0] = 2;
    full->mNumUVComponents[1] = 3;
    for(unsigned int i = 0; i < 4; ++i)
    {
        full->mNormals[i]          = aiVector3D(0.f, 0.f, 1.f);
        full->mColors[0][i]        = aiColor4D(static_cast<float>(i) / 3.f, 0.5f, 1.f, 0.75f);
        full->mTextureCoords[0][i] = aiVector3D(full->mVertices[i].x, full->mVertices[i].y, 0.f);
        full->mTextureCoords[1][i] = aiVector3D(full->mVertices[i].y, full->mVertices[i].x, 0.5f);
    }
    // One mesh with no corners, whose material lies past the materials.
    aiMesh* meshes[] = {full, makeMesh("base colour", 3, {{0, 1, 2}}, 1), makeMesh("filed", 3, {{0, 2, 1}}, 2),
                        makeMesh("empty", 0, {}, 7)};
    scene.mNumMeshes = 4;
    scene.mMeshes    = new aiMesh*[4];
    std::copy(std::begin(meshes), std::end(meshes), scene.mMeshes);

    // Every property a material hands over, with the image of texels; the compressed image as
    // a base colour; a file of the model's folder.
    aiMaterial* lit  = new aiMaterial();
    aiString    name = aiString(std::string("lit"));
    lit->AddProperty(&name, AI_MATKEY_NAME);
    const aiColor3D colours[] = {{1.f, 0.5f, 0.f}, {0.1f, 0.1f, 0.1f}, {0.f, 0.f, 0.2f}, {1.f, 1.f, 1.f}};
    lit->AddProperty(&colours[0], 1, AI_MATKEY_COLOR_DIFFUSE);
    lit->AddProperty(&colours[1], 1, AI_MATKEY_COLOR_AMBIENT);
    lit->AddProperty(&colours[2], 1, AI_MATKEY_COLOR_EMISSIVE);
    lit->AddProperty(&colours[3], 1, AI_MATKEY_COLOR_SPECULAR);
    const float shininess = 20.f, opacity = 0.5f;
    lit->AddProperty(&shininess, 1, AI_MATKEY_SHININESS);
    lit->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
    aiString texels = aiString(std::string("*0")), packed = aiString(std::string("*1")),
             file = aiString(std::string("quadrants.png"));
    lit->AddProperty(&texels, AI_MATKEY_TEXTURE_DIFFUSE(0));
    aiMaterial* based = new aiMaterial();
    based->AddProperty(&packed, AI_MATKEY_TEXTURE(aiTextureType_BASE_COLOR, 0));
    aiMaterial* filed = new aiMaterial();
    filed->AddProperty(&file, AI_MATKEY_TEXTURE_DIFFUSE(0));
    scene.mNumMaterials = 3;
    scene.mMaterials    = new aiMaterial* [3] { lit, based, filed };

    aiTexture* grid = new aiTexture();
    grid->mWidth    = 2;
    grid->mHeight   = 2;
    grid->pcData    = new aiTexel[4]{{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 128}};
    std::strcpy(grid->achFormatHint, "rgba8888");
    const std::vector<UInt8> png        = readBytes(hostileFileFolder() + "quadrants.png");
    aiTexture*               compressed = new aiTexture();
    compressed->mWidth                  = static_cast<unsigned int>(png.size());
    compressed->pcData                  = new aiTexel[png.size() / sizeof(aiTexel) + 1]();
    std::memcpy(compressed->pcData, png.data(), png.size());
    std::strcpy(compressed->achFormatHint, "png");
    compressed->mFilename.Set("quadrants.png");
    scene.mNumTextures = 2;
    scene.mTextures    = new aiTexture* [2] { grid, compressed };

    std::string error;
    return MeshHandOff::write(scene, handOff, UInt64(1) << 20, error);
}

} // namespace

NodeTransitPtr readHandOffInput(const std::uint8_t* data, std::size_t size)
{
    std::string                 error;
    const MeshHandOff::ScenePtr scene = MeshHandOff::read(data, size, MeshHandOff::limitsFor(fuzzingBudget()), error);
    if(scene == nullptr)
        return NodeTransitPtr();
    return MeshConversion::convert(*scene, handedModel());
}

std::vector<std::pair<std::string, std::vector<UInt8>>> makeHandOffSeeds()
{
    // Named per process: test programs may write seeds side by side.
    const std::string prefix  = hostileFileFolder() + "handing-over-" + std::to_string(::getpid());
    const std::string handOff = prefix + ".handoff";
    std::vector<std::pair<std::string, std::vector<UInt8>>> seeds;
    for(const auto& mesh : makeMeshSeeds())
    {
        // Under its seed's name, whose suffix tells the import its format.
        const std::string model = prefix + "-" + mesh.first;
        writeBytes(model, mesh.second);
        if(handOver(model, handOff))
        {
            std::string name = mesh.first.substr(mesh.first.compare(0, 5, "mesh-") == 0 ? 5 : 0);
            std::replace(name.begin(), name.end(), '.', '-');
            seeds.emplace_back("handoff-" + name, readBytes(handOff));
        }
        std::remove(model.c_str());
        std::remove(handOff.c_str());
    }
    if(handOverMadeScene(handOff))
        seeds.emplace_back("handoff-made", readBytes(handOff));
    std::remove(handOff.c_str());
    return seeds;
}

} // namespace OSGFuzz
