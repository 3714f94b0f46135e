// What the HDR stage renders one viewport with: its scene, G-buffer, shrink and blur frame
// buffers, the materials of the shrink, blur and tone-mapping passes, and the blur programs.
#pragma once

#include "OSGHDRWithPostprocessingStageDataBase.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING HDRWithPostprocessingStageData : public HDRWithPostprocessingStageDataBase
{
  public:
    typedef HDRWithPostprocessingStageDataBase Inherited;

  protected:
    friend class FieldContainer;
    friend class HDRWithPostprocessingStageDataBase;

    HDRWithPostprocessingStageData();
    HDRWithPostprocessingStageData(const HDRWithPostprocessingStageData& source);
    ~HDRWithPostprocessingStageData() override;
};

} // namespace OSG
