/*
 * Turns a surface's corners and a head position into an off-axis view. calcSetup builds the
 * surface's frame and places the eye in it; the projection, its translation and the viewing matrix
 * call it afresh and use the inherited result when it fails. Nothing is cached, so the three match
 * as long as the fields and nodes stay unchanged between the calls.
 */
#include "OSGProjectionCameraDecorator.h"

#include "OSGMatrixUtility.h"
#include "OSGNode.h"

namespace OSG
{

ProjectionCameraDecorator::ProjectionCameraDecorator() = default;

ProjectionCameraDecorator::ProjectionCameraDecorator(const ProjectionCameraDecorator& source) : Inherited(source) {}

ProjectionCameraDecorator::~ProjectionCameraDecorator() = default;

bool ProjectionCameraDecorator::calcSetup(Setup& setup) const
{
    const MFPnt3f& surface = *getMFSurface();
    if(surface.size() < 4)
        return false;
    Vec3f        x      = surface[1] - surface[0];
    Vec3f        y      = surface[3] - surface[0];
    const Real32 width  = x.length();
    const Real32 height = y.length();
    if(!(width > 0.f) || !(height > 0.f))
        return false;
    x.normalize();
    y.normalize();
    Vec3f z = x.cross(y);
    // Both edges have unit length here, so this length is the sine of the angle between them;
    // nearly parallel edges span no plane.
    if(!(z.length() > 1e-6f))
        return false;
    z.normalize();
    // Makes the frame orthonormal even for skewed corners; height keeps the length of the original
    // edge.
    y = z.cross(x);

    // Beacon frame -> world, and the surface frame within the beacon's.
    Camera* decoratee     = getDecoratee();
    Node*   beacon        = decoratee != nullptr ? decoratee->getBeacon() : nullptr;
    Matrix  beaconToWorld = beacon != nullptr ? beacon->getToWorld() : Matrix();
    Matrix  surfaceToBeacon(Vec4f(x[0], x[1], x[2], 0.f), Vec4f(y[0], y[1], y[2], 0.f), Vec4f(z[0], z[1], z[2], 0.f),
                            Vec4f(surface[0][0], surface[0][1], surface[0][2], 1.f));
    setup.surfaceToWorld = beaconToWorld;
    setup.surfaceToWorld.mult(surfaceToBeacon);

    // The eye: the user's head moved along its own x axis, into the surface frame.
    Node*  user        = getUser();
    // Without a user the eye sits at the beacon's origin, still moved by half the separation.
    Matrix userToWorld = user != nullptr ? user->getToWorld() : beaconToWorld;
    Pnt3f  eyeWorld    = userToWorld.mult(Pnt3f((getLeftEye() ? -0.5f : 0.5f) * getEyeSeparation(), 0.f, 0.f));
    Matrix worldToSurface;
    if(!setup.surfaceToWorld.inverse(worldToSurface))
        return false;
    setup.eye    = worldToSurface.mult(eyeWorld);
    setup.width  = width;
    setup.height = height;
    // getProjection divides by this distance, so it must be positive.
    return setup.eye[2] > 0.f;
}

void ProjectionCameraDecorator::getProjection(Matrix& result, UInt32 width, UInt32 height)
{
    Setup setup;
    if(!calcSetup(setup))
    {
        Inherited::getProjection(result, width, height);
        return;
    }
    // Similar triangles bring the surface's edges to the near plane: with near 0.1 and the eye 2
    // in front, scale is 0.05, so a surface 4 wide with the eye at x = 1 gives left -0.05 and
    // right 0.15.
    const Real32 scale = getNear() / setup.eye[2];
    MatrixFrustum(result, -setup.eye[0] * scale, (setup.width - setup.eye[0]) * scale, -setup.eye[1] * scale,
                  (setup.height - setup.eye[1]) * scale, getNear(), getFar());
}

void ProjectionCameraDecorator::getProjectionTranslation(Matrix& result, UInt32 width, UInt32 height)
{
    Setup setup;
    // On success getViewing already holds the eye's offset, so a translation here would apply it
    // twice.
    if(!calcSetup(setup))
        Inherited::getProjectionTranslation(result, width, height);
    else
        result.setIdentity();
}

void ProjectionCameraDecorator::getViewing(Matrix& result, UInt32 width, UInt32 height)
{
    Setup setup;
    if(!calcSetup(setup))
    {
        Inherited::getViewing(result, width, height);
        return;
    }
    // The eye looks along the surface's -z, with the surface's x and y as its axes.
    Matrix eyeToWorld = setup.surfaceToWorld;
    Matrix eyeInSurface;
    eyeInSurface.setTranslate(setup.eye[0], setup.eye[1], setup.eye[2]);
    eyeToWorld.mult(eyeInSurface);
    if(!eyeToWorld.inverse(result))
        result.setIdentity();
}

} // namespace OSG
