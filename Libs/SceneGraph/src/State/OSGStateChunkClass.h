// The class of a state chunk (material, blend, texture, ...): a name, a number of slots
// (texture units, lights) and a priority. Every class takes one global id per slot, so a
// State keeps one table entry per (class, slot) and an override is keyed by class id.
// Classes are static objects, built during static initialisation (also in libraries
// loaded later), before or after osgInit.
#pragma once

#include "OSGBaseTypes.h"

#include <string>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING StateChunkClass
{
  public:
    // `priority` orders activation: lower values are activated first.
    explicit StateChunkClass(const Char8* name, UInt32 numSlots = 1, UInt32 priority = 100);
    ~StateChunkClass();

    StateChunkClass(const StateChunkClass&)            = delete;
    StateChunkClass& operator=(const StateChunkClass&) = delete;

    // The id of slot 0; slot k has the id getId() + k.
    UInt32             getId() const { return _uiId; }
    const std::string& getName() const { return _name; }
    Int32              getNumSlots() const { return static_cast<Int32>(_uiNumSlots); }
    Int32              getPriority() const { return static_cast<Int32>(_uiPriority); }

    // ---- the registry of all classes, by any of their slot ids. The ids of a class that
    // went away (its library was unloaded) are not given out again.
    // The number of ids given out so far (the size of a full State table).
    static UInt32 getNumIds();
    // The class owning `id` (any of its slots), or null.
    static const StateChunkClass* findClass(UInt32 id);
    // The first living class of that name, or null.
    static const StateChunkClass* findClass(const std::string& name);
    // The slot `id` stands for within its class (0 for an unknown id).
    static Int32 getSlot(UInt32 id);

  private:
    std::string _name;
    UInt32      _uiId;
    UInt32      _uiNumSlots;
    UInt32      _uiPriority;
};

} // namespace OSG
