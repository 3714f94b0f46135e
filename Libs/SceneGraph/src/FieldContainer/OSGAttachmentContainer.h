// A field container that carries attachments: each is found by its type's group and a
// binding (two attachments of different groups under binding 0 do not meet).
#pragma once

#include "OSGAttachmentContainerBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING AttachmentContainer : public AttachmentContainerBase
{
  public:
    typedef AttachmentContainerBase Inherited;

    // Adds a reference to `attachment` and replaces an attachment of its group under
    // `binding`. Null is ignored.
    void addAttachment(Attachment* const attachment, UInt16 binding = 0);
    // Removes `attachment` from `binding`; nothing happens when it is not attached there.
    void subAttachment(Attachment* const attachment, UInt16 binding = 0);

    Attachment* findAttachment(UInt32 groupId, UInt16 binding = 0) const;
    Attachment* findAttachment(const FieldContainerType& type, UInt16 binding = 0) const;

  protected:
    friend class FieldContainer;
    friend class AttachmentContainerBase;

    AttachmentContainer();
    AttachmentContainer(const AttachmentContainer& source);
    ~AttachmentContainer() override;

    // A copy shares its source's attachments.
    void onCreate(const AttachmentContainer* source = nullptr);
};

} // namespace OSG

#include "OSGAttachment.h"
