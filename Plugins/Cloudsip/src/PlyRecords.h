#pragma once
// The parse records of one PLY read: one record per vertex and per face, in file order, and the
// values of the custom properties the user mapped. They live for the duration of one read.

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// A file value as a 32-bit float: values beyond its range become infinite (not undefined).
inline float plyValueToFloat(double value)
{
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// One vertex as read. Fields the file does not set keep these values.
struct PlyVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

// The vertex records of a file, sized from the vertex element's instance count. Records are kept
// in blocks so that the geometry can take them over block by block: a block is allocated when a
// value of one of its records first arrives, and released once the geometry holds its values.
// Blocks are mapped from the system directly, so a released block is given back at once and the
// records and the geometry never both hold a whole large cloud.
class PlyVertexStore
{
public:
    static constexpr std::size_t BlockShift = 16;
    static constexpr std::size_t BlockSize = std::size_t(1) << BlockShift;

    // count records with default values; nothing is allocated yet.
    void reset(std::size_t count);
    std::size_t size() const { return m_count; }

    // Record i (i < size()); allocates its block when needed.
    PlyVertex& operator[](std::size_t i)
    {
        PlyVertex* block = m_blocks[i >> BlockShift].get();
        if (!block)
            block = allocateBlock(i >> BlockShift);
        return block[i & (BlockSize - 1)];
    }
    // Record i, or a default record when its block holds nothing (or was released).
    const PlyVertex& get(std::size_t i) const;

    // Frees every block whose records all lie before record `end`.
    void releaseBefore(std::size_t end);

private:
    struct BlockRelease
    {
        void operator()(PlyVertex* block) const;
    };
    // Throws std::bad_alloc when the system has no memory left.
    PlyVertex* allocateBlock(std::size_t block);

    std::vector<std::unique_ptr<PlyVertex[], BlockRelease>> m_blocks;
    std::size_t m_count = 0;
};

// One face as read: the lengths of its vertex-index and texture-coordinate lists. The values
// lie in the face store's flat lists, face after face.
struct PlyFace
{
    std::uint32_t indexCount = 0;
    std::uint32_t texCoordCount = 0;
    // Set when an index names no vertex: the face is left out of normals and primitives.
    bool dropped = false;
};

class PlyFaceStore
{
public:
    void reset();
    std::size_t size() const { return m_faces.size(); }

    // Values arrive face by face: a face begins with the first value (or list length) of its
    // instance, and every later value belongs to the last face begun.
    void beginFace() { m_faces.emplace_back(); }
    void addIndex(std::uint32_t index)
    {
        m_indices.push_back(index);
        ++m_faces.back().indexCount;
    }
    void addTexCoord(float value)
    {
        m_texCoords.push_back(value);
        ++m_faces.back().texCoordCount;
    }

    // Marks every face with an index of vertexCount or more as dropped; returns how many.
    std::size_t dropFacesBeyond(std::size_t vertexCount);

    // Calls visit(face, indices, texCoords) for every face in file order.
    template <class Visit>
    void forEach(Visit&& visit) const
    {
        std::size_t index = 0;
        std::size_t texCoord = 0;
        for (const PlyFace& face : m_faces) {
            visit(face, m_indices.data() + index, m_texCoords.data() + texCoord);
            index += face.indexCount;
            texCoord += face.texCoordCount;
        }
    }

private:
    std::vector<PlyFace> m_faces;
    std::vector<std::uint32_t> m_indices;
    std::vector<float> m_texCoords;
};

// The values of the mapped custom properties: for vertex i the value of mapping entry k.
class PlyCustomValues
{
public:
    void reset(std::size_t vertexCount, std::size_t entryCount);
    std::size_t entryCount() const { return m_entries; }
    void set(std::size_t vertex, std::size_t entry, double value) { m_values[vertex * m_entries + entry] = value; }
    double get(std::size_t vertex, std::size_t entry) const { return m_values[vertex * m_entries + entry]; }

private:
    std::vector<double> m_values;
    std::size_t m_entries = 0;
};
