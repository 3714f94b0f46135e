/*
 * Takes a container type through its life: registration on construction, building after its
 * parent, a prototype, init phases, and termination. The factory drives these steps in that order,
 * and each checks what is already done, so repeating it is harmless. New containers are shallow
 * copies of the prototype, which the type holds by one reference until terminate().
 */
#include "OSGFieldContainerType.h"

#include "OSGFieldContainer.h"
#include "OSGFieldContainerFactory.h"
#include "OSGFieldDescription.h"
#include "OSGLog.h"
#include "OSGSystemState.h"

namespace OSG
{

// The parent is known only by name at this point, since its own type object may be constructed
// later; initialize() resolves it.
FieldContainerType::FieldContainerType(const Char8* szName, const Char8* szParentName, const Char8* szGroupName,
                                       UInt32 uiNameSpace, PrototypeCreateF fPrototypeCreate,
                                       InitContainerF fInitMethod, ExitContainerF fExitMethod,
                                       InitalInsertDescFunc descInsertFunc, bool bDescsAddable,
                                       BitVector bvUnmarkedOnCreate, std::string fcdXML, std::string typeDoc)
    : ReflexiveContainerType(szName, szParentName, szGroupName, uiNameSpace, descInsertFunc, bDescsAddable,
                             bvUnmarkedOnCreate),
      _fPrototypeCreate(fPrototypeCreate), _fInitMethod(fInitMethod), _fExitMethod(fExitMethod),
      _fcdXML(std::move(fcdXML)), _typeDoc(std::move(typeDoc)), _pPrototype(nullptr), _bInitialized(false),
      _bInInitialize(false), _bRegistered(false), _uiPhasesDone(0)
{
    // A name refused by the type factory is not entered here either.
    if(isRegistered())
        _bRegistered = FieldContainerFactory::the()->registerType(this);
}

FieldContainerType::~FieldContainerType()
{
    if(_bRegistered)
        FieldContainerFactory::the()->unregisterType(this);
    // The prototype is released by terminate(); a library unloaded without osgExit
    // leaves it, since its code may already be gone.
}

FieldContainerType* FieldContainerType::getParent() const
{
    return dynamic_cast<FieldContainerType*>(TypeBase::getParent());
}

FieldContainer* FieldContainerType::getPrototype() const
{
    // Once the system runs, a missing prototype triggers a build of pending types. The result is
    // still null for an abstract type or one whose parent is missing.
    if(_pPrototype == nullptr && !isAbstract() && GlobalSystemState == Running)
        FieldContainerFactory::the()->initializePendingTypes();
    return _pPrototype;
}

bool FieldContainerType::isNodeCore() const
{
    // Looked up by name on each call; the answer is false while no type of that name is
    // registered.
    const FieldContainerType* nodeCore = FieldContainerFactory::the()->findType("NodeCore");
    return nodeCore != nullptr && isDerivedFrom(*nodeCore);
}

bool FieldContainerType::isAttachment() const
{
    const FieldContainerType* attachment = FieldContainerFactory::the()->findType("Attachment");
    return attachment != nullptr && isDerivedFrom(*attachment);
}

FieldContainerTransitPtr FieldContainerType::createContainer() const
{
    FieldContainer* prototype = getPrototype();
    if(prototype == nullptr)
        return FieldContainerTransitPtr();
    // The copy starts with the prototype's field values, so changing the prototype affects
    // containers created afterwards.
    return prototype->shallowCopy();
}

bool FieldContainerType::initialize()
{
    if(_bInitialized)
        return true;
    // Catches a loop of parent names. If A names B and B names A, building A builds B, which asks
    // for A again and finds the flag set; both then fail and stay unbuilt.
    if(_bInInitialize)
    {
        SWARNING << "FieldContainerType::initialize: " << getName() << " is its own ancestor." << std::endl;
        return false;
    }

    FieldContainerType* parent = nullptr;
    if(!getParentName().empty())
    {
        // The plain lookup is used because findType could start a build from within this one.
        parent = FieldContainerFactory::the()->findUninitializedType(getCParentName());
        if(parent == nullptr)
        {
            SWARNING << "FieldContainerType::initialize: the parent \"" << getParentName() << "\" of " << getName()
                     << " is not registered (yet)." << std::endl;
            return false;
        }
        _bInInitialize = true;
        bool parentOk  = parent->initialize();
        _bInInitialize = false;
        if(!parentOk)
            return false;
    }
    setParent(parent);

    // Inconsistent fields are only logged: the type still counts as built. The parent is complete
    // by now, as its fields are handed on here.
    if(!initFields(parent))
        SWARNING << "FieldContainerType::initialize: the fields of " << getName() << " are inconsistent." << std::endl;
    setGroupId(FieldContainerFactory::the()->registerGroup(getGroupName().c_str()));
    _bInitialized = true;
    return true;
}

void FieldContainerType::createPrototype()
{
    if(_pPrototype != nullptr || isAbstract() || !_bInitialized)
        return;
    // With all local flags set the creation is not recorded in the change list, and the reference
    // below is taken unrecorded too.
    FieldContainer* p = _fPrototypeCreate(FCLocal::All);
    if(p == nullptr)
        return;
    p->addReferenceUnrecorded();
    _pPrototype = p;
}

void FieldContainerType::runInitPhase(TypeBase::InitPhase ePhase)
{
    UInt32 bit = 1u << static_cast<UInt32>(ePhase);
    if(!_bInitialized || (_uiPhasesDone & bit) != 0)
        return;
    // Each phase has its own bit, for example phase 2 uses 1 << 2 = 4. It is set before the call,
    // so a nested run doesn't repeat the phase.
    _uiPhasesDone |= bit;
    if(_fInitMethod != nullptr)
        _fInitMethod(ePhase);
}

void FieldContainerType::terminate()
{
    if(_fExitMethod != nullptr && _uiPhasesDone != 0)
    {
        // Exit phases run in reverse order of the init phases. The counter is signed so that it
        // can drop below 0 and end the loop.
        for(Int32 phase = NumInitPhases - 1; phase >= 0; --phase)
            _fExitMethod(static_cast<TypeBase::InitPhase>(phase));
    }
    // Clearing the marks lets the init phases run again after an exit, while _bInitialized stays
    // set and the fields are not built twice.
    _uiPhasesDone     = 0;
    FieldContainer* p = _pPrototype;
    // Cleared before the reference is dropped, so code run by the release does not find a dying
    // prototype here.
    _pPrototype       = nullptr;
    if(p != nullptr)
        p->subReferenceUnrecorded();
}

void FieldContainerType::dump() const
{
    SLOG << "FieldContainerType " << getName() << " (id " << getId() << ", parent \"" << getParentName()
         << "\", group \"" << getGroupName() << "\" " << getGroupId() << ", "
         << (isAbstract() ? "abstract" : "concrete") << ", " << getNumFieldDescs() << " fields)" << std::endl;
    // Field ids start at 1, so the last one equals the count.
    for(UInt32 i = 1; i <= getNumFieldDescs(); ++i)
    {
        const FieldDescriptionBase* d = getFieldDesc(i);
        if(d != nullptr)
            SLOG << "  " << i << " " << d->getName() << " : " << d->getFieldType().getName() << std::endl;
    }
}

} // namespace OSG
