// A transform given by its components: translation, rotation, scale along a scale
// orientation, about a centre. The matrix is T * C * R * SO * S * SO^-1 * C^-1; every
// component setter recomputes it at once (so getMatrix, getToWorld and volumes agree
// before the next commit); edits through handles or files are applied at the commit.
#pragma once

#include "OSGComponentTransformBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ComponentTransform : public ComponentTransformBase
{
  public:
    typedef ComponentTransformBase Inherited;

    void setCenter(const Vec3f& value);
    void setRotation(const Quaternion& value);
    void setScale(const Vec3f& value);
    void setScaleOrientation(const Quaternion& value);
    void setTranslation(const Vec3f& value);

    void copyFromBin(BinaryDataHandler& pMem, ConstFieldMaskArg whichField) override;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

    // The masks of the component fields.
    static constexpr BitVector ComponentsMask =
        CenterFieldMask | RotationFieldMask | ScaleFieldMask | ScaleOrientationFieldMask | TranslationFieldMask;

  protected:
    friend class FieldContainer;
    friend class ComponentTransformBase;

    ComponentTransform();
    ComponentTransform(const ComponentTransform& source);
    ~ComponentTransform() override;

  private:
    // Sets the matrix from the components (records a matrix change only when it differs).
    void updateMatrix();
};

} // namespace OSG
