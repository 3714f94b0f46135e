#include "OSGTransform.h"

#include "OSGLog.h"
#include "OSGVolume.h"

namespace OSG
{

Transform::Transform() = default;

Transform::Transform(const Transform& source) : Inherited(source) {}

Transform::~Transform() = default;

void Transform::accumulateMatrix(Matrix& result)
{
    result.mult(getMatrix());
}

void Transform::adjustVolume(Volume& volume)
{
    volume.transform(getMatrix());
}

void Transform::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void Transform::dump(UInt32, const BitVector) const
{
    SLOG << "Dump Transform NI" << std::endl;
}

void Transform::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
