/*
 * Plain construction, copying and destruction of a background; copying relies wholly on the base.
 */
#include "OSGSolidBackground.h"

namespace OSG
{

SolidBackground::SolidBackground() = default;

SolidBackground::SolidBackground(const SolidBackground& source) : Inherited(source) {}

SolidBackground::~SolidBackground() = default;

} // namespace OSG
