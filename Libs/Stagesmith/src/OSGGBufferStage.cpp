/*
 * Renders the subtree into several textures in one pass and then, if wanted, shows them as tiles.
 * renderEnter drives each frame: updateStageData brings grid, frame buffer, textures and program
 * defines in line with the fields, then the passes are scheduled in one partition group. Index i
 * means the same target in the target list, the pixel formats, the colour attachments and the draw
 * buffers, and the define of that target carries i to the program. _changeCache and _sizeChanged
 * tell updateStageData what to renew, and it resets them at its end.
 */
#include "OSGGBufferStage.h"

#include "OSGCamera.h"
#include "OSGDrawEnv.h"
#include "OSGGBufferTargets.h"
#include "OSGGBufferTiles.h"
#include "OSGLog.h"
#include "OSGRenderAction.h"
#include "OSGRenderBuffer.h"
#include "OSGShaderProgramVariables.h"
#include "OSGStagePartitionSetup.h"
#include "OSGThread.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

#include <algorithm>

namespace OSG
{

GBufferStage::GBufferStage() = default;

// The frame buffer pointer starts out null here, so a copy shares no G-buffer with its source;
// init or the first renderEnter creates one.
GBufferStage::GBufferStage(const GBufferStage& source) : Inherited(source) {}

GBufferStage::~GBufferStage() = default;

bool GBufferStage::addRenderTarget(const std::string& name, const std::string& format, Int32 index)
{
    GBufferStageRenderTargetRecPtr target = GBufferStageRenderTarget::create(name, format, index);
    if(!target->isValid())
    {
        // Such a target has no define, and the line "#define  <index>" would keep the
        // whole program from compiling.
        SWARNING << "GBufferStage::addRenderTarget: \"" << name << "\" with index " << index
                 << " names no render target; it is not added." << std::endl;
        return false;
    }
    const MFUnrecGBufferStageRenderTargetPtr& targets = *getMFRenderTargets();
    // The kind alone decides: a second USER_DEFINED target with index 2 has kind 7 like the first
    // and is refused even if its format differs.
    for(UInt32 i = 0; i < targets.size(); ++i)
    {
        if(targets[i] != nullptr && *targets[i] == *target)
            return false;
    }
    // Both lists must grow together, because updateStageData pairs target i with format i and uses
    // no more entries than the shorter list has.
    pushToRenderTargets(target);
    editMFPixelFormats()->push_back(target->getPixelformat());
    // User-defined kinds are 5 + index, so this 5 has to agree with FirstUserDefinedKind, from
    // which the target's kind is computed.
    if(target->getRenderTargetType() >= 5)
        ++_userDefinedCount;
    return true;
}

bool GBufferStage::removeRenderTargetByDefine(const std::string& define)
{
    const MFUnrecGBufferStageRenderTargetPtr& targets = *getMFRenderTargets();
    for(UInt32 i = 0; i < targets.size(); ++i)
    {
        // The comparison is exact, and the define of a user target ends in a space:
        // "USER_DEFINED_0_SLOT " matches, the same text without the space does not.
        if(targets[i] == nullptr || targets[i]->getDefine() != define)
            continue;
        // Read before the removal, because afterwards targets[i] is the following target or lies
        // past the end.
        const Int32 kind = targets[i]->getRenderTargetType();
        removeFromRenderTargets(i);
        MFGLenum* formats = editMFPixelFormats();
        // The formats are a field of their own and may be fewer than the targets. Erasing at the
        // same index keeps the pairs aligned: when the second of three targets goes, the third
        // moves from index 2 to 1 in both lists, and the next rebuild numbers its define 1.
        if(i < formats->size())
            formats->erase(formats->begin() + i);
        if(kind >= 5)
            --_userDefinedCount;
        return true;
    }
    return false;
}

TextureObjChunk* GBufferStage::getTextureByDefine(const std::string& define) const
{
    const MFUnrecGBufferStageRenderTargetPtr& targets = *getMFRenderTargets();
    for(UInt32 i = 0; i < targets.size(); ++i)
    {
        // The texture is put into the target by updateStageData, so it is null until the stage has
        // built an attachment for this entry.
        if(targets[i] != nullptr && targets[i]->getDefine() == define)
            return targets[i]->getTexture();
    }
    return nullptr;
}

// Without a partition there is no window to ask for its limits, so the target count is not capped
// here. The first renderEnter compares count and size again and renews what differs.
void GBufferStage::init()
{
    createStageData();
    updateStageData(nullptr);
}

// Should run before init or the first frame: updateGBufferShader installs the default only while
// no program is set, so a default already installed stays in use when this one replaces it in the
// field.
void GBufferStage::initDefaultShaderProgramWithPath(const std::string& path)
{
    ShaderProgramRecPtr vertex = ShaderProgram::createVertexShader(false);
    vertex->readProgram((path + "GBufferStage_DefaultVS.glsl").c_str());
    ShaderProgramRecPtr fragment = ShaderProgram::createFragmentShader();
    fragment->readProgram((path + "GBufferStage_DefaultFS.glsl").c_str());
    ShaderProgramChunkRecPtr program = ShaderProgramChunk::create();
    program->addShader(vertex);
    program->addShader(fragment);
    setDefaultShaderProgram(program);
}

// ---- traversal

Action::ResultE GBufferStage::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;
    // The G-buffer is made on first use, which makes a call to init optional; updateStageData
    // needs the frame buffer to exist.
    if(_frameBufferObject == nullptr)
        createStageData();
    updateStageData(ra->getActivePartition());
    // Tested before the default partition is disabled, since with Continue the subtree still has
    // to be drawn there.
    if(_frameBufferObject->getMFColorAttachments()->empty())
        return Action::Continue;

    ra->disableDefaultPartition();
    // The G-buffer pass is scheduled first because the tiles show the textures it fills. Begin and
    // end of the group must stay paired, so there is no return between them.
    beginPartitionGroup(ra);
    scheduleGBufferPass(ra);
    if(!getUseOwnPostProcessingStage())
        schedulePresentationPass(ra);
    endPartitionGroup(ra);
    return Action::Skip;
}

Action::ResultE GBufferStage::renderLeave(Action*)
{
    return Action::Continue;
}

// ---- G-buffer

void GBufferStage::createStageData()
{
    // An empty program ensures that updateGBufferShader has something to install. It has no
    // shaders, so setGBufferProgramDefines changes nothing in it.
    if(getDefaultShaderProgram() == nullptr)
        setDefaultShaderProgram(ShaderProgramChunkUnrecPtr(ShaderProgramChunk::create()));
    // The chunks are made once and kept over repeated calls, while the frame buffer, its depth
    // buffer and the background below are made anew each time. The two zeros for near and far last
    // until setupGBufferPartition writes the camera's values.
    if(_variablesChunk == nullptr)
    {
        _variablesChunk = ShaderProgramVariableChunk::create();
        _variablesChunk->addUniformVariable("uNear", ShaderVariable(0.f));
        _variablesChunk->addUniformVariable("uNearFarDiffInv", ShaderVariable(0.f));
        _variablesChunk->addUniformVariable("uTex0", ShaderVariable(Int32(0)));
    }
    if(_presentationShader == nullptr)
        _presentationShader = createGBufferTileShader();

    RenderBufferUnrecPtr depth = RenderBuffer::create();
    depth->setInternalFormat(GL_DEPTH_COMPONENT24);
    FrameBufferObjectUnrecPtr fbo = FrameBufferObject::create();
    fbo->setDepthAttachment(depth);
    fbo->setPostProcessOnDeactivate(getReadBack());
    _depthClearBackground = DepthClearBackground::create();
    _frameBufferObject    = fbo;
}

UInt32 GBufferStage::usableTargetCount(Window* window)
{
    const UInt32 formats = static_cast<UInt32>(getMFPixelFormats()->size());
    const UInt32 targets = static_cast<UInt32>(getMFRenderTargets()->size());
    UInt32       count   = std::min(formats, targets);
    // A limit of 0 means that it is not known and leaves the count alone. With 6 formats, 5
    // targets and a limit of 4 the count goes from 5 to 4; with a limit of 0 it stays 5.
    const UInt32 limit   = maxGBufferTargets(window);
    if(limit != 0 && count > limit)
        count = limit;
    return count;
}

// Works in a fixed order: target count, grid, frame buffer size, attachments, program, defines.
// Each step uses results of the earlier ones, and a frame in which nothing changed passes through
// without building anything.
void GBufferStage::updateStageData(RenderPartition* partition)
{
    Int32   width  = 1;
    Int32   height = 1;
    Window* window = nullptr;
    if(partition != nullptr)
    {
        width  = partition->getViewportWidth();
        height = partition->getViewportHeight();
        window = partition->getWindow();
    }
    if((_changeCache & ReadBackFieldMask) != 0)
        _frameBufferObject->setPostProcessOnDeactivate(getReadBack());

    const UInt32 n          = usableTargetCount(window);
    // Comparing the sizes also catches a fresh frame buffer, which has no attachments yet, and a
    // context with another limit; neither of these sets a field bit.
    const bool   newTargets = (_changeCache & (PixelFormatsFieldMask | RenderTargetsFieldMask)) != 0 ||
                            _frameBufferObject->getMFColorAttachments()->size() != n;

    // The grid depends on the number of targets, on the viewport size and on whether tiles are
    // shown, so a change in one of these computes it again.
    bool recomputeGrid = newTargets || (_changeCache & UseOwnPostProcessingStageFieldMask) != 0;
    if(width != _clientWidth || height != _clientHeight)
    {
        _clientWidth  = width;
        _clientHeight = height;
        SDEBUG << "GBufferStage: client w/h: " << width << ", " << height << std::endl;
        recomputeGrid = true;
    }
    if(recomputeGrid)
    {
        const GBufferGrid grid = computeGBufferGrid(n, _clientWidth, _clientHeight, !getUseOwnPostProcessingStage());
        _gridColumns           = grid.columns;
        _gridRows              = grid.rows;
        _tileWidth             = grid.tileWidth;
        _tileHeight            = grid.tileHeight;
    }
    // _sizeChanged is set here and read by updateRenderTarget in the loop below, so the textures
    // kept from earlier frames follow the new tile size.
    if(_frameBufferObject->getWidth() != _tileWidth || _frameBufferObject->getHeight() != _tileHeight)
    {
        _frameBufferObject->setSize(static_cast<UInt16>(_tileWidth), static_cast<UInt16>(_tileHeight));
        _sizeChanged = true;
    }

    if(newTargets)
    {
        const UInt32 formats = static_cast<UInt32>(getMFPixelFormats()->size());
        const UInt32 targets = static_cast<UInt32>(getMFRenderTargets()->size());
        if(formats != targets)
            SWARNING << "GBufferStage::updateStageData: " << targets << " render targets but " << formats
                     << " pixel formats; only the first " << std::min(formats, targets) << " are used." << std::endl;
        if(n < std::min(formats, targets))
            SWARNING << "GBufferStage::updateStageData: the context writes at most " << n
                     << " render targets at once; the others are left out." << std::endl;
        // Clearing first drops the old textures; resizing then leaves n null attachments, which
        // the loop below takes as the sign to create new ones.
        _frameBufferObject->editMFColorAttachments()->clear();
        _frameBufferObject->editMFColorAttachments()->resize(n);
        _frameBufferObject->editMFDrawBuffers()->clear();
        _frameBufferObject->editMFDrawBuffers()->resize(n, 0);
    }

    // updateGBufferShader may install the default program. Comparing with the earlier pointer
    // notices this even when the change bits do not show it.
    ShaderProgramChunk* programBefore = getShaderProgram();
    updateGBufferShader();
    // The defines hold attachment numbers, so they are written again when the targets or the
    // program change. In other frames the shaders are left as they are, which spares replacing
    // them each time.
    const bool rebuildDefines =
        newTargets || (_changeCache & ShaderProgramFieldMask) != 0 || getShaderProgram() != programBefore;

    std::string defines;
    for(UInt32 i = 0; i < n; ++i)
    {
        // May be null. The attachment is still created then, without material or define, so that
        // the targets after it keep their index.
        GBufferStageRenderTarget* target = getRenderTargets(i);
        TextureBuffer*            buffer = dynamic_cast<TextureBuffer*>(_frameBufferObject->getColorAttachments(i));
        if(buffer == nullptr)
        {
            TextureBufferUnrecPtr created = createRenderTarget(i, _tileWidth, _tileHeight, getReadBack());
            if(target != nullptr)
            {
                ChunkMaterialUnrecPtr material = createGBufferTileMaterial(created->getTexture(), _presentationShader);
                target->setTexture(created->getTexture());
                target->setChunkMaterial(material);
            }
            // Attachment and draw buffer get the same number: for i = 2 the texture is attachment
            // 2, draw buffer 2 writes to GL_COLOR_ATTACHMENT0 + 2, and the define says 2.
            _frameBufferObject->setColorAttachment(created, i);
            (*_frameBufferObject->editMFDrawBuffers())[i] = GL_COLOR_ATTACHMENT0 + i;
        }
        else
        {
            updateRenderTarget(buffer, i, _tileWidth, _tileHeight, getReadBack());
        }
        if(rebuildDefines && target != nullptr)
            appendGBufferDefine(defines, target->getDefine(), i);
    }
    if(rebuildDefines && getShaderProgram() != nullptr)
        setGBufferProgramDefines(getShaderProgram(), defines);

    // Evaluated before the flags are reset, because the resize of this call is known only through
    // _sizeChanged.
    const bool built = newTargets || _sizeChanged || rebuildDefines;
    _changeCache     = 0;
    _sizeChanged     = false;
    // What was built or resized takes effect in this frame.
    if(built)
        commitChanges();
}

// Derives the image layout from the format list: GL_RGBA16F at this index gives an image of
// GL_RGBA with GL_HALF_FLOAT.
TextureBufferTransitPtr GBufferStage::createRenderTarget(UInt32 index, Int32 width, Int32 height, bool readBack)
{
    GLenum format = 0, type = 0;
    mapInternalFormatToFormatType(static_cast<Int32>(getPixelFormats(index)), format, type);
    TextureBufferTransitPtr buffer = createGBufferTarget(format, type, width, height);
    buffer->setReadBack(readBack);
    return buffer;
}

// Changes the existing buffer in place, so its texture stays the one that the target, its tile
// material and callers of getTextureByDefine hold.
void GBufferStage::updateRenderTarget(TextureBuffer* buffer, UInt32 index, Int32 width, Int32 height, bool readBack)
{
    if((_changeCache & ReadBackFieldMask) != 0)
        buffer->setReadBack(readBack);
    Image* image = buffer->getTexture() != nullptr ? buffer->getTexture()->getImage() : nullptr;
    if(image == nullptr)
        return;
    if((_changeCache & PixelFormatsFieldMask) != 0)
    {
        GLenum format = 0, type = 0;
        mapInternalFormatToFormatType(static_cast<Int32>(getPixelFormats(index)), format, type);
        image->setPixelFormat(format);
        image->setDataType(static_cast<Int32>(type));
    }
    if(_sizeChanged)
        image->setSize(width, height);
}

bool GBufferStage::mapInternalFormatToFormatType(Int32 internalFormat, GLenum& format, GLenum& type)
{
    return mapGBufferInternalFormat(internalFormat, format, type, "GBufferStage");
}

void GBufferStage::updateGBufferShader()
{
    // The default program is the one in use whenever no program is set, also when the
    // field was never touched.
    if((_changeCache & ShaderProgramFieldMask) == 0 && getShaderProgram() != nullptr)
        return;
    // A null program is replaced in the field itself, so the code after this call finds the
    // default through getShaderProgram like one that was set by the user.
    if(getShaderProgram() == nullptr)
        setShaderProgram(getDefaultShaderProgram());
    if(getShaderProgram() != nullptr && getShaderProgram() == getDefaultShaderProgram() && getNumUserDefined() > 0)
        SWARNING << "GBufferStage::updateGBufferShader: "
                 << "There are user defined render targets. You must provide an own shader program." << std::endl;
}

// ---- passes

void GBufferStage::scheduleGBufferPass(RenderAction* action)
{
    pushPartition(action, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    RenderPartition* partition = action->getActivePartition();
    // The overrides are added inside this pushed state and end with popState, so they cover
    // exactly the traversal of the children in between.
    partition->pushState();
    setupGBufferPartition(partition, action);
    // Each override is filed under the class id of its chunk and so takes the place of the program
    // and variable chunks of the subtree's materials. Without a program the materials keep their
    // own.
    if(ShaderProgramChunk* program = getShaderProgram())
    {
        partition->addOverride(program->getClassId(), program);
        partition->addOverride(_variablesChunk->getClassId(), _variablesChunk);
    }
    recurseFromThis(action);
    action->useNodeList(false);
    partition->popState();
    popPartition(action);
}

void GBufferStage::setupGBufferPartition(RenderPartition* partition, RenderAction* action)
{
    // The stage's own background and camera come first; those of the render action fill in where
    // the field is null.
    Background* background = getBackground() != nullptr ? getBackground() : action->getBackground();
    Camera*     camera     = getCamera() != nullptr ? getCamera() : action->getCamera();
    if(camera != nullptr)
    {
        const Real32 nearDistance = camera->getNear();
        const Real32 farDistance  = camera->getFar();
        setViewVariableOf(_variablesChunk.get(), "uNear", ShaderVariable(nearDistance));
        // The inverse of the depth range is computed once here and not per fragment: near 0.5 and
        // far 100.5 give 1 / 100 = 0.01.
        setViewVariableOf(_variablesChunk.get(), "uNearFarDiffInv", ShaderVariable(1.f / (farDistance - nearDistance)));
    }
    setupPartition(partition, action->getWindow(), action->getViewarea(), _frameBufferObject, camera, background);
}

void GBufferStage::setupPartition(RenderPartition* partition, Window* window, Viewarea* viewport,
                                  FrameBufferObject* target, Camera* camera, Background* background)
{
    partition->setRenderTarget(target);
    partition->setWindow(window);
    Real32 left = 0.f, bottom = 0.f, right = 1.f, top = 1.f;
    if(viewport != nullptr)
    {
        left   = viewport->getLeft();
        bottom = viewport->getBottom();
        right  = viewport->getRight();
        top    = viewport->getTop();
    }
    SDEBUG << "GBufferStage: lbrt: " << left << ", " << bottom << ", " << right << ", " << top << std::endl;

    // The size comes from the target if there is one, else from the window; with neither it stays
    // 0 x 0 after a warning.
    UInt16 width = 0, height = 0;
    if(target != nullptr)
    {
        width  = target->getWidth();
        height = target->getHeight();
    }
    else if(window != nullptr)
    {
        width  = static_cast<UInt16>(window->getWidth());
        height = static_cast<UInt16>(window->getHeight());
    }
    else
    {
        SWARNING << "GBufferStage::setupPartition: No target or window." << std::endl;
    }
    if(target != nullptr)
    {
        // The G-buffer has the size of the viewport (or of one tile): all of it is drawn,
        // wherever the viewport lies in the window.
        partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, width, height);
    }
    else
    {
        // Drawing straight to the window does need the viewport's place: left 0.5 and right 1 in a
        // window 800 wide select its right half.
        partition->calcViewportDimension(left, bottom, right, top, width, height);
    }
    setupPartitionCamera(partition, camera, CopyTile);
    partition->setBackground(background);
}

void GBufferStage::schedulePresentationPass(RenderAction* action)
{
    // The callback holds a bare pointer to the stage, so the stage has to live for as long as the
    // callback can be called.
    scheduleGBufferPresentation(action, _depthClearBackground, [this](DrawEnv* env) { return presentGBuffers(env); });
}

Action::ResultE GBufferStage::presentGBuffers(DrawEnv* env)
{
    std::vector<ChunkMaterial*> materials;
    const UInt32                n = static_cast<UInt32>(_frameBufferObject->getMFColorAttachments()->size());
    // A target that is null or has no material yet keeps its place as a null entry, so that
    // material i still belongs to attachment i. The second bound covers a target list that has
    // become shorter than the attachments since the last update.
    for(UInt32 i = 0; i < n && i < getMFRenderTargets()->size(); ++i)
        materials.push_back(getRenderTargets(i) != nullptr ? getRenderTargets(i)->getChunkMaterial() : nullptr);
    // Reuses the grid that updateStageData stored, so the tiles are laid out with the same sizes
    // that the textures were given.
    GBufferGrid grid;
    grid.columns    = _gridColumns;
    grid.rows       = _gridRows;
    grid.tileWidth  = _tileWidth;
    grid.tileHeight = _tileHeight;
    drawGBufferTiles(env, materials, grid, _clientWidth, _clientHeight, true);
    return Action::Continue;
}

} // namespace OSG
