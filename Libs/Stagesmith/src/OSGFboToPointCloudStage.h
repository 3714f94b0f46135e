// A stage that turns what a viewport shows into a point cloud: it renders its children
// normally and, in the same frame, draws one full-viewport pass that turns the view-depth
// texture and the colour texture of its fields into a world position and a colour per
// pixel, into a frame buffer of two float attachments read back into main memory.
#pragma once

#include "OSGAction.h"
#include "OSGChunkMaterial.h"
#include "OSGFboToPointCloudStageBase.h"
#include "OSGFrameBufferObject.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGStagesmithDef.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureObjChunk.h"

namespace OSG
{

class Background;
class Camera;
class DrawEnv;
class RenderAction;
class RenderPartition;
class Viewarea;
class Window;

class OSG_STAGESMITH_DLLMAPPING FboToPointCloudStage : public FboToPointCloudStageBase
{
  public:
    typedef FboToPointCloudStageBase Inherited;

    // The read-back of the last frame whose read-back pass ran: three floats per pixel
    // (x, y, z world positions; red, green, blue colours), bottom row first. Pixels that
    // show nothing (view depth 1 or more) hold NaN positions. Null, and 0 pixels, before
    // the first read-back; valid until the next resize.
    const Real32* getWorldPositions() const;
    const Real32* getColors() const;
    Int32         getNumPixels() const;

    Action::ResultE renderEnter(Action* action);
    Action::ResultE renderLeave(Action* action);

  protected:
    friend class FieldContainer;
    friend class FboToPointCloudStageBase;

    FboToPointCloudStage();
    FboToPointCloudStage(const FboToPointCloudStage& source);
    ~FboToPointCloudStage() override;

    void initStageData();
    void updateStageData(RenderPartition* partition);
    void scheduleTransformReadBackPass(RenderAction* action);
    void scheduleDefaultForward(RenderAction* action);
    void setupPartition(RenderPartition* partition, Window* window, Viewarea* viewarea, FrameBufferObject* target,
                        Camera* camera, Background* background);
    Action::ResultE transformReadBack(DrawEnv* drawEnv);

    // A float texture of width x height as a frame-buffer attachment (read back into its
    // image when `readBack`).
    static TextureBufferTransitPtr createRenderTarget(int width, int height, UInt32 pixelFormat, UInt32 type,
                                                      bool readBack);

  private:
    // Puts `texture` into the material at texture unit `unit` in place of `bound`.
    void          bindInput(TextureObjChunkRecPtr& bound, TextureObjChunk* texture, Int32 unit);
    const Real32* readBackData(const TextureBuffer* buffer) const;

    FrameBufferObjectRecPtr m_fbo;
    TextureBufferRecPtr     m_positionsBuffer;
    TextureBufferRecPtr     m_colorsBuffer;
    SimpleSHLChunkRecPtr    m_shader;
    ChunkMaterialRecPtr     m_material;
    TextureObjChunkRecPtr   m_boundDepthTexture;
    TextureObjChunkRecPtr   m_boundColorTexture;
    UInt32                  m_width        = 0;
    UInt32                  m_height       = 0;
    bool                    m_readBackDone = false;
};

} // namespace OSG
