// The fixed-function set-up of a scene light in GL_LIGHT0 + index, placed by its beacon
// under the partition camera's viewing matrix. Lights past the context's limit are left
// out (logged once).
#pragma once

#include "OSGMatrix.h"

namespace OSG
{

class DrawEnv;
class Light;

OSG_SYSTEM_DLLMAPPING void activateLightGL(Light* light, UInt32 index, DrawEnv& env, const Matrix& beaconToWorld);
OSG_SYSTEM_DLLMAPPING void deactivateLightGL(UInt32 index, DrawEnv& env);

} // namespace OSG
