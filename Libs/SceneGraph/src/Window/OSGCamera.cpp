/*
 * Builds the matrices that take world points to the screen from the camera's beacon and its
 * projection. getWorldToScreen calls the virtual matrix methods, so a subclass changes the result
 * by overriding one of them.
 */
#include "OSGCamera.h"

#include "OSGNode.h"

namespace OSG
{

Camera::Camera() = default;

Camera::Camera(const Camera& source) : Inherited(source) {}

Camera::~Camera() = default;

void Camera::getProjectionTranslation(Matrix& result, UInt32, UInt32)
{
    result.setIdentity();
}

Matrix Camera::getBeaconToWorld() const
{
    Node* beacon = getBeacon();
    return beacon != nullptr ? beacon->getToWorld() : Matrix();
}

void Camera::getViewing(Matrix& result, UInt32, UInt32)
{
    // A beacon matrix without an inverse, such as one scaled to zero, gives the identity.
    if(!getBeaconToWorld().inverse(result))
        result.setIdentity();
}

void Camera::getWorldToScreen(Matrix& result, UInt32 width, UInt32 height)
{
    Matrix translation, viewing;
    getProjection(result, width, height);
    getProjectionTranslation(translation, width, height);
    getViewing(viewing, width, height);
    result.mult(translation);
    result.mult(viewing);
}

Vec2u Camera::tileGetFullSize() const
{
    return Vec2u(0, 0);
}

Vec4f Camera::tileGetRegion() const
{
    return Vec4f(0.f, 1.f, 0.f, 1.f);
}

} // namespace OSG
