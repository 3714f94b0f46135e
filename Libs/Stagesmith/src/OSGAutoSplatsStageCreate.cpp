// Making the splatting stage's data: three frame buffers of rectangle textures, and for
// each camera type the fourteen programs and materials of the passes.
#include "OSGAutoSplatsPassTable.h"
#include "OSGAutoSplatsStage.h"
#include "OSGBlendChunk.h"
#include "OSGBlendSeparateChunk.h"
#include "OSGChunkMaterial.h"
#include "OSGColorMaskChunk.h"
#include "OSGDepthChunk.h"
#include "OSGFrameBufferObject.h"
#include "OSGGBufferTargets.h"
#include "OSGMaterialChunk.h"
#include "OSGRegularFile.h"
#include "OSGShaderProgram.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGStagePartitionSetup.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureObjChunk.h"
#include "OSGThread.h"

namespace OSG
{

using namespace AutoSplatsPasses;

namespace
{

// The first two describe client pixels and go into the creation of the texture; the third sets how
// OpenGL stores it and is applied afterwards.
struct AttachmentFormat
{
    GLenum pixelFormat;
    GLenum type;
    GLenum internalFormat;
};

const AttachmentFormat Float32  = {GL_RGBA, GL_FLOAT, GL_RGBA32F};
// Differs from Float32 in the client type alone; the storage is 32 bits per channel in both.
const AttachmentFormat Half32   = {GL_RGBA, GL_HALF_FLOAT, GL_RGBA32F};
const AttachmentFormat Bytes    = {GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8};
const AttachmentFormat DepthTex = {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT24};

// A 1 x 1 rectangle texture without client memory (its storage lives in OpenGL only),
// as a frame-buffer attachment, of the attachment's internal format.
TextureBufferTransitPtr makeTexture(const AttachmentFormat& format)
{
    // The size is a placeholder that updateStageData replaces with that of the viewport.
    TextureBufferTransitPtr buffer = createGBufferTarget(format.pixelFormat, format.type, 1, 1);
    buffer->getTexture()->setInternalFormat(format.internalFormat);
    return buffer;
}

// The position in the list becomes the attachment number, and the pass table refers to those
// numbers. Inserting a format in the middle would shift the textures of the passes that use later
// ones.
FrameBufferObjectTransitPtr makeFrameBuffer(const std::vector<AttachmentFormat>& colours, bool ownDepth)
{
    FrameBufferObjectTransitPtr fbo = FrameBufferObject::createLocal(FCLocal::All);
    fbo->setSize(1, 1);
    for(UInt32 i = 0; i < colours.size(); ++i)
    {
        TextureBufferRecPtr buffer = makeTexture(colours[i]);
        fbo->setColorAttachment(buffer, i);
    }
    // Without a depth texture of its own the frame buffer is returned with none, and the caller
    // may attach a shared one.
    if(ownDepth)
    {
        TextureBufferRecPtr depth = makeTexture(DepthTex);
        fbo->setDepthAttachment(depth);
    }
    return fbo;
}

// The frame buffers must already be in the data. The returned chunk belongs to the attachment, and
// the result is null when the attachment is not a texture.
TextureObjChunk* attachmentTexture(AutoSplatsStageData* data, const TextureUse& use)
{
    FrameBufferObject*     fbo    = data->getFrameBuffers(use.frameBuffer);
    FrameBufferAttachment* att    = use.attachment == TextureUse::DepthTexture ? fbo->getDepthAttachment()
                                                                               : fbo->getColorAttachments(use.attachment);
    auto*                  buffer = dynamic_cast<TextureBuffer*>(att);
    return buffer != nullptr ? buffer->getTexture() : nullptr;
}

// False with the reason noted in the data when the file cannot be read.
bool readText(const std::string& file, std::string& text, UInt32 cameraType, AutoSplatsStageData* data)
{
    std::string error;
    // The read is limited to MaxSourceBytes. A failure is noted under its camera type, so a file
    // missing from one set does not rule out the other.
    if(RegularFile::read(file, ShaderProgram::MaxSourceBytes, text, error))
        return true;
    data->addUnreadableFile(cameraType, error);
    return false;
}

// The program of one pass for one camera type; files that cannot be read are noted in
// the data and leave their part empty.
SimpleSHLChunkTransitPtr makeProgram(const std::string& folder, UInt32 cameraType, UInt32 pass,
                                     AutoSplatsStageData* data)
{
    SimpleSHLChunkTransitPtr program = SimpleSHLChunk::createLocal(FCLocal::All);
    const PassSetup&         setup   = passSetup(pass);
    // One buffer serves all the parts, which works because its content is used only after a
    // successful read.
    std::string              text;
    const std::string        vertex = partFile(folder, cameraType, pass, VertexPart);
    // A failed read does not end the function, so the later warning can list all the unreadable
    // files together.
    if(readText(vertex, text, cameraType, data))
        program->setVertexProgram(text);
    // The passes without the shared geometry part do not look for its file and so report no error
    // about it.
    if(setup.neighborSplat)
    {
        const std::string geometry = partFile(folder, cameraType, pass, GeometryPart);
        if(readText(geometry, text, cameraType, data))
            program->setGeometryProgram(text);
    }
    const std::string fragment = partFile(folder, cameraType, pass, FragmentPart);
    if(readText(fragment, text, cameraType, data))
        program->setFragmentProgram(text);
    for(const UniformInit& uniform : setup.uniforms)
        program->addUniformVariable(uniform.name, uniform.value);
    return program;
}

// Must not be called with NoBlend, which would end up with the additive chunk; makeMaterial checks
// this first.
StateChunkTransitPtr makeBlend(Blend blend)
{
    if(blend == AlphaOver)
    {
        BlendChunkRecPtr chunk = BlendChunk::createLocal(FCLocal::All);
        chunk->setSrcFactor(GL_SRC_ALPHA);
        chunk->setDestFactor(GL_ONE_MINUS_SRC_ALPHA);
        return StateChunkTransitPtr(chunk);
    }
    BlendSeparateChunkRecPtr chunk = BlendSeparateChunk::createLocal(FCLocal::All);
    chunk->setEquation(GL_FUNC_ADD);
    // Take a stored colour of 0.2 with alpha 0.5 and a new one of 0.3 with alpha 0.4. The colours
    // sum to 0.5 in both modes, while alpha becomes 0.9 with AddAll and stays 0.5 with GL_MAX.
    chunk->setAlphaEquation(blend == AddAll ? GL_FUNC_ADD : GL_MAX);
    chunk->setSrcFactor(GL_ONE);
    chunk->setDestFactor(GL_ONE);
    chunk->setAlphaSrcFactor(GL_ONE);
    chunk->setAlphaDestFactor(GL_ONE);
    return StateChunkTransitPtr(chunk);
}

// The order of calls matters to the caller: the program and the frame buffers have to exist before
// the material that refers to them.
ChunkMaterialTransitPtr makeMaterial(UInt32 pass, SimpleSHLChunk* program, AutoSplatsStageData* data)
{
    const PassSetup&        setup    = passSetup(pass);
    ChunkMaterialTransitPtr material = ChunkMaterial::createLocal(FCLocal::All);

    MaterialChunkRecPtr unlit = MaterialChunk::createLocal(FCLocal::All);
    unlit->setLit(false);
    material->addChunk(unlit, State::AutoSlot);
    if(setup.blend != NoBlend)
    {
        StateChunkRecPtr blend = makeBlend(setup.blend);
        material->addChunk(blend, State::AutoSlot);
    }
    material->addChunk(program, State::AutoSlot);

    DepthChunkRecPtr depth = DepthChunk::create();
    depth->setEnable(setup.depthTest);
    // The table says whether depth is written, the chunk whether it is read-only, hence the
    // negation.
    depth->setReadOnly(!setup.depthWrite);
    depth->setFunc(setup.depthFunc);
    material->addChunk(depth, State::AutoSlot);
    if(setup.redAlphaOnly)
    {
        // Red and alpha still take part in the pass's blending, while green and blue keep what the
        // frame buffer held.
        ColorMaskChunkRecPtr mask = ColorMaskChunk::create();
        mask->setMaskG(false);
        mask->setMaskB(false);
        material->addChunk(mask, State::AutoSlot);
    }
    // The unit serves as the slot, which is what ties the texture to the sampler uniform with the
    // same number. The chunk is the attachment's own, so the materials need no rebuilding when the
    // frame buffers are resized.
    for(const TextureUse& use : setup.textures)
        material->addChunk(attachmentTexture(data, use), static_cast<Int32>(use.unit));
    return material;
}

} // namespace

// The frame buffers come first because makeMaterial fetches its textures from them. Both camera
// sets are made at once, so a change of camera type needs no new stage data.
AutoSplatsStageDataTransitPtr AutoSplatsStage::createStageData()
{
    AutoSplatsStageDataTransitPtr data = AutoSplatsStageData::createLocal(FCLocal::All);
    // One slot per pass and camera type, 2 * 14 = 28, sized beforehand because the entries are put
    // in by index.
    data->editMFShaderPrograms()->resize(2 * PassCount);
    data->editMFMaterials()->resize(2 * PassCount);
    data->editMFFrameBuffers()->resize(3);

    FrameBufferObjectRecPtr fb0 = makeFrameBuffer({Float32, Bytes}, true);
    // Frame buffer 0 is drawn by the projection pass alone, so its two draw buffers can be fixed
    // here.
    fb0->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0);
    fb0->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT1);
    data->editMFFrameBuffers()->replace(0, fb0);

    FrameBufferObjectRecPtr fb1 = makeFrameBuffer({Float32, Half32, Half32, Half32, Float32, Float32, Float32}, false);
    // Sharing the depth texture lets the passes that draw into frame buffer 1 test against the
    // depth of the projected points.
    fb1->setDepthAttachment(fb0->getDepthAttachment());
    data->editMFFrameBuffers()->replace(1, fb1);

    // This one needs separate depth: visibility writes the splats' depth here, and the projected
    // points' depth must survive for the second splat sequence.
    FrameBufferObjectRecPtr fb2 = makeFrameBuffer({Float32, Float32, Bytes, Float32, Float32, Float32}, true);
    data->editMFFrameBuffers()->replace(2, fb2);

    for(UInt32 c = 0; c < 2; ++c)
    {
        for(UInt32 p = 0; p < PassCount; ++p)
        {
            SimpleSHLChunkRecPtr program  = makeProgram(getShaderPath(), c, p, data.get());
            ChunkMaterialRecPtr  material = makeMaterial(p, program, data.get());
            // The compositing program exists only inside its material.
            if(p != Compositing)
                data->editMFShaderPrograms()->replace(c * PassCount + p, program);
            // Stored at the index programsUsable computes; Visibility in the orthographic set is
            // 14 + 8 = 22.
            data->editMFMaterials()->replace(c * PassCount + p, material);
        }
    }

    // Held by the stage rather than by the data, and replaced whenever stage data are made.
    _projectionBackground = makeBlackClear();
    commitChanges();
    return data;
}

} // namespace OSG
