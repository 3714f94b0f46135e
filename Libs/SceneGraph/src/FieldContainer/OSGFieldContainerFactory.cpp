/*
 * Holds the process-wide tables of container types, attachment groups and live containers. Types
 * enter by name and wait in a pending list until initializePendingTypes builds them, makes their
 * prototypes and runs their init phases. That happens through the hooks installed at load time, or
 * on a lookup by name once the system is running. Group and container ids are indices into vectors
 * whose slot 0 is a placeholder.
 */
#include "OSGFieldContainerFactory.h"

#include "OSGChangeList.h"
#include "OSGContainerIdMapper.h"
#include "OSGFieldContainer.h"
#include "OSGLog.h"
#include "OSGPointerFieldCommon.h"
#include "OSGSystemState.h"
#include "OSGThread.h"
#include "OSGTypeSystemHooks.h"

#include <algorithm>

namespace OSG
{

ContainerIdMapper::~ContainerIdMapper() = default;

namespace
{
// osgInit, osgExit and libraries loaded later (Base) reach the types through these.
struct TypeSystemHooksInstaller
{
    TypeSystemHooksInstaller()
    {
        TypeSystemHooks hooks;
        hooks.buildPendingTypes = [] { return FieldContainerFactory::the()->initializePendingTypes(); };
        hooks.terminateTypes    = [] {
            // The change list is committed and emptied first, before exit functions run and
            // prototypes are released.
            Thread::getCurrentChangeList()->commitChangesAndClear();
            FieldContainerFactory::the()->terminateTypes();
        };
        setTypeSystemHooks(std::move(hooks));
    }
} typeSystemHooksInstaller;
} // namespace

FieldContainerFactory* FieldContainerFactory::the()
{
    // Types register from constructors of static objects, whose order across source files is not
    // fixed, so the first caller creates the factory. It is never deleted, so type destructors
    // that run at exit can still unregister.
    static FieldContainerFactory* factory = new FieldContainerFactory;
    return factory;
}

FieldContainerFactory::FieldContainerFactory()
    : _vGroupNames(1), _vContainers(1, nullptr), _uiNumLiveContainers(0), _pMapper(nullptr), _bInitializing(false)
{}

FieldContainerType* FieldContainerFactory::findType(const Char8* szName) const
{
    // A library loaded after start-up leaves its types pending, and they are built here before the
    // search. Types that still lack their parent stay pending and are tried again at the next
    // lookup.
    if(GlobalSystemState == Running && !_vPending.empty())
        const_cast<FieldContainerFactory*>(this)->initializePendingTypes();
    return findUninitializedType(szName);
}

// Never starts a build, which lets FieldContainerType::initialize look up a parent in the middle
// of one.
FieldContainerType* FieldContainerFactory::findUninitializedType(const Char8* szName) const
{
    if(szName == nullptr)
        return nullptr;
    auto it = _mTypes.find(szName);
    return it != _mTypes.end() ? it->second : nullptr;
}

FieldContainerType* FieldContainerFactory::findType(UInt32 uiTypeId) const
{
    // The map is keyed by name, so an id needs a walk over the entries. Pending types are not
    // built first here.
    for(const auto& entry : _mTypes)
    {
        if(entry.second->getId() == uiTypeId)
            return entry.second;
    }
    return nullptr;
}

UInt32 FieldContainerFactory::getNumTypes() const
{
    return static_cast<UInt32>(_mTypes.size());
}

FieldContainerFactory::TypeMapConstIt FieldContainerFactory::beginTypes() const
{
    if(GlobalSystemState == Running && !_vPending.empty())
        const_cast<FieldContainerFactory*>(this)->initializePendingTypes();
    return _mTypes.begin();
}

FieldContainerFactory::TypeMapConstIt FieldContainerFactory::endTypes() const
{
    return _mTypes.end();
}

FieldContainerTransitPtr FieldContainerFactory::createContainer(const Char8* szName) const
{
    const FieldContainerType* type = findType(szName);
    if(type == nullptr)
    {
        SWARNING << "FieldContainerFactory::createContainer: unknown type \"" << (szName ? szName : "") << "\"."
                 << std::endl;
        return FieldContainerTransitPtr();
    }
    return type->createContainer();
}

UInt16 FieldContainerFactory::registerGroup(const Char8* szName)
{
    std::string name = szName != nullptr ? szName : "";
    auto        it   = _mGroups.find(name);
    if(it != _mGroups.end())
        return it->second;
    // The id is the index the name is about to get: with only the placeholder present, the first
    // group becomes 1.
    UInt16 id = static_cast<UInt16>(_vGroupNames.size());
    _vGroupNames.push_back(name);
    _mGroups.emplace(name, id);
    return id;
}

UInt16 FieldContainerFactory::findGroupId(const Char8* szName) const
{
    if(szName == nullptr)
        return 0;
    auto it = _mGroups.find(szName);
    return it != _mGroups.end() ? it->second : 0;
}

const Char8* FieldContainerFactory::findGroupName(UInt16 uiGroupId) const
{
    if(uiGroupId == 0 || uiGroupId >= _vGroupNames.size())
        return nullptr;
    return _vGroupNames[uiGroupId].c_str();
}

UInt16 FieldContainerFactory::getNumGroups() const
{
    return static_cast<UInt16>(_vGroupNames.size() - 1);
}

UInt32 FieldContainerFactory::registerContainer(FieldContainer* pContainer)
{
    // Ids are handed out in rising order and not reused. After containers 1, 2 and 3, removing 2
    // leaves a null slot and the next container gets 4, so an old id finds nothing rather than a
    // stranger.
    UInt32 id = static_cast<UInt32>(_vContainers.size());
    _vContainers.push_back(pContainer);
    ++_uiNumLiveContainers;
    return id;
}

bool FieldContainerFactory::deregisterContainer(UInt32 uiContainerId)
{
    // Removing an id twice fails here, which keeps the live count from being lowered twice.
    if(uiContainerId == 0 || uiContainerId >= _vContainers.size() || _vContainers[uiContainerId] == nullptr)
        return false;
    _vContainers[uiContainerId] = nullptr;
    --_uiNumLiveContainers;
    return true;
}

FieldContainer* FieldContainerFactory::getContainer(UInt32 uiContainerId) const
{
    return uiContainerId < _vContainers.size() ? _vContainers[uiContainerId] : nullptr;
}

FieldContainer* FieldContainerFactory::getMappedContainer(UInt32 uiContainerId) const
{
    // Zero means no container and is answered before the mapper could turn it into another id.
    if(uiContainerId == 0)
        return nullptr;
    if(_pMapper != nullptr)
        uiContainerId = _pMapper->map(uiContainerId);
    return getContainer(uiContainerId);
}

FieldContainer* resolveContainerId(UInt32 uiContainerId)
{
    return FieldContainerFactory::the()->getMappedContainer(uiContainerId);
}

bool FieldContainerFactory::registerType(FieldContainerType* pType)
{
    if(pType == nullptr)
        return false;
    // The map keeps its first entry when the name is taken, and the refused type does not become
    // pending.
    if(!_mTypes.emplace(pType->getName(), pType).second)
    {
        SWARNING << "FieldContainerFactory::registerType: a container type named \"" << pType->getName()
                 << "\" is already registered; the second one is refused." << std::endl;
        return false;
    }
    _vPending.push_back(pType);
    return true;
}

void FieldContainerFactory::unregisterType(FieldContainerType* pType)
{
    // The pointer is compared as well as the name, so a type can't remove the entry of another one
    // with the same name.
    auto it = _mTypes.find(pType->getName());
    if(it != _mTypes.end() && it->second == pType)
        _mTypes.erase(it);
    _vPending.erase(std::remove(_vPending.begin(), _vPending.end(), pType), _vPending.end());
}

bool FieldContainerFactory::initializePendingTypes()
{
    // Code run while prototypes are made or init phases run may look up types and arrive here
    // again. The nested call does nothing and reports success; the outer one finishes the work.
    if(_bInitializing)
        return true;
    _bInitializing = true;

    // Build in registration order; initialize() builds parents first. Types whose
    // parent is missing stay pending for a later library.
    std::vector<FieldContainerType*> pending;
    // Swapping empties the member list, so failed types and any registered during the build
    // collect there without disturbing this loop.
    pending.swap(_vPending);
    bool ok = true;
    for(FieldContainerType* type : pending)
    {
        if(!type->initialize())
        {
            _vPending.push_back(type);
            ok = false;
        }
    }
    // Prototypes and init phases of every built type; both run once per type (again
    // after an exit), so types built earlier are left as they are.
    std::vector<FieldContainerType*> types;
    for(auto& entry : _mTypes)
        types.push_back(entry.second);
    // The map yields types by name; sorting by id makes the order below independent of how types
    // are called.
    std::sort(types.begin(), types.end(),
              [](const FieldContainerType* a, const FieldContainerType* b) { return a->getId() < b->getId(); });
    for(FieldContainerType* type : types)
        type->createPrototype();
    // Phases form the outer loop: every type has gone through phase 0 before one enters phase 1,
    // so a later phase can rely on the earlier ones of other types.
    for(UInt32 phase = 0; phase < TypeBase::NumInitPhases; ++phase)
    {
        for(FieldContainerType* type : types)
            type->runInitPhase(static_cast<TypeBase::InitPhase>(phase));
    }

    _bInitializing = false;
    return ok;
}

void FieldContainerFactory::terminateTypes()
{
    // Types stay registered and built; only their prototypes and phase marks are reset.
    for(auto& entry : _mTypes)
        entry.second->terminate();
}

} // namespace OSG
