// The chunk list with a slot per chunk that chunk materials and chunk-override groups
// keep in their fields "chunks" and "slots" (same generated accessors in both types).
// Entries without a recorded slot (the chunk field edited on its own, through handles
// or clearChunks) count as AutoSlotReplace; adding realigns the slots.
#pragma once

#include "OSGFieldBounds.h"

#include "OSGLog.h"
#include "OSGState.h"

namespace OSG
{
namespace ChunkSlotList
{

inline Int32 slotOf(const MFInt32& slots, UInt32 index)
{
    return index < slots.size() ? slots[index] : State::AutoSlotReplace;
}

// The slot a State gives the entry: AutoSlotReplace is slot 0; AutoSlot has none yet.
inline Int32 effectiveSlot(Int32 slot)
{
    return slot == State::AutoSlotReplace ? 0 : slot;
}

inline bool slotMatches(Int32 held, Int32 wanted)
{
    return wanted == State::AutoSlotReplace || effectiveSlot(held) == effectiveSlot(wanted);
}

template <class ContainerT> bool add(ContainerT* c, StateChunk* chunk, Int32 slot, const Char8* who)
{
    if(chunk == nullptr)
        return false;
    const StateChunkClass* cls = chunk->getClass();
    if(slot >= cls->getNumSlots() || slot < State::AutoSlotReplace)
    {
        SWARNING << who << "::addChunk: slot " << slot << " is out of range for the chunk class " << cls->getName()
                 << " (" << cls->getNumSlots() << " slots)." << std::endl;
        return false;
    }
    const MFUnrecStateChunkPtr& chunks = *c->getMFChunks();
    if(slot != State::AutoSlot)
    {
        for(UInt32 i = 0; i < chunks.size(); ++i)
        {
            Int32 held = slotOf(*c->getMFSlots(), i);
            if(chunks[i] != nullptr && chunks[i]->getClass() == cls && held != State::AutoSlot &&
               effectiveSlot(held) == effectiveSlot(slot))
            {
                c->editMFChunks()->replace(i, chunk);
                MFInt32* slots = c->editMFSlots();
                if(slots->size() <= i)
                    slots->resize(i + 1, State::AutoSlotReplace);
                (*slots)[i] = slot;
                return true;
            }
        }
    }
    // Realign first: the chunk field may have been edited on its own (cleared, handles).
    MFInt32* slots = c->editMFSlots();
    slots->resize(chunks.size(), State::AutoSlotReplace);
    c->editMFChunks()->push_back(chunk);
    slots->push_back(slot);
    return true;
}

template <class ContainerT> bool sub(ContainerT* c, StateChunk* chunk, Int32 slot)
{
    const MFUnrecStateChunkPtr& chunks = *c->getMFChunks();
    for(UInt32 i = 0; i < chunks.size(); ++i)
    {
        if(chunk != nullptr && chunks[i] == chunk && slotMatches(slotOf(*c->getMFSlots(), i), slot))
        {
            c->editMFChunks()->erase(i);
            if(i < c->getMFSlots()->size())
                c->editMFSlots()->erase(static_cast<MFInt32::size_type>(i));
            return true;
        }
    }
    return false;
}

template <class ContainerT, class PredT> StateChunk* find(const ContainerT* c, PredT pred, Int32 slot)
{
    const MFUnrecStateChunkPtr& chunks = *c->getMFChunks();
    for(UInt32 i = 0; i < chunks.size(); ++i)
    {
        if(chunks[i] != nullptr && pred(chunks[i]) && slotMatches(slotOf(*c->getMFSlots(), i), slot))
            return chunks[i];
    }
    return nullptr;
}

// Adds the entries to `state` in list order.
template <class ContainerT> void fillState(const ContainerT* c, State* state)
{
    const MFUnrecStateChunkPtr& chunks = *c->getMFChunks();
    for(UInt32 i = 0; i < chunks.size(); ++i)
    {
        if(chunks[i] == nullptr)
            continue;
        // A slot the chunk's class does not have leaves the chunk out (told once per container).
        const Int32 slot  = slotOf(*c->getMFSlots(), i);
        const Int32 slots = chunks[i]->getClass()->getNumSlots();
        if(slot < State::AutoSlotReplace || slot >= slots)
        {
            warnFieldBound(c, "slots", std::to_string(slot),
                           std::to_string(State::AutoSlotReplace) + ".." + std::to_string(slots - 1) + " for a " +
                               chunks[i]->getClass()->getName(),
                           "no slot (the chunk is left out)");
            continue;
        }
        state->addChunk(chunks[i], slot);
    }
}

} // namespace ChunkSlotList
} // namespace OSG
