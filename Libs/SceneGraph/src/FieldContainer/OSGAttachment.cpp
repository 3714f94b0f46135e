#include "OSGAttachment.h"

namespace OSG
{

Attachment::Attachment() = default;

Attachment::Attachment(const Attachment& source) : Inherited(source) {}

Attachment::~Attachment() = default;

void Attachment::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void Attachment::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
