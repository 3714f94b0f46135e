#pragma once
// The parse records of one PLY read: the vertex arrays, one record per face in file order, and
// the values of the custom properties the user mapped. They live for the duration of one read.

#include "OSGColor.h"
#include "OSGVector.h"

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

// The vertex values of a file, each in the array the geometry takes over as it is: the read
// writes every value once, into its final place, and the geometry adopts the arrays without a
// copy. Room for the vertex element's instance count (checked against the file size) is reserved
// up front; an entry is made when the first value of its vertex arrives, so its defaults are
// written where the values follow at once instead of in a pass of their own over fresh memory.
// Values the file does not give keep the defaults: position and normal 0, colour white without
// red, green and blue in the file (black components otherwise), alpha 1.
class PlyVertexArrays
{
public:
    std::vector<OSG::Pnt3f> positions;
    // Empty unless the file has normals or faces to compute them from.
    std::vector<OSG::Vec3f> normals;
    // One of the two, by whether the file has alpha.
    std::vector<OSG::Color3f> colours;
    std::vector<OSG::Color4f> coloursWithAlpha;

    // Room for count vertices; normals only when withNormals. Throws std::bad_alloc.
    void reset(std::size_t count, bool withNormals, bool withAlpha, bool hasRgb);
    std::size_t size() const { return m_count; }

    // Entry i (< size()) of one of the arrays, made (with those before it) when it is new.
    OSG::Pnt3f& position(std::size_t i) { return entry(positions, i, OSG::Pnt3f()); }
    OSG::Vec3f& normal(std::size_t i) { return entry(normals, i, OSG::Vec3f()); }
    OSG::Color3f& colour(std::size_t i) { return entry(colours, i, m_unsetColour); }
    OSG::Color4f& colourWithAlpha(std::size_t i) { return entry(coloursWithAlpha, i, m_unsetColourWithAlpha); }

    // Gives every vertex no value reached its defaults, so each array in use holds size() entries.
    void complete();

private:
    template <class T>
    static T& entry(std::vector<T>& values, std::size_t i, const T& unset)
    {
        while (values.size() <= i)
            values.push_back(unset);
        return values[i];
    }

    std::size_t m_count = 0;
    bool m_withNormals = false;
    bool m_withAlpha = false;
    OSG::Color3f m_unsetColour;
    OSG::Color4f m_unsetColourWithAlpha;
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
    // Room for faceCount faces (the parser has checked the count against the bytes left).
    void reset(std::size_t faceCount = 0);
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

    // The number of indices every face has, when all have the same and none is dropped; else 0.
    std::uint32_t uniformIndexCount() const;
    // Hands the index list over (the faces keep their counts, their indices are gone).
    std::vector<std::uint32_t> takeIndices() { return std::move(m_indices); }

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
