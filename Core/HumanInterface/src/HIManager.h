#pragma once
// The kernel's registry of input mappers. The kernel creates it after the event system and
// destroys it after the render manager and before the event system; it owns the mappers.
// Creating, removing and saving mappers belong to the input-mapping code, which adds them here.

#include "ConfigFileLocation.h"

#include <list>
#include <map>

class EventSystem;

namespace HI {
class InputMapper;
}

class HIManager
{
public:
    explicit HIManager(EventSystem* eventSystem);
    ~HIManager();
    HIManager(const HIManager&) = delete;
    HIManager& operator=(const HIManager&) = delete;

    // The mappers in creation order.
    const std::list<HI::InputMapper*>& getInputMappers() const { return m_inputMappers; }
    EventSystem* getEventSystem() const { return m_eventSystem; }

private:
    std::list<HI::InputMapper*> m_inputMappers;   // read by users, walked by removal and saving
    std::list<HI::InputMapper*> m_ownedMappers;   // the destructor deletes through this one
    std::map<HI::InputMapper*, ConfigFileLocation> m_locations;
    EventSystem* m_eventSystem;
};
