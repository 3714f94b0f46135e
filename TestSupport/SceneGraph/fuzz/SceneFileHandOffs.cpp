#include "SceneFileHandOffs.h"

#include "SceneFileHostileFiles.h"

#include "OSGMeshConversion.h"
#include "OSGMeshHandOff.h"
#include "OSGMeshMaterial.h"
#include "OSGMeshSceneFileType.h"
#include "OSGSceneFileHandler.h"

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

// Materials that set every row of the material table, each to a value the conversion shows: one
// material for each row naming an image (a material shows the first image it names), each also
// with every row that names none. The images named are the scene's `images` embedded ones, in turn.
std::vector<aiMaterial*> everyPropertyMaterials(UInt32 images)
{
    std::vector<aiMaterial*> materials;
    for(const MeshMaterial::Property& texture : MeshMaterial::Properties)
    {
        if(texture.kind != MeshMaterial::Kind::Texture)
            continue;
        const UInt32         number = static_cast<UInt32>(materials.size());
        MeshMaterial::Values values;
        for(const MeshMaterial::Property& p : MeshMaterial::Properties)
        {
            // Above 0 and below 1: a shininess that lights the specular colour, an opacity that
            // leaves some transparency, colours unlike the defaults and unlike each other.
            const float share = static_cast<float>(p.row + 1) / static_cast<float>(MeshMaterial::Rows + 1);
            switch(p.kind)
            {
            case MeshMaterial::Kind::Text:
                values.texts[p.row].Set("material " + std::to_string(number));
                break;
            case MeshMaterial::Kind::Colour:
                values.colours[p.row] = aiColor3D(share, 1.f - share, 0.5f);
                break;
            case MeshMaterial::Kind::Number:
                values.numbers[p.row] = share;
                break;
            case MeshMaterial::Kind::Texture:
                if(&p != &texture)
                    continue;
                values.texts[p.row].Set("*" + std::to_string(number % images));
                break;
            }
            values.present |= 1u << p.row;
        }
        materials.push_back(new aiMaterial());
        MeshMaterial::add(values, *materials.back());
    }
    return materials;
}

} // namespace

const std::string& handedModel()
{
    static const std::string path = [] {
        const std::string model = hostileFileFolder() + "handed-over.obj";
        std::ofstream(model, std::ios::binary | std::ios::app);
        return model;
    }();
    return path;
}

std::unique_ptr<aiScene> makeHandOffScene()
{
    auto    scene    = std::make_unique<aiScene>();
    aiNode* root     = new aiNode("made");
    aiNode* placed   = new aiNode("placed");
    aiNode* sharing  = new aiNode("sharing");
    aiNode* unnamed  = new aiNode();
    aiNode* level1[] = {placed, sharing};
    scene->mRootNode = root;
    root->addChildren(2, level1);
    placed->addChildren(1, &unnamed);
    aiMatrix4x4::Translation(aiVector3D(1.f, 2.f, 3.f), placed->mTransformation);
    aiMatrix4x4::Scaling(aiVector3D(2.f, 2.f, 2.f), unnamed->mTransformation);

    // An image of texels and a compressed one, named by the materials of every property in turn.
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
    scene->mNumTextures = 2;
    scene->mTextures    = new aiTexture* [2] { grid, compressed };

    // The materials of every property, and one whose image is a file of the model's folder.
    std::vector<aiMaterial*> materials = everyPropertyMaterials(scene->mNumTextures);
    aiString                 file      = aiString(std::string("quadrants.png"));
    materials.push_back(new aiMaterial());
    materials.back()->AddProperty(&file, AI_MATKEY_TEXTURE_DIFFUSE(0));
    scene->mNumMaterials = static_cast<unsigned int>(materials.size());
    scene->mMaterials    = new aiMaterial*[materials.size()];
    std::copy(materials.begin(), materials.end(), scene->mMaterials);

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
    // A triangle for each further material, and one mesh with no corners whose material lies
    // past the materials.
    std::vector<aiMesh*> meshes = {full};
    for(unsigned int m = 1; m < scene->mNumMaterials; ++m)
        meshes.push_back(makeMesh(("material " + std::to_string(m)).c_str(), 3, {{0, 1, 2}}, m));
    meshes.push_back(makeMesh("empty", 0, {}, scene->mNumMaterials + 5));
    scene->mNumMeshes = static_cast<unsigned int>(meshes.size());
    scene->mMeshes    = new aiMesh*[meshes.size()];
    std::copy(meshes.begin(), meshes.end(), scene->mMeshes);

    // The second mesh twice, once beside one past the meshes; the rest under a node of no name.
    listMeshes(root, {0});
    listMeshes(placed, {1, scene->mNumMeshes + 2});
    listMeshes(sharing, {1});
    unnamed->mNumMeshes = scene->mNumMeshes - 2;
    unnamed->mMeshes    = new unsigned int[unnamed->mNumMeshes];
    for(unsigned int i = 0; i < unnamed->mNumMeshes; ++i)
        unnamed->mMeshes[i] = i + 2;
    return scene;
}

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
    std::string error;
    if(MeshHandOff::write(*makeHandOffScene(), handOff, UInt64(1) << 20, error))
        seeds.emplace_back("handoff-made", readBytes(handOff));
    std::remove(handOff.c_str());
    return seeds;
}

} // namespace OSGFuzz
