/*
 * Extends the given volume by the box's two opposite corners; each field edit also invalidates the
 * node's volume.
 */
#include "OSGVolumeTestCore.h"

#include "OSGVolume.h"

namespace OSG
{

void VolumeTestCore::adjustVolume(Volume& volume)
{
    volume.extendBy(getMin());
    volume.extendBy(getMax());
}

void VolumeTestCore::onFieldsEdited(ConstFieldMaskArg whichField)
{
    Inherited::onFieldsEdited(whichField);
    invalidateVolume();
}

} // namespace OSG
