// Switching OpenGL state chunk by chunk, in the order of the chunk classes' priorities.
#include "OSGDrawEnv.h"

#include "OSGGLDebug.h"
#include "OSGState.h"
#include "OSGStateChunk.h"
#include "OSGStateChunkClass.h"
#include "OSGStateOverride.h"

#include <algorithm>

namespace OSG
{

namespace
{
// Every chunk-class slot id, lowest priority value first, slots of a class in order.
const std::vector<UInt32>& priorityOrder()
{
    // The list is shared by all calls and rebuilt when its length differs from the number of slot
    // ids, so classes registered after an earlier call get their place too.
    static std::vector<UInt32> order;
    const UInt32               numIds = StateChunkClass::getNumIds();
    if(order.size() != numIds)
    {
        order.clear();
        for(UInt32 id = 0; id < numIds; ++id)
        {
            if(StateChunkClass::findClass(id) != nullptr)
                order.push_back(id);
        }
        // Ids were pushed in ascending order and the sort is stable, so slots of equal priority
        // keep that order.
        std::stable_sort(order.begin(), order.end(), [](UInt32 a, UInt32 b) {
            return StateChunkClass::findClass(a)->getPriority() < StateChunkClass::findClass(b)->getPriority();
        });
    }
    return order;
}

// An override's chunk replaces the state's own for that slot. The ignore flag is tested after the
// replacement, so an ignored override chunk leaves the slot empty rather than falling back to the
// state's chunk.
StateChunk* effectiveChunk(State* state, StateOverride* over, UInt32 id)
{
    StateChunk* chunk = state != nullptr ? state->getChunk(id) : nullptr;
    if(over != nullptr)
    {
        if(StateChunk* replacement = over->getOverride(id))
            chunk = replacement;
    }
    if(chunk != nullptr && chunk->getIgnore())
        return nullptr;
    return chunk;
}
} // namespace

void DrawEnv::activateState(State* state, StateOverride* over)
{
    // A null state does not take this shortcut, so it goes through the slots and turns off what is
    // still active.
    if(state == _pActiveState && over == _pActiveOverride && state != nullptr)
        return;
    ++_numStateChanges;
    // Chunks may load matrices of their own (light and clip-plane beacons).
    forgetLoadedModelView();
    const std::vector<UInt32>& order = priorityOrder();
    if(_activeChunks.size() < StateChunkClass::getNumIds())
        _activeChunks.resize(StateChunkClass::getNumIds(), nullptr);
    // From here until the loop ends, getChunkInForce answers from the coming pair, so a chunk
    // being switched can ask about slots the loop has not reached yet.
    _pComingState    = state;
    _pComingOverride = over;
    _switching       = true;
    for(UInt32 id : order)
    {
        StateChunk* wanted  = effectiveChunk(state, over, id);
        StateChunk* current = _activeChunks[id];
        if(wanted == current)
            continue;
        const UInt32 slot = static_cast<UInt32>(StateChunkClass::getSlot(id));
        // Going from chunk A to B calls B's changeFrom with A, from nothing to B calls B's
        // activate, and from A to nothing calls A's deactivate.
        if(wanted != nullptr && current != nullptr)
        {
            GLDebug::Scope scope("changeFrom", wanted);
            wanted->changeFrom(this, current, slot);
        }
        else if(wanted != nullptr)
        {
            GLDebug::Scope scope("activate", wanted);
            wanted->activate(this, slot);
        }
        else
        {
            GLDebug::Scope scope("deactivate", current);
            current->deactivate(this, slot);
        }
        // Recorded after the GL call, so the table still names the old chunk while the new one is
        // being switched in.
        _activeChunks[id] = wanted;
        ++_numChunkChanges;
    }
    _switching       = false;
    _pComingState    = nullptr;
    _pComingOverride = nullptr;
    _pActiveState    = state;
    _pActiveOverride = over;
}

StateChunk* DrawEnv::getChunkInForce(UInt32 id) const
{
    return _switching ? effectiveChunk(_pComingState, _pComingOverride, id) : getActiveChunk(id);
}

void DrawEnv::deactivateState()
{
    forgetLoadedModelView();
    const std::vector<UInt32>& order = priorityOrder();
    // Chunks are taken down in the reverse of the order in which activateState puts them up.
    for(auto it = order.rbegin(); it != order.rend(); ++it)
    {
        const UInt32 id = *it;
        if(id >= _activeChunks.size() || _activeChunks[id] == nullptr)
            continue;
        GLDebug::Scope scope("deactivate", _activeChunks[id]);
        _activeChunks[id]->deactivate(this, static_cast<UInt32>(StateChunkClass::getSlot(id)));
        _activeChunks[id] = nullptr;
        ++_numChunkChanges;
    }
    _pActiveState    = nullptr;
    _pActiveOverride = nullptr;
}

} // namespace OSG
