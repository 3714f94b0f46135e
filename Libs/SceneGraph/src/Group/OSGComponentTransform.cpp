/*
 * Keeps the matrix in step with the five transform components. The setters store their value
 * through the base class and then rebuild the matrix from all components, while copyFromBin and
 * changed do so when the field mask names a component.
 */
#include "OSGComponentTransform.h"

namespace OSG
{

ComponentTransform::ComponentTransform() = default;

ComponentTransform::ComponentTransform(const ComponentTransform& source) : Inherited(source) {}

ComponentTransform::~ComponentTransform() = default;

void ComponentTransform::updateMatrix()
{
    Matrix m;
    m.setTransform(getTranslation(), getRotation(), getScale(), getScaleOrientation(), getCenter());
    // The tolerance is zero, so even the smallest difference is stored. When changed runs after a
    // setter has already rebuilt the matrix, the two are equal and no second edit arises.
    if(!m.equals(getMatrix(), 0.f))
        setMatrix(m);
}

void ComponentTransform::setCenter(const Vec3f& value)
{
    Inherited::setCenter(value);
    updateMatrix();
}

void ComponentTransform::setRotation(const Quaternion& value)
{
    Inherited::setRotation(value);
    updateMatrix();
}

void ComponentTransform::setScale(const Vec3f& value)
{
    Inherited::setScale(value);
    updateMatrix();
}

void ComponentTransform::setScaleOrientation(const Quaternion& value)
{
    Inherited::setScaleOrientation(value);
    updateMatrix();
}

void ComponentTransform::setTranslation(const Vec3f& value)
{
    Inherited::setTranslation(value);
    updateMatrix();
}

void ComponentTransform::copyFromBin(BinaryDataHandler& pMem, ConstFieldMaskArg whichField)
{
    Inherited::copyFromBin(pMem, whichField);
    if((whichField & ComponentsMask) != 0)
        updateMatrix();
}

void ComponentTransform::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    // The matrix is rebuilt first so that the inherited handling already sees the new one.
    if((whichField & ComponentsMask) != 0)
        updateMatrix();
    Inherited::changed(whichField, origin, details);
}

} // namespace OSG
