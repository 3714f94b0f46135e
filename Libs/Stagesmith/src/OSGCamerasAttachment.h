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

  protected:
    friend class FieldContainer;
    friend class CamerasAttachmentBase;

    CamerasAttachment();
    CamerasAttachment(const CamerasAttachment& source);
    ~CamerasAttachment() override;
};

} // namespace OSG
