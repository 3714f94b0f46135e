// A group core that transforms its children by a matrix (render, intersection, volume
// and getToWorld). Editing the matrix invalidates the volumes above at once.
#pragma once

#include "OSGTransformBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Transform : public TransformBase
{
  public:
    typedef TransformBase Inherited;

    void accumulateMatrix(Matrix& result) override;
    void adjustVolume(Volume& volume) override;

  protected:
    friend class FieldContainer;
    friend class TransformBase;

    Transform();
    Transform(const Transform& source);
    ~Transform() override;

    BitVector getVolumeFieldMask() const override { return MatrixFieldMask; }
};

} // namespace OSG
