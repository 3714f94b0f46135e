// The stage data type of the frame-buffer read-back stage. That stage keeps its frame
// buffer and program in itself; the type exists for the library's stage-data pattern and
// can be created by name, but nothing creates it while rendering.
#pragma once

#include "OSGFboToPointCloudStageDataBase.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING FboToPointCloudStageData : public FboToPointCloudStageDataBase
{
  public:
    typedef FboToPointCloudStageDataBase Inherited;

  protected:
    friend class FieldContainer;
    friend class FboToPointCloudStageDataBase;

    FboToPointCloudStageData();
    FboToPointCloudStageData(const FboToPointCloudStageData& source);
    ~FboToPointCloudStageData() override;
};

} // namespace OSG
