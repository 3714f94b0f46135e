// A light engine that gives a directional or spot light a depth shadow map: when the
// traversal enters it, it renders the subtree below the node being entered from the
// light into the depth texture shadowTexChunk, and keeps the fragment shader
// shadowFragmentProgram up to date. That shader defines
//     float shadowFactor(vec3 eyePosition);
// the share of the light (0 in shadow, 1 lit) that reaches a point given in the eye
// space of the viewport's camera; a light's program that links it in calls it. The map
// has the size of the texture's image (ShadowMapSize square when the engine makes the
// texture itself).
#pragma once

#include "OSGDepthClearBackground.h"
#include "OSGFrameBufferObject.h"
#include "OSGPolygonChunk.h"
#include "OSGShaderProgram.h"
#include "OSGShaderShadowMapEngineBase.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGTextureObjChunk.h"

namespace OSG
{

class Node;

class OSG_SYSTEM_DLLMAPPING ShaderShadowMapEngine : public ShaderShadowMapEngineBase
{
  public:
    typedef ShaderShadowMapEngineBase Inherited;

    static constexpr UInt32 ShadowMapSize = 1024;
    // The unit a shadow map is bound to unless forceTextureUnit names one above 0.
    static constexpr Int32 DefaultTextureUnit = 7;
    // The source of the shader the engine makes when shadowFragmentProgram is empty. Its
    // uniforms: "uShadowMap" (the texture unit) and "uShadowMatrix" (eye space of the
    // viewport's camera to shadow-map coordinates).
    static const Char8* const ShadowFragmentSource;
    // The program that draws the map: depth only.
    static const Char8* const DepthOnlyVertexSource;
    static const Char8* const DepthOnlyFragmentSource;

    // forceTextureUnit when it is above 0, else DefaultTextureUnit.
    Int32 getShadowTextureUnit() const;

    // Renders the shadow map of a directional or spot light (other lights are reported
    // once and get none) and updates the shader's uniforms for the action's camera.
    ActionBase::ResultE runOnEnter(Light* pLight, RenderAction* pAction) override;
    ActionBase::ResultE runOnLeave(Light* pLight, RenderAction* pAction) override;

    // The light's viewing and projection matrices for a scene within `sceneWorld`;
    // false for a light that casts no shadow map.
    static bool calcLightMatrices(Light* light, const BoxVolume& sceneWorld, Matrix& viewing, Matrix& projection);

  protected:
    friend class FieldContainer;
    friend class ShaderShadowMapEngineBase;

    ShaderShadowMapEngine();
    ShaderShadowMapEngine(const ShaderShadowMapEngine& source);
    ~ShaderShadowMapEngine() override;

  private:
    // The shadow texture (made when there is none), the frame-buffer object that renders
    // into it and the shader.
    void prepare();

    FrameBufferObjectRecPtr    _target;
    DepthClearBackgroundRecPtr _clearDepth;
    PolygonChunkRecPtr         _depthOffset;
    SimpleSHLChunkRecPtr       _depthOnly;
};

} // namespace OSG
