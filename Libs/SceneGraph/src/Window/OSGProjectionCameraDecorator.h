// One eye of a tracked user in front of a projection surface (a wall or screen): the
// surface's four corners (bottom left, bottom right, top right, top left) are given in
// the frame of the decoratee's beacon; the eye is the user node's position, moved half
// the eye separation along the user's x axis. The view looks perpendicularly at the
// surface, and the frustum passes through its corners. The decorator's own near and
// far planes are used. Without a usable surface (fewer than four corners, zero edges,
// the eye on or behind it) the decoratee's matrices are used.
#pragma once

#include "OSGCameraDecorator.h"
#include "OSGProjectionCameraDecoratorBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ProjectionCameraDecorator : public ProjectionCameraDecoratorBase
{
  public:
    typedef ProjectionCameraDecoratorBase Inherited;

    void getProjection(Matrix& result, UInt32 width, UInt32 height) override;
    void getProjectionTranslation(Matrix& result, UInt32 width, UInt32 height) override;
    void getViewing(Matrix& result, UInt32 width, UInt32 height) override;

  protected:
    friend class FieldContainer;
    friend class ProjectionCameraDecoratorBase;

    ProjectionCameraDecorator();
    ProjectionCameraDecorator(const ProjectionCameraDecorator& source);
    ~ProjectionCameraDecorator() override;

  private:
    struct Setup
    {
        Matrix surfaceToWorld; // the surface's frame: x and y along its edges, z to the viewer
        Pnt3f  eye;            // the eye in that frame
        Real32 width, height;  // the surface's size
    };
    bool calcSetup(Setup& setup) const;
};

} // namespace OSG
