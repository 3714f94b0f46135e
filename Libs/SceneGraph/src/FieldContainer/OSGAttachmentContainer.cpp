/*
 * Adds, removes and finds attachments by a key made of type group and binding. Changes are
 * announced with editSField() before the map field is touched; the field then handles references
 * and parent links.
 */
#include "OSGAttachmentContainer.h"

#include "OSGAttachment.h"

namespace OSG
{

AttachmentContainer::AttachmentContainer() = default;

AttachmentContainer::AttachmentContainer(const AttachmentContainer& source) : Inherited(source) {}

AttachmentContainer::~AttachmentContainer() = default;

void AttachmentContainer::onCreate(const AttachmentContainer* source)
{
    Inherited::onCreate(source);
    if(source == nullptr || source->_sfAttachments.size() == 0)
        return;
    editSField(AttachmentsFieldMask);
    // The low 16 bits of a key are the binding, so 0x00050002 gives 2; add() works out the group
    // again from the attachment's type.
    for(const auto& entry : source->_sfAttachments.getValue())
        _sfAttachments.add(entry.second, static_cast<UInt16>(entry.first & 0xFFFF));
}

void AttachmentContainer::addAttachment(Attachment* const attachment, UInt16 binding)
{
    if(attachment == nullptr)
        return;
    editSField(AttachmentsFieldMask);
    _sfAttachments.add(attachment, binding);
}

void AttachmentContainer::subAttachment(Attachment* const attachment, UInt16 binding)
{
    if(attachment == nullptr)
        return;
    UInt32 key = SFAttachmentPtrMap::makeKey(attachment->getType().getGroupId(), binding);
    // Checked before editSField(), so a request that removes nothing records no edit.
    if(_sfAttachments.find(key) != attachment)
        return;
    editSField(AttachmentsFieldMask);
    _sfAttachments.remove(key, attachment);
}

Attachment* AttachmentContainer::findAttachment(UInt32 groupId, UInt16 binding) const
{
    // Keys have room for 16 bits of group id, hence the cast.
    return _sfAttachments.find(SFAttachmentPtrMap::makeKey(static_cast<UInt16>(groupId), binding));
}

Attachment* AttachmentContainer::findAttachment(const FieldContainerType& type, UInt16 binding) const
{
    return findAttachment(type.getGroupId(), binding);
}

} // namespace OSG
