// A material made of state chunks. Each chunk has a slot: an explicit index (texture
// unit, clip plane), State::AutoSlot (the first free slot when the state is built) or
// State::AutoSlotReplace (slot 0; adding replaces the chunk of the same class there).
#pragma once

#include "OSGChunkMaterialBase.h"
#include "OSGMaterial.h"
#include "OSGState.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ChunkMaterial : public ChunkMaterialBase
{
  public:
    typedef ChunkMaterialBase Inherited;

    // Adds `chunk` under `slot`. With an explicit slot or AutoSlotReplace a chunk of the
    // same class already held for that slot is replaced in place; AutoSlot always
    // appends. False for a null chunk or a slot the class does not have (warning).
    bool addChunk(StateChunk* chunk, Int32 slot = State::AutoSlotReplace);
    // Removes `chunk` (held under `slot`, or under any slot for AutoSlotReplace); false
    // when it is not held.
    bool subChunk(StateChunk* chunk, Int32 slot = State::AutoSlotReplace);
    // The first chunk of class `cls` (type `type`) held for `slot` (any slot for
    // AutoSlotReplace), or null.
    StateChunk* find(const StateChunkClass& cls, Int32 slot = State::AutoSlotReplace) const;
    StateChunk* find(const FieldContainerType& type, Int32 slot = State::AutoSlotReplace) const;
    // The index of `chunk` in the chunk list, or -1.
    Int32       find(StateChunk* chunk) const;
    UInt32      getNChunks() const { return static_cast<UInt32>(_mfChunks.size()); }
    StateChunk* getChunk(UInt32 index) const { return _mfChunks.at(index); }
    // The slot of entry `index` (AutoSlotReplace when none was recorded).
    Int32 getSlot(UInt32 index) const;

    State* getState(UInt32 index = 0) override;
    void   rebuildState() override;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

  protected:
    friend class FieldContainer;
    friend class ChunkMaterialBase;

    ChunkMaterial();
    ChunkMaterial(const ChunkMaterial& source);
    ~ChunkMaterial() override;

    bool isTransparentAuto() const override;
    void onFieldsEdited(ConstFieldMaskArg whichField) override;

    // Puts the chunks the material makes from its own values into `state`, before the
    // added chunks (which therefore win a shared slot). Nothing here.
    virtual void addLocalChunks(State* state);
    // Marks the state for rebuilding at the next getState.
    void invalidateState() { _bStateDirty = true; }

  private:
    StateUnrecPtr _pState;
    bool          _bStateDirty = true;
};

} // namespace OSG
