/*
 * Gives a mesh a new set of vertices, each a copy of an old one, and points the face corners at
 * them. replaceVertices() first checks its input, then builds every new array for the mesh, its
 * morph targets and its bones, and only then swaps them in. Until that swap the new arrays belong
 * to unique pointers, so a refusal or a failed allocation leaves the mesh unchanged.
 */
#include "OSGMeshCorners.h"

#include <assimp/mesh.h>

#include <memory>
#include <vector>

namespace OSG
{

namespace
{

// Where a mesh, or one of its morph targets, keeps its arrays of one value per vertex.
struct VertexArrays
{
    // These are the addresses of the mesh's own pointer members, so that an array can be replaced
    // in place. They hold only while the mesh and its morph targets stay where they are.
    std::vector<aiVector3D**> vectors;
    std::vector<aiColor4D**>  colours;
};

// Works for aiMesh and aiAnimMesh because both use the same member names. Arrays that are null are
// listed as well.
template <class MeshT> void listVertexArrays(MeshT& mesh, VertexArrays& arrays)
{
    arrays.vectors.insert(arrays.vectors.end(), {&mesh.mVertices, &mesh.mNormals, &mesh.mTangents, &mesh.mBitangents});
    for(aiVector3D*& set : mesh.mTextureCoords)
        arrays.vectors.push_back(&set);
    for(aiColor4D*& set : mesh.mColors)
        arrays.colours.push_back(&set);
}

// The values of `values` per new vertex: new vertex k takes that of the vertex `source[k]`. Null
// for an array the mesh does not have.
template <class T> std::unique_ptr<T[]> perNewVertex(const T* values, const std::vector<unsigned int>& source)
{
    if(values == nullptr)
        return nullptr;
    // With a source of {0, 2, 2} the result is values[0], values[2], values[2]. Each number in
    // source must be a valid place in values, which replaceVertices() checks beforehand.
    std::unique_ptr<T[]> copy(new T[source.size()]);
    for(size_t k = 0; k < source.size(); ++k)
        copy[k] = values[source[k]];
    return copy;
}

// The arrays of `where` per new vertex, made before any is replaced: a mesh that cannot have
// them all stays as it was.
template <class T>
std::vector<std::unique_ptr<T[]>> arraysPerNewVertex(const std::vector<T**>&          where,
                                                     const std::vector<unsigned int>& source)
{
    std::vector<std::unique_ptr<T[]>> copies;
    copies.reserve(where.size());
    // Null arrays give null copies, which keeps the copies in step with `where` for
    // replaceArrays().
    for(T** array : where)
        copies.push_back(perNewVertex(*array, source));
    return copies;
}

// Frees each old array and gives the mesh its copy, matched by position. The blocks come from
// new[], as the mesh's destructor frees them with delete[].
template <class T> void replaceArrays(const std::vector<T**>& where, std::vector<std::unique_ptr<T[]>>& copies)
{
    for(size_t i = 0; i < where.size(); ++i)
    {
        delete[] * where[i];
        *where[i] = copies[i].release();
    }
}

// A bone's weights follow its vertex to each new vertex copying it.
std::vector<std::unique_ptr<aiVertexWeight[]>>
weightsPerNewVertex(const aiMesh& mesh, const std::vector<unsigned int>& source, std::vector<unsigned int>& counts)
{
    std::vector<std::unique_ptr<aiVertexWeight[]>> weights;
    // The empty result makes the caller's loop over the bones do nothing. Otherwise there is one
    // entry for each bone, null bones included, so the numbering matches mBones.
    if(mesh.mNumBones == 0 || mesh.mBones == nullptr)
        return weights;
    // The copies of vertex v are copies[first[v]] to copies[first[v + 1] - 1].
    std::vector<unsigned int> first(size_t(mesh.mNumVertices) + 1, 0), copies(source.size());
    // A counting sort of the new vertices by their old one. For the source {0, 2, 0, 1} and three
    // vertices, first holds 0, 2, 1, 1 after counting and 0, 2, 3, 4 after summing; copies becomes
    // 0, 2, 3, 1.
    for(unsigned int vertex : source)
        ++first[vertex + 1];
    for(size_t v = 0; v < mesh.mNumVertices; ++v)
        first[v + 1] += first[v];
    // The next free place for each vertex. It is a separate vector because first is still needed
    // unchanged for the ranges below.
    std::vector<unsigned int> next(first.begin(), first.end() - 1);
    for(size_t k = 0; k < source.size(); ++k)
        copies[next[source[k]]++] = static_cast<unsigned int>(k);

    for(unsigned int b = 0; b < mesh.mNumBones; ++b)
    {
        const aiBone* bone  = mesh.mBones[b];
        size_t        count = 0;
        if(bone != nullptr && bone->mWeights != nullptr)
        {
            // Counts before allocating. This pass and the filling one below must pass over the
            // same weights, or the array would not match its count.
            for(unsigned int w = 0; w < bone->mNumWeights; ++w)
            {
                const unsigned int v = bone->mWeights[w].mVertexId;
                // A weight whose vertex was copied three times counts as three; one whose vertex
                // has no copy, or does not exist, disappears.
                count += v < mesh.mNumVertices ? first[v + 1] - first[v] : 0;
            }
        }
        std::unique_ptr<aiVertexWeight[]> spread(count > 0 ? new aiVertexWeight[count] : nullptr);
        size_t                            at = 0;
        // A count above 0 is only reached with a bone that has weights, so it also guards the
        // access to bone.
        for(unsigned int w = 0; count > 0 && w < bone->mNumWeights; ++w)
        {
            const aiVertexWeight& weight = bone->mWeights[w];
            if(weight.mVertexId >= mesh.mNumVertices)
                continue;
            // Each copy takes the full weight, not a share of it, since it stands in the same
            // place as the old vertex.
            for(unsigned int c = first[weight.mVertexId]; c < first[weight.mVertexId + 1]; ++c)
                spread[at++] = aiVertexWeight(copies[c], weight.mWeight);
        }
        counts.push_back(static_cast<unsigned int>(count));
        weights.push_back(std::move(spread));
    }
    return weights;
}

} // namespace

// New vertex k is a copy of the old vertex source[k]; corners holds the new vertex of every face
// corner, face after face. Returns false, with the mesh untouched, when the lists do not match the
// mesh.
bool replaceVertices(aiMesh& mesh, const std::vector<unsigned int>& source, const std::vector<unsigned int>& corners)
{
    if(mesh.mFaces == nullptr || source.size() > AI_MAX_VERTICES)
        return false;
    for(unsigned int vertex : source)
    {
        if(vertex >= mesh.mNumVertices)
            return false;
    }
    // Faces without an index array count as having no corners, just as in the loop that writes the
    // indices below.
    size_t listed = 0;
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
        listed += mesh.mFaces[f].mIndices != nullptr ? mesh.mFaces[f].mNumIndices : 0;
    if(listed != corners.size())
        return false;
    // Corners number the new vertices, so their bound is the length of source and not the old
    // vertex count.
    for(unsigned int vertex : corners)
    {
        if(vertex >= source.size())
            return false;
    }

    VertexArrays arrays;
    listVertexArrays(mesh, arrays);
    for(unsigned int a = 0; mesh.mAnimMeshes != nullptr && a < mesh.mNumAnimMeshes; ++a)
    {
        aiAnimMesh* target = mesh.mAnimMeshes[a];
        if(target == nullptr)
            continue;
        // A morph target of another length could not be indexed by source. Nothing has been
        // changed yet, so refusing here is still possible.
        if(target->mNumVertices != mesh.mNumVertices)
            return false;
        listVertexArrays(*target, arrays);
    }
    std::vector<std::unique_ptr<aiVector3D[]>>     vectors = arraysPerNewVertex(arrays.vectors, source);
    std::vector<std::unique_ptr<aiColor4D[]>>      colours = arraysPerNewVertex(arrays.colours, source);
    std::vector<unsigned int>                      weightCounts;
    std::vector<std::unique_ptr<aiVertexWeight[]>> weights = weightsPerNewVertex(mesh, source, weightCounts);

    // Nothing past here allocates: the mesh changes as a whole.
    replaceArrays(arrays.vectors, vectors);
    replaceArrays(arrays.colours, colours);
    for(unsigned int b = 0; b < weights.size(); ++b)
    {
        if(mesh.mBones[b] == nullptr)
            continue;
        // The count is replaced along with the array; the two must agree for later readers of the
        // bone.
        delete[] mesh.mBones[b]->mWeights;
        mesh.mBones[b]->mWeights    = weights[b].release();
        mesh.mBones[b]->mNumWeights = weightCounts[b];
    }
    // Runs on across the faces. The check of listed against corners.size() makes it end exactly at
    // the end of corners.
    size_t corner = 0;
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        aiFace& face = mesh.mFaces[f];
        for(unsigned int i = 0; face.mIndices != nullptr && i < face.mNumIndices; ++i)
            face.mIndices[i] = corners[corner++];
    }
    const auto count  = static_cast<unsigned int>(source.size());
    // The morph targets below get the same count, which keeps them matched to the mesh.
    mesh.mNumVertices = count;
    for(unsigned int a = 0; mesh.mAnimMeshes != nullptr && a < mesh.mNumAnimMeshes; ++a)
    {
        if(mesh.mAnimMeshes[a] != nullptr)
            mesh.mAnimMeshes[a]->mNumVertices = count;
    }
    return true;
}

} // namespace OSG
