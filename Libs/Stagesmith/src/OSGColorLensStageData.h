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

  protected:
    friend class FieldContainer;
    friend class ColorLensStageDataBase;

    ColorLensStageData();
    ColorLensStageData(const ColorLensStageData& source);
    ~ColorLensStageData() override;
};

} // namespace OSG
