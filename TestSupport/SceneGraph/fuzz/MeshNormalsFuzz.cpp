/*
 * Turns arbitrary bytes into an assimp scene, has MeshNormals::makeMissingNormals fill in normals,
 * and aborts the process when the result breaks a rule. The parsed Input stays constant throughout
 * and is the reference that the changed meshes are compared with. Vertices may be copied and
 * renumbered on the way, so each carries its original number in its texture coordinate, from which
 * the checks recover position, colour and bone weight. After its checks each mesh is cut into
 * triangles, because the checks need the faces as they were parsed, and the whole scene then goes
 * through MeshConversion::convert.
 */
#include "MeshNormalsFuzz.h"

#include "OSGMeshConversion.h"
#include "OSGMeshNormals.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace OSGFuzz
{

namespace
{

// More meshes add no case: each copies all positions.
const std::size_t MaxMeshes = 8;

// What the text described. The lists faces and withNormals have one entry per mesh and grow
// together; both start with one, so back() is valid before any 'o' line. Face indices are kept as
// read, in 64 bits, and may point past the positions.
struct Input
{
    float                                              smoothing = 45.f;
    std::vector<aiVector3D>                            positions;
    std::vector<std::vector<std::vector<OSG::UInt64>>> faces{{}}; // of each mesh
    std::vector<bool>                                  withNormals{false};
};

// Reads one command per line, chosen by its first letter; unknown letters are skipped, so no input
// is rejected. "v 0 0 0", "v 1 0 0", "v 0 1 0" and "f 0 1 2" on four lines make one mesh with one
// triangle, as indices count from 0.
Input parse(const std::uint8_t* data, std::size_t size)
{
    Input             input;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for(std::size_t start = 0; start < text.size();)
    {
        std::size_t end = text.find('\n', start);
        if(end == std::string::npos)
            end = text.size();
        // The line is a string of its own because strtof and strtoull skip newlines as white space
        // and would otherwise read numbers from the next line. Its terminating null also stops
        // them at the end of the data.
        const std::string line = text.substr(start, end - start);
        start                  = end + 1;
        if(line.empty())
            continue;
        // For a line of a single letter this points at the terminating null, which reads as no
        // number.
        const char* rest  = line.c_str() + 1;
        char*       after = nullptr;
        switch(line[0])
        {
        case 'v': {
            float xyz[3] = {0.f, 0.f, 0.f};
            for(float& value : xyz)
            {
                // Without a number strtof returns 0 and leaves the position where it was, so "v 1
                // 2" gives (1, 2, 0). It also accepts "nan" and "inf", so positions need not be
                // finite.
                value = std::strtof(rest, &after);
                rest  = after;
            }
            input.positions.emplace_back(xyz[0], xyz[1], xyz[2]);
            break;
        }
        case 'f': {
            std::vector<OSG::UInt64> face;
            for(;;)
            {
                const unsigned long long number = std::strtoull(rest, &after, 10);
                // Nothing was consumed: the end of the line, or text that is no number, ends the
                // face.
                if(after == rest)
                    break;
                face.push_back(number);
                rest = after;
            }
            // A face without indices is dropped, so later code can count on at least one corner.
            if(!face.empty())
                input.faces.back().push_back(face);
            break;
        }
        case 'o':
            // Once the limit is reached the line is ignored, and the faces that follow join the
            // last mesh.
            if(input.faces.size() < MaxMeshes)
            {
                input.faces.emplace_back();
                input.withNormals.push_back(false);
            }
            break;
        case 'n':
            input.withNormals.back() = true;
            break;
        case 's': {
            const float degrees = std::strtof(rest, &after);
            // NaN and infinity fall back to 45 because clamping cannot be relied on for NaN. Other
            // values are clamped: "s 200" gives 180, and "s" alone gives 0.
            input.smoothing     = std::isfinite(degrees) ? std::min(180.f, std::max(0.f, degrees)) : 45.f;
            break;
        }
        default:
            break;
        }
    }
    return input;
}

// What each vertex holds besides its position, telling the vertex it copies: texture coordinates
// (its number), a colour and a bone's weight (on every other vertex).
aiVector3D texCoordOf(unsigned int vertex)
{
    return aiVector3D(float(vertex), 0.f, 0.f);
}

// The three remainders repeat together only after 105 vertices, so a colour taken from a nearby
// vertex shows up.
aiColor4D colourOf(unsigned int vertex)
{
    return aiColor4D(float(vertex % 7) / 7.f, float(vertex % 5) / 5.f, float(vertex % 3) / 3.f, 1.f);
}

// Falls with the vertex number: 1 for vertex 0, 1/3 for vertex 2. The checks call this same
// function, so they can compare for exact equality.
float weightOf(unsigned int vertex)
{
    return 1.f / float(vertex + 1);
}

// Does not return, so the checks after a call may rely on what was just tested.
void fail(const char* what, unsigned int mesh)
{
    std::fprintf(stderr, "mesh normals fuzzing: mesh %u: %s\n", mesh, what);
    std::abort();
}

// Compares bytes, not values: a NaN position equals its own copy, and 0 differs from -0.
bool sameBits(const aiVector3D& a, const aiVector3D& b)
{
    return std::memcmp(&a, &b, sizeof(aiVector3D)) == 0;
}

// Builds mesh m with all positions, including those its faces do not use. The caller owns the
// result; the arrays come from new[] because aiMesh's destructor releases them with delete[].
aiMesh* makeMesh(const Input& input, std::size_t m)
{
    auto       mesh     = std::make_unique<aiMesh>();
    const auto vertices = static_cast<unsigned int>(input.positions.size());
    mesh->mNumVertices  = vertices;
    mesh->mVertices     = new aiVector3D[vertices];
    std::copy(input.positions.begin(), input.positions.end(), mesh->mVertices);
    mesh->mTextureCoords[0]   = new aiVector3D[vertices];
    mesh->mNumUVComponents[0] = 2;
    mesh->mColors[0]          = new aiColor4D[vertices];
    for(unsigned int v = 0; v < vertices; ++v)
    {
        mesh->mTextureCoords[0][v] = texCoordOf(v);
        mesh->mColors[0][v]        = colourOf(v);
    }
    if(input.withNormals[m])
    {
        mesh->mNormals = new aiVector3D[vertices];
        std::fill(mesh->mNormals, mesh->mNormals + vertices, aiVector3D(0.f, 0.f, 1.f));
    }
    auto bone         = std::make_unique<aiBone>();
    // Rounds up to count the even vertices: five vertices give three weights, on 0, 2 and 4.
    bone->mNumWeights = (vertices + 1) / 2;
    bone->mWeights    = new aiVertexWeight[bone->mNumWeights];
    for(unsigned int w = 0; w < bone->mNumWeights; ++w)
        bone->mWeights[w] = aiVertexWeight(2 * w, weightOf(2 * w));
    mesh->mNumBones = 1;
    mesh->mBones    = new aiBone* [1] { bone.release() };

    const std::vector<std::vector<OSG::UInt64>>& faces = input.faces[m];
    mesh->mNumFaces                                    = static_cast<unsigned int>(faces.size());
    mesh->mFaces                                       = new aiFace[faces.size()];
    for(std::size_t f = 0; f < faces.size(); ++f)
    {
        aiFace&    face  = mesh->mFaces[f];
        const auto n     = static_cast<unsigned int>(faces[f].size());
        face.mNumIndices = n;
        face.mIndices    = new unsigned int[n];
        // Clamps instead of truncating: 4294967296 would wrap to 0 and turn an index out of range
        // into a valid one, contradicting what the caller expects of this face.
        for(unsigned int i = 0; i < n; ++i)
            face.mIndices[i] = static_cast<unsigned int>(std::min<OSG::UInt64>(faces[f][i], 0xFFFFFFFFu));
        mesh->mPrimitiveTypes |= n == 1   ? aiPrimitiveType_POINT
                                 : n == 2 ? aiPrimitiveType_LINE
                                 : n == 3 ? aiPrimitiveType_TRIANGLE
                                          : aiPrimitiveType_POLYGON;
    }
    return mesh.release();
}

// Newell's normal of a face of the input's positions, and whether it is sure: a face whose area
// is tiny beside its edges has a direction that rounding decides.
std::pair<aiVector3D, bool> faceNormal(const Input& input, const std::vector<OSG::UInt64>& face)
{
    // Sums over the edges in double precision; the indices must lie within the positions. For a
    // unit square in the xy plane the sum is (0, 0, 2), twice the area, while longest is 1, the
    // square of the longest edge.
    double n[3] = {0., 0., 0.}, longest = 0.;
    for(std::size_t i = 0; i < face.size(); ++i)
    {
        const aiVector3D& a = input.positions[face[i]];
        const aiVector3D& b = input.positions[face[(i + 1) % face.size()]];
        n[0] += (double(a.y) - b.y) * (double(a.z) + b.z);
        n[1] += (double(a.z) - b.z) * (double(a.x) + b.x);
        n[2] += (double(a.x) - b.x) * (double(a.y) + b.y);
        const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
        longest = std::max(longest, dx * dx + dy * dy + dz * dz);
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Both sides are areas, so the test does not depend on the mesh's scale. A triangle with a
    // longest edge of 1 and a height of 0.0005 gives 0.0005, below 0.001, and counts as unsure.
    // The negated comparison also catches a face shrunk to a point, where both sides are 0.
    if(!std::isfinite(length) || !std::isfinite(longest) || !(length > 1e-3 * longest))
        return {aiVector3D(), false};
    return {aiVector3D(float(n[0] / length), float(n[1] / length), float(n[2] / length)), true};
}

// The checks of a mesh given normals.
void checkMade(const Input& input, std::size_t m, const aiMesh& mesh)
{
    const auto  number  = static_cast<unsigned int>(m);
    const auto& faces   = input.faces[m];
    // Each vertex must be listed by some corner, so the corner count is the upper bound for the
    // vertices.
    std::size_t corners = 0;
    for(const auto& face : faces)
        corners += face.size();
    if(mesh.mNormals == nullptr || mesh.mNumVertices == 0 || mesh.mNumVertices > corners)
        fail("no normals, or vertices that no corner needs", number);
    if(mesh.mTextureCoords[0] == nullptr || mesh.mColors[0] == nullptr || mesh.mNumBones != 1)
        fail("lost what its vertices hold", number);
    // Each new vertex is a copy of a vertex of the input, told by its texture coordinates.
    std::vector<unsigned int> origin(mesh.mNumVertices);
    for(unsigned int v = 0; v < mesh.mNumVertices; ++v)
    {
        const float copied = mesh.mTextureCoords[0][v].x;
        // Written as a negated range so that NaN fails too; this must precede the conversion to an
        // integer and its use as an index.
        if(!(copied >= 0.f && copied < float(input.positions.size())))
            fail("a vertex copies none of the input", number);
        origin[v]              = static_cast<unsigned int>(copied);
        const aiColor4D colour = colourOf(origin[v]);
        if(!sameBits(mesh.mTextureCoords[0][v], texCoordOf(origin[v])) ||
           !sameBits(mesh.mVertices[v], input.positions[origin[v]]) ||
           std::memcmp(&mesh.mColors[0][v], &colour, sizeof(aiColor4D)) != 0)
            fail("a vertex holds what another held", number);
        const aiVector3D& n      = mesh.mNormals[v];
        const double      length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        // A zero normal is accepted, as the faces at a corner may have no usable direction.
        if(!(length == 0. || std::fabs(length - 1.) < 1e-5))
            fail("a normal neither of unit length nor zero", number);
    }
    // One vertex per vertex and normal.
    std::set<std::pair<unsigned int, std::vector<char>>> made;
    for(unsigned int v = 0; v < mesh.mNumVertices; ++v)
    {
        const char* bits = reinterpret_cast<const char*>(&mesh.mNormals[v]);
        // The normal's bytes are part of the key, so two copies of one vertex are allowed as soon
        // as their normals differ in a single bit.
        if(!made.emplace(origin[v], std::vector<char>(bits, bits + sizeof(aiVector3D))).second)
            fail("a vertex made twice with one normal", number);
    }
    // Every corner lists a copy of the vertex it listed, and every vertex is listed.
    if(mesh.mNumFaces != faces.size())
        fail("faces added or lost", number);
    std::vector<bool> listed(mesh.mNumVertices, false);
    const float       limit = input.smoothing + 22.f; // the cells' error past ExactCorners
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        const aiFace& face = mesh.mFaces[f];
        if(face.mNumIndices != faces[f].size())
            fail("a face of other corners", number);
        const std::pair<aiVector3D, bool> own = faceNormal(input, faces[f]);
        for(unsigned int i = 0; i < face.mNumIndices; ++i)
        {
            const unsigned int v = face.mIndices[i];
            // The range test comes first because origin is indexed with v.
            if(v >= mesh.mNumVertices || origin[v] != faces[f][i])
                fail("a corner lists another vertex", number);
            listed[v] = true;
            // The corner's normal sums faces within the smoothing angle of its face's.
            const aiVector3D& n = mesh.mNormals[v];
            // Directions within an angle below 90 degrees of an axis form a convex cone, so their
            // sum stays inside it; from 90 on that no longer holds and the test is skipped. With
            // smoothing 45 the limit is 67 degrees, a cosine of about 0.39.
            if(own.second && limit < 90.f && (n.x != 0.f || n.y != 0.f || n.z != 0.f) &&
               double(n * own.first) < std::cos(double(limit) * M_PI / 180.))
                fail("a corner's normal beyond the smoothing angle of its face's", number);
        }
    }
    if(std::find(listed.begin(), listed.end(), false) != listed.end())
        fail("a vertex no face lists", number);
    // The bone's weights follow their vertex to each of its copies.
    const aiBone& bone     = *mesh.mBones[0];
    unsigned int  weighted = 0;
    // Only even input vertices had a weight, so each copy of one must have brought its own.
    for(unsigned int v = 0; v < mesh.mNumVertices; ++v)
        weighted += origin[v] % 2 == 0 ? 1 : 0;
    if(bone.mNumWeights != weighted)
        fail("weights lost or added", number);
    for(unsigned int w = 0; w < bone.mNumWeights; ++w)
    {
        const aiVertexWeight& weight = bone.mWeights[w];
        if(weight.mVertexId >= mesh.mNumVertices || origin[weight.mVertexId] % 2 != 0 ||
           weight.mWeight != weightOf(origin[weight.mVertexId]))
            fail("a weight on another vertex", number);
    }
}

// The faces of a mesh cut into fans, as triangles the conversion takes; points and lines stay.
void cutIntoFans(aiMesh& mesh)
{
    std::vector<std::vector<unsigned int>> cut;
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        const aiFace& face = mesh.mFaces[f];
        if(face.mNumIndices <= 3)
            cut.emplace_back(face.mIndices, face.mIndices + face.mNumIndices);
        // Every triangle starts at corner 0: a face 0 1 2 3 4 becomes 0 1 2, 0 2 3 and 0 3 4.
        for(unsigned int i = 1; face.mNumIndices > 3 && i + 1 < face.mNumIndices; ++i)
            cut.push_back({face.mIndices[0], face.mIndices[i], face.mIndices[i + 1]});
    }
    // The indices were copied into cut beforehand, since deleting the faces frees their index
    // arrays as well.
    delete[] mesh.mFaces;
    mesh.mNumFaces = static_cast<unsigned int>(cut.size());
    mesh.mFaces    = new aiFace[cut.size()];
    for(std::size_t f = 0; f < cut.size(); ++f)
    {
        mesh.mFaces[f].mNumIndices = static_cast<unsigned int>(cut[f].size());
        mesh.mFaces[f].mIndices    = new unsigned int[cut[f].size()];
        std::copy(cut[f].begin(), cut[f].end(), mesh.mFaces[f].mIndices);
    }
}

} // namespace

// Aborts if a check fails, and returns a null node if no mesh has a face; otherwise returns the
// converted scene.
OSG::NodeTransitPtr readMeshNormalsInput(const std::uint8_t* data, std::size_t size)
{
    const Input input  = parse(data, size);
    const auto  meshes = static_cast<unsigned int>(input.faces.size());
    auto        scene  = std::make_unique<aiScene>();
    scene->mNumMeshes  = meshes;
    scene->mMeshes     = new aiMesh*[meshes];
    for(unsigned int m = 0; m < meshes; ++m)
        scene->mMeshes[m] = makeMesh(input, m);
    // Keeps the address of each vertex array, by which a mesh left alone is recognised afterwards.
    std::vector<const aiVector3D*> before;
    for(unsigned int m = 0; m < meshes; ++m)
        before.push_back(scene->mMeshes[m]->mVertices);

    const std::vector<aiMesh*> made = OSG::MeshNormals::makeMissingNormals(*scene, input.smoothing);
    for(unsigned int m = 0; m < meshes; ++m)
    {
        aiMesh&    mesh     = *scene->mMeshes[m];
        const auto faces    = input.faces[m];
        // Normals are expected only for a mesh that has faces and lacks normals, and whose faces
        // all have three or more corners with valid indices. One line, point or index out of range
        // rules out the whole mesh.
        bool       possible = !input.withNormals[m] && !faces.empty();
        for(const auto& face : faces)
        {
            possible = possible && face.size() >= 3;
            for(OSG::UInt64 vertex : face)
                possible = possible && vertex < input.positions.size();
        }
        const bool given = std::find(made.begin(), made.end(), &mesh) != made.end();
        if(given != possible)
            fail(possible ? "no normals made" : "normals made where none can be", m);
        // Here given equals possible, so the face indices are known to be in range, as checkMade
        // and faceNormal require.
        if(given)
            checkMade(input, m, mesh);
        else if(mesh.mVertices != before[m] || mesh.mNumVertices != input.positions.size() ||
                (mesh.mNormals != nullptr) != input.withNormals[m])
            fail("changed, yet given no normals", m);
        cutIntoFans(mesh);
    }

    bool anyFaces = false;
    for(const auto& faces : input.faces)
        anyFaces = anyFaces || !faces.empty();
    if(!anyFaces)
        return OSG::NodeTransitPtr();
    scene->mNumMaterials         = 1;
    scene->mMaterials            = new aiMaterial* [1] { new aiMaterial() };
    // One root node refers to every mesh, and the single material serves them all, as aiMesh's
    // material index starts at 0.
    scene->mRootNode             = new aiNode("fuzz input");
    scene->mRootNode->mNumMeshes = meshes;
    scene->mRootNode->mMeshes    = new unsigned int[meshes];
    for(unsigned int m = 0; m < meshes; ++m)
        scene->mRootNode->mMeshes[m] = m;
    return OSG::MeshConversion::convert(*scene, "fuzz input");
}

std::string meshNormalsSeedFolder()
{
    return MESH_NORMALS_SEEDS_DIR;
}

} // namespace OSGFuzz
