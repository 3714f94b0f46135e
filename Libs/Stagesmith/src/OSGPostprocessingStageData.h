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

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;
    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class PostprocessingStageDataBase;

    PostprocessingStageData();
    PostprocessingStageData(const PostprocessingStageData& source);
    ~PostprocessingStageData() override;
};

} // namespace OSG
