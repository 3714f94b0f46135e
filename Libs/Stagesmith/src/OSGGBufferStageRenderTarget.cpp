/*
 * Turns a target name into kind, format and define by way of describeGBufferTarget, and holds the
 * texture and material the stage assigns later. The kind serves as identity: it decides both
 * validity and equality.
 */
#include "OSGGBufferStageRenderTarget.h"

#include "OSGGBufferTargets.h"

namespace OSG
{

namespace
{
// The kinds must stay unique and below FirstUserDefinedKind, because equality compares nothing
// else.
const std::vector<GBufferStandardTarget>& standardTargets()
{
    static const std::vector<GBufferStandardTarget> targets = {{"VIEW_SPACE_POSITION", 0},
                                                               {"VIEW_SPACE_DEPTH", 1},
                                                               {"VIEW_SPACE_NORMAL", 2},
                                                               {"LOCAL_SPACE_POSITION", 3},
                                                               {"VERTEX_COLOR", 4}};
    return targets;
}

// One past the last standard kind, so that index 0 gives 5 and index 3 gives 8 without meeting a
// standard target.
const Int32 FirstUserDefinedKind = 5;
} // namespace

GBufferStageRenderTarget::GBufferStageRenderTarget() = default;

GBufferStageRenderTarget::GBufferStageRenderTarget(const GBufferStageRenderTarget& source) : Inherited(source) {}

GBufferStageRenderTarget::~GBufferStageRenderTarget() = default;

GBufferStageRenderTargetTransitPtr GBufferStageRenderTarget::create(const std::string& name, const std::string& format,
                                                                    Int32 index)
{
    GBufferStageRenderTargetTransitPtr target = Inherited::create();
    const GBufferTargetDescription     d =
        describeGBufferTarget(standardTargets(), FirstUserDefinedKind, name, format, index);
    // An unknown name leaves the fields at their defaults; callers have to ask isValid, since the
    // returned pointer is not null.
    if(d.isValid())
    {
        target->setRenderTargetType(d.kind);
        target->setPixelformat(d.internalFormat);
        target->setDefine(d.define);
    }
    return target;
}

void GBufferStageRenderTarget::setTexture(TextureObjChunk* texture)
{
    if(_texture != texture)
        _texture = texture;
}

void GBufferStageRenderTarget::setChunkMaterial(ChunkMaterial* material)
{
    if(_chunkMaterial != material)
        _chunkMaterial = material;
}

bool GBufferStageRenderTarget::isValid() const
{
    return getRenderTargetType() >= 0;
}

bool GBufferStageRenderTarget::operator==(const GBufferStageRenderTarget& other) const
{
    // Two user targets with the same index are equal even when their formats differ.
    return getRenderTargetType() == other.getRenderTargetType();
}

} // namespace OSG
