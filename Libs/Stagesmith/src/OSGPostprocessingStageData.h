// What the post-processing stage renders with: the material of every pass and the frame
// buffers of all passes but the last, and the size they were made for.
#pragma once

#include "OSGPostprocessingStageDataBase.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING PostprocessingStageData : public PostprocessingStageDataBase
{
  public:
    typedef PostprocessingStageDataBase Inherited;

  protected:
    friend class FieldContainer;
    friend class PostprocessingStageDataBase;

    PostprocessingStageData();
    PostprocessingStageData(const PostprocessingStageData& source);
    ~PostprocessingStageData() override;
};

} // namespace OSG
