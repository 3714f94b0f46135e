// Per-viewport data of a stage: the range of partitions it made and how they are
// grouped. Stages derive their own stage data from it.
#pragma once

#include "OSGStageDataBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING StageData : public StageDataBase
{
  public:
    typedef StageDataBase Inherited;

  protected:
    friend class FieldContainer;
    friend class StageDataBase;

    StageData();
    StageData(const StageData& source);
    ~StageData() override;
};

} // namespace OSG
