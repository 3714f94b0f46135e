// All concrete geometry property types.
#pragma once

#include "OSGGeoColor3fProperty.h"
#include "OSGGeoColor4fProperty.h"
#include "OSGGeoPnt3fProperty.h"
#include "OSGGeoUInt16Property.h"
#include "OSGGeoUInt32Property.h"
#include "OSGGeoUInt8Property.h"
#include "OSGGeoVec2fProperty.h"
#include "OSGGeoVec3fProperty.h"
#include "OSGGeoVec4fProperty.h"
