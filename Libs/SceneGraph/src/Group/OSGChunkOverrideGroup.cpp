/*
 * Keeps the override chunks and their slots by handing the work to ChunkSlotList, which receives
 * the group itself for changes and the slot list for queries.
 */
#include "OSGChunkOverrideGroup.h"

#include "OSGChunkSlotList.h"

namespace OSG
{

ChunkOverrideGroup::ChunkOverrideGroup() = default;

ChunkOverrideGroup::ChunkOverrideGroup(const ChunkOverrideGroup& source) : Inherited(source) {}

ChunkOverrideGroup::~ChunkOverrideGroup() = default;

bool ChunkOverrideGroup::addChunk(StateChunk* chunk, Int32 slot)
{
    return ChunkSlotList::add(this, chunk, slot, "ChunkOverrideGroup");
}

bool ChunkOverrideGroup::subChunk(StateChunk* chunk, Int32 slot)
{
    return ChunkSlotList::sub(this, chunk, slot);
}

StateChunk* ChunkOverrideGroup::find(const StateChunkClass& cls, Int32 slot) const
{
    // Classes are compared by address, so cls must be the very object that the chunk's getClass
    // returns; an equal copy would not match.
    return ChunkSlotList::find(
        this, [&cls](StateChunk* chunk) { return chunk->getClass() == &cls; }, slot);
}

Int32 ChunkOverrideGroup::getSlot(UInt32 index) const
{
    return ChunkSlotList::slotOf(_mfSlots, index);
}

} // namespace OSG
