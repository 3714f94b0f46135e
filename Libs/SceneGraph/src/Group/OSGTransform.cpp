/*
 * Applies the matrix to the accumulated world matrix and to the children's volume, moving the
 * latter into the parent's frame.
 */
#include "OSGTransform.h"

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

} // namespace OSG
