/*
 * Decides for each frame whether the points below the stage are splatted or drawn plainly, and
 * schedules the passes in the order their textures depend on. On entry the stage data are fetched
 * or made, fitted to the viewport, and the programs for the chosen camera type are checked; only
 * then are partitions opened. Up to that point the stage can still return Continue and let its
 * children draw. The camera choice is stored in _cameraSet, which the program check reads. The
 * extension and function ids are static, registered once at start-up and shared by all stages.
 */
#include "OSGAutoSplatsStage.h"

#include "OSGAutoSplatsPassTable.h"
#include "OSGCamera.h"
#include "OSGChunkMaterial.h"
#include "OSGDrawEnv.h"
#include "OSGFieldBounds.h"
#include "OSGFrameBufferObject.h"
#include "OSGLog.h"
#include "OSGRenderAction.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGStagePassPrograms.h"
#include "OSGThread.h"
#include "OSGWindow.h"

#include <algorithm>
#include <string>
#include <vector>

namespace OSG
{

using namespace AutoSplatsPasses;

// These stay invalid until initMethod has run its FactoryPost phase.
UInt32 AutoSplatsStage::_uiFramebufferObjectExt   = Window::invalidExtensionID;
UInt32 AutoSplatsStage::_uiFramebufferBlitExt     = Window::invalidExtensionID;
UInt32 AutoSplatsStage::_uiDrawBuffersExt         = Window::invalidExtensionID;
UInt32 AutoSplatsStage::_uiShaderObjectsExt       = Window::invalidExtensionID;
UInt32 AutoSplatsStage::_uiFuncBindFramebuffer    = Window::invalidFunctionID;
UInt32 AutoSplatsStage::_uiFuncBlitFramebuffer    = Window::invalidFunctionID;
UInt32 AutoSplatsStage::_uiFuncDrawBuffers        = Window::invalidFunctionID;
UInt32 AutoSplatsStage::_uiFuncGetUniformLocation = Window::invalidFunctionID;
UInt32 AutoSplatsStage::_uiFuncUniform1i          = Window::invalidFunctionID;

AutoSplatsStage::AutoSplatsStage() = default;

// The stage's own members are not copied: the new stage begins with camera set 0, no warning given
// and no projection background until it makes its own stage data.
AutoSplatsStage::AutoSplatsStage(const AutoSplatsStage& source) : Inherited(source) {}

AutoSplatsStage::~AutoSplatsStage() = default;

// The result is used as an index into the program sets (set * PassCount + pass), so a value above
// 1 would reach past the materials.
UInt32 AutoSplatsStage::getEffectiveCameraType() const
{
    // 0 perspective, 1 orthographic; any other value is taken as 0.
    return static_cast<UInt32>(boundFieldChoice<Int32>(this, "cameraType", getCameraType(), {0, 1}, 0));
}

Int32 AutoSplatsStage::getEffectiveBinSize() const
{
    // The histogram's bin grid is computed from it in pixels.
    return boundField<Int32>(this, "binSize", getBinSize(), 1, MaxBinSize);
}

// Zero is a valid result; a splat sequence then consists of its four closing passes.
Int32 AutoSplatsStage::getEffectiveMaxIterations() const
{
    // Two passes over the viewport per iteration and frame.
    return boundField<Int32>(this, "maxIterations", getMaxIterations(), 0, MaxIterations);
}

// Continue lets the traversal go on to the children as below a group. Skip ends it here, because
// the scheduled passes have taken over the drawing.
Action::ResultE AutoSplatsStage::renderEnter(Action* action)
{
    RenderAction* ra = dynamic_cast<RenderAction*>(action);
    // The stage can be entered by an action that does not render; there is nothing to schedule for
    // it.
    if(ra == nullptr)
        return Action::Continue;

    // Every pass needs the camera's projection: without one the children draw as they
    // would below a group.
    if(ra->getCamera() == nullptr)
    {
        // The flag limits the warning to one for each stretch of frames without a camera. It is
        // cleared once a camera is back, so losing the camera again is reported again.
        if(!_warnedNoCamera)
            SWARNING << "AutoSplatsStage::renderEnter: no camera; the children are drawn without splatting."
                     << std::endl;
        _warnedNoCamera = true;
        return Action::Continue;
    }
    _warnedNoCamera = false;

    AutoSplatsStageData* data = getData<AutoSplatsStageData>(ra);
    if(data == nullptr)
    {
        // Done before the data are made, and only when this action has none yet.
        initGLFuncPtrs(ra);
        AutoSplatsStageDataRecPtr made = createStageData();
        // Storing the data is what keeps them alive: made releases its reference at the end of
        // this block, while the plain pointer is used until the function returns.
        setData(made, getDataSlotId(), ra);
        data = made;
    }
    RenderPartition* enclosing = ra->getActivePartition();
    // The size comes from the partition around the stage, which is where the result is composited,
    // and must be set before the passes are scheduled.
    updateStageData(data, enclosing->getViewportWidth(), enclosing->getViewportHeight());

    // Has to precede programsUsable, which reads the member rather than taking the camera type as
    // an argument.
    _cameraSet = getEffectiveCameraType();
    // This is the last point at which the stage may back out. Once the group below is open, every
    // path must reach endPartitionGroup.
    if(!programsUsable(ra, data))
        return Action::Continue;

    beginPartitionGroup(ra);
    schedulePointProjectionPartition(ra);
    scheduleHistogramBinningPartition(ra);
    scheduleInitialRadiusEstimationPartition(ra);
    // The stage data outlive the frame, so the values left by the previous frame are reset here.
    data->setCurrentIteration(0);
    data->setActivePointSetPass(1);
    scheduleSplatSequence(ra);
    // Culling needs the depth that the first sequence's visibility pass drew. It writes the
    // remaining points to attachment 5 of frame buffer 2, and the copy pass moves them to
    // attachment 6 of frame buffer 1, where the passes of the second sequence read their points.
    if(getUseGridCulling())
    {
        scheduleFinalPointCullingPartition(ra);
        scheduleCopyActivePointSetPartition(ra);
        scheduleSplatSequence(ra);
    }
    // These three form a chain: attributes are blended into attachments 0 and 1 of frame buffer 2,
    // normalization turns them into attachment 2, and compositing draws that to the enclosing
    // target.
    scheduleAttributePartition(ra);
    scheduleNormalizationPartition(ra);
    scheduleCompositingPartition(ra);
    endPartitionGroup(ra);
    return Action::Skip;
}

// The order follows the textures: a distribution reads what the last gathering wrote, and the
// other way round. The final distribution feeds the covariance pass, whose sums the eigen
// decomposition turns into the splat parameters that visibility draws with. Three iterations give
// 3 * 2 + 4 = 10 partitions, a count getFramePasses repeats and must match.
void AutoSplatsStage::scheduleSplatSequence(RenderAction* action)
{
    const Int32 iterations = getEffectiveMaxIterations();
    for(Int32 i = 0; i < iterations; ++i)
    {
        scheduleDistributionPartition(action);
        scheduleGatheringPartition(action);
    }
    scheduleFinalDistributionPartition(action);
    scheduleCovarianceAccumulationPartition(action);
    scheduleEigenDecompositionPartition(action);
    scheduleVisibilityPartition(action);
}

// There is nothing to undo: renderEnter closes the group it opens, and on its Continue paths it
// opens none.
Action::ResultE AutoSplatsStage::renderLeave(Action*)
{
    return Action::Skip;
}

void AutoSplatsStage::updateStageData(AutoSplatsStageData* data, Int32 width, Int32 height)
{
    // A viewport of zero size is raised to one pixel, which keeps the divisions below finite and
    // the textures valid.
    width          = std::max(width, Int32(1));
    height         = std::max(height, Int32(1));
    const Real32 w = static_cast<Real32>(width);
    const Real32 h = static_cast<Real32>(height);
    data->setViewportSize(Vec2f(w, h));
    data->setInvViewportSize(Vec2f(1.f / w, 1.f / h));
    // Normalized device coordinates span 2 units, so this is the size of a pixel in them: 2 / 800
    // = 0.0025 for a width of 800.
    data->setInvHalfViewportSize(Vec2f(2.f / w, 2.f / h));

    // The frame buffers are made 1 x 1 and resized together, so the first one speaks for all. They
    // must keep equal sizes, as frame buffers 0 and 1 share a depth texture.
    FrameBufferObject* first = data->getFrameBuffers(0);
    if(first->getWidth() != width || first->getHeight() != height)
    {
        for(UInt32 i = 0; i < data->getMFFrameBuffers()->size(); ++i)
            data->getFrameBuffers(i)->resizeAll(static_cast<UInt16>(width), static_cast<UInt16>(height));
        commitChanges();
    }
}

// A camera set leaves the unchecked state once, for usable or broken. A broken set returns false
// from then on without another message, and a usable one is still asked about refusals on each
// call.
bool AutoSplatsStage::programsUsable(RenderAction* action, AutoSplatsStageData* data)
{
    const UInt32 c = _cameraSet;
    if(data->getProgramState(c) == AutoSplatsStageData::ProgramsUsable)
    {
        // Built once, a program may still be refused later (the window's bound of a frame's
        // draws): its pass would leave the view empty.
        std::vector<StagePassProgram> passes;
        for(UInt32 p = 0; p < PassCount; ++p)
        {
            // Materials lie one camera set after the other: pass 2 of the orthographic set is at 1
            // * 14 + 2 = 16.
            ChunkMaterial* material = data->getMaterials(c * PassCount + p);
            passes.emplace_back(
                std::string(passSetup(p).stem) + " pass",
                dynamic_cast<const ShaderProgramChunk*>(
                    material != nullptr ? material->find(*ShaderProgramChunk::getStaticClass()) : nullptr));
        }
        return !passProgramRefused(this, action, passes);
    }
    if(data->getProgramState(c) != AutoSplatsStageData::ProgramsUnchecked)
        return false;

    std::string reason;
    // An unreadable file already rules the set out, so no program is built in that case.
    if(!data->getUnreadableFiles(c).empty())
    {
        reason = "cannot read their files: ";
        // The first entry follows the blank after the colon and gets no separator; later ones are
        // joined with "; ".
        for(const std::string& why : data->getUnreadableFiles(c))
            reason += (reason.back() == ' ' ? "" : "; ") + why;
    }
    else if(Window* win = action->getWindow())
    {
        // Build each program now, while the context is current, rather than discover a
        // broken one pass by pass while drawing.
        DrawEnv env;
        env.setWindow(win);
        // Stops at the first failure, so the message names the earliest broken pass.
        for(UInt32 p = 0; p < PassCount && reason.empty(); ++p)
        {
            ChunkMaterial* material = data->getMaterials(c * PassCount + p);
            StateChunk*    program  = material->find(*ShaderProgramChunk::getStaticClass());
            if(program == nullptr)
                continue;
            program->activate(&env);
            if(env.getActiveShader() == 0)
                reason = std::string("the program of the pass ") + passSetup(p).stem + " does not compile or link";
            // Also runs after a failed build, so that an activate is matched by a deactivate.
            program->deactivate(&env);
        }
    }
    if(reason.empty())
    {
        data->setProgramState(c, AutoSplatsStageData::ProgramsUsable);
        return true;
    }
    SWARNING << "AutoSplatsStage: the splatting programs for " << (c == 1 ? "orthographic" : "perspective")
             << " cameras cannot be used (" << reason << "); the points are drawn without splatting." << std::endl;
    // Recorded for this camera type alone; the other set can still be checked and used.
    data->setProgramState(c, AutoSplatsStageData::ProgramsBroken);
    return false;
}

// Missing frame buffer support ends the set-up, while a missing blit only leaves its function
// unfetched. Both are logged, and the caller is not told.
void AutoSplatsStage::initGLFuncPtrs(RenderAction* action)
{
    Window* win = action->getWindow();
    if(win == nullptr)
        return;
    if(!win->hasExtOrVersion(_uiFramebufferObjectExt, 0x0300, 0x0200))
    {
        FNOTICE(("framebuffer objects not supported on window %p\n", static_cast<void*>(win)));
        return;
    }
    win->getFunctionNoCheck(_uiFuncBindFramebuffer);
    if(!win->hasExtOrVersion(_uiFramebufferBlitExt, 0x0300, 0x0200))
        FNOTICE(("framebuffer blit not supported on window %p\n", static_cast<void*>(win)));
    else
        win->getFunctionNoCheck(_uiFuncBlitFramebuffer);
}

// Acts on the frame buffer bound at the time, so bind it first. Entry i receives fragment output
// i; pass GL_NONE for unused outputs.
void AutoSplatsStage::setDrawBuffers(Window* win, UInt32 b0, UInt32 b1, UInt32 b2, UInt32 b3, UInt32 b4, UInt32 b5,
                                     UInt32 b6, UInt32 b7)
{
    if(win == nullptr || !win->hasExtOrVersion(_uiDrawBuffersExt, 0x0300))
    {
        FNOTICE(("draw buffers extension not supported on window %p\n", static_cast<void*>(win)));
        return;
    }
    const GLenum buffers[8] = {b0, b1, b2, b3, b4, b5, b6, b7};
    glDrawBuffers(8, buffers);
}

// The program must be the one in use, because glUniform1i writes to the current program while the
// location is looked up in the one given. A name the program lacks yields location -1, which
// OpenGL silently ignores.
void AutoSplatsStage::setUniform1i(Window* win, UInt32 program, const Char8* name, Int32 value)
{
    if(win == nullptr || !win->hasExtOrVersion(_uiShaderObjectsExt, 0x0300))
        return;
    glUniform1i(glGetUniformLocation(program, name), value);
}

void AutoSplatsStage::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
    // The base class sees every phase, but the ids are registered in this one alone.
    if(ePhase != TypeBase::FactoryPost)
        return;
    _uiFramebufferObjectExt   = Window::registerExtension("GL_EXT_framebuffer_object");
    _uiFramebufferBlitExt     = Window::registerExtension("GL_EXT_framebuffer_blit");
    _uiDrawBuffersExt         = Window::registerExtension("GL_ARB_draw_buffers");
    _uiShaderObjectsExt       = Window::registerExtension("GL_ARB_shader_objects");
    _uiFuncBindFramebuffer    = Window::registerFunction("glBindFramebufferEXT", -1, 0xFFFF);
    _uiFuncBlitFramebuffer    = Window::registerFunction("glBlitFramebufferEXT", -1, 0xFFFF);
    _uiFuncDrawBuffers        = Window::registerFunction("glDrawBuffersARB", -1, 0xFFFF);
    _uiFuncGetUniformLocation = Window::registerFunction("glGetUniformLocationARB", -1, 0xFFFF);
    _uiFuncUniform1i          = Window::registerFunction("glUniform1iARB", -1, 0xFFFF);
}

// The count assumes the splatting path, even if renderEnter later falls back to plain drawing.
// Change it together with renderEnter and scheduleSplatSequence.
UInt32 AutoSplatsStage::getFramePasses(const RenderActionBase*) const
{
    // As renderEnter schedules them: projection, binning and radius estimation, the splat
    // sequence (twice with grid culling, with culling and copy between), attributes,
    // normalisation and compositing.
    const UInt32 sequence = 2 * static_cast<UInt32>(getEffectiveMaxIterations()) + 4;
    // With 3 iterations a sequence is 10 passes, giving 3 + 10 + 3 = 16, or 3 + 10 + 12 + 3 = 28
    // with grid culling.
    return 3 + sequence + (getUseGridCulling() ? 2 + sequence : 0) + 3;
}

} // namespace OSG
