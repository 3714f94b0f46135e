#include "PlyRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

const std::array<float, 256> plyColourByteFractions = [] {
    std::array<float, 256> fractions{};
    for (std::size_t b = 0; b < fractions.size(); ++b)
        fractions[b] = static_cast<float>(b) / 255.0f;
    return fractions;
}();

std::uint8_t plyColourByte(double value, bool floatColour)
{
    if (floatColour) {
        if (!(value > 0.0))
            return 0;
        return value >= 1.0 ? 255 : static_cast<std::uint8_t>(std::lround(value * 255.0));
    }
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return 0;
    return static_cast<std::uint8_t>(static_cast<long long>(value) & 0xff);
}

namespace {

// An empty array with room for count values; a second read never keeps a larger first one's memory.
// The arrays take ordinary pages: advising large pages makes the kernel compact memory to find
// 2 MB blocks while the read waits, which on a machine that has run for a while costs more than
// the page faults it saves.
template <class T>
void makeRoom(std::vector<T>& values, std::size_t count)
{
    std::vector<T>().swap(values);
    values.reserve(count);
}

// Has the system make the pages of entries first .. last - 1 of the room of values ready for
// writing in one call, rather than fault them in one at a time as they are first written (every
// fault stops the read, and in a virtual machine waits for the host as well). The contents stay as
// they are. A hint: nothing happens where the system does not offer it.
template <class T>
void populate(const std::vector<T>& values, std::size_t first, std::size_t last)
{
#ifdef MADV_POPULATE_WRITE
    if (last <= first || last > values.capacity())
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto room = reinterpret_cast<std::uintptr_t>(values.data());
    const std::uintptr_t begin = (room + first * sizeof(T) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (room + last * sizeof(T)) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)values;
    (void)first;
    (void)last;
#endif
}

// Vertices whose pages are made ready at a time, ahead of the writes: about 1 MB of each array, so
// that a read that stops early has not taken the memory of the vertices it never reached.
constexpr std::size_t populateStep = std::size_t(1) << 16;

} // namespace

void PlyVertexArrays::reset(std::size_t count, bool withNormals, bool withAlpha, bool hasRgb, bool roomForNormals)
{
    m_count = count;
    m_withNormals = withNormals;
    m_withAlpha = withAlpha;
    const float unset = hasRgb ? 0.0f : 1.0f;
    m_unset.position = OSG::Pnt3f(0.0f, 0.0f, 0.0f);
    m_unset.normal = OSG::Vec3f(0.0f, 0.0f, 0.0f);
    m_unset.colour = OSG::Color4f(unset, unset, unset, 1.0f);
    m_arriving = none;
    m_populated = 0;
    makeRoom(positions, count);
    makeRoom(normals, withNormals || roomForNormals ? count : 0);
    makeRoom(colours, withAlpha ? 0 : count);
    makeRoom(coloursWithAlpha, withAlpha ? count : 0);
}

void PlyVertexArrays::populateAhead(std::size_t count)
{
    while (m_populated < m_count && positions.size() + count > m_populated) {
        const std::size_t from = m_populated;
        m_populated = std::min(m_count, from + populateStep);
        populate(positions, from, m_populated);
        if (m_withNormals)
            populate(normals, from, m_populated);
        if (m_withAlpha)
            populate(coloursWithAlpha, from, m_populated);
        else
            populate(colours, from, m_populated);
    }
}

void PlyVertexArrays::append(const Vertex& v)
{
    if (positions.size() == m_populated)
        populateAhead(1);
    positions.push_back(v.position);
    if (m_withNormals)
        normals.push_back(plyUnitNormal(v.normal));
    if (m_withAlpha)
        coloursWithAlpha.push_back(v.colour);
    else
        colours.emplace_back(v.colour[0], v.colour[1], v.colour[2]);
}

PlyVertexArrays::Vertex& PlyVertexArrays::nextVertex(std::size_t i)
{
    if (i >= m_count || (m_arriving != none && i < m_arriving)) {
        m_discarded = m_unset;
        return m_discarded;
    }
    if (m_arriving != none)
        append(m_vertex);
    while (positions.size() < i)
        append(m_unset);
    m_vertex = m_unset;
    m_arriving = i;
    return m_vertex;
}

void PlyVertexArrays::complete()
{
    if (m_arriving != none)
        append(m_vertex);
    m_arriving = none;
    while (positions.size() < m_count)
        append(m_unset);
}

bool PlyVertexArrays::appendDefaults(std::size_t count)
{
    if (m_arriving != none || count > m_count - positions.size())
        return false;
    populateAhead(count);
    positions.insert(positions.end(), count, m_unset.position);
    if (m_withNormals)
        normals.insert(normals.end(), count, m_unset.normal);
    if (m_withAlpha)
        coloursWithAlpha.insert(coloursWithAlpha.end(), count, m_unset.colour);
    else
        colours.insert(colours.end(), count, OSG::Color3f(m_unset.colour[0], m_unset.colour[1], m_unset.colour[2]));
    return true;
}

void PlyVertexArrays::normaliseFrom(std::size_t first)
{
    for (std::size_t i = first; i < normals.size(); ++i)
        normals[i] = plyUnitNormal(normals[i]);
}

void PlyFaceStore::reset(std::size_t faceCount)
{
    m_count = 0;
    m_expected = faceCount;
    m_shared = PlyFace();
    m_last = PlyFace();
    m_listed = false;
    std::vector<PlyFace>().swap(m_faces);
    std::vector<std::uint32_t>().swap(m_indices);
    std::vector<float>().swap(m_texCoords);
}

void PlyFaceStore::list()
{
    if (m_listed)
        return;
    m_faces.reserve(std::max(m_expected, m_count));
    if (m_count != 0) {
        m_faces.assign(m_count - 1, m_shared);
        m_faces.push_back(m_last);
    }
    m_listed = true;
}

namespace {

// Room for the values of faceCount faces of perFace values each, when there is room.
template <class T>
void reserveForFaces(std::vector<T>& values, std::size_t faceCount, std::size_t perFace)
{
    if (perFace == 0 || faceCount > values.max_size() / perFace)
        return;
    try {
        values.reserve(faceCount * perFace);
    } catch (const std::bad_alloc&) {
        // The values find their room as they arrive.
    }
}

} // namespace

void PlyFaceStore::reserveIndices(std::size_t perFace)
{
    reserveForFaces(m_indices, m_expected, perFace);
}

void PlyFaceStore::reserveTexCoords(std::size_t perFace)
{
    reserveForFaces(m_texCoords, m_expected, perFace);
}

std::uint32_t PlyFaceStore::uniformIndexCount() const
{
    if (m_count == 0)
        return 0;
    if (!m_listed)
        return m_count == 1 || m_last.indexCount == m_shared.indexCount ? m_last.indexCount : 0;
    const std::uint32_t count = m_faces.front().indexCount;
    for (const PlyFace& face : m_faces)
        if (face.dropped || face.indexCount != count)
            return 0;
    return count;
}

std::size_t PlyFaceStore::dropFacesBeyond(std::size_t vertexCount)
{
    if (!m_listed
        && std::all_of(m_indices.begin(), m_indices.end(), [vertexCount](std::uint32_t i) { return i < vertexCount; }))
        return 0;
    list();
    std::size_t dropped = 0;
    std::size_t next = 0;
    for (PlyFace& face : m_faces) {
        for (std::uint32_t k = 0; k < face.indexCount && !face.dropped; ++k)
            face.dropped = m_indices[next + k] >= vertexCount;
        next += face.indexCount;
        dropped += face.dropped ? 1 : 0;
    }
    return dropped;
}

void PlyCustomValues::reset(std::size_t vertexCount, std::size_t entryCount)
{
    m_entries = entryCount;
    m_count = entryCount == 0 ? 0 : vertexCount;
    m_arriving = none;
    makeRoom(m_values, m_count * m_entries);
    m_vertex.assign(m_entries, 0.0);
}

void PlyCustomValues::append()
{
    m_values.insert(m_values.end(), m_vertex.begin(), m_vertex.end());
}

bool PlyCustomValues::nextVertex(std::size_t vertex)
{
    if (vertex >= m_count || (m_arriving != none && vertex < m_arriving))
        return false;
    if (m_arriving != none)
        append();
    m_values.resize(vertex * m_entries, 0.0);
    std::fill(m_vertex.begin(), m_vertex.end(), 0.0);
    m_arriving = vertex;
    return true;
}

double* PlyCustomValues::appendZeros(std::size_t count)
{
    const std::size_t appended = m_values.size() / std::max<std::size_t>(m_entries, 1);
    if (m_entries == 0 || m_arriving != none || count > m_count - appended)
        return nullptr;
    m_values.resize(m_values.size() + count * m_entries, 0.0);
    return m_values.data() + appended * m_entries;
}

void PlyCustomValues::complete()
{
    if (m_arriving != none)
        append();
    m_arriving = none;
    m_values.resize(m_count * m_entries, 0.0);
}
