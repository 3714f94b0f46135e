/*
 * Keeps one table for all chunk classes, with an entry for each slot id that points to the owning
 * class and its first id. Constructors append entries, the destructor clears the class pointers,
 * and the static lookups read the table by id or by name.
 */
#include "OSGStateChunkClass.h"

#include <vector>

namespace OSG
{

namespace
{
struct SlotEntry
{
    const StateChunkClass* _class;
    UInt32                 _firstId;
};

// Built on first use: classes are static objects of several libraries, constructed in
// an order nobody controls.
std::vector<SlotEntry>& slotTable()
{
    static std::vector<SlotEntry> table;
    return table;
}
} // namespace

StateChunkClass::StateChunkClass(const Char8* name, UInt32 numSlots, UInt32 priority)
    : _name(name != nullptr ? name : ""), _uiId(0), _uiNumSlots(numSlots > 0 ? numSlots : 1), _uiPriority(priority)
{
    std::vector<SlotEntry>& table = slotTable();
    // The table's size is the next free id: after a first class with 1 slot, one with 16 slots
    // gets id 1 and fills entries 1 to 16.
    _uiId                         = static_cast<UInt32>(table.size());
    for(UInt32 i = 0; i < _uiNumSlots; ++i)
        table.push_back(SlotEntry{this, _uiId});
}

StateChunkClass::~StateChunkClass()
{
    std::vector<SlotEntry>& table = slotTable();
    // The entries stay in place, so other classes keep their ids and getSlot can still use
    // _firstId.
    for(UInt32 i = 0; i < _uiNumSlots && _uiId + i < table.size(); ++i)
        table[_uiId + i]._class = nullptr;
}

UInt32 StateChunkClass::getNumIds()
{
    return static_cast<UInt32>(slotTable().size());
}

const StateChunkClass* StateChunkClass::findClass(UInt32 id)
{
    const std::vector<SlotEntry>& table = slotTable();
    return id < table.size() ? table[id]._class : nullptr;
}

const StateChunkClass* StateChunkClass::findClass(const std::string& name)
{
    for(const SlotEntry& entry : slotTable())
    {
        if(entry._class != nullptr && entry._class->getName() == name)
            return entry._class;
    }
    return nullptr;
}

Int32 StateChunkClass::getSlot(UInt32 id)
{
    const std::vector<SlotEntry>& table = slotTable();
    // With a first id of 1, id 5 is slot 4.
    return id < table.size() ? static_cast<Int32>(id - table[id]._firstId) : 0;
}

} // namespace OSG
