// The full-screen quad of the stages' screen passes: the unit square (0, 0)-(1, 1) in
// immediate mode, with texture coordinate 0 equal to the position, drawn under an
// orthographic projection of the unit square.
#pragma once

#include "OSGStagesmithDef.h"

namespace OSG
{

OSG_STAGESMITH_DLLMAPPING void drawUnitQuad();

} // namespace OSG
