// A plain group core: the node's children, with no effect of its own.
#pragma once

#include "OSGGroupBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Group : public GroupBase
{
  public:
    typedef GroupBase Inherited;

  protected:
    friend class FieldContainer;
    friend class GroupBase;

    Group();
    Group(const Group& source);
    ~Group() override;
};

} // namespace OSG
