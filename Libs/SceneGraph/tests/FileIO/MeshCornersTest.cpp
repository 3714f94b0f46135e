// Faces of an imported mesh given corners of their own: everything the mesh holds per vertex
// (also what the conversion does not read, which the import library's later steps rewrite)
// follows its vertex to each corner that listed it, and meshes that need no corners of their
// own are left as they are, nothing of them copied.
#include "OSGMeshCorners.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

using namespace OSG;

namespace
{

// A value per array and vertex, told apart from every other.
aiVector3D vectorOf(int array, unsigned int vertex)
{
    return aiVector3D(float(array * 100 + int(vertex)), float(vertex) + 0.5f, float(array));
}

aiColor4D colourOf(int array, unsigned int vertex)
{
    return aiColor4D(float(array), float(vertex), 0.25f, 1.f);
}

aiVector3D* vertexVectors(int array, unsigned int count)
{
    auto* values = new aiVector3D[count];
    for(unsigned int v = 0; v < count; ++v)
        values[v] = vectorOf(array, v);
    return values;
}

aiColor4D* vertexColours(int array, unsigned int count)
{
    auto* values = new aiColor4D[count];
    for(unsigned int v = 0; v < count; ++v)
        values[v] = colourOf(array, v);
    return values;
}

void setFaces(aiMesh& mesh, std::initializer_list<std::initializer_list<unsigned int>> faces)
{
    mesh.mNumFaces = static_cast<unsigned int>(faces.size());
    mesh.mFaces    = new aiFace[faces.size()];
    aiFace* face   = mesh.mFaces;
    for(const auto& corners : faces)
    {
        face->mNumIndices = static_cast<unsigned int>(corners.size());
        face->mIndices    = new unsigned int[corners.size()];
        std::copy(corners.begin(), corners.end(), face->mIndices);
        ++face;
    }
}

aiBone* boneOf(std::initializer_list<aiVertexWeight> weights)
{
    auto* made        = new aiBone;
    made->mNumWeights = static_cast<unsigned int>(weights.size());
    made->mWeights    = new aiVertexWeight[weights.size()];
    std::copy(weights.begin(), weights.end(), made->mWeights);
    return made;
}

// The square 0 1 2 3 as two triangles that share its corners 0 and 2, the vertex 4 listed by no
// face; with positions (array 0), tangents (1), bitangents (2), two texture coordinate sets (3, 4),
// two colour sets (0, 1), two bones and a morph target with positions (5) and normals (6).
std::unique_ptr<aiMesh> squareMesh(bool normals = false)
{
    auto mesh                 = std::make_unique<aiMesh>();
    mesh->mPrimitiveTypes     = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices        = 5;
    mesh->mVertices           = vertexVectors(0, 5);
    mesh->mNormals            = normals ? vertexVectors(7, 5) : nullptr;
    mesh->mTangents           = vertexVectors(1, 5);
    mesh->mBitangents         = vertexVectors(2, 5);
    mesh->mTextureCoords[0]   = vertexVectors(3, 5);
    mesh->mTextureCoords[1]   = vertexVectors(4, 5);
    mesh->mNumUVComponents[0] = 2;
    mesh->mNumUVComponents[1] = 3;
    mesh->mColors[0]          = vertexColours(0, 5);
    mesh->mColors[1]          = vertexColours(1, 5);
    setFaces(*mesh, {{0, 1, 2}, {0, 2, 3}});
    mesh->mNumBones = 2;
    mesh->mBones    = new aiBone*[2];
    // The second bone names a vertex the mesh does not have.
    mesh->mBones[0]      = boneOf({{0, 0.5f}, {2, 0.25f}, {4, 1.f}});
    mesh->mBones[1]      = boneOf({{1, 0.75f}, {7, 1.f}});
    mesh->mNumAnimMeshes = 1;
    mesh->mAnimMeshes    = new aiAnimMesh*[1];
    auto* target         = new aiAnimMesh;
    target->mNumVertices = 5;
    target->mVertices    = vertexVectors(5, 5);
    target->mNormals     = vertexVectors(6, 5);
    mesh->mAnimMeshes[0] = target;
    return mesh;
}

// The weights of a bone as (vertex, weight) pairs.
std::set<std::pair<unsigned int, float>> weightsOf(const aiBone& bone)
{
    std::set<std::pair<unsigned int, float>> weights;
    for(unsigned int w = 0; w < bone.mNumWeights; ++w)
        weights.emplace(bone.mWeights[w].mVertexId, bone.mWeights[w].mWeight);
    return weights;
}

TEST(MeshCorners, EveryValueOfAVertexFollowsItToEachCornerThatListedIt)
{
    std::unique_ptr<aiMesh> mesh = squareMesh();
    ASSERT_TRUE(sharesCorners(*mesh));
    ASSERT_TRUE(giveFacesOwnCorners(*mesh));

    // The corners in face order, and the vertex each listed.
    const unsigned int listed[] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(mesh->mNumVertices, 6u);
    ASSERT_EQ(mesh->mNumFaces, 2u);
    for(unsigned int corner = 0; corner < 6; ++corner)
        EXPECT_EQ(mesh->mFaces[corner / 3].mIndices[corner % 3], corner);
    EXPECT_FALSE(sharesCorners(*mesh));

    const aiAnimMesh& target = *mesh->mAnimMeshes[0];
    EXPECT_EQ(target.mNumVertices, 6u);
    const std::pair<const aiVector3D*, int> arrays[] = {
        {mesh->mVertices, 0},         {mesh->mTangents, 1},  {mesh->mBitangents, 2}, {mesh->mTextureCoords[0], 3},
        {mesh->mTextureCoords[1], 4}, {target.mVertices, 5}, {target.mNormals, 6}};
    for(const auto& [values, array] : arrays)
    {
        ASSERT_NE(values, nullptr) << "array " << array;
        for(unsigned int corner = 0; corner < 6; ++corner)
            EXPECT_EQ(values[corner], vectorOf(array, listed[corner])) << "array " << array << ", corner " << corner;
    }
    for(int set = 0; set < 2; ++set)
    {
        ASSERT_NE(mesh->mColors[set], nullptr);
        for(unsigned int corner = 0; corner < 6; ++corner)
            EXPECT_EQ(mesh->mColors[set][corner], colourOf(set, listed[corner]))
                << "colours " << set << ", corner " << corner;
    }
    // What the mesh did not have, it still does not have.
    EXPECT_EQ(mesh->mNormals, nullptr);
    EXPECT_EQ(mesh->mColors[2], nullptr);
    EXPECT_EQ(mesh->mTextureCoords[2], nullptr);
    EXPECT_EQ(mesh->mNumUVComponents[1], 3u);

    // Vertex 0 became corners 0 and 3, vertex 2 corners 2 and 4; the vertex no face listed and the
    // one the mesh does not have are weighted no more.
    ASSERT_EQ(mesh->mNumBones, 2u);
    EXPECT_EQ(weightsOf(*mesh->mBones[0]),
              (std::set<std::pair<unsigned int, float>>{{0, 0.5f}, {3, 0.5f}, {2, 0.25f}, {4, 0.25f}}));
    EXPECT_EQ(weightsOf(*mesh->mBones[1]), (std::set<std::pair<unsigned int, float>>{{1, 0.75f}}));
}

// Only meshes of faces without normals whose faces share corners change: the others keep their
// very arrays.
TEST(MeshCorners, MeshesThatNeedNoCornersOfTheirOwnAreLeftAsTheyAre)
{
    aiScene scene;
    scene.mNumMeshes = 4;
    scene.mMeshes    = new aiMesh*[4];
    scene.mMeshes[0] = squareMesh().release();
    scene.mMeshes[1] = squareMesh(true).release(); // its normals are given
    // Two triangles with corners of their own.
    auto* apart            = new aiMesh;
    apart->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    apart->mNumVertices    = 6;
    apart->mVertices       = vertexVectors(0, 6);
    setFaces(*apart, {{0, 1, 2}, {3, 4, 5}});
    scene.mMeshes[2] = apart;
    // A line strip: lines get no normals.
    auto* lines            = new aiMesh;
    lines->mPrimitiveTypes = aiPrimitiveType_LINE;
    lines->mNumVertices    = 3;
    lines->mVertices       = vertexVectors(0, 3);
    setFaces(*lines, {{0, 1}, {1, 2}});
    scene.mMeshes[3] = lines;

    const aiVector3D* before[4];
    for(int m = 0; m < 4; ++m)
        before[m] = scene.mMeshes[m]->mVertices;
    EXPECT_FALSE(sharesCorners(*apart));
    EXPECT_EQ(separateSharedCorners(scene), 1u);
    EXPECT_EQ(scene.mMeshes[0]->mNumVertices, 6u);
    EXPECT_NE(scene.mMeshes[0]->mVertices, before[0]);
    const unsigned int kept[] = {5, 6, 3};
    for(int m = 1; m < 4; ++m)
    {
        EXPECT_EQ(scene.mMeshes[m]->mVertices, before[m]) << "mesh " << m;
        EXPECT_EQ(scene.mMeshes[m]->mNumVertices, kept[m - 1]) << "mesh " << m;
    }
}

// A mesh that cannot be given corners of its own faithfully is left whole.
TEST(MeshCorners, AMeshWhoseValuesDoNotFitItsVerticesIsLeftAsItWas)
{
    struct Case
    {
        const char* what;
        void (*spoil)(aiMesh&);
    } cases[] = {
        {"a face listing a vertex past the last", [](aiMesh& mesh) { mesh.mFaces[1].mIndices[2] = 5; }},
        {"a morph target of fewer vertices", [](aiMesh& mesh) { mesh.mAnimMeshes[0]->mNumVertices = 4; }},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<aiMesh> mesh = squareMesh();
        c.spoil(*mesh);
        const aiVector3D* positions = mesh->mVertices;
        const aiColor4D*  colourSet = mesh->mColors[0];
        EXPECT_FALSE(giveFacesOwnCorners(*mesh));
        EXPECT_EQ(mesh->mNumVertices, 5u);
        EXPECT_EQ(mesh->mVertices, positions);
        EXPECT_EQ(mesh->mColors[0], colourSet);
        EXPECT_EQ(mesh->mFaces[0].mIndices[0], 0u);
        EXPECT_EQ(mesh->mBones[0]->mNumWeights, 3u);
    }
}

} // namespace
