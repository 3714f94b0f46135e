// A shadow-map light engine as data: the shadow texture, the texture unit it is forced
// to, and the fragment shader that reads it. Rendering the map is the renderer's.
#pragma once

#include "OSGShaderProgram.h"
#include "OSGShaderShadowMapEngineBase.h"
#include "OSGTextureObjChunk.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ShaderShadowMapEngine : public ShaderShadowMapEngineBase
{
  public:
    typedef ShaderShadowMapEngineBase Inherited;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class ShaderShadowMapEngineBase;

    ShaderShadowMapEngine();
    ShaderShadowMapEngine(const ShaderShadowMapEngine& source);
    ~ShaderShadowMapEngine() override;
};

} // namespace OSG
