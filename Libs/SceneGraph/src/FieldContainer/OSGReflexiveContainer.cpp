/*
 * Implements what field containers share: reference counts and staged destruction, field access
 * through the type's descriptions, and the recording of edits. A container starts with id 0 and no
 * references; registerAfterCreate gives it its id, and only from then on do edits enter the
 * current thread's change list. Many virtual methods here have empty bodies or return null, false
 * or 0, as defaults for types that do not override them.
 */
#include "OSGReflexiveContainer.h"

#include "OSGChangeList.h"
#include "OSGFieldContainer.h"
#include "OSGFieldContainerFactory.h"
#include "OSGFieldDescription.h"
#include "OSGFieldHandle.h"
#include "OSGLog.h"
#include "OSGThread.h"

namespace OSG
{

namespace
{
// Raised before it is stored, so the first edit is stamped 1 and 0 stays free to mean never
// edited.
UInt64 editCount = 0;
} // namespace

// The count starts at 0, not 1: the first holder adds the first reference.
ReflexiveContainer::ReflexiveContainer()
    : _iRefCount(0), _iWeakRefCount(0), _uiContainerId(0), _bvChanged(0), _uiLastEdit(0), _fieldFlags(),
      _bDestroying(false), _bDestroyed(false)
{}

// Identity, counts, changes and flags belong to the new container, not to its source
// (the creation sets the flags).
ReflexiveContainer::ReflexiveContainer(const ReflexiveContainer&)
    : _iRefCount(0), _iWeakRefCount(0), _uiContainerId(0), _bvChanged(0), _uiLastEdit(0), _fieldFlags(),
      _bDestroying(false), _bDestroyed(false)
{}

UInt64 ReflexiveContainer::getEditCount()
{
    return editCount;
}

ReflexiveContainer::~ReflexiveContainer() = default;

void ReflexiveContainer::addReferenceUnrecorded()
{
    ++_iRefCount;
}

void ReflexiveContainer::subReferenceUnrecorded()
{
    // A surplus release is reported and ignored, so the count does not go below 0 and destruction
    // is not started again.
    if(_iRefCount <= 0)
    {
        SWARNING << "ReflexiveContainer::subReference: " << getType().getName() << " " << _uiContainerId
                 << " has no reference to release." << std::endl;
        return;
    }
    // While links are resolved, references to this container may be taken and dropped again; the
    // flag keeps a second arrival at 0 from restarting the destruction.
    if(--_iRefCount == 0 && !_bDestroying)
        destroyContainer();
}

void ReflexiveContainer::addWeakReference()
{
    ++_iWeakRefCount;
}

void ReflexiveContainer::subWeakReference()
{
    if(_iWeakRefCount <= 0)
        return;
    // For a living container a weak count of 0 is normal and frees nothing; the memory goes only
    // after destroyContainer has set _bDestroyed.
    if(--_iWeakRefCount == 0 && _bDestroyed)
        delete this;
}

// (1) resolve links, (2) leave the factory, (3) free the memory, unless weak holders
// still point here: they free it when the last of them goes.
void ReflexiveContainer::destroyContainer()
{
    _bDestroying = true;
    // With no weak holders the count goes from 0 to 1 and back to 0, and the last call deletes the
    // object. With two it goes 2, 3, 2, and the later of those two holders deletes it.
    ++_iWeakRefCount; // keeps the memory while the links are resolved
    resolveLinks();
    // Comes after resolveLinks, so the id is still registered while the links are taken apart.
    FieldContainerFactory::the()->deregisterContainer(_uiContainerId);
    // Must be set before the weak reference is given back, or that call would not delete the
    // object. No member may be touched after that call.
    _bDestroyed = true;
    subWeakReference();
}

GetFieldHandlePtr ReflexiveContainer::getField(UInt32 fieldId) const
{
    const FieldDescriptionBase* desc = getType().getFieldDesc(fieldId);
    return desc != nullptr ? desc->createGetHandler(this) : GetFieldHandlePtr();
}

GetFieldHandlePtr ReflexiveContainer::getField(const Char8* fieldName) const
{
    const FieldDescriptionBase* desc = getType().getFieldDesc(fieldName);
    return desc != nullptr ? desc->createGetHandler(this) : GetFieldHandlePtr();
}

EditFieldHandlePtr ReflexiveContainer::editField(UInt32 fieldId)
{
    const FieldDescriptionBase* desc = getType().getFieldDesc(fieldId);
    return desc != nullptr ? desc->createEditHandler(this) : EditFieldHandlePtr();
}

EditFieldHandlePtr ReflexiveContainer::editField(const Char8* fieldName)
{
    const FieldDescriptionBase* desc = getType().getFieldDesc(fieldName);
    return desc != nullptr ? desc->createEditHandler(this) : EditFieldHandlePtr();
}

void ReflexiveContainer::changed(ConstFieldMaskArg, UInt32, BitVector) {}

void ReflexiveContainer::dump(UInt32, const BitVector) const
{
    SLOG << "Dump " << getType().getName() << " " << _uiContainerId << std::endl;
}

SizeT ReflexiveContainer::getBinSize(ConstFieldMaskArg)
{
    // The root type has no fields of its own and so adds nothing to the size.
    return 0;
}

void ReflexiveContainer::copyToBin(BinaryDataHandler&, ConstFieldMaskArg) {}

void ReflexiveContainer::copyFromBin(BinaryDataHandler&, ConstFieldMaskArg) {}

FieldContainerTransitPtr ReflexiveContainer::shallowCopy() const
{
    return FieldContainerTransitPtr();
}

FieldContainerTransitPtr ReflexiveContainer::shallowCopyLocal(BitVector) const
{
    return FieldContainerTransitPtr();
}

FieldContainerTransitPtr ReflexiveContainer::shallowCopyDependent(BitVector) const
{
    return FieldContainerTransitPtr();
}

bool ReflexiveContainer::linkParent(FieldContainer* const, UInt16 const, UInt16 const)
{
    return false;
}

bool ReflexiveContainer::unlinkParent(FieldContainer* const, UInt16 const)
{
    return false;
}

void ReflexiveContainer::resolveLinks() {}

void ReflexiveContainer::execSyncV(FieldContainer&, ConstFieldMaskArg, AspectOffsetStore&, ConstFieldMaskArg,
                                   const UInt32)
{}

FieldContainer* ReflexiveContainer::createAspectCopy(const FieldContainer*) const
{
    return nullptr;
}

void ReflexiveContainer::initMethod(InitPhase) {}

void ReflexiveContainer::exitMethod(InitPhase) {}

BitVector ReflexiveContainer::clearChangedMask()
{
    // With the mask back at 0, the next edit registers the container again.
    BitVector mask = _bvChanged;
    _bvChanged     = 0;
    return mask;
}

void ReflexiveContainer::callChangedFunctors(ConstFieldMaskArg) {}

// The test runs before the mask and the stamp are updated, since it compares their old values. A
// last edit of 7 with a read mark of 7 registers again; a last edit of 8 does not, unless the mask
// is 0.
void ReflexiveContainer::editSField(ConstFieldMaskArg whichField)
{
    // Listed again when a reader looked at the list since its last edit (ChangeList::markRead).
    if(_bvChanged == 0 || _uiLastEdit <= Thread::getCurrentChangeList()->getReadMark())
        registerChangedContainer();
    _bvChanged |= whichField;
    _uiLastEdit = ++editCount;
    // Called last, so an override already finds this edit in the changed mask and in the edit
    // stamp.
    onFieldsEdited(whichField);
}

void ReflexiveContainer::onFieldsEdited(ConstFieldMaskArg) {}

void ReflexiveContainer::registerChangedContainer()
{
    // Not yet registered (during construction): nothing to commit.
    if(_uiContainerId != 0)
        Thread::getCurrentChangeList()->addChanged(_uiContainerId);
}

void ReflexiveContainer::registerAfterCreate(BitVector bFlags)
{
    // The id must come first, because both change list entries below are made with it. The
    // downcast requires that the object really is a FieldContainer.
    _uiContainerId = FieldContainerFactory::the()->registerContainer(static_cast<FieldContainer*>(this));
    if(bFlags != FCLocal::All)
        Thread::getCurrentChangeList()->addCreated(_uiContainerId, bFlags);
    // Edits made during construction set the mask while the id was still 0 and were not listed;
    // they are entered now.
    if(_bvChanged != 0)
        registerChangedContainer();
}

void ReflexiveContainer::onCreate(const ReflexiveContainer*) {}

void ReflexiveContainer::onCreateAspect(const ReflexiveContainer*, const ReflexiveContainer*) {}

void ReflexiveContainer::execSync(ReflexiveContainer*, ConstFieldMaskArg, AspectOffsetStore&, ConstFieldMaskArg,
                                  const UInt32)
{}

} // namespace OSG
