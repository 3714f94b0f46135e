/*
 * Gives chunks their default behaviour: no OpenGL work of their own, opaque, no switch cost.
 * changeFrom builds on the virtual activate and deactivate, while operator== and operator!= rest
 * on equalFields, which compares serialised field values.
 */
#include "OSGStateChunk.h"

#include "OSGBinaryDataHandler.h"

#include <typeinfo>

namespace OSG
{

StateChunk::StateChunk() = default;

StateChunk::StateChunk(const StateChunk& source) : Inherited(source) {}

StateChunk::~StateChunk() = default;

UInt32 StateChunk::getChunkId()
{
    return getId();
}

void StateChunk::activate(DrawEnv*, UInt32) {}

void StateChunk::changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index)
{
    if(old == this)
        return;
    // The old chunk is reset first; done after activate, its reset could overwrite this chunk's
    // state in the same slot.
    if(old != nullptr)
        old->deactivate(pEnv, index);
    activate(pEnv, index);
}

void StateChunk::deactivate(DrawEnv*, UInt32) {}

bool StateChunk::isTransparent() const
{
    return false;
}

Real32 StateChunk::switchCost(StateChunk*)
{
    return 0.f;
}

// Chunks equal under operator== still order by address here, so a sorted container keeps both.
bool StateChunk::operator<(const StateChunk& other) const
{
    return this < &other;
}

bool StateChunk::operator==(const StateChunk& other) const
{
    return equalFields(other);
}

bool StateChunk::operator!=(const StateChunk& other) const
{
    return !(*this == other);
}

// The fields a chunk type adds to StateChunk (ignore included) are compared through their
// binary form, so every chunk type compares all its values without code of its own.
bool StateChunk::equalFields(const StateChunk& other) const
{
    if(this == &other)
        return true;
    // A field mask is sure to mean the same fields only within one type.
    if(typeid(*this) != typeid(other))
        return false;

    const UInt32    numIds = getType().getNumFieldDescs() + 1;
    // With 10 ids the mask is (1 << 10) - 1 = 0x3FF; from 64 on the shift would be undefined, so
    // all bits are set.
    const BitVector all    = numIds >= 64 ? ~BitVector(0) : (BitVector(1) << numIds) - 1;
    // Clears the bits below the ignore field, so values inherited from above StateChunk don't make
    // two chunks differ.
    const BitVector own    = all & ~(IgnoreFieldMask - 1);

    MemoryBinaryDataHandler mine, theirs;
    const_cast<StateChunk*>(this)->copyToBin(mine, own);
    const_cast<StateChunk&>(other).copyToBin(theirs, own);
    return mine.getData() == theirs.getData();
}

} // namespace OSG
