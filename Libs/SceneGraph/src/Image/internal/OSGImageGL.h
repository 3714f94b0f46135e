// How textures learn that their image changed: every committed change of an image
// counts up its stamp; a texture uploads again when the stamp differs from the one it
// uploaded.
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

class Image;

// 0 for an image never changed.
OSG_SYSTEM_DLLMAPPING UInt32 getImageGLStamp(const Image* image);
OSG_SYSTEM_DLLMAPPING void   imageGLChanged(const Image* image);
OSG_SYSTEM_DLLMAPPING void   imageGLDestroyed(const Image* image);

} // namespace OSG
