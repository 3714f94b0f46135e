// A list of the cameras of a scene, hung on a node or another attachment container; any
// field container is accepted.
#pragma once

#include "OSGCamerasAttachmentBase.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING CamerasAttachment : public CamerasAttachmentBase
{
  public:
    typedef CamerasAttachmentBase Inherited;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;
    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class CamerasAttachmentBase;

    CamerasAttachment();
    CamerasAttachment(const CamerasAttachment& source);
    ~CamerasAttachment() override;
};

} // namespace OSG
