// Drawing of geometry: the properties go into one buffer object per geometry and
// context (multi-indexed geometry is de-indexed on the way), the index into another,
// and each primitive is drawn from them through the legacy vertex arrays (gl_Vertex,
// gl_Normal, gl_Color, gl_SecondaryColor, gl_MultiTexCoord0-7; slots 1, 5, 6 and 7 as
// generic attributes of the same numbers).
#pragma once

#include "OSGAction.h"

#include <functional>

namespace OSG
{

class DrawEnv;
class Geometry;

// Draws `geo` with the state already active and OpenGL's model-view matrix in force (for
// positions drawn relative to a drawing origin, shifted for the draw from the draw env's
// viewing and object matrices); counts it into the draw env's action's statistics.
OSG_SYSTEM_DLLMAPPING Action::ResultE drawGeometry(Geometry* geo, DrawEnv* env);
// The same as a functor for a partition: the geometry's GL data is found once, when
// the functor is made, not at every draw; it loads the draw env's model-view matrix itself
// (DrawEnv::loadModelView), shifted by the drawing origin where the geometry has one.
OSG_SYSTEM_DLLMAPPING std::function<Action::ResultE(DrawEnv*)> makeGeometryDrawFunctor(Geometry* geo);

// Told by the geometry: its data changed (the buffers are rebuilt at the next draw), or
// it goes away (the buffers are deleted at every context's next frame).
OSG_SYSTEM_DLLMAPPING void geometryGLChanged(const Geometry* geo);
OSG_SYSTEM_DLLMAPPING void geometryGLDestroyed(const Geometry* geo);
// Told by a holder of the geometry that keeps it out of every drawn scene for now: the
// buffers are deleted at every context's next frame, and a later draw makes them anew.
OSG_SYSTEM_DLLMAPPING void geometryGLReleased(const Geometry* geo);
// The bytes of the geometry's buffers, summed over the contexts that hold them now.
OSG_SYSTEM_DLLMAPPING SizeT getGeometryGLBytes(const Geometry* geo);

} // namespace OSG
