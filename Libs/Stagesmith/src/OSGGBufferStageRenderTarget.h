// One render target of the G-buffer stage: which quantity it holds (a standard kind or a
// numbered user-defined slot), the internal format of its texture and the name of the
// preprocessor symbol through which the G-buffer program learns its attachment index. At
// run time it also carries the texture the stage renders into and the material that
// shows that texture in a presentation tile.
#pragma once

#include "OSGChunkMaterial.h"
#include "OSGGBufferStageRenderTargetBase.h"
#include "OSGStagesmithDef.h"
#include "OSGTextureObjChunk.h"

#include <string>

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING GBufferStageRenderTarget : public GBufferStageRenderTargetBase
{
  public:
    typedef GBufferStageRenderTargetBase Inherited;

    using Inherited::create;

    // A target named "VIEW_SPACE_POSITION" (kind 0), "VIEW_SPACE_DEPTH" (1),
    // "VIEW_SPACE_NORMAL" (2), "LOCAL_SPACE_POSITION" (3) or "VERTEX_COLOR" (4), each with
    // four 32-bit float channels and the define name + "_SLOT"; or "USER_DEFINED": kind
    // 5 + `index`, the GL format named by `format` (such as "GL_RGBA16F") and the define
    // "USER_DEFINED_<index>_SLOT ". Any other name, and a negative index, give a target
    // that is not valid (kind -1, format all bits set, no define).
    static GBufferStageRenderTargetTransitPtr create(const std::string& name, const std::string& format, Int32 index);

    TextureObjChunk* getTexture() const { return _texture; }
    void             setTexture(TextureObjChunk* texture);
    ChunkMaterial*   getChunkMaterial() const { return _chunkMaterial; }
    void             setChunkMaterial(ChunkMaterial* material);

    // A kind was given (0 or more).
    bool isValid() const;
    // The same kind; format, define and read-back wish are not compared.
    bool operator==(const GBufferStageRenderTarget& other) const;

  protected:
    friend class FieldContainer;
    friend class GBufferStageRenderTargetBase;

    GBufferStageRenderTarget();
    // A copy has the fields of its source but neither texture nor material.
    GBufferStageRenderTarget(const GBufferStageRenderTarget& source);
    ~GBufferStageRenderTarget() override;

  private:
    // Declared in this order so that the material goes before the texture it shows.
    TextureObjChunkUnrecPtr _texture;
    ChunkMaterialUnrecPtr   _chunkMaterial;
};

} // namespace OSG
