// The type object of a field-container class: name, parent (resolved by name when the
// type is built), attachment group, prototype, init and exit functions, field
// descriptions, and the type's description text (fcd XML, stored verbatim).
#pragma once

#include "OSGRefCountPtr.h"
#include "OSGReflexiveContainerType.h"

#include <string>

namespace OSG
{

typedef TransitPtr<FieldContainer> FieldContainerTransitPtr;

class OSG_SYSTEM_DLLMAPPING FieldContainerType : public ReflexiveContainerType
{
  public:
    typedef FieldContainer* (*PrototypeCreateF)(BitVector bFlags);
    typedef void (*InitContainerF)(TypeBase::InitPhase ePhase);
    typedef void (*ExitContainerF)(TypeBase::InitPhase ePhase);

    // Registers with the type registries at construction (a name already taken is
    // refused with a warning); the type is built later, by osgInit or on arrival.
    FieldContainerType(const Char8* szName, const Char8* szParentName = nullptr, const Char8* szGroupName = nullptr,
                       UInt32 uiNameSpace = 0, PrototypeCreateF fPrototypeCreate = nullptr,
                       InitContainerF fInitMethod = nullptr, ExitContainerF fExitMethod = nullptr,
                       InitalInsertDescFunc descInsertFunc = nullptr, bool bDescsAddable = false,
                       BitVector bvUnmarkedOnCreate = 0, std::string fcdXML = std::string(),
                       std::string typeDoc = std::string());
    ~FieldContainerType() override;

    // The type's parent as a container type (null for FieldContainer).
    FieldContainerType* getParent() const;

    // Null for abstract types and before the type is built.
    FieldContainer* getPrototype() const;
    bool            isAbstract() const { return _fPrototypeCreate == nullptr; }
    bool            isInitialized() const { return _bInitialized; }
    bool            isNodeCore() const;
    bool            isAttachment() const;

    // A new container of this type (a copy of the prototype); empty for abstract types.
    FieldContainerTransitPtr createContainer() const;

    const std::string& getFcdXML() const { return _fcdXML; }
    const std::string& getDocumentation() const { return _typeDoc; }

    void dump() const;

    // Used by the factory: build the type (parents first), make the prototype, run one
    // init phase, and tear down again at exit.
    bool initialize();
    void createPrototype();
    void runInitPhase(TypeBase::InitPhase ePhase);
    void terminate();

  private:
    PrototypeCreateF _fPrototypeCreate;
    InitContainerF   _fInitMethod;
    ExitContainerF   _fExitMethod;
    std::string      _fcdXML;
    std::string      _typeDoc;
    FieldContainer*  _pPrototype;
    bool             _bInitialized;
    bool             _bInInitialize;
    bool             _bRegistered;
    UInt32           _uiPhasesDone;
};

} // namespace OSG
