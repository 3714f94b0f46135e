/*
 * Rebuilds an Assimp scene from the bytes a mesh import helper leaves in a file. readFile() maps
 * the file and read() takes it apart in a fixed order: a leading mark, nodes, meshes, materials,
 * images, an end mark. All of them draw on one Reader, which keeps the position, the memory
 * charged so far and the first error. Sizes are checked against the bytes left and charged to the
 * budget before the blocks of the scene are allocated. Once the Reader has failed, the rest is
 * skipped and the partly built scene is released.
 */
#include "OSGMeshHandOff.h"
#include "OSGMeshHandOffFormat.h"
#include "OSGMeshImport.h"
#include "OSGMeshMaterial.h"
#include "OSGMeshNesting.h"
#include "OSGRegularFile.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <vector>

namespace OSG
{

namespace MeshHandOff
{

using namespace Format;

namespace
{

// Reads the hand-off's fields in order; each read fails once the bytes run out, and what
// the scene becomes is charged against the memory budget.
class Reader
{
  public:
    // Keeps pointers into the caller's data without copying it, so the data must outlive the
    // reader.
    Reader(const UInt8* data, UInt64 size, UInt64 memoryBytes) : _at(data), _end(data + size), _memory(memoryBytes) {}

    const std::string& getError() const { return _error; }
    // An empty error text means success, so every message given to fail() must have some text.
    bool               failed() const { return !_error.empty(); }

    // Keeps the first message, which lies closest to the cause, when callers add a more general
    // one. Always returns false, so that a check can end with `return fail(...)`.
    bool fail(const std::string& error)
    {
        if(_error.empty())
            _error = error;
        return false;
    }

    UInt64 left() const { return static_cast<UInt64>(_end - _at); }

    // Copies either the whole count or nothing; the position stays where it was on failure. A
    // count of 0 skips the copy, so `into` may then be null.
    bool bytes(void* into, UInt64 count)
    {
        if(count > left())
            return fail("it ends early");
        if(count > 0)
            std::memcpy(into, _at, count);
        _at += count;
        return true;
    }
    // The bytes are taken as they lie, so the file must be in the byte order of this machine.
    bool u32(UInt32& value) { return bytes(&value, sizeof(value)); }

    bool string(aiString& text)
    {
        UInt32 length = 0;
        if(!u32(length))
            return false;
        // The length must stay below MAXLEN, because the terminator takes one place in the fixed
        // buffer.
        if(length >= MAXLEN)
            return fail("it holds a name of " + std::to_string(length) + " bytes, longer than the import's names");
        if(!bytes(text.data, length))
            return false;
        text.length       = length;
        text.data[length] = '\0';
        return true;
    }

    // Whether `count` records of at least `each` bytes can follow.
    bool fits(UInt64 count, UInt64 each, const char* what)
    {
        // Dividing avoids a product that could overflow. With 100 bytes left and records of 16,
        // 100 / 16 allows 6 and refuses 7.
        if(each != 0 && count > left() / each)
            return fail(std::string("it lists more ") + what + " than it holds");
        return true;
    }

    // Charges what the scene makes of the hand-off against the memory budget.
    bool charge(UInt64 count, UInt64 each)
    {
        // With a budget of 1000, of which 400 is used, 600 / 100 allows six blocks of 100 and
        // refuses a seventh. Once this has passed, the product below cannot overflow.
        if(each != 0 && count > (_memory - std::min(_memory, _charged)) / each)
            return fail("its scene takes more than the mesh import's memory budget");
        _charged += count * each;
        return true;
    }

    // An array of `count` values of `each` bytes, copied into a block the scene owns.
    template <class ValueT> bool array(ValueT*& values, UInt64 count)
    {
        // fits() comes first: it bounds the count by the bytes really there, so the size handed to
        // charge() cannot overflow.
        if(!fits(count, sizeof(ValueT), "values") || !charge(1, count * sizeof(ValueT) + BlockBytes))
            return false;
        // The pointer is stored in the scene's object at once, which makes the block part of what
        // the scene frees.
        values = new ValueT[count];
        return bytes(values, count * sizeof(ValueT));
    }

  private:
    const UInt8* _at;
    const UInt8* _end;
    UInt64       _memory;
    UInt64       _charged = 0;
    std::string  _error;
};

// Reads the flat list of nodes, then makes the child arrays, then links the nodes. Linking waits
// until all are read because a node's number of children is known only then.
bool readNodes(Reader& in, aiScene& scene, const Limits& limits)
{
    UInt32 count = 0;
    if(!in.u32(count))
        return false;
    if(count == 0)
        return in.fail("it holds no nodes");
    // Parent, name length, matrix and mesh count at least.
    if(!in.fits(count, 4 + 4 + sizeof(aiMatrix4x4) + 4, "nodes"))
        return false;
    if(count > limits.maxNodes)
        return in.fail("it has " + std::to_string(count) + " nodes, more than the " + std::to_string(limits.maxNodes) +
                       " of the mesh import's node limit");
    if(!in.charge(count, sizeof(aiNode) + BlockBytes))
        return false;
    std::vector<aiNode*> nodes;
    std::vector<UInt32>  parents(count), depths(count), children(count, 0);
    // With the room reserved, adding a node cannot fail after it was allocated, so each new node
    // reaches the vector that cleans it up.
    nodes.reserve(count);
    // Each node is owned by its parent once it is linked, and by the scene's root: until
    // then it is dropped with the vector if the hand-off breaks off.
    struct Loose
    {
        std::vector<aiNode*>& nodes;
        bool                  linked = false;
        ~Loose()
        {
            if(!linked)
                for(aiNode* node : nodes)
                {
                    // Without children the library's destructor does not go on to other nodes, so
                    // each node is deleted once, from this list.
                    node->mNumChildren = 0;
                    delete node;
                }
        }
    } loose{nodes};
    for(UInt32 i = 0; i < count; ++i)
    {
        nodes.push_back(new aiNode());
        aiNode* node   = nodes.back();
        UInt32  meshes = 0;
        if(!in.u32(parents[i]) || !in.string(node->mName) || !in.bytes(&node->mTransformation, sizeof(aiMatrix4x4)) ||
           !in.u32(meshes))
            return false;
        // Only the first node may lack a parent, and every other one must name an earlier node:
        // node 3 may name 0, 1 or 2. That rules out cycles and second roots.
        if((i == 0) != (parents[i] == NoParent) || (i > 0 && parents[i] >= i))
            return in.fail("its nodes form no tree");
        // The parent's depth is already known, since parents come first. The root counts as level
        // 1.
        depths[i] = i == 0 ? 1 : depths[parents[i]] + 1;
        if(depths[i] > limits.maxDepth)
            return in.fail("its nodes nest deeper than " + std::to_string(limits.maxDepth) + " levels");
        if(i > 0)
            ++children[parents[i]];
        if(meshes > 0)
        {
            // The mesh numbers are stored as read, because the meshes follow later in the file;
            // MeshConverter::geometry() checks them before use.
            if(!in.array(node->mMeshes, meshes))
                return false;
            node->mNumMeshes = meshes;
        }
    }
    for(UInt32 i = 0; i < count; ++i)
    {
        if(children[i] == 0)
            continue;
        if(!in.charge(1, sizeof(aiNode*) * children[i] + BlockBytes))
            return false;
        // Exactly as long as the number of children counted above.
        nodes[i]->mChildren = new aiNode*[children[i]];
    }
    for(UInt32 i = 1; i < count; ++i)
    {
        aiNode* parent                            = nodes[parents[i]];
        // mNumChildren serves as the next free place and ends at the counted number, with the
        // children in file order.
        parent->mChildren[parent->mNumChildren++] = nodes[i];
        nodes[i]->mParent                         = parent;
    }
    // The root, and through it every node, belongs to the scene from here on, so the cleanup is
    // switched off.
    scene.mRootNode = nodes[0];
    loose.linked    = true;
    return true;
}

bool readMesh(Reader& in, aiMesh& mesh)
{
    UInt32 n = 0, flags = 0;
    if(!in.string(mesh.mName) || !in.u32(mesh.mMaterialIndex) || !in.u32(n) || !in.u32(flags))
        return false;
    // The record of a mesh without vertices ends here; no arrays or faces follow it.
    if(n == 0)
        return true;
    if(!in.array(mesh.mVertices, n))
        return false;
    // Set only after the array exists, so that a mesh dropped halfway does not claim vertices it
    // lacks.
    mesh.mNumVertices = n;
    if((flags & HasNormals) && !in.array(mesh.mNormals, n))
        return false;
    if((flags & HasColours) && !in.array(mesh.mColors[0], n))
        return false;
    for(UInt32 set = 0; set < UVSets; ++set)
    {
        // The flag of set 0 is bit 8, so set 2 has bit 10. Each set starts with its number of
        // components, followed by three floats for every vertex whatever that number is.
        if((flags & (1u << (8 + set))) &&
           (!in.u32(mesh.mNumUVComponents[set]) || !in.array(mesh.mTextureCoords[set], n)))
            return false;
    }
    UInt32 faces   = 0;
    UInt64 indices = 0;
    // The sizes and the indices must fit together, not just one by one. With 40 bytes left, 4
    // faces (16 bytes) and 8 indices (32 bytes) each fit alone, but 16 is more than 40 - 32. The
    // check on the indices comes first, so the subtraction cannot wrap.
    if(!in.u32(faces) || !in.bytes(&indices, sizeof(indices)) || !in.fits(faces, 4, "faces") ||
       !in.fits(indices, 4, "indices") || UInt64(faces) * 4 > in.left() - indices * 4)
        return in.fail("it lists more faces than it holds");
    if(faces == 0)
        return true;
    // Each face is charged a block of its own, since its indices are allocated separately below.
    if(!in.charge(faces, sizeof(aiFace) + BlockBytes) || !in.charge(indices, sizeof(UInt32)))
        return false;
    std::vector<UInt32> sizes(faces);
    if(!in.bytes(sizes.data(), UInt64(faces) * 4))
        return false;
    // Summed in 64 bits, as 32-bit sizes could wrap round to the expected number.
    UInt64 listed = 0;
    for(UInt32 size : sizes)
        listed += size;
    // This ties the allocations for the single faces to the number of indices charged above.
    if(listed != indices)
        return in.fail("its faces list other indices than it holds");
    mesh.mFaces    = new aiFace[faces];
    mesh.mNumFaces = faces;
    for(UInt32 f = 0; f < faces; ++f)
    {
        aiFace& face = mesh.mFaces[f];
        // An empty face keeps its null index array and its count of 0.
        if(sizes[f] == 0)
            continue;
        face.mIndices    = new unsigned int[sizes[f]];
        face.mNumIndices = sizes[f];
        // The indices are not compared with the vertex count here; MeshConverter::convertMesh()
        // leaves out faces that point past it.
        if(!in.bytes(face.mIndices, UInt64(sizes[f]) * 4))
            return false;
    }
    return true;
}

// The first word tells which properties are present; their values follow in the order of the
// MeshMaterial table, so the writer has to use the same table.
bool readMaterial(Reader& in, aiMaterial& material)
{
    MeshMaterial::Values values;
    if(!in.u32(values.present))
        return false;
    // Each property becomes a block of the import library's, whose key is a string of the
    // library's fixed size, and a block of its value; the material's list of them is made with
    // room for five and doubles when full. A few bytes of the hand-off make a kilobyte.
    const auto property = [&in](UInt64 valueBytes) {
        return in.charge(1, sizeof(aiMaterialProperty) + valueBytes + 2 * BlockBytes + 2 * sizeof(aiMaterialProperty*));
    };
    if(!in.charge(1, 5 * sizeof(aiMaterialProperty*) + BlockBytes))
        return false;
    for(const MeshMaterial::Property& p : MeshMaterial::Properties)
    {
        if(!values.has(p.row))
            continue;
        bool read = false;
        switch(p.kind)
        {
        case MeshMaterial::Kind::Text:
        case MeshMaterial::Kind::Texture:
            // Charged after reading, when the length is known. The text "wood" is charged as 4 + 4
            // + 1 = 9 bytes: length, characters and terminator.
            read = in.string(values.texts[p.row]) && property(sizeof(UInt32) + values.texts[p.row].length + 1);
            break;
        case MeshMaterial::Kind::Colour:
            read = in.bytes(&values.colours[p.row], sizeof(aiColor3D)) && property(sizeof(aiColor3D));
            break;
        case MeshMaterial::Kind::Number:
            read = in.bytes(&values.numbers[p.row], sizeof(float)) && property(sizeof(float));
            break;
        }
        if(!read)
            return false;
    }
    // Reached only when all properties were read and charged, so a broken record adds none of
    // them.
    MeshMaterial::add(values, material);
    return true;
}

bool readTexture(Reader& in, aiTexture& texture)
{
    if(!in.string(texture.mFilename) || !in.u32(texture.mWidth) || !in.u32(texture.mHeight) ||
       !in.bytes(texture.achFormatHint, sizeof(texture.achFormatHint)))
        return false;
    // The hint is later used as a string, and its bytes come straight from the file, perhaps
    // without a terminator.
    texture.achFormatHint[sizeof(texture.achFormatHint) - 1] = '\0';
    // A compressed image (no height) is its file's bytes, the rest texels (whose bytes a forged
    // size could take past 64 bits).
    const UInt64 count = texture.mHeight == 0 ? UInt64(texture.mWidth) : UInt64(texture.mWidth) * texture.mHeight;
    const UInt64 each  = texture.mHeight == 0 ? 1 : sizeof(aiTexel);
    // The product of two 32-bit sizes fits 64 bits, and fits() divides instead of multiplying by
    // `each`; only after it passes is the byte count below worked out.
    if(!in.fits(count, each, "image bytes"))
        return false;
    const UInt64 bytes  = count * each;
    // Rounded up to whole texels, because the block is allocated as such: 10 bytes need (10 + 3) /
    // 4 = 3 texels. An empty image still gets one.
    const UInt64 texels = std::max<UInt64>((bytes + sizeof(aiTexel) - 1) / sizeof(aiTexel), 1);
    if(!in.charge(1, texels * sizeof(aiTexel) + BlockBytes))
        return false;
    // Zeroed, so the bytes that rounding adds after a compressed image have a defined value.
    texture.pcData = new aiTexel[texels]();
    return in.bytes(texture.pcData, bytes);
}

// Reads a count of things that take at least `least` bytes each in the file and `each`
// bytes in the scene, and makes the scene's array of pointers for them.
template <class T> bool readList(Reader& in, T**& list, unsigned int& number, UInt64 least, const char* what)
{
    UInt32 count = 0;
    // The charge covers the object, its pointer in the list and the overhead of its block; what
    // the objects hold is charged as they are read.
    if(!in.u32(count) || !in.fits(count, least, what) || !in.charge(count, sizeof(T) + sizeof(T*) + BlockBytes))
        return false;
    if(count == 0)
        return true;
    // The pointers start as null, so a scene dropped halfway through the list deletes only the
    // objects made so far.
    list   = new T*[count]();
    number = count;
    return true;
}

} // namespace

// readNodes() counts the root as a node and as level 1, so the added ones allow the budget's
// number of nodes and MaxMeshNesting levels besides the root.
Limits limitsFor(const MeshImportBudget& budget)
{
    Limits limits;
    limits.memoryBytes = budget.memoryBytes;
    limits.maxNodes    = budget.getMaxNodes() + 1;
    limits.maxDepth    = MaxMeshNesting + 1;
    return limits;
}

void SceneRelease::operator()(aiScene* scene) const
{
    // Releasing the nodes recurses once per level.
    runOnDeepStack([scene] { delete scene; });
}

// Returns the scene only if the data is read to its last byte; otherwise null, with the reason in
// `error`.
ScenePtr read(const UInt8* data, UInt64 size, const Limits& limits, std::string& error)
{
    Reader in(data, size, limits.memoryBytes);
    char   magic[sizeof(Magic)];
    if(!in.bytes(magic, sizeof(magic)) || std::memcmp(magic, Magic, sizeof(Magic)) != 0)
    {
        error = "it is no hand-off of the mesh import helper";
        return ScenePtr();
    }
    // The scene is owned from the start and every object is put into it before it is filled, so
    // returning early frees whatever was built.
    ScenePtr scene(new aiScene());
    // The least size of a mesh is four words: name length, material, vertex count and flags.
    if(readNodes(in, *scene, limits) && readList(in, scene->mMeshes, scene->mNumMeshes, 4 * 4, "meshes"))
    {
        // The loops watch in.failed() instead of the result of each read, as every failed read
        // leaves an error in the reader.
        for(UInt32 i = 0; i < scene->mNumMeshes && !in.failed(); ++i)
        {
            scene->mMeshes[i] = new aiMesh();
            readMesh(in, *scene->mMeshes[i]);
        }
    }
    if(!in.failed() && readList(in, scene->mMaterials, scene->mNumMaterials, 4, "materials"))
    {
        for(UInt32 i = 0; i < scene->mNumMaterials && !in.failed(); ++i)
        {
            scene->mMaterials[i] = new aiMaterial();
            readMaterial(in, *scene->mMaterials[i]);
        }
    }
    // The least size of an image is its name length, width and height, then the format hint.
    if(!in.failed() && readList(in, scene->mTextures, scene->mNumTextures, 4 * 3 + HINTMAXTEXTURELEN, "images"))
    {
        for(UInt32 i = 0; i < scene->mNumTextures && !in.failed(); ++i)
        {
            scene->mTextures[i] = new aiTexture();
            readTexture(in, *scene->mTextures[i]);
        }
    }
    char end[sizeof(EndMark)];
    if(!in.failed() && (!in.bytes(end, sizeof(end)) || std::memcmp(end, EndMark, sizeof(EndMark)) != 0))
        in.fail("it does not end where it should");
    // Bytes after the end mark are refused too, so the data has to be exactly one hand-off.
    if(!in.failed() && in.left() != 0)
        in.fail("it goes on past its end");
    if(in.failed())
    {
        error = in.getError();
        return ScenePtr();
    }
    return scene;
}

ScenePtr readFile(const std::string& path, const Limits& limits, std::string& error)
{
    RegularFile file;
    if(!file.open(path, limits.memoryBytes, error))
        return ScenePtr();
    // Caught here because mmap refuses a length of 0 and would give a less clear error.
    if(file.getSize() == 0)
    {
        error = "it is empty";
        return ScenePtr();
    }
    void* mapped = ::mmap(nullptr, file.getSize(), PROT_READ, MAP_PRIVATE, file.getDescriptor(), 0);
    if(mapped == MAP_FAILED)
    {
        error = std::string("cannot map it: ") + std::strerror(errno);
        return ScenePtr();
    }
    ::madvise(mapped, file.getSize(), MADV_SEQUENTIAL);
    // The scene's arrays are copies and do not point into the mapping, so it can be removed before
    // the scene is returned.
    ScenePtr scene = read(static_cast<const UInt8*>(mapped), file.getSize(), limits, error);
    ::munmap(mapped, file.getSize());
    return scene;
}

} // namespace MeshHandOff

} // namespace OSG
