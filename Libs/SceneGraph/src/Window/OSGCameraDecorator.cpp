/*
 * Passes each matrix and tile query on to the decoratee. The calls are virtual, so a chain of
 * decorators is followed until a camera answers for itself, and the inherited getWorldToScreen
 * picks up the decoratee's matrices through these overrides.
 */
#include "OSGCameraDecorator.h"

namespace OSG
{

CameraDecorator::CameraDecorator() = default;

CameraDecorator::CameraDecorator(const CameraDecorator& source) : Inherited(source) {}

CameraDecorator::~CameraDecorator() = default;

void CameraDecorator::getProjection(Matrix& result, UInt32 width, UInt32 height)
{
    if(getDecoratee() != nullptr)
        getDecoratee()->getProjection(result, width, height);
    else
        result.setIdentity();
}

void CameraDecorator::getProjectionTranslation(Matrix& result, UInt32 width, UInt32 height)
{
    if(getDecoratee() != nullptr)
        getDecoratee()->getProjectionTranslation(result, width, height);
    else
        result.setIdentity();
}

void CameraDecorator::getViewing(Matrix& result, UInt32 width, UInt32 height)
{
    if(getDecoratee() != nullptr)
        getDecoratee()->getViewing(result, width, height);
    else
        result.setIdentity();
}

Vec2u CameraDecorator::tileGetFullSize() const
{
    // Without a decoratee the inherited answer stands, so the size and the region must fall back
    // together to describe an untiled image.
    return getDecoratee() != nullptr ? getDecoratee()->tileGetFullSize() : Inherited::tileGetFullSize();
}

Vec4f CameraDecorator::tileGetRegion() const
{
    return getDecoratee() != nullptr ? getDecoratee()->tileGetRegion() : Inherited::tileGetRegion();
}

} // namespace OSG
