// Data attached to attachment containers; knows the containers it is attached to.
#pragma once

#include "OSGAttachmentBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Attachment : public AttachmentBase
{
  public:
    typedef AttachmentBase Inherited;

  protected:
    friend class FieldContainer;
    friend class AttachmentBase;

    Attachment();
    Attachment(const Attachment& source);
    ~Attachment() override;
};

} // namespace OSG
