// The registry of container types by name (with their attachment groups) and of live
// containers by id. Types register while their library loads; containers register when
// created and unregister when destroyed.
#pragma once

#include "OSGFieldContainerType.h"

#include <map>
#include <string>
#include <vector>

namespace OSG
{

class ContainerIdMapper;

class OSG_SYSTEM_DLLMAPPING FieldContainerFactory
{
  public:
    typedef std::map<std::string, FieldContainerType*> TypeMap;
    typedef TypeMap::const_iterator                    TypeMapConstIt;

    // Constructed on first use, never destroyed.
    static FieldContainerFactory* the();

    // ---- types
    // Null when unknown. After osgInit, types that arrived since are built first.
    FieldContainerType* findType(const Char8* szName) const;
    FieldContainerType* findType(UInt32 uiTypeId) const;
    UInt32              getNumTypes() const;
    // Every registered container type, by name.
    TypeMapConstIt beginTypes() const;
    TypeMapConstIt endTypes() const;

    // A new container of the named type; empty for unknown and abstract types.
    FieldContainerTransitPtr createContainer(const Char8* szName) const;

    // ---- attachment groups (16-bit ids from 1)
    UInt16       registerGroup(const Char8* szName);
    UInt16       findGroupId(const Char8* szName) const;
    const Char8* findGroupName(UInt16 uiGroupId) const;
    UInt16       getNumGroups() const;

    // ---- containers (32-bit ids from 1; 0 means none)
    UInt32          registerContainer(FieldContainer* pContainer);
    bool            deregisterContainer(UInt32 uiContainerId);
    FieldContainer* getContainer(UInt32 uiContainerId) const;
    UInt32          getNumLiveContainers() const { return _uiNumLiveContainers; }

    // While set, ids read by copyFromBin are mapped before they are looked up.
    void               setMapper(ContainerIdMapper* pMapper) { _pMapper = pMapper; }
    ContainerIdMapper* getMapper() const { return _pMapper; }
    FieldContainer*    getMappedContainer(UInt32 uiContainerId) const;

    // ---- used by the types and by init and exit
    bool                registerType(FieldContainerType* pType);
    void                unregisterType(FieldContainerType* pType);
    FieldContainerType* findUninitializedType(const Char8* szName) const;
    // Builds every type not built yet (parents first), makes their prototypes and runs
    // their init phases. False when a type could not be built.
    bool initializePendingTypes();
    bool hasPendingTypes() const { return !_vPending.empty(); }
    // Exit functions and prototypes of every type.
    void terminateTypes();

  private:
    FieldContainerFactory();

    TypeMap                          _mTypes;
    std::vector<FieldContainerType*> _vPending;
    std::map<std::string, UInt16>    _mGroups;
    std::vector<std::string>         _vGroupNames; // index = id
    std::vector<FieldContainer*>     _vContainers; // index = id
    UInt32                           _uiNumLiveContainers;
    ContainerIdMapper*               _pMapper;
    bool                             _bInitializing;
};

} // namespace OSG
