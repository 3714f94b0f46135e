#include "OSGColorMappingStage.h"

#include "OSGCamera.h"
#include "OSGChangeList.h"
#include "OSGChunkMaterial.h"
#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGGLEntryPoint.h"
#include "OSGImage.h"
#include "OSGLog.h"
#include "OSGMaterialChunk.h"
#include "OSGMatrixUtility.h"
#include "OSGRenderAction.h"
#include "OSGRenderBuffer.h"
#include "OSGStagePartitionSetup.h"
#include "OSGStagePassPrograms.h"
#include "OSGSystemState.h"
#include "OSGTextureEnvChunk.h"
#include "OSGTextureObjChunk.h"
#include "OSGThread.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

#include <algorithm>
#include <cstdio>

namespace OSG
{

UInt32 ColorMappingStage::_uiFramebufferObjectExt = Window::invalidExtensionID;
UInt32 ColorMappingStage::_uiFramebufferBlitExt   = Window::invalidExtensionID;
UInt32 ColorMappingStage::_uiFuncDrawBuffers      = Window::invalidFunctionID;
UInt32 ColorMappingStage::_uiFuncBindFramebuffer  = Window::invalidFunctionID;
UInt32 ColorMappingStage::_uiFuncBlitFramebuffer  = Window::invalidFunctionID;

namespace
{

// Texture units of the colour-mapping material; the program's sampler uniforms name them.
enum ColorMappingUnit : Int32
{
    PositionsUnit = 0,
    AttributeUnit = 1,
    ColorMapUnit  = 2,
    NormalsUnit   = 3,
    DepthUnit     = 4
};

struct NameRow
{
    const Char8* name;
    const Char8* define;
};

const NameRow AttributeRows[] = {
    {"Position", "pos"},
    {"TexCoord0", "gl_TexCoord[0]"},
    {"TexCoord1", "gl_TexCoord[1]"},
    {"TexCoord2", "gl_TexCoord[2]"},
    {"TexCoord3", "gl_TexCoord[3]"},
    {"TexCoord4", "gl_TexCoord[4]"},
    {"TexCoord5", "gl_TexCoord[5]"},
    {"TexCoord6", "gl_TexCoord[6]"},
    {"TexCoord7", "gl_TexCoord[7]"},
    {"VertexColor", "gl_Color"},
    {"Normal", "vertNorm"},
};

const NameRow ComponentRows[] = {{"x", "x"}, {"y", "y"}, {"z", "z"}, {"w", "w"}};

template <std::size_t N>
const Char8* lookUp(const NameRow (&rows)[N], const std::string& name, const Char8* fallback, bool& known)
{
    for(const NameRow& row : rows)
    {
        if(name == row.name)
        {
            known = true;
            return row.define;
        }
    }
    known = false;
    return fallback;
}

// Frame buffers take sizes of at least one pixel.
UInt16 targetSize(Int32 value)
{
    return static_cast<UInt16>(std::clamp<Int32>(value, 1, 0xFFFF));
}

// A texture of a frame-buffer target with its environment chunk and the attachment
// around it.
struct TargetTexture
{
    TextureObjChunkRecPtr texture;
    TextureEnvChunkRecPtr env;
    TextureBufferRecPtr   buffer;
};

// Always a 2D texture, so the programs' 2D samplers read it also when the viewport is
// one pixel high.
TargetTexture makeTargetTexture(UInt32 pixelFormat, Int32 width, Int32 height, bool allocate, GLenum filter,
                                GLenum internalFormat)
{
    TargetTexture target;
    ImageRecPtr   image = Image::createLocal();
    image->set(pixelFormat, width, height, 1, 1, 1, 0.0, nullptr, Image::OSG_FLOAT32_IMAGEDATA, allocate, 1);
    target.texture = TextureObjChunk::createLocal();
    target.texture->setImage(image);
    target.texture->setTarget(GL_TEXTURE_2D);
    target.texture->setMinFilter(filter);
    target.texture->setMagFilter(filter);
    target.texture->setWrapS(GL_CLAMP_TO_EDGE);
    target.texture->setWrapT(GL_CLAMP_TO_EDGE);
    target.texture->setInternalFormat(internalFormat);
    target.texture->setScale(false);
    target.env = TextureEnvChunk::createLocal();
    target.env->setEnvMode(GL_REPLACE);
    target.buffer = TextureBuffer::createLocal();
    target.buffer->setTexture(target.texture);
    return target;
}

// The colour-mapping and final programs keep exactly one fragment shader: `shader`.
void useFragmentShader(SimpleSHLChunk* program, ShaderProgram* shader)
{
    if(program == nullptr || shader == nullptr)
        return;
    if(program->getMFFragmentShader()->size() == 1 && program->getFragmentShader(0) == shader)
        return;
    program->clearFragmentShaders();
    program->addShader(shader);
}

// Sets a uniform unless it holds that value already (an unchanged value records no change).
template <class ValueT> void setUniform(SimpleSHLChunk* program, const Char8* name, ValueT value)
{
    const ShaderVariable  wanted(value);
    const ShaderVariable* current =
        program->getVariables() != nullptr ? program->getVariables()->getUniformVariable(name) : nullptr;
    if(current == nullptr || !current->equalValue(wanted))
        program->addUniformVariable(name, wanted);
}

void setReadBack(FrameBufferAttachment* buffer, bool readBack)
{
    if(buffer != nullptr && buffer->getReadBack() != readBack)
        buffer->setReadBack(readBack);
}

void setPostProcessOnDeactivate(FrameBufferObject* fbo, bool readBack)
{
    if(fbo != nullptr && fbo->getPostProcessOnDeactivate() != readBack)
        fbo->setPostProcessOnDeactivate(readBack);
}

// The notices of the draw callbacks; after the scene graph has shut down the log is gone
// and they go to standard output.
void noticeWindow(const Char8* what, const Window* win)
{
    if(GlobalSystemState >= Shutdown)
    {
        std::printf("%s not supported on Window %p!\n", what, static_cast<const void*>(win));
        return;
    }
    SNOTICE << what << " not supported on Window " << static_cast<const void*>(win) << "!" << std::endl;
}

bool supportsFramebufferObjects(Window* win)
{
    if(win != nullptr && win->hasExtOrVersion(ColorMappingStage::_uiFramebufferObjectExt, 0x0300, 0x0200))
        return true;
    noticeWindow("Framebuffer objects", win);
    return false;
}

// Pixel rectangle of a screen pass: all of `target`, else the partition's rectangle.
void setScreenPassViewport(const FrameBufferObject* target, const DrawEnv* env)
{
    if(target != nullptr)
        glViewport(0, 0, target->getWidth(), target->getHeight());
    else
        glViewport(env->getPixelLeft(), env->getPixelBottom(), env->getPixelWidth(), env->getPixelHeight());
}

// One quad over the unit square, texture coordinates equal to the positions.
void drawUnitQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.f, 0.f);
    glVertex2f(0.f, 0.f);
    glTexCoord2f(1.f, 0.f);
    glVertex2f(1.f, 0.f);
    glTexCoord2f(1.f, 1.f);
    glVertex2f(1.f, 1.f);
    glTexCoord2f(0.f, 1.f);
    glVertex2f(0.f, 1.f);
    glEnd();
}

// Draws the unit quad with `material`'s state, depth test and depth writes off; both
// are put back as they were.
void drawScreenQuad(DrawEnv* env, ChunkMaterial* material, bool keepDepthMask)
{
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    GLboolean       depthMask = GL_TRUE;
    glDisable(GL_DEPTH_TEST);
    env->activateState(material->getState());
    if(!keepDepthMask)
    {
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glDepthMask(GL_FALSE);
    }
    drawUnitQuad();
    if(depthTest)
        glEnable(GL_DEPTH_TEST);
    if(!keepDepthMask)
        glDepthMask(depthMask);
    env->deactivateState();
}

void pushIdentityModelView()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void popModelView()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The internal format of a frame buffer's depth attachment (GL_NONE without one).
GLenum depthFormatOf(const FrameBufferObject* fbo)
{
    const FrameBufferAttachment* depth = fbo->getDepthAttachment();
    if(const RenderBuffer* rb = dynamic_cast<const RenderBuffer*>(depth))
        return rb->getInternalFormat() != GL_NONE ? rb->getInternalFormat() : GL_DEPTH_COMPONENT24;
    if(const TextureBuffer* tb = dynamic_cast<const TextureBuffer*>(depth))
    {
        GLenum internal = GL_NONE, external = GL_NONE;
        if(tb->getTexture() != nullptr)
            tb->getTexture()->determineFormats(internal, external);
        return internal;
    }
    return GL_NONE;
}

const GLEntryPoint BindFramebuffer = {&ColorMappingStage::_uiFuncBindFramebuffer, "glBindFramebufferEXT",
                                      "glBindFramebuffer", 0x0300};
const GLEntryPoint BlitFramebuffer = {&ColorMappingStage::_uiFuncBlitFramebuffer, "glBlitFramebufferEXT",
                                      "glBlitFramebuffer", 0x0300};

typedef void (*BindFramebufferF)(GLenum, GLuint);
typedef void (*BlitFramebufferF)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);

} // namespace

ColorMappingStage::ColorMappingStage() = default;

// The copy shares no programs: it builds its own on its first viewport.
ColorMappingStage::ColorMappingStage(const ColorMappingStage& source) : Inherited(source) {}

ColorMappingStage::~ColorMappingStage() = default;

const Char8* ColorMappingStage::attributeDefine(const std::string& attribute, bool& known)
{
    return lookUp(AttributeRows, attribute, "pos", known);
}

const Char8* ColorMappingStage::componentDefine(const std::string& component, bool& known)
{
    return lookUp(ComponentRows, component, "z", known);
}

Action::ResultE ColorMappingStage::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    if(ra == nullptr)
        return Action::Continue;

    // Both fields are true after every traversal. Setting them only when they are not
    // keeps the stage out of the change list, so a frame commits nothing of its own.
    if(!getUseExternalRenderTargetResolution())
        setUseExternalRenderTargetResolution(true);
    if(!getAlwaysUpdatedDefaultFramebuffer())
        setAlwaysUpdatedDefaultFramebuffer(true);

    // Without its colour-mapping pass the stage would leave the view empty.
    if(ColorMappingStageData* built = getData<ColorMappingStageData>(ra);
       getDoColorMappingPass() && built != nullptr &&
       passProgramRefused(this, ra, {{"colour-mapping pass", built->getColorMappingProgram()}}))
        return Action::Continue;

    ra->disableDefaultPartition();

    const RenderPartition* entered = ra->getActivePartition();
    const Int32            width   = entered->getViewportWidth();
    const Int32            height  = entered->getViewportHeight();
    Camera*                camera  = ra->getCamera();

    // The G-buffer starts as the viewport's background, which the final pass then shows where
    // there is no scene. A background that keeps the target would leave the G-buffer as the
    // last frame left it: it starts black with alpha 1 then (a read-back tells the pixels
    // without scene by their position's w), and the picture, transparent there, goes over the
    // target. The colour-mapped picture starts transparent either way.
    const bool overTarget = keepsTarget(ra->getBackground());
    if(_transparentClear == nullptr)
    {
        _gBufferClear     = makeBlackClear(1.f);
        _transparentClear = makeBlackClear();
    }

    beginPartitionGroup(ra);

    ColorMappingStageData* data = getData<ColorMappingStageData>(ra);
    if(getUpdateGBuffer())
    {
        if(data == nullptr)
        {
            initData(ra, width, height);
            data = getData<ColorMappingStageData>(ra);
        }
        else
            updateData(ra, width, height);
    }
    if(data != nullptr)
    {
        syncStageData(data, overTarget);
        commitChanges();
    }

    if(getUpdateGBuffer() && data != nullptr)
    {
        pushPartition(ra, RenderPartition::CopyNothing, RenderPartition::StateSorting);
        RenderPartition*   partition = ra->getActivePartition();
        FrameBufferObject* gBuffer   = data->getGBufferRenderTarget();
        partition->setRenderTarget(gBuffer);
        if(Viewarea* viewarea = ra->getViewarea())
        {
            Window* window = ra->getWindow();
            partition->setWindow(window);
            if(gBuffer != nullptr)
                partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, gBuffer->getWidth(), gBuffer->getHeight());
            else
                partition->calcViewportDimension(viewarea->getLeft(), viewarea->getBottom(), viewarea->getRight(),
                                                 viewarea->getTop(), window != nullptr ? window->getWidth() : 0,
                                                 window != nullptr ? window->getHeight() : 0);
            setupPartitionCamera(partition, camera, CopyTile);
            partition->setBackground(overTarget ? _gBufferClear.get() : ra->getBackground());
        }
        partition->addOverride(ShaderProgramChunk::getStaticClassId(), _gBufferProgram);

        const RenderPropBitVector property = ra->getRenderProperty();
        ra->setRenderProperty(SystemRenderProperties[2]);
        recurseFromThis(ra);
        ra->setRenderProperty(property);
        ra->useNodeList(false);
        popPartition(ra);
    }

    // The screen passes draw unit quads under an orthographic projection of the unit
    // square, into all of their target (so they clear all of it too) or the viewport's
    // rectangle of the window; without stage data there is nothing for them to draw. The
    // colour-mapping pass clears the scene target to transparent, the final pass clears
    // with the viewport's background (which clears nothing when it keeps what earlier
    // drawing left), so a picture blended into them never goes over an older frame.
    auto pushScreenPass = [this, ra, camera](FrameBufferObject* target, Background* background,
                                             RenderPartition::SimpleDrawCallback draw) {
        pushPartition(ra, RenderPartition::CopyWindow | RenderPartition::CopyViewportSize,
                      RenderPartition::SimpleCallback);
        RenderPartition* partition = ra->getActivePartition();
        partition->setRenderTarget(target);
        if(target != nullptr)
            partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, target->getWidth(), target->getHeight());
        partition->setBackground(background);
        Matrix projection;
        MatrixOrthogonal(projection, 0.f, 1.f, 0.f, 1.f, -1.f, 1.f);
        if(camera != nullptr)
        {
            partition->getDrawEnv().setTileFullSize(camera->tileGetFullSize());
            partition->getDrawEnv().setTileRegion(camera->tileGetRegion());
        }
        partition->setupProjection(projection, Matrix());
        partition->dropFunctor(draw);
        popPartition(ra);
    };
    if(getDoColorMappingPass() && data != nullptr)
        pushScreenPass(data->getSceneTarget(), _transparentClear, [this](DrawEnv* env) { postProcess(env); });
    if(getDoFinalRenderPass() && data != nullptr)
        pushScreenPass(getRenderTarget(), ra->getBackground(), [this](DrawEnv* env) { drawFullscreenFBO(env); });

    endPartitionGroup(ra);
    return Action::Skip;
}

Action::ResultE ColorMappingStage::renderLeave(Action*)
{
    return Action::Skip;
}

void ColorMappingStage::initData(RenderAction* action, Int32 width, Int32 height)
{
    if(getData<ColorMappingStageData>(action) != nullptr)
        return;
    ColorMappingStageDataRecPtr data = setupStageData(width, height);
    if(data == nullptr)
        return;
    // The data records the size its buffers were built at, the render target's when the
    // stage has one, so that updateData resizes them once the viewport draws elsewhere.
    if(FrameBufferObject* target = getRenderTarget())
    {
        width  = target->getWidth();
        height = target->getHeight();
    }
    data->setWidth(width);
    data->setHeight(height);
    setData(data, getDataSlotId(), action);
}

void ColorMappingStage::updateData(RenderAction* action, Int32 width, Int32 height)
{
    if(FrameBufferObject* target = getRenderTarget())
    {
        width  = target->getWidth();
        height = target->getHeight();
    }
    ColorMappingStageData* data = getData<ColorMappingStageData>(action);
    if(data == nullptr)
    {
        initData(action, width, height);
        return;
    }
    if(data->getWidth() != width || data->getHeight() != height)
    {
        resizeStageData(data, width, height);
        data->setWidth(width);
        data->setHeight(height);
    }
}

ColorMappingStageDataTransitPtr ColorMappingStage::setupStageData(Int32 width, Int32 height)
{
    ColorMappingStageDataRecPtr data = ColorMappingStageDataBase::createLocal();
    if(data == nullptr)
        return ColorMappingStageDataTransitPtr();

    if(FrameBufferObject* target = getRenderTarget())
    {
        width  = target->getWidth();
        height = target->getHeight();
    }
    const UInt16 w = targetSize(width);
    const UInt16 h = targetSize(height);

    // Everything built here is local to this thread; the caller's flags come back after.
    const BitVector callerFlags = Thread::getCurrentLocalFlags();
    Thread::setCurrentLocalFlags(FCLocal::All);

    setBufferFormat(GL_RGBA32F_ARB);

    // The scene frame buffer receives the coloured image.
    FrameBufferObjectRecPtr sceneTarget = FrameBufferObject::createLocal();
    TargetTexture           scene       = makeTargetTexture(GL_RGB, w, h, false, GL_LINEAR, getBufferFormat());
    RenderBufferRecPtr      sceneDepth  = RenderBuffer::createLocal();
    sceneDepth->setInternalFormat(GL_DEPTH24_STENCIL8_EXT);
    sceneTarget->setSize(w, h);
    sceneTarget->setColorAttachment(scene.buffer, 0);
    sceneTarget->setDepthAttachment(sceneDepth);
    sceneTarget->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0_EXT);
    setSceneTexture(scene.texture);
    setSceneRenderTarget(sceneTarget);

    // The G-buffer: position, normal and attribute, and a depth texture.
    FrameBufferObjectRecPtr gBuffer   = FrameBufferObject::createLocal();
    TargetTexture           positions = makeTargetTexture(GL_RGBA, w, h, true, GL_NEAREST, getBufferFormat());
    TargetTexture           normals   = makeTargetTexture(GL_RGB, w, h, true, GL_NEAREST, getBufferFormat());
    TargetTexture           attribute = makeTargetTexture(GL_RGB, w, h, true, GL_NEAREST, getBufferFormat());
    setPositionsGBufferTexture(positions.texture);
    setNormalsGBufferTexture(normals.texture);
    setColorMappedAttributeGBufferTexture(attribute.texture);

    if(_gBufferProgram == nullptr)
        rebuildGBufferShader();
    if(_colorMappingShader == nullptr || _composeShader == nullptr)
        rebuildColorMappingShader();

    gBuffer->setSize(w, h);
    const TargetTexture* colors[] = {&positions, &normals, &attribute};
    for(UInt32 i = 0; i < 3; ++i)
    {
        gBuffer->setColorAttachment(colors[i]->buffer, i);
        gBuffer->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0_EXT + i);
    }
    TargetTexture depth = makeTargetTexture(GL_DEPTH_COMPONENT, w, h, true, GL_NEAREST, GL_DEPTH24_STENCIL8_EXT);
    depth.texture->setExternalFormat(GL_DEPTH_COMPONENT);
    gBuffer->setDepthAttachment(depth.buffer);
    data->setGBufferRenderTarget(gBuffer);

    MaterialChunkRecPtr materialChunk = MaterialChunk::createLocal();
    materialChunk->setLit(false);
    BlendChunkRecPtr blend = BlendChunk::createLocal();
    blend->setSrcFactor(GL_SRC_ALPHA);
    blend->setDestFactor(GL_ONE_MINUS_SRC_ALPHA);
    blend->setIgnore(!getCombineBlend());

    // The colour-mapping material reads the G-buffer (and its depth, to leave pixels
    // without scene alone) and the colour map.
    ChunkMaterialRecPtr colorMapping = ChunkMaterial::createLocal();
    colorMapping->addChunk(materialChunk);
    colorMapping->addChunk(blend);
    colorMapping->addChunk(positions.texture, PositionsUnit);
    colorMapping->addChunk(positions.env, PositionsUnit);
    colorMapping->addChunk(attribute.texture, AttributeUnit);
    colorMapping->addChunk(attribute.env, AttributeUnit);
    if(getColorMapTexture() != nullptr)
        colorMapping->addChunk(getColorMapTexture(), ColorMapUnit);
    colorMapping->addChunk(normals.texture, NormalsUnit);
    colorMapping->addChunk(normals.env, NormalsUnit);
    colorMapping->addChunk(depth.texture, DepthUnit);

    ChunkMaterialRecPtr compose = ChunkMaterial::createLocal();
    compose->addChunk(materialChunk);
    compose->addChunk(blend);
    compose->addChunk(scene.texture, 0);
    compose->addChunk(scene.env, 0);
    SimpleSHLChunkRecPtr composeProgram = SimpleSHLChunk::createLocal();
    composeProgram->addShader(_composeShader);
    composeProgram->addUniformVariable("sceneTex", Int32(0));
    compose->addChunk(composeProgram, 0);
    data->setSceneComposeMaterial(compose);

    SimpleSHLChunkRecPtr colorMappingProgram = SimpleSHLChunk::createLocal();
    colorMappingProgram->addShader(_colorMappingShader);
    colorMappingProgram->addUniformVariable("positionTex", Int32(PositionsUnit));
    colorMappingProgram->addUniformVariable("colorMappedAttributeTex", Int32(AttributeUnit));
    colorMappingProgram->addUniformVariable("colorMap", Int32(ColorMapUnit));
    colorMappingProgram->addUniformVariable("brightnessTex", Int32(NormalsUnit));
    colorMappingProgram->addUniformVariable("fColorMappingMin", getColorMappingMin());
    colorMappingProgram->addUniformVariable("fInvColorMappingSpan", getInvColorMappingSpan());
    colorMappingProgram->addUniformVariable("bColorMappingBanding", getColorMappingBanding());
    colorMappingProgram->addUniformVariable("iColorMappingNumBands", getColorMappingNumBands());
    colorMappingProgram->addUniformVariable("fColorMappingIgnoreValue", getColorMappingIgnoreValue());
    colorMappingProgram->addUniformVariable("depthTex", Int32(DepthUnit));
    colorMapping->addChunk(colorMappingProgram, 0);
    data->setColorMappingMaterial(colorMapping);

    data->_sceneTarget         = sceneTarget;
    data->_sceneBuffer         = scene.buffer;
    data->_positionsBuffer     = positions.buffer;
    data->_normalsBuffer       = normals.buffer;
    data->_attributeBuffer     = attribute.buffer;
    data->_colorMappingProgram = colorMappingProgram;
    data->_composeProgram      = composeProgram;
    data->_blendChunk          = blend;

    resizeStageData(data, w, h);
    applyEnableReadBack(data);

    Thread::setCurrentLocalFlags(callerFlags);
    commitChanges();
    return ColorMappingStageDataTransitPtr(data);
}

void ColorMappingStage::resizeStageData(ColorMappingStageData* data, Int32 width, Int32 height)
{
    if(data == nullptr)
        return;
    if(getUseExternalRenderTargetResolution() && getRenderTarget() != nullptr)
    {
        width  = getRenderTarget()->getWidth();
        height = getRenderTarget()->getHeight();
    }
    const UInt16 w = targetSize(width);
    const UInt16 h = targetSize(height);
    for(FrameBufferObject* fbo : {data->getSceneTarget(), data->getGBufferRenderTarget()})
    {
        if(fbo != nullptr && (fbo->getWidth() != w || fbo->getHeight() != h))
            fbo->resizeAll(w, h);
    }
    commitChanges();
}

void ColorMappingStage::applyEnableReadBack(ColorMappingStageData* data)
{
    if(data == nullptr || data->getSceneBuffer() == nullptr || data->getSceneTarget() == nullptr ||
       data->getPositionsBuffer() == nullptr || data->getNormalsBuffer() == nullptr ||
       data->getGBufferRenderTarget() == nullptr)
        return;
    const bool readBack = getEnableReadBack();
    // The normals and the depth are never read back.
    setReadBack(data->getSceneBuffer(), readBack);
    setReadBack(data->getPositionsBuffer(), readBack);
    setReadBack(data->getAttributeBuffer(), readBack);
    setPostProcessOnDeactivate(data->getSceneTarget(), readBack);
    setPostProcessOnDeactivate(data->getGBufferRenderTarget(), readBack);
}

void ColorMappingStage::rebuildGBufferShader()
{
    ShaderProgramRecPtr vertex   = ShaderProgram::createVertexShader(false);
    ShaderProgramRecPtr fragment = ShaderProgram::createFragmentShader();
    _gBufferProgram              = ShaderProgramChunk::createLocal();

    vertex->readProgram((getShaderPath() + "gBufferColorMappingVP.glsl").c_str());
    fragment->readProgram((getShaderPath() + "gBufferColorMappingFP.glsl").c_str());

    bool         known     = true;
    const Char8* attribute = attributeDefine(getColorMappedAttribute(), known);
    if(!known)
        SWARNING << "ColorMappingStage::rebuildGBufferShader: Unsupported color mapped attribute "
                 << getColorMappedAttribute() << ". Falling back to positioin." << std::endl;
    const Char8* component = componentDefine(getColorMappedComponent(), known);
    if(!known)
        SWARNING << "ColorMappingStage::rebuildGBufferShader: Unsupported color mapped component "
                 << getColorMappedComponent() << ". Falling back to z." << std::endl;

    fragment->setDefines(std::string("#version 120\n") + "#define COLOR_MAPPED_ATTRIBUTE " + attribute + "\n" +
                         "#define COLOR_MAPPED_COMPONENT " + component + "\n");
    _gBufferProgram->addShader(vertex);
    _gBufferProgram->addShader(fragment);
}

void ColorMappingStage::rebuildColorMappingShader()
{
    _colorMappingShader = ShaderProgram::createFragmentShader();
    _colorMappingShader->readProgram((getShaderPath() + "colorMappingFP.glsl").c_str());
    _composeShader = ShaderProgram::createFragmentShader();
    _composeShader->readProgram((getShaderPath() + "drawFrameBufferFP.glsl").c_str());
}

void ColorMappingStage::syncStageData(ColorMappingStageData* data, bool overTarget)
{
    if(SimpleSHLChunk* program = data->getColorMappingProgram())
    {
        useFragmentShader(program, _colorMappingShader);
        setUniform(program, "fColorMappingMin", getColorMappingMin());
        setUniform(program, "fInvColorMappingSpan", getInvColorMappingSpan());
        setUniform(program, "bColorMappingBanding", getColorMappingBanding());
        setUniform(program, "iColorMappingNumBands", getColorMappingNumBands());
        setUniform(program, "fColorMappingIgnoreValue", getColorMappingIgnoreValue());
    }
    useFragmentShader(data->getComposeProgram(), _composeShader);
    // Both passes replace what their target holds unless combineBlend asks for blending. Over
    // a target that keeps what earlier drawing left they always blend: the picture is
    // transparent where there is no scene, and the target stays as it is there.
    const bool  blending = getCombineBlend() || overTarget;
    BlendChunk* blend    = data->getBlendChunk();
    if(blend != nullptr && blend->getIgnore() != !blending)
        blend->setIgnore(!blending);

    // The colour map in use is the one set now, also when it was set after the data was
    // built.
    if(ChunkMaterial* material = data->getColorMappingMaterial())
    {
        StateChunk* bound = material->find(TextureObjChunk::getClassType(), ColorMapUnit);
        if(bound != getColorMapTexture())
        {
            if(bound != nullptr)
                material->subChunk(bound, ColorMapUnit);
            if(getColorMapTexture() != nullptr)
                material->addChunk(getColorMapTexture(), ColorMapUnit);
        }
    }
    applyEnableReadBack(data);
}

void ColorMappingStage::postProcess(DrawEnv* env)
{
    drawDataMaterialPass(env, &ColorMappingStageDataBase::getColorMappingMaterial, true, false);
}

void ColorMappingStage::drawDataMaterialPass(DrawEnv* env,
                                             ChunkMaterial* (ColorMappingStageDataBase::*material)() const,
                                             bool intoSceneTarget, bool keepDepthMask)
{
    if(!supportsFramebufferObjects(env->getWindow()))
        return;
    glColor3f(1.f, 1.f, 1.f);
    pushIdentityModelView();
    ColorMappingStageData* data = getData<ColorMappingStageData>(dynamic_cast<RenderAction*>(env->getAction()));
    if(data != nullptr && (data->*material)() != nullptr)
    {
        setScreenPassViewport(intoSceneTarget ? data->getSceneTarget() : nullptr, env);
        drawScreenQuad(env, (data->*material)(), keepDepthMask);
    }
    popModelView();
}

void ColorMappingStage::drawFullscreenFBO(DrawEnv* env)
{
    ColorMappingStageData* data = getData<ColorMappingStageData>(dynamic_cast<RenderAction*>(env->getAction()));
    if(data == nullptr || data->getSceneComposeMaterial() == nullptr)
        return;
    FrameBufferObject* target = getRenderTarget();
    Window*            win    = env->getWindow();
    if(!supportsFramebufferObjects(win))
        return;
    if(!win->hasExtOrVersion(_uiFramebufferBlitExt, 0x0300, 0x0200))
    {
        noticeWindow("Framebuffer blit", win);
        return;
    }
    auto bind = reinterpret_cast<BindFramebufferF>(resolveGLEntryPoint(win, BindFramebuffer));
    auto blit = reinterpret_cast<BlitFramebufferF>(resolveGLEntryPoint(win, BlitFramebuffer));

    glColor3f(0.f, 1.f, 1.f);
    pushIdentityModelView();
    setScreenPassViewport(target, env);
    drawScreenQuad(env, data->getSceneComposeMaterial(), false);

    // Later passes depth-test against the scene: its depth goes under the image, into
    // the target (all of it is the G-buffer's size then) or under the viewport's
    // rectangle of the window.
    FrameBufferObject* gBuffer = data->getGBufferRenderTarget();
    if(gBuffer != nullptr && gBuffer->getGLId() != 0 && bind != nullptr && blit != nullptr)
    {
        const GLenum targetDepth = target != nullptr ? depthFormatOf(target) : GL_DEPTH24_STENCIL8;
        if(targetDepth != GL_NONE && targetDepth != GL_DEPTH24_STENCIL8)
        {
            warnOncePer(this, "ColorMappingStage::drawFullscreenFBO: the render target's depth buffer is not "
                              "GL_DEPTH24_STENCIL8 like the G-buffer's; the scene's depth is not copied.");
        }
        else
        {
            win->validateGLObject(gBuffer->getGLId(), env);
            GLuint drawId = win->getFramebufferId();
            Int32  x = env->getPixelLeft(), y = env->getPixelBottom();
            if(target != nullptr)
            {
                win->validateGLObject(target->getGLId(), env);
                drawId = win->getGLObjectId(target->getGLId());
                x = y = 0;
            }
            const GLint w = gBuffer->getWidth(), h = gBuffer->getHeight();
            bind(GL_READ_FRAMEBUFFER_EXT, win->getGLObjectId(gBuffer->getGLId()));
            bind(GL_DRAW_FRAMEBUFFER_EXT, drawId);
            blit(0, 0, w, h, x, y, x + w, y + h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            bind(GL_FRAMEBUFFER, drawId);
        }
    }
    popModelView();
}

void ColorMappingStage::drawEyeDomLightning(DrawEnv* env)
{
    drawDataMaterialPass(env, &ColorMappingStageDataBase::getEyeDomLightningMaterial, false, true);
}

void ColorMappingStage::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    // The programs are rebuilt (files read, compiled and linked again) only for a field
    // that shapes them; uniform values, blending, the colour map and read-back reach
    // each viewport's data at its next traversal.
    if((whichField & (ShaderPathFieldMask | ColorMappedAttributeFieldMask | ColorMappedComponentFieldMask)) != 0 &&
       _gBufferProgram != nullptr)
        rebuildGBufferShader();
    if((whichField & ShaderPathFieldMask) != 0 && _colorMappingShader != nullptr)
        rebuildColorMappingShader();
    Inherited::changed(whichField, origin, details);
}

void ColorMappingStage::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
    if(ePhase != TypeBase::FactoryPost)
        return;
    _uiFramebufferObjectExt = Window::registerExtension("GL_EXT_framebuffer_object");
    _uiFramebufferBlitExt   = Window::registerExtension("GL_EXT_framebuffer_blit");
    _uiFuncDrawBuffers =
        Window::registerFunction("glDrawBuffersARB", static_cast<Int32>(_uiFramebufferObjectExt), 0xFFFF);
    _uiFuncBindFramebuffer =
        Window::registerFunction("glBindFramebufferEXT", static_cast<Int32>(_uiFramebufferObjectExt), 0xFFFF);
    _uiFuncBlitFramebuffer =
        Window::registerFunction("glBlitFramebufferEXT", static_cast<Int32>(_uiFramebufferBlitExt), 0xFFFF);
}

UInt32 ColorMappingStage::getFramePasses(const RenderActionBase*) const
{
    // The scene, the G-buffer, the colour mapping and the final pass.
    return 4;
}

} // namespace OSG
