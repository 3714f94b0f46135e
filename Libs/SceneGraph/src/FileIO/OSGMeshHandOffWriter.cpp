/*
 * Writes an imported Assimp scene to a file as one sequence of binary records: a magic, then
 * nodes, meshes, materials and textures, each list led by its count, then an end mark. write()
 * opens the file and hands one Writer to the function for each kind of record. The Writer holds
 * the shared state, that is the buffer, the bytes still allowed and the first system error, so the
 * record functions check nothing and the outcome is known only from finish(). Numbers and structs
 * go out as they lie in memory, so a reader needs the same byte order and struct layouts.
 */
#include "OSGMeshHandOff.h"
#include "OSGMeshHandOffFormat.h"
#include "OSGMeshMaterial.h"

#include <assimp/scene.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace OSG
{

namespace MeshHandOff
{

using namespace Format;

namespace
{

// Buffered writes to a file descriptor of at most a given size.
class Writer
{
  public:
    Writer(int fd, UInt64 maxBytes) : _fd(fd), _left(maxBytes) { _buffer.reserve(BufferBytes); }

    // Charges the bytes to the budget before they are buffered, so the limit covers what is put
    // rather than what has reached the file.
    void put(const void* data, size_t bytes)
    {
        // Compared before the subtraction, which would wrap round: with 10 bytes left, a put of 12
        // fails here. Setting the rest to 0 makes later non-empty puts fail too, so no smaller
        // record slips in after the gap.
        if(bytes > _left)
        {
            _tooLarge = true;
            _left     = 0;
            return;
        }
        _left -= bytes;
        const char* at = static_cast<const char*>(data);
        if(_buffer.size() + bytes > BufferBytes)
        {
            // What is buffered goes first, which keeps the file in put order even when the new
            // block bypasses the buffer.
            flush();
            if(bytes >= BufferBytes)
            {
                send(at, bytes);
                return;
            }
        }
        _buffer.insert(_buffer.end(), at, at + bytes);
    }
    void putU32(UInt32 value) { put(&value, sizeof(value)); }
    void putString(const aiString& text) { putString(text.data, text.length); }
    // The length comes first and no terminator follows, so text holding zero bytes survives.
    void putString(const char* text, UInt32 length)
    {
        putU32(length);
        put(text, length);
    }

    // False with `error` when something could not be written.
    bool finish(std::string& error)
    {
        flush();
        if(_tooLarge)
            error = "its imported scene is larger than the mesh import's memory budget";
        else if(_failed != 0)
            error = std::string("cannot write the hand-off: ") + std::strerror(_failed);
        return !_tooLarge && _failed == 0;
    }

  private:
    void flush()
    {
        // Once an error is recorded this sends nothing but still empties the buffer, so it never
        // grows past BufferBytes.
        send(_buffer.data(), _buffer.size());
        _buffer.clear();
    }
    void send(const char* at, size_t bytes)
    {
        while(bytes > 0 && _failed == 0 && !_tooLarge)
        {
            const ssize_t done = ::write(_fd, at, bytes);
            // A signal came before anything was written, so the same bytes are tried again.
            if(done < 0 && errno == EINTR)
                continue;
            if(done <= 0)
            {
                // A write of 0 bytes sets no errno; EIO stands in, as _failed == 0 means success.
                _failed = done < 0 ? errno : EIO;
                return;
            }
            // A write may take only part of the block; the loop goes on with the rest.
            at += done;
            bytes -= static_cast<size_t>(done);
        }
    }

    // Borrowed: write() opens and closes it.
    int               _fd;
    UInt64            _left;
    std::vector<char> _buffer;
    int               _failed   = 0;
    bool              _tooLarge = false;
};

void writeNodes(Writer& out, const aiNode* root)
{
    // Depth first, children in their order, each with its parent's index: the reader rebuilds
    // the tree from the parents alone, without recursion.
    std::vector<std::pair<const aiNode*, UInt32>> work{{root, NoParent}};
    std::vector<const aiNode*>                    order;
    std::vector<UInt32>                           parents;
    while(!work.empty())
    {
        const aiNode* node   = work.back().first;
        const UInt32  parent = work.back().second;
        work.pop_back();
        const UInt32 index = static_cast<UInt32>(order.size());
        order.push_back(node);
        parents.push_back(parent);
        // Pushed last to first, so that the stack yields the first child next. For A with children
        // B and C, and D under B, the order is A, B, D, C with parents NoParent, 0, 1, 0: a parent
        // always precedes its children.
        for(UInt32 i = node->mNumChildren; i > 0; --i)
        {
            if(node->mChildren[i - 1] != nullptr)
                work.emplace_back(node->mChildren[i - 1], index);
        }
    }
    out.putU32(static_cast<UInt32>(order.size()));
    for(size_t i = 0; i < order.size(); ++i)
    {
        const aiNode* node = order[i];
        out.putU32(parents[i]);
        out.putString(node->mName);
        out.put(&node->mTransformation, sizeof(aiMatrix4x4));
        out.putU32(node->mNumMeshes);
        out.put(node->mMeshes, sizeof(UInt32) * node->mNumMeshes);
    }
}

void writeMesh(Writer& out, const aiMesh* mesh)
{
    // A null mesh still takes a record, since nodes refer to meshes by their index in the list.
    if(mesh == nullptr)
    {
        static const aiMesh empty;
        mesh = &empty;
    }
    // A mesh without positions is handed over empty.
    const UInt32 n     = mesh->mVertices != nullptr ? mesh->mNumVertices : 0;
    UInt32       flags = 0;
    if(mesh->HasNormals())
        flags |= HasNormals;
    if(mesh->HasVertexColors(0))
        flags |= HasColours;
    for(UInt32 set = 0; set < UVSets; ++set)
    {
        if(mesh->HasTextureCoords(set))
            flags |= 1u << (8 + set);
    }
    out.putString(mesh->mName);
    out.putU32(mesh->mMaterialIndex);
    out.putU32(n);
    out.putU32(flags);
    // The record ends here whatever the flags say, without even a face count.
    if(n == 0)
        return;
    out.put(mesh->mVertices, sizeof(aiVector3D) * n);
    if(flags & HasNormals)
        out.put(mesh->mNormals, sizeof(aiVector3D) * n);
    if(flags & HasColours)
        out.put(mesh->mColors[0], sizeof(aiColor4D) * n);
    for(UInt32 set = 0; set < UVSets; ++set)
    {
        if(!(flags & (1u << (8 + set))))
            continue;
        out.putU32(mesh->mNumUVComponents[set]);
        out.put(mesh->mTextureCoords[set], sizeof(aiVector3D) * n);
    }
    const UInt32 faces   = mesh->mFaces != nullptr ? mesh->mNumFaces : 0;
    // Summed in 64 bits, as the 32-bit counts of many faces can exceed 32 bits together. A
    // triangle and a quad give 2 faces and 7 indices, then the counts 3 and 4, then the 7 indices
    // in one run.
    UInt64       indices = 0;
    for(UInt32 f = 0; f < faces; ++f)
        indices += mesh->mFaces[f].mNumIndices;
    out.putU32(faces);
    out.put(&indices, sizeof(indices));
    for(UInt32 f = 0; f < faces; ++f)
        out.putU32(mesh->mFaces[f].mNumIndices);
    for(UInt32 f = 0; f < faces; ++f)
        out.put(mesh->mFaces[f].mIndices, sizeof(UInt32) * mesh->mFaces[f].mNumIndices);
}

void writeMaterial(Writer& out, const aiMaterial* material)
{
    if(material == nullptr)
    {
        out.putU32(0);
        return;
    }
    const MeshMaterial::Values values = MeshMaterial::read(*material);
    out.putU32(values.present);
    // Values carry no tag of their own: what is present, the order of this table and each row's
    // kind alone tell them apart, so a change to the table changes the format.
    for(const MeshMaterial::Property& p : MeshMaterial::Properties)
    {
        if(!values.has(p.row))
            continue;
        switch(p.kind)
        {
        case MeshMaterial::Kind::Text:
        case MeshMaterial::Kind::Texture:
            out.putString(values.texts[p.row]);
            break;
        case MeshMaterial::Kind::Colour:
            out.put(&values.colours[p.row], sizeof(aiColor3D));
            break;
        case MeshMaterial::Kind::Number:
            out.put(&values.numbers[p.row], sizeof(float));
            break;
        }
    }
}

void writeTexture(Writer& out, const aiTexture* texture)
{
    // A texture without data is written with zero sizes, so that its record promises no bytes and
    // later textures keep their index.
    if(texture == nullptr || texture->pcData == nullptr)
    {
        static const aiTexture empty;
        texture = &empty;
    }
    out.putString(texture->mFilename);
    out.putU32(texture->mWidth);
    out.putU32(texture->mHeight);
    out.put(texture->achFormatHint, sizeof(texture->achFormatHint));
    // In Assimp a height of 0 marks a compressed image whose width is its size in bytes: 5000 by 0
    // is 5000 bytes, while 4 by 2 is 8 texels. Widened first, so the product is not cut to 32
    // bits.
    const UInt64 bytes =
        texture->mHeight == 0 ? UInt64(texture->mWidth) : UInt64(texture->mWidth) * texture->mHeight * sizeof(aiTexel);
    if(texture->pcData != nullptr)
        out.put(texture->pcData, bytes);
}

} // namespace

bool write(const aiScene& scene, const std::string& path, UInt64 maxBytes, std::string& error)
{
    // Checked before the open, which would empty a file already at the path.
    if(scene.mRootNode == nullptr)
    {
        error = "the import made no nodes";
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if(fd < 0)
    {
        error = "cannot write the hand-off '" + path + "': " + std::strerror(errno);
        return false;
    }
    Writer out(fd, maxBytes);
    out.put(Magic, sizeof(Magic));
    writeNodes(out, scene.mRootNode);
    out.putU32(scene.mNumMeshes);
    for(UInt32 i = 0; i < scene.mNumMeshes; ++i)
        writeMesh(out, scene.mMeshes[i]);
    out.putU32(scene.mNumMaterials);
    for(UInt32 i = 0; i < scene.mNumMaterials; ++i)
        writeMaterial(out, scene.mMaterials[i]);
    out.putU32(scene.mNumTextures);
    for(UInt32 i = 0; i < scene.mNumTextures; ++i)
        writeTexture(out, scene.mTextures[i]);
    // Reaches the file only if everything before it did, since the Writer sends nothing more after
    // a failure.
    out.put(EndMark, sizeof(EndMark));
    bool written = out.finish(error);
    // The close comes first in the condition so that it happens in either case; its error is
    // reported only if no earlier one was.
    if(::close(fd) != 0 && written)
    {
        error   = std::string("cannot write the hand-off: ") + std::strerror(errno);
        written = false;
    }
    return written;
}

} // namespace MeshHandOff

} // namespace OSG
