/*
 * Keeps the entries of the attachment map, the references they hold and the parent links back to
 * the enclosing container in step. add(), remove() and clear() do the pairing; the destructor,
 * copyFromBin() and the edit handle all go through them. The field makes no editSField() call
 * itself: AttachmentContainer does that before changing the map.
 */
#include "OSGAttachmentMapSFields.h"

#include "OSGAttachment.h"
#include "OSGPointerFieldCommon.h"

#include <cstdlib>

namespace OSG
{

namespace
{
// Must stay above the field type, which is built from it: statics of one source file are
// initialised in the order of their definitions.
DataType  AttachmentMapDataType("AttachmentMap", nullptr);
FieldType SFAttachmentPtrMapType("SFAttachmentPtrMap", nullptr, AttachmentMapDataType, FieldType::SingleField,
                                 FieldType::PtrField);
} // namespace

DataType& FieldTraits<AttachmentMap, 0>::getType()
{
    return AttachmentMapDataType;
}

const FieldType& SFAttachmentPtrMap::getClassType()
{
    return SFAttachmentPtrMapType;
}

SFAttachmentPtrMap::SFAttachmentPtrMap(FieldContainer* pEnclosing, UInt16 uiFieldId)
    : _pEnclosingObj(pEnclosing), _uiFieldId(uiFieldId)
{}

SFAttachmentPtrMap::~SFAttachmentPtrMap()
{
    clear();
}

void SFAttachmentPtrMap::add(Attachment* pAttachment, UInt16 binding)
{
    if(pAttachment == nullptr)
        return;
    UInt32 key = makeKey(pAttachment->getType().getGroupId(), binding);
    auto   it  = _fieldValue.find(key);
    // The entry already holds its reference and link; going on would take both a second time.
    if(it != _fieldValue.end() && it->second == pAttachment)
        return;

    pAttachment->addReferenceUnrecorded();
    pAttachment->linkParent(_pEnclosingObj, _uiFieldId, Attachment::ParentsFieldId);
    Attachment* old = nullptr;
    if(it != _fieldValue.end())
    {
        old        = it->second;
        it->second = pAttachment;
    }
    else
        _fieldValue.emplace(key, pAttachment);
    // The old attachment is released last, when the new one is referenced, linked and in the map,
    // so anything its release sets off finds the map complete.
    if(old != nullptr)
    {
        old->unlinkParent(_pEnclosingObj, Attachment::ParentsFieldId);
        old->subReferenceUnrecorded();
    }
}

bool SFAttachmentPtrMap::remove(UInt32 key, Attachment* pAttachment)
{
    auto it = _fieldValue.find(key);
    if(it == _fieldValue.end() || (pAttachment != nullptr && it->second != pAttachment))
        return false;
    Attachment* old = it->second;
    // Erased before the release, so the map never holds a pointer to an attachment that may be
    // gone.
    _fieldValue.erase(it);
    old->unlinkParent(_pEnclosingObj, Attachment::ParentsFieldId);
    old->subReferenceUnrecorded();
    return true;
}

void SFAttachmentPtrMap::clear()
{
    // Swapping first leaves the field empty while the references are dropped one by one.
    AttachmentMap old;
    old.swap(_fieldValue);
    for(auto& entry : old)
    {
        entry.second->unlinkParent(_pEnclosingObj, Attachment::ParentsFieldId);
        entry.second->subReferenceUnrecorded();
    }
}

Attachment* SFAttachmentPtrMap::find(UInt32 key) const
{
    auto it = _fieldValue.find(key);
    return it != _fieldValue.end() ? it->second : nullptr;
}

SizeT SFAttachmentPtrMap::getBinSize() const
{
    // Must match copyToBin(): 4 bytes for the count and 6 per entry, so two entries take 16.
    return sizeof(UInt32) + _fieldValue.size() * (sizeof(UInt16) + sizeof(UInt32));
}

void SFAttachmentPtrMap::copyToBin(BinaryDataHandler& mem) const
{
    mem.putValue(static_cast<UInt32>(_fieldValue.size()));
    for(const auto& entry : _fieldValue)
    {
        // Only the binding half of the key is written; on reading, add() gets the group from the
        // attachment's type.
        mem.putValue(static_cast<UInt16>(entry.first & 0xFFFF));
        mem.putValue(entry.second->getId());
    }
}

void SFAttachmentPtrMap::copyFromBin(BinaryDataHandler& mem)
{
    UInt32 count = 0;
    mem.getValue(count);
    clear();
    for(UInt32 i = 0; i < count; ++i)
    {
        UInt16 binding = 0;
        UInt32 id      = 0;
        mem.getValue(binding);
        mem.getValue(id);
        // An id that yields no attachment becomes null, which add() skips, so the map may end up
        // with fewer than `count` entries.
        add(dynamic_cast<Attachment*>(resolveContainerId(id)), binding);
    }
}

namespace
{
bool traverseMap(const SFAttachmentPtrMap* field, const GetMapFieldHandle::TraverseCallback& callback)
{
    if(field == nullptr || !callback)
        return false;
    for(const auto& entry : field->getValue())
    {
        // A callback returning false ends the walk. It must not remove entries from this map, as
        // that would invalidate the running iterator.
        if(!callback(entry.second))
            return false;
    }
    return true;
}
} // namespace

bool SFAttachmentPtrMap::GetHandle::traverse(TraverseCallback callback) const
{
    return traverseMap(_pField, callback);
}

bool SFAttachmentPtrMap::EditHandle::traverse(TraverseCallback callback) const
{
    return traverseMap(_pField, callback);
}

bool SFAttachmentPtrMap::EditHandle::add(FieldContainer* pElement, const std::string& key)
{
    Attachment* att = dynamic_cast<Attachment*>(pElement);
    if(_pField == nullptr || att == nullptr)
        return false;
    char*         end     = nullptr;
    unsigned long binding = std::strtoul(key.c_str(), &end, 10);
    // Refuses a key that doesn't start with a number, and bindings beyond 16 bits: "70000" fails,
    // while "3" adds under binding 3.
    if(end == key.c_str() || binding > 0xFFFF)
        return false;
    _pField->add(att, static_cast<UInt16>(binding));
    return true;
}

void SFAttachmentPtrMap::EditHandle::clear()
{
    if(_pField != nullptr)
        _pField->clear();
}

} // namespace OSG
