/*
 * Renders the subtree into a G-buffer and, unless the application does its own post-processing,
 * shows the targets as tiles in the viewport. renderEnter drives it all: it makes sure the
 * resources exist, brings the G-buffer in line with the viewport and the changes noted in
 * _changeCache, then schedules the G-buffer pass and the presentation pass. _renderTargets and the
 * pixel format field are parallel lists, entry i of both describing colour attachment i. The
 * update has to run before the passes, because they read the grid, sizes, textures and materials
 * it leaves behind.
 */
#include "OSGColorLensStage.h"

#include "OSGCamera.h"
#include "OSGDrawEnv.h"
#include "OSGFrameBufferObject.h"
#include "OSGGBufferTargets.h"
#include "OSGImage.h"
#include "OSGLog.h"
#include "OSGRenderAction.h"
#include "OSGRenderBuffer.h"
#include "OSGShaderProgram.h"
#include "OSGShippedShaders.h"
#include "OSGStagePartitionSetup.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

#include <algorithm>

namespace OSG
{

namespace
{

// The standard targets and their slots; user-defined targets follow from slot 4.
const std::vector<GBufferStandardTarget>& lensStandardTargets()
{
    static const std::vector<GBufferStandardTarget> targets = {
        {"VIEW_SPACE_POSITION", 0}, {"VIEW_SPACE_DEPTH", 1}, {"VIEW_SPACE_NORMAL", 2}, {"COLOR", 3}};
    return targets;
}

// Also the boundary for _userDefinedCount: a target whose slot is 4 or higher counts as
// user-defined.
const int FirstUserSlot = 4;

// The copy shader of the tiles: the shared vertex program with a fragment program that
// samples a 2D texture, which is what the targets are (applications sample them too).
const Char8* const          CopyFragmentProgram = "#version 120\n"
                                                  "varying vec2 vTexCoords;\n"
                                                  "uniform sampler2D uTex;\n"
                                                  "void main()\n"
                                                  "{\n"
                                                  "\tgl_FragColor = texture2D(uTex, vTexCoords);\n"
                                                  "}\n";
// The constant exists only so that its initialiser runs and registers the text during static
// initialisation.
[[maybe_unused]] const bool copyTextShipped     = [] {
    ShippedShaders::addCompiledText(CopyFragmentProgram);
    return true;
}();

} // namespace

ColorLensStage::RenderTarget::RenderTarget() : RenderTarget(-1, 0, std::string()) {}

ColorLensStage::RenderTarget::RenderTarget(int slot_, GLenum format_, const std::string& define_)
    : format(format_), slot(slot_), define(define_)
{}

ColorLensStage::RenderTarget ColorLensStage::RenderTarget::create(const std::string& name,
                                                                  const std::string& formatName, int index)
{
    const GBufferTargetDescription description =
        describeGBufferTarget(lensStandardTargets(), FirstUserSlot, name, formatName, index);
    if(!description.isValid())
        return RenderTarget();
    return RenderTarget(description.kind, description.internalFormat, description.define);
}

ColorLensStage::ColorLensStage() : _userDefinedCount(0), _viewportWidth(0), _viewportHeight(0) {}

// Whatever formats the copied fields hold, the target list starts empty, so usableTargetCount
// gives 0 until targets are added to the copy.
ColorLensStage::ColorLensStage(const ColorLensStage& source)
    : Inherited(source), _userDefinedCount(0), _viewportWidth(0), _viewportHeight(0)
{}

ColorLensStage::~ColorLensStage() = default;

bool ColorLensStage::addRenderTarget(const RenderTarget& target)
{
    // The invalid target would give the program a define line without a symbol.
    if(!target.isValid())
        return false;
    // Equality looks at the slot alone, so a second user-defined target with the same index is
    // refused even if its format differs.
    if(std::find(_renderTargets.begin(), _renderTargets.end(), target) != _renderTargets.end())
        return false;
    // The target and its format are appended together, because their common position is what pairs
    // them later.
    _renderTargets.push_back(target);
    editMFPixelFormats()->push_back(target.format);
    if(target.slot >= FirstUserSlot)
        ++_userDefinedCount;
    return true;
}

bool ColorLensStage::removeRenderTargetByDefine(const std::string& define)
{
    auto it = std::find_if(_renderTargets.begin(), _renderTargets.end(),
                           [&define](const RenderTarget& target) { return target.define == define; });
    if(it == _renderTargets.end())
        return false;
    // Position and slot are read before the erase, which invalidates the iterator.
    const std::size_t position = static_cast<std::size_t>(it - _renderTargets.begin());
    if(it->slot >= FirstUserSlot)
        --_userDefinedCount;
    _renderTargets.erase(it);
    MFGLenum* formats = editMFPixelFormats();
    // The format list can be shorter than the target list when it was set separately, hence the
    // bounds check.
    if(position < formats->size())
        formats->erase(formats->begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

TextureObjChunk* ColorLensStage::getTextureByDefine(const std::string& define) const
{
    for(const RenderTarget& target : _renderTargets)
    {
        if(target.define == define)
            return target.texture;
    }
    return nullptr;
}

void ColorLensStage::init()
{
    createStageData();
    updateStageData(nullptr);
}

Action::ResultE ColorLensStage::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;

    // Both branches end up with the program resources, since createStageData makes them itself
    // before the G-buffer.
    if(getGBuffer() == nullptr)
        createStageData();
    else
        createProgramResources(); // a G-buffer given from outside needs them as much
    // Runs on every render traversal, so a resized viewport is picked up here. It needs the
    // G-buffer from above, and the passes below need its results.
    updateStageData(ra->getActivePartition());
    // Without targets the subtree is traversed as beneath a plain group.
    if(getGBuffer()->getMFColorAttachments()->empty())
        return Action::Continue;

    ra->disableDefaultPartition();
    beginPartitionGroup(ra);
    // The G-buffer pass comes first because the presentation samples the textures it fills.
    scheduleGBufferPass(ra);
    if(!getUseOwnPostProcessingStage())
        schedulePresentationPass(ra);
    endPartitionGroup(ra);
    // scheduleGBufferPass has already traversed the subtree; returning Continue would draw it a
    // second time.
    return Action::Skip;
}

Action::ResultE ColorLensStage::renderLeave(Action*)
{
    // Nothing to undo: renderEnter closes every partition and group it opens.
    return Action::Continue;
}

// Called on each traversal once a G-buffer exists, so each resource has its own null test and
// repeated calls cost next to nothing.
void ColorLensStage::createProgramResources()
{
    if(_defaultShaderProgram == nullptr)
    {
        // The path is put straight in front of the file names, so a directory has to bring its
        // trailing separator.
        const std::string path = getDefaultShaderProgramPath();
        _defaultVertexShader   = ShaderProgram::createVertexShader(false);
        _defaultVertexShader->readProgram((path + "ColorLensStage_DefaultVS.glsl").c_str());
        _defaultFragmentShader = ShaderProgram::createFragmentShader();
        _defaultFragmentShader->readProgram((path + "ColorLensStage_DefaultFS.glsl").c_str());
        _defaultShaderProgram = ShaderProgramChunk::create();
        _defaultShaderProgram->addShader(_defaultVertexShader);
        _defaultShaderProgram->addShader(_defaultFragmentShader);
        _gBufferVariables = ShaderProgramVariableChunk::create();
        // The zeros only declare the two uniforms; setupGBufferPartition fills in the camera's
        // values before the subtree is traversed.
        _gBufferVariables->addUniformVariable("uNear", 0.f);
        _gBufferVariables->addUniformVariable("uNearFarDiffInv", 0.f);
    }
    if(_copyShader == nullptr)
    {
        _copyShader = SimpleSHLChunk::create();
        _copyShader->setVertexProgram(GBufferTileVertexProgram);
        _copyShader->setFragmentProgram(CopyFragmentProgram);
        _copyShader->addUniformVariable("uTex", Int32(0));
    }
    if(_presentationBackground == nullptr)
        _presentationBackground = DepthClearBackground::create();
}

// The new G-buffer gets no colour attachments here. updateStageData finds that their number
// differs from the target count and builds them.
void ColorLensStage::createStageData()
{
    createProgramResources();
    RenderBufferRecPtr depth = RenderBuffer::create();
    depth->setInternalFormat(GL_DEPTH_COMPONENT24);
    FrameBufferObjectRecPtr gBuffer = FrameBufferObject::create();
    gBuffer->setDepthAttachment(depth);
    _presentationBackground = DepthClearBackground::create();
    setGBuffer(gBuffer);
}

UInt32 ColorLensStage::usableTargetCount(Window* window)
{
    // A scene file may set the formats without targets (or the other way round): only
    // pairs are used.
    UInt32       count = static_cast<UInt32>(std::min<std::size_t>(getMFPixelFormats()->size(), _renderTargets.size()));
    // A limit of 0 leaves the count alone. With 5 formats and 4 targets the count is 4; a limit of
    // 3 lowers it to 3, and the fourth target gets no attachment.
    const UInt32 limit = maxGBufferTargets(window);
    if(limit > 0 && count > limit)
    {
        warnOncePer(this, "ColorLensStage::updateStageData: more render targets than the context can draw into "
                          "at once; the last ones are left out.");
        count = limit;
    }
    return count;
}

// Works in a fixed order: grid, G-buffer size, attachment lists, the attachments themselves, the
// program, and last its defines. Each step uses what the earlier ones settled, and the change
// flags are cleared only at the end.
void ColorLensStage::updateStageData(RenderPartition* partition)
{
    FrameBufferObject* gBuffer = getGBuffer();
    if(gBuffer == nullptr)
        return;
    const UInt32 count  = usableTargetCount(partition != nullptr ? partition->getWindow() : nullptr);
    const int    width  = partition != nullptr ? partition->getViewportWidth() : 1;
    const int    height = partition != nullptr ? partition->getViewportHeight() : 1;

    // The stored size starts at 0 x 0, so the first update with a 1 x 1 or larger viewport
    // computes the grid even if no field change is flagged.
    const bool viewportChanged = width != _viewportWidth || height != _viewportHeight;
    // The formats matter because they decide the target count, and the post-processing flag
    // because it decides whether the viewport is split into tiles.
    if(viewportChanged || (_changeCache & (PixelFormatsFieldMask | UseOwnPostProcessingStageFieldMask)) != 0)
    {
        _viewportWidth  = width;
        _viewportHeight = height;
        _grid           = computeGBufferGrid(count, width, height, !getUseOwnPostProcessingStage());
    }
    if(gBuffer->getWidth() != _grid.tileWidth || gBuffer->getHeight() != _grid.tileHeight)
    {
        // Capped before the narrowing cast: 70000 would otherwise wrap round to 4464 instead of
        // stopping at 65535.
        gBuffer->setSize(static_cast<UInt16>(std::min(_grid.tileWidth, 0xFFFF)),
                         static_cast<UInt16>(std::min(_grid.tileHeight, 0xFFFF)));
        // Tells the loop below to resize the images of attachments that are kept.
        _sizeChanged = true;
    }

    // Changed targets, and a G-buffer whose attachments do not match them (a new one,
    // one given from outside), get every attachment built anew.
    bool rebuildDefines = false;
    // The defines follow along because indices shift: when the first of three targets is removed,
    // the other two move from 1 and 2 to 0 and 1.
    if((_changeCache & PixelFormatsFieldMask) != 0 || gBuffer->getMFColorAttachments()->size() != count ||
       gBuffer->getMFDrawBuffers()->size() != count)
    {
        gBuffer->editMFColorAttachments()->clear();
        // The list is cleared first because resize alone would keep the old buffers, and the loop
        // below builds only where it finds no texture buffer.
        gBuffer->editMFColorAttachments()->resize(count, nullptr);
        gBuffer->editMFDrawBuffers()->clear();
        gBuffer->editMFDrawBuffers()->resize(count, 0);
        rebuildDefines = true;
    }
    // A newly set program has not been given the define lines yet, even if the targets are
    // unchanged.
    if((_changeCache & ShaderProgramFieldMask) != 0)
        rebuildDefines = true;

    std::string defines;
    for(UInt32 i = 0; i < count; ++i)
    {
        RenderTarget&  target = _renderTargets[i];
        // The cast gives null for an empty entry and also for an attachment of another type; both
        // are replaced by a new texture buffer.
        TextureBuffer* buffer = dynamic_cast<TextureBuffer*>(gBuffer->getColorAttachments(i));
        if(buffer == nullptr)
        {
            TextureBufferRecPtr built = createRenderTarget(i, _grid.tileWidth, _grid.tileHeight);
            // Draw buffer i is set to colour attachment i, so the output index in a define is also
            // the attachment index.
            gBuffer->setColorAttachment(built, i);
            (*gBuffer->editMFDrawBuffers())[i] = GL_COLOR_ATTACHMENT0_EXT + i;
            buffer                             = built;
        }
        else if(_sizeChanged)
            updateRenderTarget(buffer, i, _grid.tileWidth, _grid.tileHeight);
        // Compares textures, so a material is made only when the texture is a different one, not
        // on each update. This also covers attachments that came with a G-buffer from outside.
        if(target.texture != buffer->getTexture())
        {
            target.texture  = buffer->getTexture();
            target.material = createGBufferTileMaterial(target.texture, _copyShader);
        }
        // The define carries the position in the list, not the slot: if COLOR (slot 3) was added
        // first, its index is 0.
        if(rebuildDefines)
            appendGBufferDefine(defines, target.define, i);
    }

    // Comes before the defines are set, since it may install the default program, which then has
    // to receive them.
    updateGBufferShader();
    if(rebuildDefines && getShaderProgram() != nullptr)
        setGBufferProgramDefines(getShaderProgram(), defines);

    // Cleared last because updateGBufferShader still tests the flags.
    _changeCache = 0;
    _sizeChanged = false;
}

// The format is taken from the pixel format field, not from the target. Both agree after
// addRenderTarget, but the field can also be set on its own.
TextureBufferTransitPtr ColorLensStage::createRenderTarget(UInt32 index, int width, int height)
{
    GLenum pixelFormat = 0, dataType = 0;
    mapInternalFormatToFormatType(static_cast<int>(getPixelFormats(index)), pixelFormat, dataType);
    TextureBufferTransitPtr buffer = createGBufferTarget(pixelFormat, dataType, width, height);
    // Applications sample the targets with 2D samplers.
    buffer->getTexture()->setTarget(GL_TEXTURE_2D);
    return buffer;
}

void ColorLensStage::updateRenderTarget(TextureBuffer* buffer, UInt32, int width, int height)
{
    TextureObjChunk* texture = buffer != nullptr ? buffer->getTexture() : nullptr;
    // Only the image changes size; the texture chunk stays the same, so the target's texture and
    // tile material remain valid.
    if(texture != nullptr && texture->getImage() != nullptr)
        texture->getImage()->setSize(width, height);
}

bool ColorLensStage::mapInternalFormatToFormatType(int internalFormat, GLenum& pixelFormat, GLenum& dataType)
{
    return mapGBufferInternalFormat(internalFormat, pixelFormat, dataType, "ColorLensStage");
}

void ColorLensStage::updateGBufferShader()
{
    // Without this test the warning below would be repeated on every traversal instead of once per
    // program change.
    if((_changeCache & ShaderProgramFieldMask) == 0)
        return;
    // The default program exists by now: init and renderEnter both create the program resources
    // before they update.
    if(getShaderProgram() == nullptr)
        setShaderProgram(_defaultShaderProgram);
    if(getShaderProgram() == _defaultShaderProgram && _userDefinedCount != 0)
        SWARNING << "ColorLensStage::updateGBufferShader: "
                 << "There are user defined render targets. You must provide an own shader program." << std::endl;
}

void ColorLensStage::scheduleGBufferPass(RenderAction* action)
{
    pushPartition(action, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    RenderPartition* partition = action->getActivePartition();
    // Brackets the overrides below, so that they apply to this subtree only and end with popState.
    partition->pushState();
    setupGBufferPartition(partition, action);
    // The overrides take the place of the program chunks in the subtree's own materials, so all
    // geometry writes the G-buffer outputs. They have to be in place before the recursion.
    if(ShaderProgramChunk* program = getShaderProgram())
    {
        partition->addOverride(ShaderProgramChunk::getStaticClassId(), program);
        partition->addOverride(ShaderProgramVariableChunk::getStaticClassId(), _gBufferVariables);
    }
    recurseFromThis(action);
    partition->popState();
    popPartition(action);
}

void ColorLensStage::schedulePresentationPass(RenderAction* action)
{
    // The callback holds a bare pointer to the stage and reads its targets, grid and viewport size
    // when it is called, so the stage has to live at least that long.
    scheduleGBufferPresentation(action, _presentationBackground, [this](DrawEnv* env) { return presentGBuffers(env); });
}

void ColorLensStage::setupGBufferPartition(RenderPartition* partition, RenderAction* action)
{
    // The stage's own background and camera win; the action's are used only where the stage has
    // none.
    Background* background = getBackground() != nullptr ? getBackground() : action->getBackground();
    Camera*     camera     = getCamera() != nullptr ? getCamera() : action->getCamera();
    if(camera != nullptr && _gBufferVariables != nullptr)
    {
        const Real32 near = camera->getNear();
        const Real32 far  = camera->getFar();
        _gBufferVariables->updateUniformVariable("uNear", near);
        // The factor lets a program scale depth to 0..1 without dividing: near 1 and far 101 give
        // 0.01. Equal planes give 0 instead of a division by zero.
        _gBufferVariables->updateUniformVariable("uNearFarDiffInv", far != near ? 1.f / (far - near) : 0.f);
    }
    setupPartition(partition, action->getWindow(), action->getViewarea(), getGBuffer(), camera, background);
}

// With a render target the viewport covers the whole target. Without one it is worked out from the
// window's size and, if given, the viewarea's borders.
void ColorLensStage::setupPartition(RenderPartition* partition, Window* window, Viewarea* viewarea,
                                    FrameBufferObject* target, Camera* camera, Background* background)
{
    partition->setRenderTarget(target);
    partition->setWindow(window);
    if(target != nullptr)
    {
        // The G-buffer has the viewport's (or a tile's) size: all of it is drawn into,
        // wherever the viewport lies in the window.
        partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, target->getWidth(), target->getHeight());
    }
    else
    {
        // The size stays 0 x 0 when there is no window either; the partition is still set up,
        // after a warning.
        UInt16 width = 0, height = 0;
        if(window != nullptr)
        {
            width  = static_cast<UInt16>(window->getWidth());
            height = static_cast<UInt16>(window->getHeight());
        }
        else
            SWARNING << "ColorLensStage::setupPartition: No target or window." << std::endl;
        if(viewarea != nullptr)
            partition->calcViewportDimension(viewarea->getLeft(), viewarea->getBottom(), viewarea->getRight(),
                                             viewarea->getTop(), width, height);
        else
            partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, width, height);
    }
    setupPartitionCamera(partition, camera, KeepTile);
    partition->setBackground(background);
}

Action::ResultE ColorLensStage::presentGBuffers(DrawEnv* env)
{
    // Bounded by both lists, since targets can be listed that have no attachment, such as those
    // beyond the context's limit. A missing G-buffer gives 0.
    const std::size_t count =
        std::min(_renderTargets.size(), getGBuffer() != nullptr ? getGBuffer()->getMFColorAttachments()->size() : 0);
    std::vector<ChunkMaterial*> materials;
    for(std::size_t i = 0; i < count; ++i)
        materials.push_back(_renderTargets[i].material);
    // Uses the grid and viewport size stored by the last updateStageData, the same ones the
    // textures were sized for.
    drawGBufferTiles(env, materials, _grid, _viewportWidth, _viewportHeight, false);
    return Action::Continue;
}

} // namespace OSG
