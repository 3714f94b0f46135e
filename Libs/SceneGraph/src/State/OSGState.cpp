/*
 * Keeps the chunks in a sparse table whose index is class id plus slot, with null for an empty
 * slot. addChunk resolves the slot, grows the table as needed and stores the chunk; the subChunk
 * calls write null back, and the counting and transparency queries skip null entries.
 */
#include "OSGState.h"

#include "OSGLog.h"

namespace OSG
{

State::State() = default;

State::State(const State& source) : Inherited(source) {}

State::~State() = default;

bool State::addChunk(StateChunk* chunk, Int32 index)
{
    if(chunk == nullptr)
        return false;
    const StateChunkClass* cls = chunk->getClass();
    // AutoSlotReplace (-2) is the lowest index accepted, so both automatic values pass here and
    // are resolved below.
    if(index >= cls->getNumSlots() || index < AutoSlotReplace)
    {
        SWARNING << "State::addChunk: slot " << index << " is out of range for the chunk class " << cls->getName()
                 << " (" << cls->getNumSlots() << " slots)." << std::endl;
        return false;
    }
    if(index == AutoSlot)
    {
        for(Int32 slot = 0; slot < cls->getNumSlots(); ++slot)
        {
            if(getChunk(cls->getId(), slot) == nullptr)
            {
                index = slot;
                break;
            }
        }
        // Still AutoSlot here means that the loop met no empty slot.
        if(index == AutoSlot)
        {
            SWARNING << "State::addChunk: no free slot for the chunk class " << cls->getName() << "." << std::endl;
            return false;
        }
    }
    if(index == AutoSlotReplace)
        index = 0;

    // A class with id 5 and slot 2 gives entry 7, and the table then needs at least 8 entries.
    const UInt32 id = cls->getId() + static_cast<UInt32>(index);
    // Adding the chunk already held there succeeds without opening the field for editing.
    if(getChunk(id) == chunk)
        return true;
    MFUnrecStateChunkPtr* chunks = editMFChunks();
    if(chunks->size() <= id)
        chunks->resize(id + 1);
    chunks->replace(id, chunk);
    return true;
}

bool State::subChunk(StateChunk* chunk)
{
    if(chunk == nullptr)
        return false;
    const Int32 id = _mfChunks.findIndex(chunk);
    if(id < 0)
        return false;
    // The entry is emptied, not erased: erasing would shift the later chunks to wrong ids.
    editMFChunks()->replace(static_cast<UInt32>(id), nullptr);
    return true;
}

bool State::subChunk(UInt32 classId, Int32 index)
{
    if(index < 0)
        return false;
    const UInt32 id = classId + static_cast<UInt32>(index);
    if(getChunk(id) == nullptr)
        return false;
    editMFChunks()->replace(id, nullptr);
    return true;
}

StateChunk* State::getChunk(UInt32 classId, Int32 index) const
{
    return index < 0 ? nullptr : getChunk(classId + static_cast<UInt32>(index));
}

StateChunk* State::getChunk(UInt32 id) const
{
    return _mfChunks.at(id);
}

UInt32 State::getNChunks() const
{
    UInt32 n = 0;
    for(UInt32 i = 0; i < _mfChunks.size(); ++i)
    {
        if(_mfChunks[i] != nullptr)
            ++n;
    }
    return n;
}

bool State::isTransparent() const
{
    for(UInt32 i = 0; i < _mfChunks.size(); ++i)
    {
        const StateChunk* chunk = _mfChunks[i];
        // An ignored chunk doesn't count, whatever its own answer would be.
        if(chunk != nullptr && !chunk->getIgnore() && chunk->isTransparent())
            return true;
    }
    return false;
}

} // namespace OSG
