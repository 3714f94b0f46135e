/*
 * Defines construction, copying and destruction of attachments, adding nothing to the base.
 */
#include "OSGAttachment.h"

namespace OSG
{

Attachment::Attachment() = default;

Attachment::Attachment(const Attachment& source) : Inherited(source) {}

Attachment::~Attachment() = default;

} // namespace OSG
