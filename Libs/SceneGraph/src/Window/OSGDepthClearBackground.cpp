/*
 * Holds just the construction and destruction of this background; copying goes through the base.
 */
#include "OSGDepthClearBackground.h"

namespace OSG
{

DepthClearBackground::DepthClearBackground() = default;

DepthClearBackground::DepthClearBackground(const DepthClearBackground& source) : Inherited(source) {}

DepthClearBackground::~DepthClearBackground() = default;

} // namespace OSG
