/*
 * Out-of-line constructors and destructor of the shadow settings; copying forwards to the base.
 */
#include "OSGShadowStage.h"

namespace OSG
{

ShadowStage::ShadowStage() = default;

ShadowStage::ShadowStage(const ShadowStage& source) : Inherited(source) {}

ShadowStage::~ShadowStage() = default;

} // namespace OSG
