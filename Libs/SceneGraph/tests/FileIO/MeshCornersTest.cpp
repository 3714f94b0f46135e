// The vertices of an imported mesh laid out anew: everything the mesh holds per vertex (also what
// the conversion does not read, which the import library's later steps rewrite) follows its
// vertex to each new vertex copying it, and a mesh that cannot be laid out so is left whole.
#include "OSGMeshCorners.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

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
std::unique_ptr<aiMesh> squareMesh()
{
    auto mesh                 = std::make_unique<aiMesh>();
    mesh->mPrimitiveTypes     = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices        = 5;
    mesh->mVertices           = vertexVectors(0, 5);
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

// The square's vertices laid out anew in two ways: each face corner a vertex of its own (vertex 0
// became new vertices 0 and 3, vertex 2 new vertices 2 and 4), and a vertex split in two while
// others keep one, in another order (vertex 2 became new vertices 0 and 3). The vertex no face
// lists, and the one the mesh does not have, are weighted no more.
TEST(MeshCorners, EveryValueOfAVertexFollowsItToEachNewVertexCopyingIt)
{
    struct Case
    {
        const char*               what;
        std::vector<unsigned int> source, corners;
    } cases[] = {
        {"each corner its own", {0, 1, 2, 0, 2, 3}, {0, 1, 2, 3, 4, 5}},
        {"one vertex split", {2, 0, 1, 2, 3}, {1, 2, 0, 1, 3, 4}},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<aiMesh> mesh = squareMesh();
        ASSERT_TRUE(replaceVertices(*mesh, c.source, c.corners));

        const auto made = static_cast<unsigned int>(c.source.size());
        ASSERT_EQ(mesh->mNumVertices, made);
        ASSERT_EQ(mesh->mNumFaces, 2u);
        for(unsigned int corner = 0; corner < 6; ++corner)
            EXPECT_EQ(mesh->mFaces[corner / 3].mIndices[corner % 3], c.corners[corner]);

        const aiAnimMesh& target = *mesh->mAnimMeshes[0];
        EXPECT_EQ(target.mNumVertices, made);
        const std::pair<const aiVector3D*, int> arrays[] = {
            {mesh->mVertices, 0},         {mesh->mTangents, 1},  {mesh->mBitangents, 2}, {mesh->mTextureCoords[0], 3},
            {mesh->mTextureCoords[1], 4}, {target.mVertices, 5}, {target.mNormals, 6}};
        for(const auto& [values, array] : arrays)
        {
            ASSERT_NE(values, nullptr) << "array " << array;
            for(unsigned int k = 0; k < made; ++k)
                EXPECT_EQ(values[k], vectorOf(array, c.source[k])) << "array " << array << ", new vertex " << k;
        }
        for(int set = 0; set < 2; ++set)
        {
            ASSERT_NE(mesh->mColors[set], nullptr);
            for(unsigned int k = 0; k < made; ++k)
                EXPECT_EQ(mesh->mColors[set][k], colourOf(set, c.source[k])) << "colours " << set << ", vertex " << k;
        }
        // What the mesh did not have, it still does not have.
        EXPECT_EQ(mesh->mNormals, nullptr);
        EXPECT_EQ(mesh->mColors[2], nullptr);
        EXPECT_EQ(mesh->mTextureCoords[2], nullptr);
        EXPECT_EQ(mesh->mNumUVComponents[1], 3u);

        // The bones weighted vertices 0 and 2 (0.5, 0.25), 4 (1) and 1 (0.75), 7 (none).
        std::set<std::pair<unsigned int, float>> first, second;
        for(unsigned int k = 0; k < made; ++k)
        {
            const float weights[] = {0.5f, 0.75f, 0.25f};
            if(c.source[k] == 0 || c.source[k] == 2)
                first.emplace(k, weights[c.source[k]]);
            if(c.source[k] == 1)
                second.emplace(k, weights[1]);
        }
        ASSERT_EQ(mesh->mNumBones, 2u);
        EXPECT_EQ(weightsOf(*mesh->mBones[0]), first);
        EXPECT_EQ(weightsOf(*mesh->mBones[1]), second);
    }
}

// A mesh that cannot be laid out anew faithfully is left whole.
TEST(MeshCorners, AMeshWhoseValuesDoNotFitItsVerticesIsLeftAsItWas)
{
    struct Case
    {
        const char*               what;
        std::vector<unsigned int> source, corners;
        void (*spoil)(aiMesh&);
    } cases[] = {
        {"a new vertex copying one past the last", {0, 1, 2, 5}, {0, 1, 2, 0, 2, 3}, nullptr},
        {"a corner listing a new vertex past the last", {0, 1, 2, 3}, {0, 1, 2, 0, 2, 4}, nullptr},
        {"fewer corners than the faces have", {0, 1, 2, 3}, {0, 1, 2, 0, 2}, nullptr},
        {"a morph target of fewer vertices",
         {0, 1, 2, 3},
         {0, 1, 2, 0, 2, 3},
         [](aiMesh& mesh) { mesh.mAnimMeshes[0]->mNumVertices = 4; }},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<aiMesh> mesh = squareMesh();
        if(c.spoil != nullptr)
            c.spoil(*mesh);
        const aiVector3D* positions = mesh->mVertices;
        const aiColor4D*  colourSet = mesh->mColors[0];
        EXPECT_FALSE(replaceVertices(*mesh, c.source, c.corners));
        EXPECT_EQ(mesh->mNumVertices, 5u);
        EXPECT_EQ(mesh->mVertices, positions);
        EXPECT_EQ(mesh->mColors[0], colourSet);
        EXPECT_EQ(mesh->mFaces[1].mIndices[2], 3u);
        EXPECT_EQ(mesh->mBones[0]->mNumWeights, 3u);
    }
}

} // namespace
