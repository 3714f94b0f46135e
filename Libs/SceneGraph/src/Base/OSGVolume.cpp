/*
 * Merges one volume into another through its two bounding corners.
 */
#include "OSGVolume.h"

namespace OSG
{

Volume::~Volume() = default;

void Volume::extendBy(const Volume& volume)
{
    // Its bounds collapse to the origin, which would otherwise be enclosed.
    if(volume.isEmpty())
        return;
    Pnt3f min, max;
    volume.getBounds(min, max);
    extendBy(min);
    extendBy(max);
}

} // namespace OSG
