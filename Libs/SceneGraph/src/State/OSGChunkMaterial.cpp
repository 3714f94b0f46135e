/*
 * Keeps a list of chunks with their slots and turns it into a State on demand. Adding, removing
 * and searching are left to ChunkSlotList, which works on the material's own fields. Edits only
 * mark the state dirty; the next getState rebuilds it, so several edits in a row cost one rebuild.
 */
#include "OSGChunkMaterial.h"

#include "OSGChunkSlotList.h"

namespace OSG
{

ChunkMaterial::ChunkMaterial() = default;

ChunkMaterial::ChunkMaterial(const ChunkMaterial& source) : Inherited(source) {}

ChunkMaterial::~ChunkMaterial() = default;

bool ChunkMaterial::addChunk(StateChunk* chunk, Int32 slot)
{
    return ChunkSlotList::add(this, chunk, slot, "ChunkMaterial");
}

bool ChunkMaterial::subChunk(StateChunk* chunk, Int32 slot)
{
    return ChunkSlotList::sub(this, chunk, slot);
}

StateChunk* ChunkMaterial::find(const StateChunkClass& cls, Int32 slot) const
{
    // Classes are compared by address, so this matches the one class object and not an
    // equal-looking one.
    return ChunkSlotList::find(
        this, [&cls](StateChunk* chunk) { return chunk->getClass() == &cls; }, slot);
}

StateChunk* ChunkMaterial::find(const FieldContainerType& type, Int32 slot) const
{
    // Unlike the search by class, this also accepts chunks of types derived from the given one.
    return ChunkSlotList::find(
        this, [&type](StateChunk* chunk) { return chunk->getType().isDerivedFrom(type); }, slot);
}

Int32 ChunkMaterial::find(StateChunk* chunk) const
{
    return chunk != nullptr ? _mfChunks.findIndex(chunk) : -1;
}

Int32 ChunkMaterial::getSlot(UInt32 index) const
{
    return ChunkSlotList::slotOf(_mfSlots, index);
}

State* ChunkMaterial::getState(UInt32 index)
{
    if(index >= getNPasses())
        return nullptr;
    // The first call has no state yet and later calls may have an outdated one; otherwise the same
    // State is returned unchanged.
    if(_bStateDirty || _pState == nullptr)
        rebuildState();
    return _pState;
}

void ChunkMaterial::rebuildState()
{
    // An existing State is emptied and refilled, not replaced, so pointers handed out by getState
    // stay usable across rebuilds.
    if(_pState == nullptr)
        _pState = State::createLocal();
    else
        _pState->clearChunks();
    addLocalChunks(_pState);
    ChunkSlotList::fillState(this, _pState);
    _bStateDirty = false;
}

// An empty hook, so a plain chunk material's state holds just the added chunks.
void ChunkMaterial::addLocalChunks(State*) {}

bool ChunkMaterial::isTransparentAuto() const
{
    for(UInt32 i = 0; i < _mfChunks.size(); ++i)
    {
        const StateChunk* chunk = _mfChunks[i];
        // One transparent chunk is enough, but empty entries and ignored chunks have no say.
        if(chunk != nullptr && !chunk->getIgnore() && chunk->isTransparent())
            return true;
    }
    return false;
}

void ChunkMaterial::onFieldsEdited(ConstFieldMaskArg whichField)
{
    Inherited::onFieldsEdited(whichField);
    _bStateDirty = true;
}

void ChunkMaterial::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    // Marked before the base class handles the change, so a getState made during that handling
    // already rebuilds.
    _bStateDirty = true;
    Inherited::changed(whichField, origin, details);
}

} // namespace OSG
