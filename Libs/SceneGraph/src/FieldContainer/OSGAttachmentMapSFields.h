// The attachment map field of attachment containers ("SFAttachmentPtrMap"): attachments
// by key (group id << 16 | binding), each holding a reference and linked back to the
// container through its parents field. Binary form: a UInt32 count, then per entry the
// binding (UInt16) and the attachment's container id (UInt32).
#pragma once

#include "OSGFieldHandle.h"
#include "OSGFieldTraits.h"
#include "OSGRefCountPolicies.h"

#include <map>

namespace OSG
{

class Attachment;

typedef std::map<UInt32, Attachment*> AttachmentMap;

template <> struct FieldTraits<AttachmentMap, 0>
{
    static OSG_SYSTEM_DLLMAPPING DataType& getType();
    static const Char8*                    getSName() { return "SFAttachmentPtrMap"; }
};

class OSG_SYSTEM_DLLMAPPING SFAttachmentPtrMap
{
  public:
    typedef AttachmentMap StoredType;
    typedef FieldDescription<FieldTraits<AttachmentMap, 0>, FieldType::SingleField, UnrecordedRefCountPolicy,
                             FieldType::PtrField>
        Description;

    class GetHandle;
    class EditHandle;
    typedef std::shared_ptr<GetHandle>  GetHandlePtr;
    typedef std::shared_ptr<EditHandle> EditHandlePtr;

    static constexpr FieldType::Cardinality Cardinality = FieldType::SingleField;

    static const FieldType& getClassType();
    static UInt32           makeKey(UInt16 groupId, UInt16 binding) { return (UInt32(groupId) << 16) | binding; }

    SFAttachmentPtrMap(FieldContainer* pEnclosing, UInt16 uiFieldId);
    ~SFAttachmentPtrMap();

    SFAttachmentPtrMap(const SFAttachmentPtrMap&)            = delete;
    SFAttachmentPtrMap& operator=(const SFAttachmentPtrMap&) = delete;

    const AttachmentMap& getValue() const { return _fieldValue; }
    SizeT                size() const { return _fieldValue.size(); }

    // Adds under the attachment's group and `binding`, replacing (and releasing) what
    // was there.
    void add(Attachment* pAttachment, UInt16 binding);
    // Removes the entry of `key` when it holds `pAttachment` (any attachment when null).
    bool        remove(UInt32 key, Attachment* pAttachment = nullptr);
    void        clear();
    Attachment* find(UInt32 key) const;

    SizeT getBinSize() const;
    void  copyToBin(BinaryDataHandler& mem) const;
    void  copyFromBin(BinaryDataHandler& mem);

  private:
    AttachmentMap   _fieldValue;
    FieldContainer* _pEnclosingObj;
    UInt16          _uiFieldId;
};

// What the map's get and edit handles share: the field, its type and its size.
template <class HandleBaseT, class FieldPtrT>
class AttachmentMapHandle : public TypedFieldHandle<SFAttachmentPtrMap, HandleBaseT, FieldPtrT>
{
  public:
    using TypedFieldHandle<SFAttachmentPtrMap, HandleBaseT, FieldPtrT>::TypedFieldHandle;

    UInt32 size() const override { return this->_pField != nullptr ? static_cast<UInt32>(this->_pField->size()) : 0; }
};

class OSG_SYSTEM_DLLMAPPING SFAttachmentPtrMap::GetHandle
    : public AttachmentMapHandle<GetMapFieldHandle, const SFAttachmentPtrMap*>
{
  public:
    using AttachmentMapHandle<GetMapFieldHandle, const SFAttachmentPtrMap*>::AttachmentMapHandle;

    bool traverse(TraverseCallback callback) const override;
};

class OSG_SYSTEM_DLLMAPPING SFAttachmentPtrMap::EditHandle
    : public AttachmentMapHandle<EditMapFieldHandle, SFAttachmentPtrMap*>
{
  public:
    using AttachmentMapHandle<EditMapFieldHandle, SFAttachmentPtrMap*>::AttachmentMapHandle;

    bool traverse(TraverseCallback callback) const override;
    bool add(FieldContainer* pElement, const std::string& key) override;
    void clear() override;
};

} // namespace OSG
