#include "PlyRecords.h"

#include <sys/mman.h>

#include <algorithm>
#include <memory>
#include <new>

namespace {

constexpr std::size_t blockBytes = PlyVertexStore::BlockSize * sizeof(PlyVertex);

} // namespace

void PlyVertexStore::BlockRelease::operator()(PlyVertex* block) const
{
    ::munmap(block, blockBytes);
}

PlyVertex* PlyVertexStore::allocateBlock(std::size_t block)
{
    void* memory = ::mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    auto* records = static_cast<PlyVertex*>(memory);
    std::uninitialized_default_construct_n(records, BlockSize);
    m_blocks[block].reset(records);
    return records;
}

void PlyVertexStore::reset(std::size_t count)
{
    m_blocks.clear();
    m_blocks.resize((count + BlockSize - 1) >> BlockShift);
    m_count = count;
}

const PlyVertex& PlyVertexStore::get(std::size_t i) const
{
    static const PlyVertex unset;
    const PlyVertex* block = m_blocks[i >> BlockShift].get();
    return block ? block[i & (BlockSize - 1)] : unset;
}

void PlyVertexStore::releaseBefore(std::size_t end)
{
    const std::size_t whole = std::min(end, m_count) >> BlockShift;
    for (std::size_t b = 0; b < whole; ++b)
        m_blocks[b].reset();
    if (end >= m_count && !m_blocks.empty())
        m_blocks.back().reset();
}

void PlyFaceStore::reset()
{
    m_faces.clear();
    m_faces.shrink_to_fit();
    m_indices.clear();
    m_indices.shrink_to_fit();
    m_texCoords.clear();
    m_texCoords.shrink_to_fit();
}

std::size_t PlyFaceStore::dropFacesBeyond(std::size_t vertexCount)
{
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
    m_values.assign(vertexCount * entryCount, 0.0);
    m_values.shrink_to_fit();
    m_entries = entryCount;
}
