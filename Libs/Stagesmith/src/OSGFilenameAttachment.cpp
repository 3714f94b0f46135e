/*
 * Adds nothing to the base class: copying hands it the source unchanged.
 */
#include "OSGFilenameAttachment.h"

namespace OSG
{

FilenameAttachment::FilenameAttachment() = default;

FilenameAttachment::FilenameAttachment(const FilenameAttachment& source) : Inherited(source) {}

FilenameAttachment::~FilenameAttachment() = default;

} // namespace OSG
