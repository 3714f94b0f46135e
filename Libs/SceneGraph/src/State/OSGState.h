// A set of state chunks, at most one per chunk-class slot, as a material or a stage
// hands it to the renderer. The chunk table is indexed by class id + slot.
#pragma once

#include "OSGStateBase.h"
#include "OSGStateChunk.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING State : public StateBase
{
  public:
    typedef StateBase Inherited;

    // Slot arguments besides an explicit slot (texture unit, light number):
    // AutoSlot takes the first free slot of the chunk's class, AutoSlotReplace takes slot
    // 0 and replaces the chunk held there.
    static constexpr Int32 AutoSlot        = -1;
    static constexpr Int32 AutoSlotReplace = -2;

    // Puts `chunk` into a slot of its class (an explicit slot replaces the chunk held
    // there). False, with a warning, for a slot past the class's slots or when AutoSlot
    // finds no free slot; false for a null chunk.
    bool addChunk(StateChunk* chunk, Int32 index = AutoSlotReplace);
    // Removes `chunk` wherever it is held; false when it is not.
    bool subChunk(StateChunk* chunk);
    // Empties slot `index` of class `classId`; false when it was empty.
    bool subChunk(UInt32 classId, Int32 index);
    // The chunk in slot `index` of class `classId`, or null.
    StateChunk* getChunk(UInt32 classId, Int32 index) const;
    // The chunk under the table id (class id + slot), or null.
    StateChunk* getChunk(UInt32 id) const;
    // The number of chunks held.
    UInt32 getNChunks() const;
    bool   isTransparent() const;
    // The key partitions sort by: states made earlier come first (the container id).
    UInt32 getSortKey() const { return getId(); }

  protected:
    friend class FieldContainer;
    friend class StateBase;

    State();
    State(const State& source);
    ~State() override;
};

} // namespace OSG
