#include "HIManager.h"

HIManager::HIManager(EventSystem* eventSystem)
    : m_eventSystem(eventSystem)
{
}

HIManager::~HIManager()
{
    // No mapper can exist yet: creating them comes with the input-mapping code, which also
    // deletes them here (each mapper deregisters from the event system, which outlives us).
    m_locations.clear();
    m_ownedMappers.clear();
    m_inputMappers.clear();
}
