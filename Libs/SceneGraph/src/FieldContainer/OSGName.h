// The name attachment and the functions that name attachment containers. A container
// without a Name attachment has no name, which is not the same as an empty name.
#pragma once

#include "OSGAttachmentContainer.h"
#include "OSGNameBase.h"

#include <string>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Name : public NameBase
{
  public:
    typedef NameBase Inherited;

  protected:
    friend class FieldContainer;
    friend class NameBase;

    Name();
    Name(const Name& source);
    ~Name() override;
};

// The container's name, or null when it has none (or `container` is null).
OSG_SYSTEM_DLLMAPPING const Char8* getName(AttachmentContainer* container);

// The container for a log line: its type and its name, cut to a readable length, or its
// type and id when it has no name.
OSG_SYSTEM_DLLMAPPING std::string describeForLog(const AttachmentContainer* container);

// Names the container. A Name shared with other containers (after a shallow copy) is
// replaced by one of its own, so the others keep their name.
OSG_SYSTEM_DLLMAPPING void setName(AttachmentContainer* container, const std::string& name);
OSG_SYSTEM_DLLMAPPING void setName(AttachmentContainer* container, const Char8* name);

// Removes the name: the container has none afterwards.
OSG_SYSTEM_DLLMAPPING void clearName(AttachmentContainer* container);

} // namespace OSG
