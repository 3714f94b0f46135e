// Builders of projection and camera-pose matrices. Each returns false and sets the
// identity for degenerate parameters (they log nothing: cameras call them every frame).
#pragma once

#include "OSGMatrix.h"

namespace OSG
{

// As glOrtho: maps the box [l, r] x [b, t] x [-n, -f] onto the unit cube.
OSG_BASE_DLLMAPPING bool MatrixOrthogonal(Matrix& result, Real32 left, Real32 right, Real32 bottom, Real32 top,
                                          Real32 rNear, Real32 rFar);

// As glFrustum; needs 0 < near, near != far and a non-empty window.
OSG_BASE_DLLMAPPING bool MatrixFrustum(Matrix& result, Real32 left, Real32 right, Real32 bottom, Real32 top,
                                       Real32 rNear, Real32 rFar);

// As gluPerspective: `fovy` is the full vertical field of view in radians (0 < fovy < Pi),
// aspect = width / height.
OSG_BASE_DLLMAPPING bool MatrixPerspective(Matrix& result, Real32 fovy, Real32 aspect, Real32 rNear, Real32 rFar);

// The pose (camera-to-world) matrix of a camera at `from` looking at `at`: columns x
// (right), y (up), z (from - at, the camera looks along -z) and the translation `from`.
// The viewing matrix is its inverse. Fails when from == at or up is parallel to the view.
OSG_BASE_DLLMAPPING bool MatrixLookAt(Matrix& result, const Pnt3f& from, const Pnt3f& at, const Vec3f& up);

} // namespace OSG
