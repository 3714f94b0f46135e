/*
 * Keeps the chain of passes as three parallel lists (vertex program, fragment program, size
 * factors), in which the same index means the same pass, and works out how many of them count.
 * Edits touch the lists alone; changed() then drops the render target when programs or the colour
 * format were altered, and a missing target is what makes renderEnter build the stage again. The
 * extension and function ids are static, shared by all stages, and filled in by initMethod.
 */
#include "OSGPostprocessingStage.h"

#include "OSGFieldBounds.h"
#include "OSGLog.h"
#include "OSGPostprocessingStageRenderPass.h"
#include "OSGWindow.h"

#include <algorithm>

namespace OSG
{

const std::string PostprocessingStage::ShaderSceneColorTexName  = "PostSceneColorTex";
const std::string PostprocessingStage::ShaderSceneDepthTexName  = "PostSceneDepthTex";
const std::string PostprocessingStage::ShaderFBOWidthName       = "PostFBOWidth";
const std::string PostprocessingStage::ShaderFBOHeightName      = "PostFBOHeight";
const std::string PostprocessingStage::ShaderCameraNearName     = "PostCameraNear";
const std::string PostprocessingStage::ShaderCameraFarName      = "PostCameraFar";
const std::string PostprocessingStage::PrePassXName             = "PostPass";
const std::string PostprocessingStage::PostPassXColorTexName    = "ColorTex";
const std::string PostprocessingStage::PostPassXColorWidthName  = "Width";
const std::string PostprocessingStage::PostPassXColorHeightName = "Height";

// Placeholders until initMethod registers the real ids; postProcess asks the window about the
// first two before it draws.
UInt32 PostprocessingStage::_uiFramebuffer_object_extension = Window::invalidExtensionID;
UInt32 PostprocessingStage::_extDepthTexture                = Window::invalidExtensionID;
UInt32 PostprocessingStage::_uiFuncDrawBuffers              = Window::invalidFunctionID;

PostprocessingStage::PostprocessingStage() = default;

// The scene textures and the pass data are not taken over from the source, so getPassShader
// returns null on a fresh copy.
PostprocessingStage::PostprocessingStage(const PostprocessingStage& source) : Inherited(source) {}

PostprocessingStage::~PostprocessingStage()
{
    _pSceneDepthTex = nullptr;
    _pSceneColorTex = nullptr;
    _vRenderPassData.clear();
}

void PostprocessingStage::addPass(const std::string& vertexProgram, const std::string& fragmentProgram, Vec2f size)
{
    // The three lists grow together: with lists of equal length n, the new pass is pass n in each
    // of them.
    editMFVertexShaders()->push_back(vertexProgram);
    editMFFragmentShaders()->push_back(fragmentProgram);
    editMFPassSizes()->push_back(size);
}

void PostprocessingStage::insertPass(UInt32 index, const std::string& vertexProgram, const std::string& fragmentProgram,
                                     Vec2f size)
{
    // An index equal to the number of passes is allowed and appends: with 3 passes, 0 to 3 are
    // accepted and 4 is refused. As getNumPasses is the length of the shortest list, begin() +
    // index is valid in each list even when their lengths differ.
    if(index > getNumPasses())
    {
        SWARNING << "PostprocessingStage::insertPass: index " << index << " lies past the " << getNumPasses()
                 << " passes; nothing is inserted." << std::endl;
        return;
    }
    MFString* vertex   = editMFVertexShaders();
    MFString* fragment = editMFFragmentShaders();
    MFVec2f*  sizes    = editMFPassSizes();
    vertex->insert(vertex->begin() + index, vertexProgram);
    fragment->insert(fragment->begin() + index, fragmentProgram);
    sizes->insert(sizes->begin() + index, size);
}

void PostprocessingStage::erasePass(UInt32 index)
{
    // Stricter than insertPass, since the index must name an existing pass: with 3 passes, 2 is
    // the last one accepted, and an empty chain refuses every index.
    if(index >= getNumPasses())
    {
        SWARNING << "PostprocessingStage::erasePass: there is no pass " << index << " (" << getNumPasses()
                 << " passes); nothing is erased." << std::endl;
        return;
    }
    MFString* vertex   = editMFVertexShaders();
    MFString* fragment = editMFFragmentShaders();
    MFVec2f*  sizes    = editMFPassSizes();
    vertex->erase(vertex->begin() + index);
    fragment->erase(fragment->begin() + index);
    sizes->erase(sizes->begin() + index);
}

void PostprocessingStage::clearPasses()
{
    editMFVertexShaders()->clear();
    editMFFragmentShaders()->clear();
    editMFPassSizes()->clear();
}

UInt32 PostprocessingStage::getNumPasses() const
{
    // The lists may differ in length when they come from a scene file or field handles;
    // a pass needs an entry in each.
    return static_cast<UInt32>(
        std::min({getMFVertexShaders()->size(), getMFFragmentShaders()->size(), getMFPassSizes()->size()}));
}

// setupStageData and getFramePasses both take their count from here, so the passes charged match
// the passes built. Passes beyond the limit are left out from the end of the chain.
UInt32 PostprocessingStage::getNumBuiltPasses() const
{
    // Each pass gets a target of the viewport's size and a program of its own.
    return boundFieldCount(this, "VertexShaders", getNumPasses(), UInt32(FieldBounds::MaxPassesPerStage));
}

// The index is not checked here; setupStageData stays below getNumBuiltPasses, which keeps it
// inside the PassSizes list. The two factors are bounded independently of each other.
Vec2f PostprocessingStage::getBoundedPassSize(UInt32 index) const
{
    const Vec2f size = getPassSizes(index);
    return Vec2f(boundField<Real32>(this, "PassSizes", size[0], 0.f, FieldBounds::MaxTargetScale),
                 boundField<Real32>(this, "PassSizes", size[1], 0.f, FieldBounds::MaxTargetScale));
}

SimpleSHLChunk* PostprocessingStage::getPassShader(UInt32 index) const
{
    // The length is that of the last build, not of the lists: after an addPass the new index gives
    // null until the stage has been built again.
    if(index >= _vRenderPassData.size() || _vRenderPassData[index] == nullptr)
        return nullptr;
    return _vRenderPassData[index]->getShader();
}

void PostprocessingStage::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
    // Another format or other programs need a new build: the next frame makes one.
    const BitVector rebuild = ColorBufferFormatFieldMask | VertexShadersFieldMask | FragmentShadersFieldMask;
    if(getRenderTarget() != nullptr && (whichField & rebuild) != 0)
        setRenderTarget(nullptr);
}

void PostprocessingStage::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
    // Registration belongs to this one phase; calls for other phases end here.
    if(ePhase != TypeBase::FactoryPost)
        return;
    _uiFramebuffer_object_extension = Window::registerExtension("GL_EXT_framebuffer_object");
    _extDepthTexture                = Window::registerExtension("GL_ARB_depth_texture");
    // Uses the id returned by the first registration above, which therefore has to come first.
    _uiFuncDrawBuffers = Window::registerFunction("glDrawBuffersARB", _uiFramebuffer_object_extension, 0xFFFF);
}

// A stage with 2 built passes is charged 3.
UInt32 PostprocessingStage::getFramePasses(const RenderActionBase*) const
{
    // The scene, then each pass built.
    return 1 + getNumBuiltPasses();
}

} // namespace OSG
