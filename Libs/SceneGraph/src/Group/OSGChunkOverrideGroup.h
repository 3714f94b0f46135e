// A group whose chunks override the chunks of the same class (and slot) of every
// material below it, e.g. a polygon chunk that draws the whole scene as wireframe.
// Chunks and slots follow the rules of ChunkMaterial.
#pragma once

#include "OSGChunkOverrideGroupBase.h"
#include "OSGState.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ChunkOverrideGroup : public ChunkOverrideGroupBase
{
  public:
    typedef ChunkOverrideGroupBase Inherited;

    bool        addChunk(StateChunk* chunk, Int32 slot = State::AutoSlotReplace);
    bool        subChunk(StateChunk* chunk, Int32 slot = State::AutoSlotReplace);
    StateChunk* find(const StateChunkClass& cls, Int32 slot = State::AutoSlotReplace) const;
    UInt32      getNChunks() const { return static_cast<UInt32>(_mfChunks.size()); }
    StateChunk* getChunk(UInt32 index) const { return _mfChunks.at(index); }
    Int32       getSlot(UInt32 index) const;

  protected:
    friend class FieldContainer;
    friend class ChunkOverrideGroupBase;

    ChunkOverrideGroup();
    ChunkOverrideGroup(const ChunkOverrideGroup& source);
    ~ChunkOverrideGroup() override;
};

} // namespace OSG
