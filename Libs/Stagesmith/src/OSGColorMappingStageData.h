// What a colour-mapping stage builds for one viewport: the G-buffer and scene frame
// buffers with their textures, and the materials and programs of the two screen passes.
// The fields hold what scene files and other code see; the members below hold the rest,
// so that every viewport draws with its own objects.
#pragma once

#include "OSGBlendChunk.h"
#include "OSGColorMappingStageDataBase.h"
#include "OSGFrameBufferObject.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGStagesmithDef.h"
#include "OSGTextureBuffer.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING ColorMappingStageData : public ColorMappingStageDataBase
{
  public:
    typedef ColorMappingStageDataBase Inherited;

    // The target of the viewport's colour-mapping pass, whose colour attachment holds
    // the coloured image.
    FrameBufferObject* getSceneTarget() const { return _sceneTarget; }
    TextureBuffer*     getSceneBuffer() const { return _sceneBuffer; }
    TextureBuffer*     getPositionsBuffer() const { return _positionsBuffer; }
    TextureBuffer*     getNormalsBuffer() const { return _normalsBuffer; }
    TextureBuffer*     getAttributeBuffer() const { return _attributeBuffer; }
    // The program of the colour-mapping pass (in colorMappingMaterial) and of the final
    // pass (in sceneComposeMaterial), and the blend chunk both materials share.
    SimpleSHLChunk* getColorMappingProgram() const { return _colorMappingProgram; }
    SimpleSHLChunk* getComposeProgram() const { return _composeProgram; }
    BlendChunk*     getBlendChunk() const { return _blendChunk; }

  protected:
    friend class FieldContainer;
    friend class ColorMappingStageDataBase;
    friend class ColorMappingStage; // builds and keeps the members

    ColorMappingStageData();
    // A copy shares the fields' objects (as the base does) but none of the members.
    ColorMappingStageData(const ColorMappingStageData& source);
    ~ColorMappingStageData() override;

  private:
    FrameBufferObjectRecPtr _sceneTarget;
    TextureBufferRecPtr     _sceneBuffer;
    TextureBufferRecPtr     _positionsBuffer;
    TextureBufferRecPtr     _normalsBuffer;
    TextureBufferRecPtr     _attributeBuffer;
    SimpleSHLChunkRecPtr    _colorMappingProgram;
    SimpleSHLChunkRecPtr    _composeProgram;
    BlendChunkRecPtr        _blendChunk;
};

} // namespace OSG
