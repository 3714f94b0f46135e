#include "OSGShaderShadowMapEngine.h"

namespace OSG
{

ShaderShadowMapEngine::ShaderShadowMapEngine() = default;

ShaderShadowMapEngine::ShaderShadowMapEngine(const ShaderShadowMapEngine& source) : Inherited(source) {}

ShaderShadowMapEngine::~ShaderShadowMapEngine() = default;

void ShaderShadowMapEngine::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void ShaderShadowMapEngine::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
