#include "OSGFilenameAttachment.h"

#include "OSGLog.h"

namespace OSG
{

FilenameAttachment::FilenameAttachment() = default;

FilenameAttachment::FilenameAttachment(const FilenameAttachment& source) : Inherited(source) {}

FilenameAttachment::~FilenameAttachment() = default;

void FilenameAttachment::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void FilenameAttachment::dump(UInt32, const BitVector) const
{
    SLOG << "Dump FilenameAttachment NI" << std::endl;
}

void FilenameAttachment::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
