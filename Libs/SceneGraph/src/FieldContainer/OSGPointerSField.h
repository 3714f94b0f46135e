// Single container pointer fields: PointerSField<T*, Policy> (SFUnrecXPtr ...),
// ChildPointerSField<T*, Policy> (SFUnrecChildXPtr: links the target's parent field) and
// ParentPointerSField<T*> (SFParentXPtr: the back link, set only by linking).
// Binary form: the target's container id, 4 bytes (0 = null); parent fields write nothing.
#pragma once

#include "OSGPointerFieldCommon.h"

namespace OSG
{

// Holds one raw pointer, and every change goes through setValue(), so a target that is held has
// exactly one acquire() to be undone. Reading from binary, copying and destruction in the classes
// below rely on that path too.
template <class ObjT, class RefCountPolicyT, class LinkT>
class PointerSFieldCommon : public PointerFieldTargets<ObjT, RefCountPolicyT, LinkT>
{
    typedef PointerFieldTargets<ObjT, RefCountPolicyT, LinkT> Inherited;

  public:
    static constexpr FieldType::Cardinality Cardinality = FieldType::SingleField;

    // The policy's validate() decides what is returned for the stored pointer, so callers should
    // not read _fieldValue directly.
    ObjT* getValue() const { return RefCountPolicyT::validate(_fieldValue); }

    // Takes `value` in and lets the old target go; the value already held keeps
    // exactly its one reference.
    void setValue(ObjT* value)
    {
        // Also covers null on null, which makes the destructor of an empty field do nothing.
        if(value == _fieldValue)
            return;
        // The new target is taken in first: if the old one holds the last other reference to it,
        // releasing the old one first could destroy the new one.
        this->acquire(value);
        ObjT* old   = _fieldValue;
        // Stored before the release, so code reached from the release already sees the new value.
        _fieldValue = value;
        this->release(old);
    }

    SizeT getBinSize() const { return sizeof(UInt32); }
    // A null target is written as id 0, so the size is the same 4 bytes either way.
    void  copyToBin(BinaryDataHandler& mem) const { mem.putValue(containerIdOf(getValue())); }
    // An unknown id or a container of another type reads as null, and the old target is still let
    // go.
    void  copyFromBin(BinaryDataHandler& mem) { setValue(Inherited::readTarget(mem)); }

  protected:
    explicit PointerSFieldCommon(LinkT link) : Inherited(link), _fieldValue(nullptr) {}
    // Lets the target go through setValue(); the link lives in the base class and is still valid
    // at this point.
    ~PointerSFieldCommon() { setValue(nullptr); }

    ObjT* _fieldValue;
};

// Declared without a body: only the specialization for pointer types below can be used.
template <class PtrT, class RefCountPolicyT, Int32 NamespaceI = 0> class PointerSField;

template <class ObjT, class RefCountPolicyT, Int32 NamespaceI>
class PointerSField<ObjT*, RefCountPolicyT, NamespaceI>
    : public PointerSFieldCommon<ObjT, RefCountPolicyT, NoParentLink>
{
    typedef PointerSFieldCommon<ObjT, RefCountPolicyT, NoParentLink> Inherited;

  public:
    typedef FieldTraits<ObjT*, NamespaceI>                                                               SFieldTraits;
    typedef FieldDescription<SFieldTraits, FieldType::SingleField, RefCountPolicyT, FieldType::PtrField> Description;
    typedef GetTypedFCPtrSFieldHandle<PointerSField>                                                     GetHandle;
    typedef std::shared_ptr<GetHandle>                                                                   GetHandlePtr;
    typedef EditTypedFCPtrSFieldHandle<PointerSField>                                                    EditHandle;
    typedef std::shared_ptr<EditHandle>                                                                  EditHandlePtr;

    // The policy's Kind takes part in choosing the type, so the same target type has separate
    // field types for different policies.
    static const FieldType& getClassType()
    {
        return SFieldTraits::getPointerFieldType(FieldType::SingleField, RefCountPolicyT::Kind);
    }

    PointerSField() : Inherited(NoParentLink()) {}
    // The base starts at null, so setValue() takes exactly one reference and has nothing to
    // release.
    explicit PointerSField(ObjT* value) : Inherited(NoParentLink()) { this->setValue(value); }
    PointerSField(const PointerSField& source) : Inherited(NoParentLink()) { this->setValue(source.getValue()); }
    // Needs no self check, because setValue() returns at once for the pointer it already holds.
    PointerSField& operator=(const PointerSField& source)
    {
        this->setValue(source.getValue());
        return *this;
    }

    // Unlike the multi field version it takes no mask or offset store; a single value is replaced
    // as a whole.
    void syncWith(const PointerSField& source) { this->setValue(source.getValue()); }
};

template <class PtrT, class RefCountPolicyT, Int32 NamespaceI = 0> class ChildPointerSField;

// Setting a target also links it to the enclosing container, and replacing it unlinks it again.
// Copying is ruled out because the link names one particular container, and a copy would act for
// the container of the source.
template <class ObjT, class RefCountPolicyT, Int32 NamespaceI>
class ChildPointerSField<ObjT*, RefCountPolicyT, NamespaceI>
    : public PointerSFieldCommon<ObjT, RefCountPolicyT, ChildParentLink>
{
    typedef PointerSFieldCommon<ObjT, RefCountPolicyT, ChildParentLink> Inherited;

  public:
    typedef FieldTraits<ObjT*, NamespaceI> SFieldTraits;
    typedef FieldDescription<SFieldTraits, FieldType::SingleField, RefCountPolicyT, FieldType::ChildPtrField>
                                                           Description;
    typedef GetTypedFCPtrSFieldHandle<ChildPointerSField>  GetHandle;
    typedef std::shared_ptr<GetHandle>                     GetHandlePtr;
    typedef EditTypedFCPtrSFieldHandle<ChildPointerSField> EditHandle;
    typedef std::shared_ptr<EditHandle>                    EditHandlePtr;

    static const FieldType& getClassType() { return SFieldTraits::getChildFieldType(FieldType::SingleField); }

    // pEnclosing is kept as a raw pointer and is needed until the destructor has unlinked the
    // target.
    ChildPointerSField(FieldContainer* pEnclosing, UInt16 childFieldId, UInt16 parentFieldId)
        : Inherited(ChildParentLink(pEnclosing, childFieldId, parentFieldId))
    {}
    ChildPointerSField(const ChildPointerSField&)            = delete;
    ChildPointerSField& operator=(const ChildPointerSField&) = delete;

    // Id of this field in the enclosing container, handed to the target when it is linked.
    UInt16 getChildFieldId() const { return this->_link.getChildFieldId(); }
    // Id of the field in the target that takes the back link, used for both linking and unlinking.
    UInt16 getParentFieldId() const { return this->_link.getParentFieldId(); }
};

template <class PtrT, Int32 NamespaceI = 0> class ParentPointerSField;

// A back link without a reference: parent and child would otherwise keep each other alive. It
// stores the holder together with the id of the field that holds the child, and does no linking of
// its own.
template <class ObjT, Int32 NamespaceI> class ParentPointerSField<ObjT*, NamespaceI>
{
  public:
    typedef ObjT                           ObjectType;
    typedef ObjT*                          StoredType;
    typedef FieldTraits<ObjT*, NamespaceI> SFieldTraits;
    typedef FieldDescription<SFieldTraits, FieldType::SingleField, NoRefCountPolicy, FieldType::ParentPtrField>
                                                             Description;
    typedef GetTypedFCPtrSFieldHandle<ParentPointerSField>   GetHandle;
    typedef std::shared_ptr<GetHandle>                       GetHandlePtr;
    typedef EditParentFCPtrSFieldHandle<ParentPointerSField> EditHandle;
    typedef std::shared_ptr<EditHandle>                      EditHandlePtr;

    static constexpr FieldType::Cardinality Cardinality = FieldType::SingleField;

    static const FieldType& getClassType() { return SFieldTraits::getParentFieldType(FieldType::SingleField); }

    // Starts without a holder; the position 0xFFFF stays until the first setValue().
    ParentPointerSField() : _fieldValue(nullptr), _uiParentFieldPos(0xFFFF) {}
    ParentPointerSField(const ParentPointerSField&)            = delete;
    ParentPointerSField& operator=(const ParentPointerSField&) = delete;

    ObjT*  getValue() const { return _fieldValue; }
    UInt16 getParentFieldPos() const { return _uiParentFieldPos; }
    // Sets both members in one call, since the field id has a meaning only together with its
    // holder. No reference is taken or dropped.
    void   setValue(ObjT* value, UInt16 childFieldId)
    {
        _fieldValue       = value;
        _uiParentFieldPos = childFieldId;
    }

    // Back links are rebuilt from the child fields; they have no binary form.
    SizeT getBinSize() const { return 0; }
    // Writes nothing and reads nothing, which has to agree with getBinSize(): a byte written here
    // would shift everything read after it.
    void  copyToBin(BinaryDataHandler&) const {}
    void  copyFromBin(BinaryDataHandler&) {}

  private:
    ObjT*  _fieldValue;
    UInt16 _uiParentFieldPos;
};

} // namespace OSG
