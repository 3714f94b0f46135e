#pragma once
// The parse records of one PLY read: the vertex arrays, one record per face in file order, and
// the values of the custom properties the user mapped. They live for the duration of one read.

#include "OSGColor.h"
#include "OSGVector.h"

#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <limits>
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

// The fraction of 255 each colour byte stands for.
extern const std::array<float, 256> plyColourByteFractions;

// The byte of a colour value: integer colours keep the low 8 bits of their integer part (0 .. 255
// as given); float colours are fractions of 1 and are scaled.
std::uint8_t plyColourByte(double value, bool floatColour);

// A colour value as the fraction of 255 of its byte.
inline float plyValueToColour(double value, bool floatColour)
{
    if (!floatColour && value >= 0.0 && value < 256.0) // a byte as it stands
        return plyColourByteFractions[static_cast<std::size_t>(value)];
    return plyColourByteFractions[plyColourByte(value, floatColour)];
}

// A normal from the file at unit length; a vector shorter than 1e-6 is kept as it is.
inline OSG::Vec3f plyUnitNormal(OSG::Vec3f normal)
{
    const float length = normal.length();
    if (length >= 1e-6f)
        normal /= length;
    return normal;
}

// The vertex values of a file, each in the array the geometry takes over as it is: the read
// writes every value into its final place, and the geometry adopts the arrays without a copy.
// Room for the vertex element's instance count (checked against the file size) is reserved up
// front. The values of one vertex are gathered in a small record while they arrive and the vertex
// is appended to the arrays whole when the next one begins (or the read ends); vertices decoded
// whole records at a time are appended a chunk at a time and written in place (appendDefaults),
// while the chunk is still in the cache. Values the file does not give keep the defaults:
// position and normal 0, colour white without red, green and blue in the file (black components
// otherwise), alpha 1. Normals from the file are stored at unit length (a vector shorter than
// 1e-6 as it is).
class PlyVertexArrays
{
public:
    std::vector<OSG::Pnt3f> positions;
    // Empty unless the file has normals (or they are computed from the faces after the read).
    std::vector<OSG::Vec3f> normals;
    // One of the two, by whether the file has alpha.
    std::vector<OSG::Color3f> colours;
    std::vector<OSG::Color4f> coloursWithAlpha;

    // The values of one vertex as they arrive.
    struct Vertex
    {
        OSG::Pnt3f position;
        OSG::Vec3f normal;
        OSG::Color4f colour;
    };

    // Room for count vertices. withNormals: the file gives normals, which are kept; roomForNormals:
    // none are read, but room is made for normals computed afterwards. Throws std::bad_alloc.
    void reset(std::size_t count, bool withNormals, bool withAlpha, bool hasRgb, bool roomForNormals = false);
    std::size_t size() const { return m_count; }

    // The record of vertex i (< size()), whose values are arriving. Vertices arrive in order: a
    // later i appends the vertex before it (and any no value reached, with the defaults) to the
    // arrays; a vertex already appended gets a record that is thrown away.
    Vertex& vertex(std::size_t i) { return i == m_arriving ? m_vertex : nextVertex(i); }
    // The record of vertex i when its values are arriving already; else null.
    Vertex* arrivingVertex(std::size_t i) { return i == m_arriving ? &m_vertex : nullptr; }

    // Appends the arriving vertex and gives every vertex no value reached its defaults, so each
    // array in use holds size() entries.
    void complete();

    // Whole vertices decoded in place rather than gathered as they arrive: appends count vertices
    // with the defaults to each array in use, for the caller to overwrite what the file gives and
    // then to make the new normals unit length (normaliseFrom). False (nothing appended) while a
    // vertex is arriving or when there is no room for count more.
    bool appendDefaults(std::size_t count);
    void normaliseFrom(std::size_t first);
    bool withNormals() const { return m_withNormals; }
    bool withAlpha() const { return m_withAlpha; }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    Vertex& nextVertex(std::size_t i);
    void append(const Vertex& v);
    // Makes the pages of the arrays ready for the next count vertices (and a step beyond).
    void populateAhead(std::size_t count);

    std::size_t m_count = 0;
    bool m_withNormals = false;
    bool m_withAlpha = false;
    Vertex m_unset;
    Vertex m_vertex;
    Vertex m_discarded;
    std::size_t m_arriving = none;
    std::size_t m_populated = 0; // vertices whose pages in every array in use are ready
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

// The faces of a file. While every face has the lengths of the first one, the store keeps those
// lengths once instead of a record per face (a triangle mesh needs no face records at all); the
// first face that differs, or a face that is dropped, makes it list every face.
class PlyFaceStore
{
public:
    // Room for faceCount faces (the parser has checked the count against the bytes left).
    void reset(std::size_t faceCount = 0);
    std::size_t size() const { return m_count; }

    // Values arrive face by face: a face begins with the first value (or list length) of its
    // instance, and every later value belongs to the last face begun.
    void beginFace()
    {
        if (!m_listed && m_count != 0 && !sharesLengths())
            list();
        if (m_listed) {
            m_faces.emplace_back();
        } else {
            if (m_count == 1)
                m_shared = m_last;
            m_last = PlyFace();
        }
        ++m_count;
    }
    void addIndex(std::uint32_t index)
    {
        m_indices.push_back(index);
        ++current().indexCount;
    }
    void addTexCoord(float value)
    {
        m_texCoords.push_back(value);
        ++current().texCoordCount;
    }
    // Room for the index or texture-coordinate values of all faces when each has perFace of them
    // (a hint; nothing happens when there is no room).
    void reserveIndices(std::size_t perFace);
    void reserveTexCoords(std::size_t perFace);

    // Marks every face with an index of vertexCount or more as dropped; returns how many.
    std::size_t dropFacesBeyond(std::size_t vertexCount);

    // The number of indices every face has, when all have the same and none is dropped; else 0.
    std::uint32_t uniformIndexCount() const;
    // The index values of all faces, face after face (until taken over).
    const std::uint32_t* indices() const { return m_indices.data(); }
    // Hands the index list over (the faces keep their counts, their indices are gone).
    std::vector<std::uint32_t> takeIndices() { return std::move(m_indices); }

    // Calls visit(face, indices, texCoords) for every face in file order.
    template <class Visit>
    void forEach(Visit&& visit) const
    {
        std::size_t index = 0;
        std::size_t texCoord = 0;
        for (std::size_t i = 0; i < m_count; ++i) {
            const PlyFace& face = m_listed ? m_faces[i] : i + 1 == m_count ? m_last : m_shared;
            visit(face, m_indices.data() + index, m_texCoords.data() + texCoord);
            index += face.indexCount;
            texCoord += face.texCoordCount;
        }
    }

private:
    // Whether the last face has the lengths all faces before it share.
    bool sharesLengths() const
    {
        return m_count == 1
               || (m_last.indexCount == m_shared.indexCount && m_last.texCoordCount == m_shared.texCoordCount);
    }
    PlyFace& current() { return m_listed ? m_faces.back() : m_last; }
    // Gives every face its own record.
    void list();

    std::size_t m_count = 0;
    std::size_t m_expected = 0; // the instance count of the file's faces
    // Not listed: the lengths every face but the last has, and the last face's.
    PlyFace m_shared;
    PlyFace m_last;
    bool m_listed = false;
    std::vector<PlyFace> m_faces;
    std::vector<std::uint32_t> m_indices;
    std::vector<float> m_texCoords;
};

// The values of the mapped custom properties: for vertex i the value of mapping entry k. As with
// the vertex arrays, the values of one vertex are gathered while they arrive and appended whole when
// the next vertex begins (or the read ends); an entry no value reached is 0.
class PlyCustomValues
{
public:
    // Room for vertexCount vertices of entryCount values. Throws std::bad_alloc.
    void reset(std::size_t vertexCount, std::size_t entryCount);
    std::size_t entryCount() const { return m_entries; }
    // A value of vertex i (< the vertex count), whose values are arriving. Vertices arrive in order;
    // a value of a vertex already appended changes nothing.
    void set(std::size_t vertex, std::size_t entry, double value)
    {
        if (vertex != m_arriving && !nextVertex(vertex))
            return;
        m_vertex[entry] = value;
    }
    // Appends the arriving vertex and gives every vertex no value reached zeros.
    void complete();
    // Whole vertices decoded in place: appends count vertices of zeros and gives their values, vertex
    // after vertex; null (nothing appended) while a vertex is arriving or when there is no room.
    double* appendZeros(std::size_t count);
    // After complete().
    double get(std::size_t vertex, std::size_t entry) const { return m_values[vertex * m_entries + entry]; }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    bool nextVertex(std::size_t vertex);
    void append();

    std::vector<double> m_values;
    std::vector<double> m_vertex; // the arriving vertex's values
    std::size_t m_entries = 0;
    std::size_t m_count = 0;
    std::size_t m_arriving = none;
};
