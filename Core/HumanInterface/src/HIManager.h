#pragma once
// The kernel's registry of input mappers. The kernel creates it after the event system and
// destroys it before the event system. It owns the mappers, gives each its own mapping files
// (numbered when several handlers share a name), and announces every change of the set of
// mappers with a type-32 event.

#include "ActionDescription.h"
#include "ConfigFileLocation.h"

#include <list>
#include <map>
#include <string>
#include <vector>

class EventSystem;
class QObject;

namespace HI {
class ActionHandler;
class InputMapper;
}

class HIManager
{
public:
    explicit HIManager(EventSystem* eventSystem);
    // Deletes the remaining mappers without saving them and without an event.
    ~HIManager();
    HIManager(const HIManager&) = delete;
    HIManager& operator=(const HIManager&) = delete;

    // Creates a mapper for `handler` watching `watched` (every object when null), loads its
    // bindings from the user file, or the default file when there is no user file or it gave
    // nothing (refused, logged), and posts the type-32 event. The registry keeps owning the mapper.
    HI::InputMapper* createInputMapper(HI::ActionHandler* handler, const std::vector<HI::ActionDescription>& actions,
                                       QObject* watched, const ConfigFileLocation& location);
    // Saves and deletes every mapper of `handler`, then posts the type-32 event (also when the
    // handler had none).
    void removeInputMapper(HI::ActionHandler* handler);

    // Writes every mapper with a valid location to its user file.
    void saveAll();
    // Writes every mapper with a valid location to its default file.
    void saveAllAsDefaults();
    // Reloads every mapper with a valid location from its default file.
    void resetAllToDefault();
    // Posts the type-32 event.
    void notifyChanged();

    // The mappers in creation order.
    const std::list<HI::InputMapper*>& getInputMappers() const { return m_inputMappers; }
    EventSystem* getEventSystem() const { return m_eventSystem; }

private:
    // The lowest suffix ("" for the first, then "_2", "_3", ...) that no live mapper of an
    // equally named handler uses and that gives no live mapper's user file.
    std::string freeSuffix(const HI::InputMapper* mapper, const ConfigFileLocation& location) const;
    // The user file, then the default file when the user file is missing or gave nothing.
    static void loadUserOrDefault(HI::InputMapper& mapper, const ConfigFileLocation& location);
    // Runs operation(mapper, location) for every mapper whose location names its folders.
    template <class Operation>
    void forEachValidLocation(Operation operation);

    std::list<HI::InputMapper*> m_inputMappers; // read by users, walked by removal and saving
    std::list<HI::InputMapper*> m_ownedMappers; // the destructor deletes through this one
    std::map<HI::InputMapper*, ConfigFileLocation> m_locations;
    EventSystem* m_eventSystem;
};

namespace HI {
// The name other components use for the kernel's registry.
using InputMapperRegistry = ::HIManager;
}
