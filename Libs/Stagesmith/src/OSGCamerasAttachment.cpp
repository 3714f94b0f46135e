/*
 * Construction and destruction only; a copy takes over whatever the base class copies.
 */
#include "OSGCamerasAttachment.h"

namespace OSG
{

CamerasAttachment::CamerasAttachment() = default;

CamerasAttachment::CamerasAttachment(const CamerasAttachment& source) : Inherited(source) {}

CamerasAttachment::~CamerasAttachment() = default;

} // namespace OSG
