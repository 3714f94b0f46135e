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

    static const FieldType::Cardinality Cardinality = FieldType::SingleField;

    static const FieldType& getClassType();
    static UInt32           makeKey(UInt16 groupId, UInt16 binding) { return (UInt32(groupId) << 16) | binding; }

    SFAttachmentPtrMap(FieldContainer* pEnclosing, UInt16 uiFieldId);
    ~SFAttachmentPtrMap();

    SFAttachmentPtrMap(const SFAttachmentPtrMap&) = delete;
    SFAttachmentPtrMap& operator=(const SFAttachmentPtrMap&) = delete;

    const AttachmentMap& getValue() const { return _fieldValue; }
    SizeT                size() const { return _fieldValue.size(); }

    // Adds under the attachment's group and `binding`, replacing (and releasing) what
    // was there.
    void        add(Attachment* pAttachment, UInt16 binding);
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

class OSG_SYSTEM_DLLMAPPING SFAttachmentPtrMap::GetHandle : public GetMapFieldHandle
{
  public:
    GetHandle(const SFAttachmentPtrMap* pField, const FieldDescriptionBase* pDescription,
              FieldContainer* pContainer);

    bool             isValid() const override { return _pField != nullptr; }
    const FieldType& getType() const override { return SFAttachmentPtrMap::getClassType(); }
    UInt32           size() const override;
    bool             traverse(TraverseCallback callback) const override;

    const SFAttachmentPtrMap* getField() const { return _pField; }

  private:
    const SFAttachmentPtrMap* _pField;
};

class OSG_SYSTEM_DLLMAPPING SFAttachmentPtrMap::EditHandle : public EditMapFieldHandle
{
  public:
    EditHandle(SFAttachmentPtrMap* pField, const FieldDescriptionBase* pDescription, FieldContainer* pContainer);

    bool             isValid() const override { return _pField != nullptr; }
    const FieldType& getType() const override { return SFAttachmentPtrMap::getClassType(); }
    UInt32           size() const override;
    bool             traverse(TraverseCallback callback) const override;
    bool             add(FieldContainer* pElement, const std::string& key) override;
    void             clear() override;

    SFAttachmentPtrMap* getField() const { return _pField; }

  private:
    SFAttachmentPtrMap* _pField;
};

} // namespace OSG
