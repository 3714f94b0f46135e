// A plain group core: the node's children, with no effect of its own.
#pragma once

#include "OSGGroupBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Group : public GroupBase
{
  public:
    typedef GroupBase Inherited;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;
    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class GroupBase;

    Group();
    Group(const Group& source);
    ~Group() override;
};

} // namespace OSG
