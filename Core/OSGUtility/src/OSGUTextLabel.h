#pragma once
// A text label: a square plane that shows a rendered text.

#include "OSGNode.h"

#include <string>

namespace OSGU {

struct TextLabelParams
{
    OSG::Real32 planeSize = 1.f;    // edge length of the square
    std::string text;               // UTF-8
    OSG::Real32 transparency = 0.f; // 0 is opaque
};

// A transform node (turned by pi about x when `flipped`, so the label faces -z) above a material
// group holding a square plane in the xy plane, centred at the origin and facing +z. The group's
// two-pass material draws the plane with a copy of the default material and then, for a non-empty
// text, the text's image (white text, font "Frutiger" or the closest the system has, 32 pixels)
// stretched over the plane; back faces are culled. Without a usable font the text pass has no
// image. Null, logged, for a plane size that is not positive.
OSG::NodeTransitPtr makeTextLabelPlane(const TextLabelParams& params, bool flipped);

} // namespace OSGU
