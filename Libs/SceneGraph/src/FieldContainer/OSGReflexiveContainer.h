// Root of every field container: identity (container id), reference counting and
// destruction, change recording into the change list, reflective field access by id or
// name, and the virtual interface the generated bases implement.
#pragma once

#include "OSGFieldContainerFwd.h"
#include "OSGFieldContainerType.h"
#include "OSGReflexiveContainerType.h"
#include "OSGTypeBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ReflexiveContainer
{
  public:
    typedef ReflexiveContainerType TypeObject;
    typedef TypeBase::InitPhase    InitPhase;

    enum
    {
        NextFieldId = 1
    };
    static constexpr BitVector NextFieldMask = (BitVector(1) << NextFieldId);

    virtual FieldContainerType&       getType()                = 0;
    virtual const FieldContainerType& getType() const          = 0;
    virtual UInt32                    getContainerSize() const = 0;

    // The id given by the container factory at creation (0 before).
    UInt32 getId() const { return _uiContainerId; }

    // ---- references. The container is destroyed when its last (non-weak) reference
    // goes: its links are resolved, it leaves the factory, and its memory is freed once
    // no weak holder is left either.
    void  addReferenceRecorded() { addReferenceUnrecorded(); }
    void  subReferenceRecorded() { subReferenceUnrecorded(); }
    void  addReferenceUnrecorded();
    void  subReferenceUnrecorded();
    void  addWeakReference();
    void  subWeakReference();
    Int32 getRefCount() const { return _iRefCount; }
    Int32 getWeakRefCount() const { return _iWeakRefCount; }

    // ---- reflection: null for a field the container does not have.
    GetFieldHandlePtr  getField(UInt32 fieldId) const;
    GetFieldHandlePtr  getField(const Char8* fieldName) const;
    EditFieldHandlePtr editField(UInt32 fieldId);
    EditFieldHandlePtr editField(const Char8* fieldName);

    // ---- changes
    // The fields changed since the last commit.
    BitVector getChangedMask() const { return _bvChanged; }
    // Field edits are counted across all containers of the process: the count at this
    // container's last edit (0 when none), and the count now. A reader that keeps the count
    // of its last look tells whether a container was edited since, whatever was committed.
    UInt64            getLastEdit() const { return _uiLastEdit; }
    static UInt64     getEditCount();
    FieldFlags*       getFieldFlags() { return &_fieldFlags; }
    const FieldFlags* getFieldFlags() const { return &_fieldFlags; }

    virtual void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details);
    virtual void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const;

    // ---- binary copy of the fields in `whichField`: the parent's fields first, then the
    // type's own in id order.
    virtual SizeT getBinSize(ConstFieldMaskArg whichField);
    virtual void  copyToBin(BinaryDataHandler& pMem, ConstFieldMaskArg whichField);
    virtual void  copyFromBin(BinaryDataHandler& pMem, ConstFieldMaskArg whichField);

    // ---- copies (defined by every concrete type)
    virtual FieldContainerTransitPtr shallowCopy() const;
    virtual FieldContainerTransitPtr shallowCopyLocal(BitVector bFlags = FCLocal::All) const;
    virtual FieldContainerTransitPtr shallowCopyDependent(BitVector bFlags) const;

    // ---- parent links of child pointer fields: the child's parent field `parentFieldId`
    // gets (loses) `pParent`. False when the container has no such parent field.
    virtual bool linkParent(FieldContainer* const pParent, UInt16 const childFieldId, UInt16 const parentFieldId);
    virtual bool unlinkParent(FieldContainer* const pParent, UInt16 const parentFieldId);

    // Releases every pointer this container holds (first step of its destruction).
    virtual void resolveLinks();

    // Synchronises the fields in `whichField` from `oFrom` (same type).
    virtual void execSyncV(FieldContainer& oFrom, ConstFieldMaskArg whichField, AspectOffsetStore& oOffsets,
                           ConstFieldMaskArg syncMode, const UInt32 uiSyncInfo);

    virtual FieldContainer* createAspectCopy(const FieldContainer* pRefAspect) const;

    static void initMethod(InitPhase ePhase);
    static void exitMethod(InitPhase ePhase);

    // Used by the change list: returns the changed mask and clears it.
    BitVector    clearChangedMask();
    virtual void callChangedFunctors(ConstFieldMaskArg whichField);

  protected:
    ReflexiveContainer();
    ReflexiveContainer(const ReflexiveContainer& source);
    virtual ~ReflexiveContainer();

    // Records a change of the fields in `whichField`: the first change since a commit
    // enters the container into the change list.
    void editSField(ConstFieldMaskArg whichField);

    // The same for a multi field, which also takes the field's storage out of sharing.
    template <class FieldT> void editMField(ConstFieldMaskArg whichField, FieldT& oField)
    {
        editSField(whichField);
        if(oField.isShared())
        {
            AspectOffsetStore oOffsets;
            oField.terminateShare(0, oOffsets);
        }
    }

    // Called on every recorded change, before the commit (eager reactions such as
    // invalidating bounding volumes). Does nothing by default.
    virtual void onFieldsEdited(ConstFieldMaskArg whichField);

    void registerChangedContainer();

    // Creation steps 3 and 4: factory id, and the "created" record unless every flag is
    // set.
    void registerAfterCreate(BitVector bFlags);

    void onCreate(const ReflexiveContainer* source = nullptr);
    void onCreateAspect(const ReflexiveContainer* createAspect, const ReflexiveContainer* source = nullptr);
    void execSync(ReflexiveContainer* pFrom, ConstFieldMaskArg whichField, AspectOffsetStore& oOffsets,
                  ConstFieldMaskArg syncMode, const UInt32 uiSyncInfo);

  private:
    ReflexiveContainer& operator=(const ReflexiveContainer&) = delete;

    void destroyContainer();

    Int32      _iRefCount;
    Int32      _iWeakRefCount;
    UInt32     _uiContainerId;
    BitVector  _bvChanged;
    UInt64     _uiLastEdit;
    FieldFlags _fieldFlags;
    bool       _bDestroying;
    bool       _bDestroyed;
};

} // namespace OSG
