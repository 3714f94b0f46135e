/*
 * Shades a subtree deferred: its objects are drawn once into a G-buffer, then one quad per pass
 * adds up the ambient and light contributions from the G-buffer's textures. On a render traversal
 * renderEnter finds or makes the viewport's data, brings it up to date and schedules the G-buffer
 * partition ahead of the shading partition. Field changes are handed to the data of each living
 * viewport, so each catches up at its own next update. _changeCache and _sizeChanged are valid
 * within one update, while _passesLeftOut and _passesDrawn link the callbacks that run when the
 * shading partition is drawn.
 */
#include "OSGDeferredMappingStage.h"

#include "OSGBlendChunk.h"
#include "OSGCamera.h"
#include "OSGDirectionalLight.h"
#include "OSGDMLightChunk.h"
#include "OSGDrawEnv.h"
#include "OSGFrameBufferObject.h"
#include "OSGGBufferTargets.h"
#include "OSGGLDefineMapper.h"
#include "OSGImage.h"
#include "OSGLog.h"
#include "OSGMatrixUtility.h"
#include "OSGPointLight.h"
#include "OSGRenderAction.h"
#include "OSGRenderBuffer.h"
#include "OSGShaderShadowMapEngine.h"
#include "OSGSolidBackground.h"
#include "OSGSpotLight.h"
#include "OSGStagePartitionSetup.h"
#include "OSGStagePassPrograms.h"
#include "OSGState.h"
#include "OSGSystemState.h"
#include "OSGThread.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace OSG
{

namespace
{
// Fields that shape the G-buffer's targets, and those that shape the shading passes.
const BitVector TargetFieldsMask =
    DeferredMappingStage::PixelFormatsFieldMask | DeferredMappingStage::PixelTypesFieldMask;
// The target fields belong here as well because the shading states hold the G-buffer's textures:
// new targets with old states would leave the passes reading the textures that were replaced.
const BitVector ShadingFieldsMask = TargetFieldsMask | DeferredMappingStage::AmbientProgramFieldMask |
                                    DeferredMappingStage::LightProgramsFieldMask |
                                    DeferredMappingStage::LightsFieldMask;

// Compares exact types, so a light class derived from one of the three counts as unknown. The
// light must not be null.
bool isLightTypeKnown(const Light* light)
{
    const FieldContainerType* type = &light->getType();
    return type == &DirectionalLight::getClassType() || type == &PointLight::getClassType() ||
           type == &SpotLight::getClassType();
}

// Looks at entry 0 alone, the same entry setViewportOffset writes its uniform to.
bool hasFragmentShader(const ShaderProgramChunk* program)
{
    return program != nullptr && program->getMFFragmentShader()->size() > 0 && program->getFragmentShader(0) != nullptr;
}

// Entry `index` of a pointer field of the stage data, made (locally) when it is empty;
// `edit` gives the field for editing, which records the change.
template <class ContainerT, class FieldT, class EditT>
ContainerT* entryOrNew(const FieldT* field, EditT edit, UInt32 index)
{
    // The index must lie within the field, so callers resize it first. The field is opened for
    // editing only when an entry is made, so a frame that finds the entry filled records no
    // change. The returned pointer is owned by the field.
    if((*field)[index] == nullptr)
    {
        RefCountPtr<ContainerT, UnrecordedRefCountPolicy> created = ContainerT::createLocal();
        edit()->replace(index, created);
    }
    return (*field)[index];
}

// Sets "vpOffset" on the program's first fragment shader unless it holds that value.
void setViewportOffset(ShaderProgramChunk* program, const Vec2f& offset)
{
    // This runs for each pass in each frame, so an unchanged offset must not touch the shader. The
    // type is tested before the reals are read, because a variable of that name could hold another
    // type.
    if(!hasFragmentShader(program))
        return;
    ShaderProgram*                shader    = program->getFragmentShader(0);
    const ShaderProgramVariables* variables = shader->getVariables();
    const ShaderVariable*         current = variables != nullptr ? variables->getUniformVariable("vpOffset") : nullptr;
    if(current != nullptr && current->getType() == ShaderVariable::TypeVec2f && current->getReals()[0] == offset[0] &&
       current->getReals()[1] == offset[1])
        return;
    shader->addUniformVariable("vpOffset", ShaderVariable(offset));
}
} // namespace

DeferredMappingStage::DeferredMappingStage() = default;

DeferredMappingStage::DeferredMappingStage(const DeferredMappingStage& source) : Inherited(source) {}

DeferredMappingStage::~DeferredMappingStage() = default;

// Both the G-buffer pass and the matrices that place the lights take their camera from here; with
// different cameras the lights would not match the positions in the G-buffer.
Camera* DeferredMappingStage::passCamera(RenderAction* action) const
{
    return getCamera() != nullptr ? getCamera() : action->getCamera();
}

// ---- traversal

Action::ResultE DeferredMappingStage::renderEnter(Action* action)
{
    // Any other kind of action walks the children as it would those of a plain group.
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;
    RenderPartition*   parent = ra->getActivePartition();
    FrameBufferObject* target = stageRenderTarget(this, parent);

    DeferredMappingStageData* data = getData<DeferredMappingStageData>(ra);
    if(data == nullptr)
    {
        // The action's data slot has to keep the new data alive, since `created` ends with this
        // block and _stageData holds only weak pointers, which serve to pass field changes on.
        DeferredMappingStageDataUnrecPtr created = createStageData();
        setData(created, getDataSlotId(), ra);
        data = created;
        _stageData.push_back(DeferredMappingStageDataWeakPtr(data));
    }
    // The update comes before the check for refused programs because passPrograms reads the
    // program chunks and states that the update fills. If one was refused, Continue lets the
    // children be drawn in the ordinary way.
    updateStageData(data, target, parent);
    if(passProgramRefused(this, ra, passPrograms(data)))
        return Action::Continue;

    // The G-buffer must be scheduled first: the shading passes read its textures, and scheduling
    // it also puts the shadow shaders and textures into the states that the shading partition
    // takes up.
    beginPartitionGroup(ra);
    scheduleGBufferPass(ra);
    scheduleShadingPass(ra);
    endPartitionGroup(ra);
    commitChanges();
    // The children were already traversed inside the G-buffer partition, so going on into them
    // would draw them a second time.
    return Action::Skip;
}

Action::ResultE DeferredMappingStage::renderLeave(Action*)
{
    return Action::Continue;
}

// ---- stage data

DeferredMappingStageDataTransitPtr DeferredMappingStage::createStageData()
{
    // Makes only the parts that do not depend on size, formats or lights. The colour attachments,
    // light chunks, programs and states are added by updateStageData, which has to run before the
    // data is used.
    DeferredMappingStageDataTransitPtr data   = DeferredMappingStageData::createLocal();
    FrameBufferObjectUnrecPtr          buffer = FrameBufferObject::createLocal();
    RenderBufferUnrecPtr               depth  = RenderBuffer::createLocal();
    SolidBackgroundUnrecPtr            black  = SolidBackground::createLocal();
    BlendChunkUnrecPtr                 blend  = BlendChunk::createLocal();
    depth->setInternalFormat(GL_DEPTH_COMPONENT24);
    buffer->setDepthAttachment(depth);
    black->setColor(Color3f(0.f, 0.f, 0.f));
    // Every channel of an empty G-buffer pixel reads 0, so programs tell it apart.
    black->setAlpha(0.f);
    // One and one make the light passes add to what is there: an ambient value of 0.1 followed by
    // lights of 0.3 and 0.4 gives 0.8.
    blend->setSrcFactor(GL_ONE);
    blend->setDestFactor(GL_ONE);
    data->setGBufferTarget(buffer);
    data->setGBufferBackground(black);
    data->setBlendChunk(blend);
    return data;
}

// The steps build on each other: size, then targets, then light and pass lists, then programs,
// light chunks and states. A step that replaces something sets further bits in _changeCache, so
// that the steps after it rebuild whatever refers to the replaced objects.
void DeferredMappingStage::updateStageData(DeferredMappingStageData* data, FrameBufferObject* target,
                                           RenderPartition* parentPartition)
{
    // What changed since this viewport's data was last brought up to date (all of it for
    // new data).
    _changeCache = data->takeStageChanges();

    Int32       width = 1, height = 1;
    const Vec2f offset = gBufferOrigin(parentPartition);
    if(target != nullptr)
    {
        width  = target->getWidth();
        height = target->getHeight();
    }
    else if(parentPartition != nullptr)
    {
        width  = parentPartition->getViewportWidth();
        height = parentPartition->getViewportHeight();
    }
    // A viewport of no extent still gets a 1 x 1 buffer, because a frame buffer needs at least one
    // pixel in each direction.
    width  = std::max(width, 1);
    height = std::max(height, 1);

    FrameBufferObject* gBuffer = data->getGBufferTarget();
    _sizeChanged =
        (_changeCache & RenderTargetFieldMask) != 0 || gBuffer->getWidth() != width || gBuffer->getHeight() != height;
    if(_sizeChanged)
        gBuffer->setSize(static_cast<UInt16>(width), static_cast<UInt16>(height));

    // The G-buffer's targets.
    const UInt32 formats = static_cast<UInt32>(getMFPixelFormats()->size());
    const UInt32 types   = static_cast<UInt32>(getMFPixelTypes()->size());
    // A target needs both a format and a type. Four formats with three types give three targets,
    // and a context limit of two cuts that to two; a limit of 0 cuts nothing.
    const UInt32 both    = std::min(formats, types);
    Window*      window  = parentPartition != nullptr ? parentPartition->getWindow() : nullptr;
    const UInt32 limit   = maxGBufferTargets(window);
    const UInt32 targets = limit != 0 ? std::min(both, limit) : both;
    if((_changeCache & TargetFieldsMask) != 0 || gBuffer->getMFColorAttachments()->size() != targets)
    {
        if(formats != types)
            SWARNING << "DeferredMappingStage::updateStageData: "
                     << "Number of PixelFormats and PixelTypes inconsistent." << std::endl;
        if(targets < both)
            SWARNING << "DeferredMappingStage::updateStageData: the context writes at most " << targets
                     << " render targets at once; the others are left out." << std::endl;
        // Clearing before resizing empties the entries that would otherwise survive, so the loop
        // below makes a new buffer for each target instead of keeping one with the old format.
        gBuffer->editMFColorAttachments()->clear();
        gBuffer->editMFColorAttachments()->resize(targets);
        gBuffer->editMFDrawBuffers()->clear();
        gBuffer->editMFDrawBuffers()->resize(targets, 0);
        _changeCache |= TargetFieldsMask; // the states hold the targets' textures
    }
    for(UInt32 i = 0; i < targets; ++i)
    {
        // A buffer that is still there keeps its texture object, so states that refer to it stay
        // valid when just the size changes.
        if(TextureBuffer* buffer = dynamic_cast<TextureBuffer*>(gBuffer->getColorAttachments(i)))
        {
            updateGBuffer(buffer, i, width, height);
            continue;
        }
        // Draw buffer i writes attachment i, and the shading states bind that attachment's texture
        // at unit i, so the order of the format fields runs through to the shading programs.
        TextureBufferUnrecPtr created = createGBuffer(i, width, height);
        gBuffer->setColorAttachment(created, i);
        (*gBuffer->editMFDrawBuffers())[i] = GL_COLOR_ATTACHMENT0 + i;
    }

    // One light chunk per light, one state and program per shading pass.
    const UInt32 lights = static_cast<UInt32>(getMFLights()->size());
    // Pass 0 is the ambient pass and pass i belongs to light i - 1. Three lights give three light
    // chunks but four states and four programs, with light 2 in pass 3. Setting the lights bit
    // makes the block below fill the resized lists even if no field changed.
    if((_changeCache & LightsFieldMask) != 0 || data->getMFLightChunks()->size() != lights ||
       data->getMFShadingStates()->size() != lights + 1 || data->getMFShadingProgramChunks()->size() != lights + 1)
    {
        data->editMFLightChunks()->resize(lights);
        data->editMFShadingStates()->resize(lights + 1);
        data->editMFShadingProgramChunks()->resize(lights + 1);
        _changeCache |= LightsFieldMask;
    }

    if((_changeCache & ShadingFieldsMask) != 0)
    {
        // Programs: the ambient program for pass 0, one light program for every light
        // pass or one per light.
        const UInt32 programs = static_cast<UInt32>(getMFLightPrograms()->size());
        for(UInt32 i = 0; i <= lights; ++i)
        {
            ShaderProgramChunk* chunk = entryOrNew<ShaderProgramChunk>(
                data->getMFShadingProgramChunks(), [data] { return data->editMFShadingProgramChunks(); }, i);
            // The chunk object stays and only its shaders go, so states and data can share it
            // across updates. This also drops a shadow shader added in an earlier frame;
            // scheduleGBufferPass adds it again.
            chunk->clearVertexShaders();
            chunk->clearGeometryShaders();
            chunk->clearFragmentShaders();

            ShaderProgramChunk* source = nullptr;
            // With three lights, a single light program serves all three light passes, and three
            // programs are dealt out so that pass 2 takes program 1. Two programs match neither
            // case, so the light passes stay without shaders and isPassUsable turns them down.
            if(i == 0 && getAmbientProgram() != nullptr)
                source = getAmbientProgram();
            else if(programs == 1)
                source = getLightPrograms(0);
            else if(programs == lights)
                source = i >= 1 ? getLightPrograms(i - 1) : nullptr;
            else
            {
                SWARNING << "DeferredMappingStage::updateStageData: "
                         << "Number of Lights and LightPrograms "
                         << "inconsistent." << std::endl;
                continue;
            }
            if(source != nullptr)
                copyProgramChunk(chunk, source);
        }

        for(UInt32 i = 0; i < lights; ++i)
        {
            // An empty light entry still gets a chunk, which keeps the chunk index equal to the
            // light index; its pass is not scheduled.
            DMLightChunk* chunk = entryOrNew<DMLightChunk>(
                data->getMFLightChunks(), [data] { return data->editMFLightChunks(); }, i);
            if(getLights(i) != nullptr)
                updateLightChunk(chunk, getLights(i));
        }

        for(UInt32 i = 0; i <= lights; ++i)
        {
            State* state = entryOrNew<State>(
                data->getMFShadingStates(), [data] { return data->editMFShadingStates(); }, i);
            // Rebuilding from nothing also removes the shadow textures, which scheduleGBufferPass
            // puts in again before the states are drawn with. The G-buffer textures get explicit
            // units, while the other chunks need no particular one.
            state->clearChunks();
            for(UInt32 t = 0; t < targets; ++t)
            {
                if(TextureBuffer* buffer = dynamic_cast<TextureBuffer*>(gBuffer->getColorAttachments(t)))
                    state->addChunk(buffer->getTexture(), static_cast<Int32>(t));
            }
            // The blend chunk goes into the light passes alone. The ambient pass comes without it,
            // so it lays down the base that the lights are added to.
            if(i >= 1)
            {
                state->addChunk(data->getShadingProgramChunks(i), State::AutoSlotReplace);
                state->addChunk(data->getLightChunks(i - 1), State::AutoSlotReplace);
                state->addChunk(data->getBlendChunk(), State::AutoSlotReplace);
            }
            else if(getAmbientProgram() != nullptr)
            {
                state->addChunk(data->getShadingProgramChunks(0), State::AutoSlotReplace);
            }
        }
        // With inconsistent program counts the passes were reported above already.
        if(programs == 1 || programs == lights)
            reportUnusablePasses(data);
    }

    // Every frame: where the viewport lies may change without any field changing.
    for(UInt32 i = 0; i <= lights; ++i)
        setViewportOffset(data->getShadingProgramChunks(i), offset);

    // Both members describe one viewport's update. Left set, they would leak into code that runs
    // for the next viewport, whose changes come from its own data.
    _changeCache = 0;
    _sizeChanged = false;
}

// The formats are asked for only to be reported; the buffer is complete before that. The report
// goes to the log once the system is running and to standard output until then.
TextureBufferTransitPtr DeferredMappingStage::createGBuffer(UInt32 index, Int32 width, Int32 height)
{
    TextureBufferTransitPtr buffer =
        createGBufferTarget(getPixelFormats(index), getPixelTypes(index), width, height, GL_CLAMP);
    GLenum internalFormat = GL_NONE, externalFormat = GL_NONE;
    buffer->getTexture()->determineFormats(internalFormat, externalFormat);
    const std::string internalName = GLDefineMapper::the()->toString(internalFormat);
    const std::string externalName = GLDefineMapper::the()->toString(externalFormat);
    if(GlobalSystemState == Running)
        FLOG(("DMStage::createGBuffer: IF [%s] EF [%s]\n", internalName.c_str(), externalName.c_str()));
    else
        std::printf("DMStage::createGBuffer: IF [%s] EF [%s]\n", internalName.c_str(), externalName.c_str());
    return buffer;
}

// Edits the image in place and leaves the texture and attachment as they are. The index has to be
// below the sizes of both format fields, which the caller ensures by taking the smaller of the
// two.
void DeferredMappingStage::updateGBuffer(TextureBuffer* buffer, UInt32 index, Int32 width, Int32 height)
{
    Image* image = buffer->getTexture() != nullptr ? buffer->getTexture()->getImage() : nullptr;
    if(image == nullptr)
        return;
    if((_changeCache & TargetFieldsMask) != 0)
    {
        image->setPixelFormat(getPixelFormats(index));
        image->setDataType(static_cast<Int32>(getPixelTypes(index)));
    }
    if(_sizeChanged)
        image->setSize(width, height);
}

// The target receives the source's shader objects themselves, not copies, so editing a shader
// affects the passes that use it. Shaders are appended, which is why the caller empties the target
// first.
void DeferredMappingStage::copyProgramChunk(ShaderProgramChunk* target, ShaderProgramChunk* source)
{
    for(UInt32 i = 0; i < source->getMFVertexShader()->size(); ++i)
        target->addVertexShader(source->getVertexShader(i));
    for(UInt32 i = 0; i < source->getMFFragmentShader()->size(); ++i)
        target->addFragmentShader(source->getFragmentShader(i));
}

bool DeferredMappingStage::updateLightChunk(DMLightChunk* chunk, Light* light)
{
    chunk->setBeacon(light->getBeacon());
    chunk->setAmbient(light->getAmbient());
    chunk->setDiffuse(light->getDiffuse());
    chunk->setSpecular(light->getSpecular());

    const FieldContainerType* type = &light->getType();
    if(type == &DirectionalLight::getClassType())
    {
        const Vec3f& d = static_cast<DirectionalLight*>(light)->getDirection();
        // The fourth component tells OpenGL what it is given: 0 marks a direction, 1 a point.
        // OpenGL applies no attenuation to a light with 0 there, so the attenuation factors are
        // not copied for it.
        chunk->setPosition(Vec4f(d[0], d[1], d[2], 0.f));
        return true;
    }
    if(type != &PointLight::getClassType() && type != &SpotLight::getClassType())
    {
        // The beacon and colours have been copied by now, but that has no visible effect:
        // isPassUsable rejects the type, so the light gets no pass.
        SWARNING << "DeferredMappingStage::updateLightChunk: "
                 << "Unknown light type." << std::endl;
        return false;
    }
    // The cast covers spot lights too, since SpotLight derives from PointLight; the position is
    // therefore read the same way for both.
    PointLight*  point = static_cast<PointLight*>(light);
    const Pnt3f& p     = point->getPosition();
    chunk->setPosition(Vec4f(p[0], p[1], p[2], 1.f));
    chunk->setConstantAttenuation(light->getConstantAttenuation());
    chunk->setLinearAttenuation(light->getLinearAttenuation());
    chunk->setQuadraticAttenuation(light->getQuadraticAttenuation());
    if(type == &PointLight::getClassType())
    {
        chunk->setCutoff(180.f);
        return true;
    }
    SpotLight* spot = static_cast<SpotLight*>(light);
    chunk->setDirection(spot->getDirection());
    chunk->setExponent(spot->getSpotExponent());
    // OpenGL takes a cone of up to 90 degrees, or 180 for none.
    const Real32 cutoff = spot->getSpotCutOff() / 6.2831855f * 360.f;
    // The field is in radians: 0.7853982 becomes 45 degrees and is kept, 2 becomes about 114.6 and
    // turns into 180, that is, no cone. A negative angle becomes 0.
    chunk->setCutoff(cutoff <= 90.f ? std::max(cutoff, 0.f) : 180.f);
    return true;
}

// Pass 0 needs only its state. A light pass needs a light of a known type and a fragment shader as
// well. Whether the light is switched on is not asked here; callers that care test it themselves.
bool DeferredMappingStage::isPassUsable(DeferredMappingStageData* data, UInt32 i) const
{
    if(i >= data->getMFShadingStates()->size() || data->getShadingStates(i) == nullptr)
        return false;
    if(i == 0)
        return true;
    Light* light = i - 1 < getMFLights()->size() ? getLights(i - 1) : nullptr;
    return light != nullptr && isLightTypeKnown(light) && i < data->getMFShadingProgramChunks()->size() &&
           hasFragmentShader(data->getShadingProgramChunks(i));
}

// Lists only programs that would be drawn with now. A light that is off or has no usable pass is
// left out, so a refused program of such a light does not turn the whole stage into a plain group.
std::vector<StagePassProgram> DeferredMappingStage::passPrograms(DeferredMappingStageData* data) const
{
    // The G-buffer of a refused program holds every object's colour for its position and normal:
    // the lights would shade them into the dark.
    std::vector<StagePassProgram> passes = {{"G-buffer pass", getGBufferProgram()}};
    if(getAmbientProgram() != nullptr && data->getMFShadingProgramChunks()->size() > 0)
        passes.emplace_back("ambient pass", data->getShadingProgramChunks(0));
    for(UInt32 i = 1; i < data->getMFShadingStates()->size(); ++i)
    {
        Light* light = i - 1 < getMFLights()->size() ? getLights(i - 1) : nullptr;
        if(light != nullptr && light->getOn() && isPassUsable(data, i))
            passes.emplace_back("pass of light " + std::to_string(i - 1), data->getShadingProgramChunks(i));
    }
    return passes;
}

// Called only when the shading fields changed, which keeps the warnings from repeating each frame.
// The program of light i sits at i + 1, after the ambient one.
void DeferredMappingStage::reportUnusablePasses(DeferredMappingStageData* data) const
{
    for(UInt32 i = 0; i < getMFLights()->size(); ++i)
    {
        if(getLights(i) == nullptr)
            SWARNING << "DeferredMappingStage::updateStageData: light " << i << " is empty; it gets no light pass."
                     << std::endl;
        else if(!hasFragmentShader(data->getShadingProgramChunks(i + 1)))
            SWARNING << "DeferredMappingStage::updateStageData: the program of light " << i
                     << " has no fragment shader; the light gets no light pass." << std::endl;
    }
}

// For a parent rectangle starting at window pixel (400, 0) the result is (400, 0): column 0 of the
// G-buffer corresponds to window column 400. updateStageData passes it to the programs as
// "vpOffset".
Vec2f DeferredMappingStage::gBufferOrigin(RenderPartition* parent) const
{
    // The G-buffer covers the stage's target from its origin, without one the parent's rectangle.
    if(parent == nullptr || stageRenderTarget(this, parent) != nullptr)
        return Vec2f(0.f, 0.f);
    return Vec2f(static_cast<Real32>(parent->getDrawEnv().getPixelLeft()),
                 static_cast<Real32>(parent->getDrawEnv().getPixelBottom()));
}

// ---- passes

void DeferredMappingStage::scheduleGBufferPass(RenderAction* action)
{
    DeferredMappingStageData* data = getData<DeferredMappingStageData>(action);
    for(UInt32 i = 0; i < getMFLights()->size(); ++i)
    {
        Light* light = getLights(i);
        if(light == nullptr)
            continue;
        // The engines are entered before this stage pushes its own partition and left after that
        // partition is popped, so the two loops bracket the G-buffer pass. Lights that are off
        // take part as well.
        light->lightEngineEnter(action);
        auto* engine = dynamic_cast<ShaderShadowMapEngine*>(light->getLightEngine());
        if(engine == nullptr)
            continue;
        ShaderProgramChunk* program =
            i + 1 < data->getMFShadingProgramChunks()->size() ? data->getShadingProgramChunks(i + 1) : nullptr;
        State*         state  = i + 1 < data->getMFShadingStates()->size() ? data->getShadingStates(i + 1) : nullptr;
        // The program chunk lives on between frames, so the shadow shader is added only if it is
        // not in the list yet; otherwise the list would grow by one with each frame.
        ShaderProgram* shadow = engine->getShadowFragmentProgram();
        // The light's own fragment shader calls the shadow shader's function.
        if(hasFragmentShader(program) && shadow != nullptr && program->getMFFragmentShader()->findIndex(shadow) < 0)
            program->addShader(shadow);
        if(state == nullptr)
            continue;
        const Int32 unit = engine->getShadowTextureUnit();
        // The state also outlives the frame. When the engine is disabled or has no texture, the
        // unit is emptied so that the pass does not keep reading the shadow map of an earlier
        // frame.
        if(engine->getEnabled() && engine->getShadowTexChunk() != nullptr)
            state->addChunk(engine->getShadowTexChunk(), unit);
        else
            state->subChunk(TextureBaseChunk::getStaticClassId(), unit);
    }

    pushPartition(action, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    RenderPartition* partition = action->getActivePartition();
    setupGBufferPartition(partition, action, data);
    ShaderProgramChunk* program = getGBufferProgram();
    if(program != nullptr)
    {
        // The override puts the G-buffer program in place of the objects' own programs. The
        // matching popState acts on this same partition and so has to come before popPartition.
        partition->pushState();
        partition->addOverride(program->getClassId(), program);
    }
    recurseFromThis(action);
    if(program != nullptr)
        partition->popState();
    popPartition(action);

    for(UInt32 i = 0; i < getMFLights()->size(); ++i)
    {
        if(Light* light = getLights(i))
            light->lightEngineLeave(action);
    }
}

void DeferredMappingStage::setupGBufferPartition(RenderPartition* partition, RenderAction* action,
                                                 DeferredMappingStageData* data)
{
    SimpleStage::setupPartition(partition, action->getWindow(), data->getGBufferTarget(), passCamera(action),
                                data->getGBufferBackground());
}

void DeferredMappingStage::scheduleShadingPass(RenderAction* action)
{
    DeferredMappingStageData* data   = getData<DeferredMappingStageData>(action);
    // Taken before the push, while the active partition is still the enclosing one. The callback
    // below captures it by value because it runs at drawing time, long after this method has
    // returned.
    const Vec2f               origin = gBufferOrigin(action->getActivePartition());
    // The enclosing partition's target comes along: without a shading target of its own the
    // picture goes where the scene around the stage is drawn (the window at a viewport's root,
    // an enclosing stage's buffer inside that stage).
    pushPartition(action, RenderPartition::CopyTarget | RenderPartition::CopyWindow | RenderPartition::CopyViewportSize,
                  RenderPartition::StateSorting);
    RenderPartition* partition = action->getActivePartition();
    setupShadingPartition(partition, action, data);
    // The flags are reset when drawing starts, not here at scheduling, because the passes that set
    // them run later. A stage drawn in several viewports thus begins afresh in each one's
    // partition.
    partition->addPreRenderCallback([this](DrawEnv*) { _passesLeftOut = _passesDrawn = false; });
    const RenderPartition::DrawFunctor draw = [this](DrawEnv* env) { return executeShadingPass(env); };
    for(UInt32 i = 0; i < data->getMFShadingStates()->size(); ++i)
    {
        // A light that is off gets no pass; its state stays for when it is on again.
        if(i >= 1 && (i - 1 >= getMFLights()->size() || getLights(i - 1) == nullptr || !getLights(i - 1)->getOn()))
            continue;
        if(!isPassUsable(data, i))
            continue;
        State* state = data->getShadingStates(i);
        partition->dropFunctor(draw, state, state->getSortKey(), false);
    }
    // After the passes, with none of their states in force.
    partition->addPostRenderCallback([this, origin](DrawEnv* env) {
        // If no pass drew, there is no picture, and copying the depth would let invisible objects
        // hide what is drawn later.
        if(_passesDrawn)
            copyGBufferDepth(env, origin);
    });
    popPartition(action);
}

void DeferredMappingStage::setupShadingPartition(RenderPartition* partition, RenderAction* action,
                                                 DeferredMappingStageData* data)
{
    Window*            window = action->getWindow();
    FrameBufferObject* target =
        data->getShadingTarget() != nullptr ? data->getShadingTarget() : partition->getRenderTarget();
    partition->setRenderTarget(target);
    partition->setWindow(window);
    if(target != nullptr)
    {
        partition->calcViewportDimension(getLeft(), getBottom(), getRight(), getTop(), target->getWidth(),
                                         target->getHeight());
    }
    else if(window != nullptr)
    {
        // The stage's region within the viewport being drawn (the partition took over
        // its rectangle), not within the whole window: another viewport keeps its part.
        const DrawEnv& outer = partition->getDrawEnv();
        const Int32    left = outer.getPixelLeft(), bottom = outer.getPixelBottom();
        const Int32    outerWidth = outer.getPixelWidth(), outerHeight = outer.getPixelHeight();
        Int32          l, b, r, t;
        Viewarea::calcPixelRect(getLeft(), getBottom(), getRight(), getTop(),
                                static_cast<UInt32>(std::max(0, outerWidth)),
                                static_cast<UInt32>(std::max(0, outerHeight)), l, b, r, t);
        // Edges are inclusive pixels: l = 0 and r = 399 in a viewport that starts at 400 give 400
        // to 799. The partition counts as full only if the outer one is and the region covers it
        // to the last pixel, here r == outerWidth - 1.
        partition->setViewportDimension(left + l, bottom + b, left + r, bottom + t,
                                        outer.getFull() && l == 0 && b == 0 && r == outerWidth - 1 &&
                                            t == outerHeight - 1);
    }
    else
    {
        SWARNING << "DeferredMappingStage::setupShadingPartition: "
                 << "No target or window." << std::endl;
    }

    // With this projection and an identity viewing matrix, the quad's corners at -1 and 1 fall
    // exactly on the partition's edges.
    Matrix ortho;
    MatrixOrthogonal(ortho, -1.f, 1.f, -1.f, 1.f, -1.f, 1.f);
    partition->setupProjection(ortho, Matrix());
    partition->setupViewing(Matrix());
    partition->setNear(-1.f);
    partition->setFar(1.f);

    if(Camera* camera = passCamera(action))
    {
        // These sizes come from the partition, so its rectangle has to be set before this. At
        // least 1 keeps the camera from dividing by zero when it works out the aspect ratio.
        const UInt32 w = static_cast<UInt32>(std::max(1, partition->getViewportWidth()));
        const UInt32 h = static_cast<UInt32>(std::max(1, partition->getViewportHeight()));
        // The pass draws without the scene camera, but DMLightChunk reads that camera's viewing
        // matrix from the partition to place its light. Without these matrices lights would not be
        // in the eye space of the G-buffer.
        Matrix       projection, translation, viewing, toWorld;
        camera->getProjection(projection, w, h);
        camera->getProjectionTranslation(translation, w, h);
        camera->getViewing(viewing, w, h);
        Matrix full = projection;
        full.mult(translation);
        viewing.inverse(toWorld);
        Matrix worldToScreen = full;
        worldToScreen.mult(toWorld);
        partition->setVPCameraMatrices(full, projection, translation, viewing, toWorld, worldToScreen);
    }
    partition->setBackground(getBackground());
    partition->setSetupMode(RenderPartition::ProjectionSetup | RenderPartition::BackgroundSetup);
}

Action::ResultE DeferredMappingStage::executeShadingPass(DrawEnv* env)
{
    // A pass whose program is not in force (refused in this very frame, or not built yet in a frame
    // whose builds are spent) would cover the stage's region with what fixed function gives: it and
    // the passes after it are left out of the frame, which shows what the passes before drew.
    const auto* program =
        dynamic_cast<const ShaderProgramChunk*>(env->getActiveChunk(ShaderProgramChunk::getStaticClassId()));
    // A state that has a fragment shader while the active shader is 0 shows that the program did
    // not come into force. A state without a program chunk is not held back by this test.
    if(program != nullptr && env->getActiveShader() == 0 && hasFragmentShader(program))
        _passesLeftOut = true;
    if(_passesLeftOut)
        return Action::Continue;
    _passesDrawn = true;
    // The quad lies at one depth for every pixel, no object's: tested against the scene's depth it
    // would pass or fail by where the camera's near plane is, and written it would hide the
    // scene's models in front of the stage's objects. The G-buffer's depth follows the passes.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    GLboolean       depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBegin(GL_QUADS);
    glVertex2f(-1.f, -1.f);
    glVertex2f(1.f, -1.f);
    glVertex2f(1.f, 1.f);
    glVertex2f(-1.f, 1.f);
    glEnd();
    // Depth test and mask were changed by direct calls that the state chunks do not track, so the
    // former values are put back by hand for the next pass and for later drawing.
    if(depthTest)
        glEnable(GL_DEPTH_TEST);
    glDepthMask(depthMask);
    return Action::Continue;
}

// ---- container

void DeferredMappingStage::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    // The generated base collects the changes for this stage's own next update.
    const BitVector changes = whichField & ChangeCacheMask;
    if(changes != 0)
    {
        // Every viewport's data follows the change at its next update.
        auto gone = std::remove_if(_stageData.begin(), _stageData.end(),
                                   [](const DeferredMappingStageDataWeakPtr& data) { return data == nullptr; });
        // Entries of viewports whose data is gone are removed first, which keeps the list from
        // growing and leaves only live pointers for the loop. Each data object gathers its own
        // changes, so one viewport taking them does not deprive another.
        _stageData.erase(gone, _stageData.end());
        for(const DeferredMappingStageDataWeakPtr& data : _stageData)
            data->addStageChanges(changes);
    }
    Inherited::changed(whichField, origin, details);
}

// Three lights give five passes: G-buffer, ambient and three light passes. Lights that are off are
// counted too, so the number can exceed what is drawn. The limit of 1048576 keeps the conversion
// and the sum within UInt32.
UInt32 DeferredMappingStage::getFramePasses(const RenderActionBase*) const
{
    // The G-buffer, then the shading: ambient and one pass per light.
    return 2 + static_cast<UInt32>(std::min<std::size_t>(getMFLights()->size(), 1u << 20));
}

} // namespace OSG
