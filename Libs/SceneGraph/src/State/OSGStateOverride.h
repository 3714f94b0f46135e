// Chunks that replace a state's chunks of the same class (and slot) while the state is
// activated: a partition's program override, the blur passes' programs. Holds a
// reference to each chunk.
#pragma once

#include "OSGStateChunk.h"

#include <utility>
#include <vector>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING StateOverride
{
  public:
    typedef std::pair<UInt32, StateChunkRecPtr> ChunkElement;
    typedef std::vector<ChunkElement>           ChunkStore;

    StateOverride();
    ~StateOverride();

    // `id` is the chunk's class id plus the slot it overrides. An override already held
    // under `id` is replaced; a null chunk removes it.
    void        addOverride(UInt32 id, StateChunk* chunk);
    bool        subOverride(UInt32 id);
    StateChunk* getOverride(UInt32 id) const;

    // The overrides, sorted by id.
    const ChunkStore& getChunks() const { return _chunks; }
    bool              empty() const { return _chunks.empty(); }
    void              clear() { _chunks.clear(); }
    bool              isTransparent() const;

  private:
    ChunkStore _chunks;
};

} // namespace OSG
