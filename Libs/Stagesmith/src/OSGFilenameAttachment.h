// The file name (with its full path) that a node or another attachment container came
// from; the scene tree shows it.
#pragma once

#include "OSGFilenameAttachmentBase.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING FilenameAttachment : public FilenameAttachmentBase
{
  public:
    typedef FilenameAttachmentBase Inherited;

  protected:
    friend class FieldContainer;
    friend class FilenameAttachmentBase;

    FilenameAttachment();
    FilenameAttachment(const FilenameAttachment& source);
    ~FilenameAttachment() override;
};

} // namespace OSG
