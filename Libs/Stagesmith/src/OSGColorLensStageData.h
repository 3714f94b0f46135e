// The stage data of the colour-lens stage. The stage keeps its one G-buffer in itself, so
// nothing creates this type; it is registered so that scene files name it.
#pragma once

#include "OSGColorLensStageDataBase.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING ColorLensStageData : public ColorLensStageDataBase
{
  public:
    typedef ColorLensStageDataBase Inherited;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;
    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class ColorLensStageDataBase;

    ColorLensStageData();
    ColorLensStageData(const ColorLensStageData& source);
    ~ColorLensStageData() override;
};

} // namespace OSG
