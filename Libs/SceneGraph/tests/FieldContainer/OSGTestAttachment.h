// Test attachment type: forms its own attachment group.
#pragma once

#include "OSGTestAttachmentBase.h"

namespace OSG
{

class TestAttachment : public TestAttachmentBase
{
  public:
    typedef TestAttachmentBase Inherited;

  protected:
    friend class FieldContainer;
    friend class TestAttachmentBase;

    TestAttachment() = default;
    TestAttachment(const TestAttachment& source) : Inherited(source) {}
    ~TestAttachment() override = default;
};

} // namespace OSG
