#include "OSGCamerasAttachment.h"

#include "OSGLog.h"

namespace OSG
{

CamerasAttachment::CamerasAttachment() = default;

CamerasAttachment::CamerasAttachment(const CamerasAttachment& source) : Inherited(source) {}

CamerasAttachment::~CamerasAttachment() = default;

void CamerasAttachment::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void CamerasAttachment::dump(UInt32, const BitVector) const
{
    SLOG << "Dump CamerasAttachment NI" << std::endl;
}

void CamerasAttachment::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
