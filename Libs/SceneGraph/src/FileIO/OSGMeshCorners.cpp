#include "OSGMeshCorners.h"

#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <memory>
#include <vector>

namespace OSG
{

namespace
{

// Where a mesh, or one of its morph targets, keeps its arrays of one value per vertex.
struct CornerArrays
{
    std::vector<aiVector3D**> vectors;
    std::vector<aiColor4D**>  colours;
};

template <class MeshT> void listCornerArrays(MeshT& mesh, CornerArrays& arrays)
{
    arrays.vectors.insert(arrays.vectors.end(), {&mesh.mVertices, &mesh.mNormals, &mesh.mTangents, &mesh.mBitangents});
    for(aiVector3D*& set : mesh.mTextureCoords)
        arrays.vectors.push_back(&set);
    for(aiColor4D*& set : mesh.mColors)
        arrays.colours.push_back(&set);
}

// The values of `values` per corner: corner k takes that of the vertex `source[k]`. Null for
// an array the mesh does not have.
template <class T> std::unique_ptr<T[]> perCorner(const T* values, const std::vector<unsigned int>& source)
{
    if(values == nullptr)
        return nullptr;
    std::unique_ptr<T[]> copy(new T[source.size()]);
    for(size_t k = 0; k < source.size(); ++k)
        copy[k] = values[source[k]];
    return copy;
}

// The arrays of `where` per corner, made before any is replaced: a mesh that cannot have them
// all stays as it was.
template <class T>
std::vector<std::unique_ptr<T[]>> arraysPerCorner(const std::vector<T**>&          where,
                                                  const std::vector<unsigned int>& source)
{
    std::vector<std::unique_ptr<T[]>> copies;
    copies.reserve(where.size());
    for(T** array : where)
        copies.push_back(perCorner(*array, source));
    return copies;
}

template <class T> void replaceArrays(const std::vector<T**>& where, std::vector<std::unique_ptr<T[]>>& copies)
{
    for(size_t i = 0; i < where.size(); ++i)
    {
        delete[] * where[i];
        *where[i] = copies[i].release();
    }
}

// A bone's weights follow its vertex to each corner that listed it.
std::vector<std::unique_ptr<aiVertexWeight[]>>
weightsPerCorner(const aiMesh& mesh, const std::vector<unsigned int>& source, std::vector<unsigned int>& counts)
{
    std::vector<std::unique_ptr<aiVertexWeight[]>> weights;
    if(mesh.mNumBones == 0 || mesh.mBones == nullptr)
        return weights;
    // The corners of vertex v are corners[first[v]] to corners[first[v + 1] - 1].
    std::vector<unsigned int> first(size_t(mesh.mNumVertices) + 1, 0), corners(source.size());
    for(unsigned int vertex : source)
        ++first[vertex + 1];
    for(size_t v = 0; v < mesh.mNumVertices; ++v)
        first[v + 1] += first[v];
    std::vector<unsigned int> next(first.begin(), first.end() - 1);
    for(size_t k = 0; k < source.size(); ++k)
        corners[next[source[k]]++] = static_cast<unsigned int>(k);

    for(unsigned int b = 0; b < mesh.mNumBones; ++b)
    {
        const aiBone* bone  = mesh.mBones[b];
        size_t        count = 0;
        if(bone != nullptr && bone->mWeights != nullptr)
        {
            for(unsigned int w = 0; w < bone->mNumWeights; ++w)
            {
                const unsigned int v = bone->mWeights[w].mVertexId;
                count += v < mesh.mNumVertices ? first[v + 1] - first[v] : 0;
            }
        }
        std::unique_ptr<aiVertexWeight[]> spread(count > 0 ? new aiVertexWeight[count] : nullptr);
        size_t                            at = 0;
        for(unsigned int w = 0; count > 0 && w < bone->mNumWeights; ++w)
        {
            const aiVertexWeight& weight = bone->mWeights[w];
            if(weight.mVertexId >= mesh.mNumVertices)
                continue;
            for(unsigned int c = first[weight.mVertexId]; c < first[weight.mVertexId + 1]; ++c)
                spread[at++] = aiVertexWeight(corners[c], weight.mWeight);
        }
        counts.push_back(static_cast<unsigned int>(count));
        weights.push_back(std::move(spread));
    }
    return weights;
}

} // namespace

bool sharesCorners(const aiMesh& mesh)
{
    if(mesh.mFaces == nullptr)
        return false;
    std::vector<bool> listed(mesh.mNumVertices, false);
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        const aiFace& face = mesh.mFaces[f];
        for(unsigned int i = 0; face.mIndices != nullptr && i < face.mNumIndices; ++i)
        {
            const unsigned int v = face.mIndices[i];
            if(v < mesh.mNumVertices && listed[v])
                return true;
            if(v < mesh.mNumVertices)
                listed[v] = true;
        }
    }
    return false;
}

bool giveFacesOwnCorners(aiMesh& mesh)
{
    if(mesh.mFaces == nullptr)
        return false;
    UInt64 corners = 0;
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
        corners += mesh.mFaces[f].mIndices != nullptr ? mesh.mFaces[f].mNumIndices : 0;
    if(corners > AI_MAX_VERTICES)
        return false;
    std::vector<unsigned int> source;
    source.reserve(corners);
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        const aiFace& face = mesh.mFaces[f];
        for(unsigned int i = 0; face.mIndices != nullptr && i < face.mNumIndices; ++i)
        {
            if(face.mIndices[i] >= mesh.mNumVertices)
                return false;
            source.push_back(face.mIndices[i]);
        }
    }

    CornerArrays arrays;
    listCornerArrays(mesh, arrays);
    for(unsigned int a = 0; mesh.mAnimMeshes != nullptr && a < mesh.mNumAnimMeshes; ++a)
    {
        aiAnimMesh* target = mesh.mAnimMeshes[a];
        if(target == nullptr)
            continue;
        if(target->mNumVertices != mesh.mNumVertices)
            return false;
        listCornerArrays(*target, arrays);
    }
    std::vector<std::unique_ptr<aiVector3D[]>>     vectors = arraysPerCorner(arrays.vectors, source);
    std::vector<std::unique_ptr<aiColor4D[]>>      colours = arraysPerCorner(arrays.colours, source);
    std::vector<unsigned int>                      weightCounts;
    std::vector<std::unique_ptr<aiVertexWeight[]>> weights = weightsPerCorner(mesh, source, weightCounts);

    // Nothing past here allocates: the mesh changes as a whole.
    replaceArrays(arrays.vectors, vectors);
    replaceArrays(arrays.colours, colours);
    for(unsigned int b = 0; b < weights.size(); ++b)
    {
        if(mesh.mBones[b] == nullptr)
            continue;
        delete[] mesh.mBones[b]->mWeights;
        mesh.mBones[b]->mWeights    = weights[b].release();
        mesh.mBones[b]->mNumWeights = weightCounts[b];
    }
    unsigned int corner = 0;
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        aiFace& face = mesh.mFaces[f];
        for(unsigned int i = 0; face.mIndices != nullptr && i < face.mNumIndices; ++i)
            face.mIndices[i] = corner++;
    }
    mesh.mNumVertices = corner;
    for(unsigned int a = 0; mesh.mAnimMeshes != nullptr && a < mesh.mNumAnimMeshes; ++a)
    {
        if(mesh.mAnimMeshes[a] != nullptr)
            mesh.mAnimMeshes[a]->mNumVertices = corner;
    }
    return true;
}

UInt32 separateSharedCorners(aiScene& scene)
{
    UInt32 changed = 0;
    for(unsigned int m = 0; scene.mMeshes != nullptr && m < scene.mNumMeshes; ++m)
    {
        aiMesh* mesh = scene.mMeshes[m];
        // Points and lines get no normals.
        const bool facesWithoutNormals = mesh != nullptr && mesh->mNormals == nullptr &&
                                         (mesh->mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON));
        if(facesWithoutNormals && sharesCorners(*mesh) && giveFacesOwnCorners(*mesh))
            ++changed;
    }
    return changed;
}

} // namespace OSG
