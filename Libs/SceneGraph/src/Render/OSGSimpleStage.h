// A stage that renders its subtree into its own region of its target with its own
// camera, background and foregrounds. Region borders at most 1 are fractions of the
// target, above 1 pixels.
#pragma once

#include "OSGSimpleStageBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING SimpleStage : public SimpleStageBase
{
  public:
    typedef SimpleStageBase Inherited;

    void setSize(Real32 left, Real32 bottom, Real32 right, Real32 top);

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;
    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class SimpleStageBase;

    SimpleStage();
    SimpleStage(const SimpleStage& source);
    ~SimpleStage() override;
};

} // namespace OSG
