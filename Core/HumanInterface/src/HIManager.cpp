#include "HIManager.h"

#include "ActionHandler.h"
#include "EventSystem.h"
#include "HIInputMapper.h"
#include "InputMappersChangedEvent.h"
#include "Logger.h"

#include <algorithm>

HIManager::HIManager(EventSystem* eventSystem)
    : m_eventSystem(eventSystem)
{}

HIManager::~HIManager()
{
    // Each mapper deregisters from the event system, which outlives the registry.
    for (HI::InputMapper* mapper : m_ownedMappers)
        delete mapper;
    m_locations.clear();
    m_ownedMappers.clear();
    m_inputMappers.clear();
}

std::string HIManager::freeSuffix(const HI::InputMapper* mapper, const ConfigFileLocation& location) const
{
    const std::string& name = mapper->getActionHandler() ? mapper->getActionHandler()->getName() : std::string();
    ConfigFileLocation candidate = location;
    for (unsigned number = 1;; ++number) {
        candidate.suffix = number == 1 ? std::string() : "_" + std::to_string(number);
        const std::string userPath = candidate.getUserPath();
        const bool taken = std::any_of(m_locations.begin(), m_locations.end(), [&](const auto& other) {
            if (other.first == mapper)
                return false;
            const HI::ActionHandler* handler = other.first->getActionHandler();
            const bool sameName = (handler ? handler->getName() : std::string()) == name;
            return (sameName && other.second.suffix == candidate.suffix) || other.second.getUserPath() == userPath;
        });
        if (!taken)
            return candidate.suffix;
    }
}

HI::InputMapper* HIManager::createInputMapper(HI::ActionHandler* handler,
                                              const std::vector<HI::ActionDescription>& actions, QObject* watched,
                                              const ConfigFileLocation& location)
{
    auto* mapper = new HI::InputMapper(m_eventSystem, watched, handler, actions);
    m_ownedMappers.push_back(mapper);
    m_inputMappers.push_back(mapper);

    // Counting the mappers of a name would hand a new mapper the suffix of a live one after an
    // earlier one was removed, and both would then write one user file.
    ConfigFileLocation own = location;
    own.suffix = freeSuffix(mapper, location);
    m_locations[mapper] = own;

    loadUserOrDefault(*mapper, own);
    notifyChanged();
    return mapper;
}

void HIManager::loadUserOrDefault(HI::InputMapper& mapper, const ConfigFileLocation& location)
{
    const std::string path = location.resolve(false);
    const std::string defaultPath = location.getDefaultPath();
    if (mapper.getMapping().loadFromFile(path) || path == defaultPath)
        return;
    // A user file that is there but gave nothing (a typo, say): without the defaults the session
    // would run with the actions unbound, and the file written at the end would keep them so.
    // The user's file stays noted as refused, so that write keeps it beside.
    if (mapper.getMapping().loadFromFile(defaultPath))
        VLOG_WARN << "The bindings of '" << path << "' are not read; the defaults of '" << defaultPath
                  << "' are in force.";
    else
        VLOG_WARN << "The bindings of '" << path << "' are not read, nor the defaults of '" << defaultPath
                  << "': the actions stay unbound.";
}

void HIManager::removeInputMapper(HI::ActionHandler* handler)
{
    std::vector<HI::InputMapper*> removed;
    for (HI::InputMapper* mapper : m_inputMappers) {
        if (mapper->getActionHandler() != handler)
            continue;
        const ConfigFileLocation& location = m_locations[mapper];
        // Without its folders the user path would lie directly under the file-system root.
        if (location.isValid())
            mapper->saveBindings(location.resolve(true));
        else
            VLOG_DEBUG << "Not saving the bindings of " << mapper->getName() << ": no configuration folder.";
        m_locations.erase(mapper);
        removed.push_back(mapper);
    }
    for (HI::InputMapper* mapper : removed) {
        m_inputMappers.remove(mapper);
        m_ownedMappers.remove(mapper);
    }
    // Listeners rebuild from the list while the removed mappers still exist, so no page of theirs
    // can reach freed actions; pages kept elsewhere are detached by the mappers' destructors.
    notifyChanged();
    for (HI::InputMapper* mapper : removed)
        delete mapper;
}

template <class Operation>
void HIManager::forEachValidLocation(Operation operation)
{
    for (HI::InputMapper* mapper : m_inputMappers) {
        const ConfigFileLocation& location = m_locations[mapper];
        if (location.isValid())
            operation(*mapper, location);
    }
}

void HIManager::saveAll()
{
    forEachValidLocation([](HI::InputMapper& mapper, const ConfigFileLocation& location) {
        mapper.saveBindings(location.getUserPath());
    });
}

void HIManager::saveAllAsDefaults()
{
    forEachValidLocation([](HI::InputMapper& mapper, const ConfigFileLocation& location) {
        mapper.saveBindings(location.getDefaultPath());
    });
}

void HIManager::resetAllToDefault()
{
    forEachValidLocation([](HI::InputMapper& mapper, const ConfigFileLocation& location) {
        mapper.loadBindings(location.getDefaultPath());
    });
}

void HIManager::notifyChanged()
{
    if (!m_eventSystem)
        return;
    HI::InputMappersChangedEvent event;
    m_eventSystem->dispatch(event);
}
