/*
 * Holds the overrides in a vector sorted by id, with at most one entry per id, so that lookup,
 * replacement and removal share one binary search. addOverride is the only place that stores a
 * chunk, and it turns null into a removal, so isTransparent can use the stored pointers without a
 * null check.
 */
#include "OSGStateOverride.h"

#include <algorithm>

namespace OSG
{

namespace
{
StateOverride::ChunkStore::iterator lowerBound(StateOverride::ChunkStore& store, UInt32 id)
{
    return std::lower_bound(store.begin(), store.end(), id,
                            [](const StateOverride::ChunkElement& e, UInt32 key) { return e.first < key; });
}
} // namespace

StateOverride::StateOverride() = default;

StateOverride::~StateOverride() = default;

void StateOverride::addOverride(UInt32 id, StateChunk* chunk)
{
    if(chunk == nullptr)
    {
        subOverride(id);
        return;
    }
    // Among ids 3, 7 and 9, a search for 8 stops at 9; that is no match, so inserting before it
    // keeps the order.
    auto it = lowerBound(_chunks, id);
    if(it != _chunks.end() && it->first == id)
        it->second = chunk;
    else
        _chunks.insert(it, ChunkElement(id, StateChunkRecPtr(chunk)));
}

bool StateOverride::subOverride(UInt32 id)
{
    auto it = lowerBound(_chunks, id);
    if(it == _chunks.end() || it->first != id)
        return false;
    _chunks.erase(it);
    return true;
}

StateChunk* StateOverride::getOverride(UInt32 id) const
{
    // The cast only lets the shared helper take the store; nothing is changed.
    auto it = lowerBound(const_cast<ChunkStore&>(_chunks), id);
    return it != _chunks.end() && it->first == id ? it->second.get() : nullptr;
}

bool StateOverride::isTransparent() const
{
    for(const ChunkElement& e : _chunks)
    {
        if(!e.second->getIgnore() && e.second->isTransparent())
            return true;
    }
    return false;
}

} // namespace OSG
