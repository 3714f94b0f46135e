// The splatting stage's partitions (what each pass sets up and hands its program while
// the stage is traversed) and draw callbacks (what each pass draws when its partition
// runs).
#include "OSGAutoSplatsPassTable.h"
#include "OSGAutoSplatsStage.h"
#include "OSGCamera.h"
#include "OSGChunkMaterial.h"
#include "OSGDrawEnv.h"
#include "OSGFrameBufferObject.h"
#include "OSGRenderAction.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGThread.h"

#include <algorithm>
#include <cmath>

namespace OSG
{

using namespace AutoSplatsPasses;

namespace
{

// Divisors that the parameters or the camera may make zero: the programs get large
// finite values instead of infinities.
constexpr Real32 MinDivisor = 1e-6f;

// Keeps the sign while lifting the magnitude to at least MinDivisor: 0 becomes 1e-6, so its
// reciprocal is 1e6, and -1e-7 becomes -1e-6. A NaN fails both comparisons and is passed through.
Real32 guarded(Real32 value)
{
    return std::fabs(value) < MinDivisor ? (value < 0.f ? -MinDivisor : MinDivisor) : value;
}

// The update reports false when the program does not hold the variable yet, so the first use adds
// it and later frames only replace its value.
void setUniform(SimpleSHLChunk* program, const Char8* name, const ShaderVariable& value)
{
    if(!program->updateUniformVariable(name, value))
        program->addUniformVariable(name, value);
}

} // namespace

// ---- partitions

void AutoSplatsStage::schedulePointProjectionPartition(RenderAction* action)
{
    // The only partition here that traverses the scene below the stage; the others draw through
    // callbacks. Its setup stores the near, far and projection values that later schedule methods
    // read back from the data, so it has to be scheduled before them.
    AutoSplatsStageData* data = getData<AutoSplatsStageData>(action);
    pushPartition(action, RenderPartition::CopyNothing, RenderPartition::StateSorting);
    RenderPartition* partition = action->getActivePartition();
    setupPointProjectionPartition(partition, action, data);
    // Programs and materials lie in blocks of PassCount entries, one block per camera set, so the
    // index is the start of the block plus the pass. With set 1 and pass p it is PassCount + p.
    SimpleSHLChunk* program = data->getShaderPrograms(_cameraSet * PassCount + PointProjection);
    // The override has to be in place before the traversal starts, so that the geometry collected
    // below is drawn with this program.
    partition->addOverride(program->getClassId(), program);
    recurseFromThis(action);
    action->useNodeList(false);
    popPartition(action);
    // The setup has changed fields of the data container; committing here makes those changes
    // visible before the following passes are scheduled.
    commitChangesAndClear();
}

// Does two jobs in one go: it records the camera's depth and projection values in the data for the
// later programs, and it configures the partition to render the scene into frame buffer 0. The
// viewport size must already be stored in the data, since width and height come from there.
void AutoSplatsStage::setupPointProjectionPartition(RenderPartition* partition, RenderAction* action,
                                                    AutoSplatsStageData* data)
{
    Camera*            camera = action->getCamera();
    FrameBufferObject* target = data->getFrameBuffers(0);
    const UInt32       w      = static_cast<UInt32>(data->getViewportSize()[0]);
    const UInt32       h      = static_cast<UInt32>(data->getViewportSize()[1]);
    Matrix             projection, translation, viewing;

    const Real32 n = camera->getNear();
    const Real32 f = camera->getFar();
    // Equal near and far distances would make the depth range zero.
    const Real32 range = guarded(f - n);
    // The depth range and its reciprocal come from the same guarded value, so they stay
    // consistent. Near 1 and far 101 give 100 and 0.01; equal distances give 1e-6 and 1e6.
    data->setNearZ(n);
    data->setFarZ(f);
    data->setDepthRange(range);
    data->setInvDepthRange(1.f / range);

    camera->getProjection(projection, w, h);
    camera->getProjectionTranslation(translation, w, h);
    camera->getViewing(viewing, w, h);
    // Reciprocals of the horizontal and vertical scale of the projection matrix, with which a
    // program can go back from projected to eye-space coordinates. A scale of 2 is stored as 0.5.
    data->setInvProjParams(Vec2f(1.f / guarded(projection[0][0]), 1.f / guarded(projection[1][1])));

    partition->setRenderTarget(target);
    partition->setWindow(action->getWindow());
    partition->setBackground(_projectionBackground);
    // The fractions 0 to 1 of w by h cover the whole frame buffer, regardless of where the
    // viewport sits in the window.
    partition->calcViewportDimension(0.f, 0.f, 1.f, 1.f, static_cast<UInt16>(w), static_cast<UInt16>(h));
    partition->setupProjection(projection, translation);
    partition->setupViewing(viewing);
    partition->setNear(n);
    partition->setFar(f);
    // Has to follow the matrices and the near and far distances, because the frustum is derived
    // from what was set on the partition above.
    partition->calcFrustum();
}

// Opens a partition that runs a callback instead of sorting geometry and returns the program of
// the pass, so that the caller can set its uniforms. The partition stays on the stack until
// endCallbackPass pops it, so each call needs its counterpart.
SimpleSHLChunk* AutoSplatsStage::beginCallbackPass(RenderAction* action, UInt32 pass)
{
    pushPartition(action, passDraw(pass).copyFlags, RenderPartition::SimpleCallback);
    AutoSplatsStageData* data = getData<AutoSplatsStageData>(action);
    return data->getShaderPrograms(_cameraSet * PassCount + pass);
}

void AutoSplatsStage::endCallbackPass(RenderAction* action, DrawCallback callback)
{
    RenderPartition* partition = action->getActivePartition();
    partition->pushState();
    // The functor runs later, when the partition is drawn, not during the traversal. It captures
    // the stage as a plain pointer, so the stage has to outlive the drawing of the partition.
    partition->dropFunctor([this, callback](DrawEnv* env) { (this->*callback)(env); });
    partition->popState();
    popPartition(action);
}

// Besides scheduling its pass, this computes the histogram and pixel sizes that the following
// passes read from the data. It therefore has to be scheduled before them, and after the viewport
// size and the depth values are known.
void AutoSplatsStage::scheduleHistogramBinningPartition(RenderAction* action)
{
    AutoSplatsStageData* data    = getData<AutoSplatsStageData>(action);
    SimpleSHLChunk*      program = beginCallbackPass(action, HistogramBinning);

    const Int32  b  = getEffectiveBinSize();
    const Int32  w  = static_cast<Int32>(data->getViewportSize()[0]);
    const Int32  h  = static_cast<Int32>(data->getViewportSize()[1]);
    // Integer division rounded up, so a partly covered bin at the edge still counts. With b = 8
    // and w = 1001 this is 1008 / 8 = 126 bins. The bin size must be positive.
    const Int32  nx = (b - 1 + w) / b;
    const Int32  ny = (b - 1 + h) / b;
    // The histogram covers whole bins and can therefore be larger than the viewport: 126 bins of 8
    // pixels span 1008 pixels for a width of 1001.
    const Real32 sx = static_cast<Real32>(nx * b);
    const Real32 sy = static_cast<Real32>(ny * b);
    data->setHistogramBinCount(Vec2f(static_cast<Real32>(nx), static_cast<Real32>(ny)));
    data->setHistogramSize(Vec2f(sx, sy));
    // Twice the reciprocal, not the plain one: normalized device coordinates run from -1 to 1, so
    // one pixel of a 1008 pixel span is 2 / 1008 wide.
    data->setInvHistogramSize(Vec2f(2.f * (1.f / sx), 2.f * (1.f / sy)));
    // At most 1, since the bins cover at least the viewport; 1001 / 1008 is about 0.993.
    data->setViewportHistogramRatio(Vec2f(static_cast<Real32>(w) / sx, static_cast<Real32>(h) / sy));
    // The extent of one viewport pixel in normalized device coordinates, 2 / w by 2 / h. For a
    // width of 1000 that is 0.002, and the half pixel stored below is 0.001.
    const Vec2f ndcPixel(1.f / (0.5f * static_cast<Real32>(w)), 1.f / (0.5f * static_cast<Real32>(h)));
    data->setNdcPixel(ndcPixel);
    data->setHalfNdcPixel(ndcPixel * 0.5f);

    // The partition is only as large as the number of bins, so that one pixel of the target stands
    // for one bin. bindPassTarget takes its glViewport size from the draw environment.
    action->getActivePartition()->calcViewportDimension(0.f, 0.f, 1.f, 1.f, static_cast<UInt16>(nx),
                                                        static_cast<UInt16>(ny));
    setUniform(program, "uViewportSize", data->getViewportSize());
    setUniform(program, "uInvViewportSize", data->getInvViewportSize());
    setUniform(program, "uInvHistogramSize", data->getInvHistogramSize());
    setUniform(program, "uViewportHistogramRatio", data->getViewportHistogramRatio());
    setUniform(program, "uNearZ", data->getNearZ());
    setUniform(program, "uFarZ", data->getFarZ());
    setUniform(program, "uInvDepthRange", data->getInvDepthRange());
    endCallbackPass(action, &AutoSplatsStage::histogramBinning);
}

// Reads the bin count, histogram sizes and pixel size stored by scheduleHistogramBinningPartition,
// so it has to be scheduled after it in the same frame.
void AutoSplatsStage::scheduleInitialRadiusEstimationPartition(RenderAction* action)
{
    AutoSplatsStageData* data    = getData<AutoSplatsStageData>(action);
    SimpleSHLChunk*      program = beginCallbackPass(action, InitialRadiusEstimation);
    const Int32          b       = getEffectiveBinSize();
    const Real32         k       = static_cast<Real32>(getKNeighborhood());

    setUniform(program, "uViewportSize", data->getViewportSize());
    setUniform(program, "uInvViewportSize", data->getInvViewportSize());
    setUniform(program, "uViewportHistogramRatio", data->getViewportHistogramRatio());
    setUniform(program, "uHistogramSize", data->getHistogramSize());
    setUniform(program, "uInvHistogramSize", data->getInvHistogramSize());
    setUniform(program, "uHistogramBinSize", b);
    setUniform(program, "uHistogramBinCount", data->getHistogramBinCount());
    setUniform(program, "uKNeighborhood", getKNeighborhood());
    setUniform(program, "uNearZ", data->getNearZ());
    setUniform(program, "uFarZ", data->getFarZ());
    setUniform(program, "uNdcPixel", data->getNdcPixel());
    // The extent of one bin in normalized device coordinates: a pixel of 0.002 with bins of 8
    // pixels gives 0.016.
    setUniform(program, "uNdcBinSize", data->getNdcPixel() * static_cast<Real32>(b));
    // The radius of a circle whose area equals k bins, from pi * r * r = k * b * b. For k = 12 and
    // b = 8 it is sqrt(768 / pi), about 15.6 pixels. Clamping k at 0 keeps a negative setting from
    // producing a NaN.
    setUniform(program, "uPixelRadiusPreFactor", std::sqrt(std::max(k, 0.f) * static_cast<Real32>(b * b) / 3.1415927f));
    setUniform(program, "uInvProjParams", data->getInvProjParams());
    setUniform(program, "uDepthRange", data->getDepthRange());
    setUniform(program, "uUseGridCulling", Int32(getUseGridCulling() ? 1 : 0));
    endCallbackPass(action, &AutoSplatsStage::initialRadiusEstimation);
}

// The neighbourhood passes 4 to 6 hand their programs the same values.
static void setNeighbourhoodUniforms(SimpleSHLChunk* program, const AutoSplatsStageData* data)
{
    // These values also form the common base for the covariance, visibility and attribute passes.
    // The pixel sizes come from the histogram binning setup and the depths from the point
    // projection setup, so both must have been scheduled earlier in the frame.
    setUniform(program, "uNdcPixel", data->getNdcPixel());
    setUniform(program, "uHalfNdcPixel", data->getHalfNdcPixel());
    setUniform(program, "uNearZ", data->getNearZ());
    setUniform(program, "uFarZ", data->getFarZ());
    setUniform(program, "uViewportSize", data->getViewportSize());
}

// The iteration number is not among the uniforms set here: it changes from one drawn pass to the
// next, so the distribution callback sets it just before drawing.
void AutoSplatsStage::scheduleDistributionPartition(RenderAction* action)
{
    AutoSplatsStageData* data    = getData<AutoSplatsStageData>(action);
    SimpleSHLChunk*      program = beginCallbackPass(action, Distribution);
    setUniform(program, "uMaxExpansionSteps", getMaxExpansionSteps());
    setUniform(program, "uKNeighborhood", getKNeighborhood());
    setUniform(program, "uMaxExpansionThreshold", getMaxExpansionThreshold());
    setNeighbourhoodUniforms(program, data);
    endCallbackPass(action, &AutoSplatsStage::distribution);
}

void AutoSplatsStage::scheduleGatheringPartition(RenderAction* action)
{
    AutoSplatsStageData* data = getData<AutoSplatsStageData>(action);
    // The inner call opens the partition first, and only then are the uniforms of the returned
    // program set.
    setNeighbourhoodUniforms(beginCallbackPass(action, Gathering), data);
    endCallbackPass(action, &AutoSplatsStage::gathering);
}

void AutoSplatsStage::scheduleFinalDistributionPartition(RenderAction* action)
{
    AutoSplatsStageData* data = getData<AutoSplatsStageData>(action);
    setNeighbourhoodUniforms(beginCallbackPass(action, FinalDistribution), data);
    endCallbackPass(action, &AutoSplatsStage::finalDistribution);
}

void AutoSplatsStage::scheduleCovarianceAccumulationPartition(RenderAction* action)
{
    AutoSplatsStageData* data = getData<AutoSplatsStageData>(action);
    setNeighbourhoodUniforms(beginCallbackPass(action, CovMeanAccumulation), data);
    endCallbackPass(action, &AutoSplatsStage::covarianceAccumulation);
}

void AutoSplatsStage::scheduleEigenDecompositionPartition(RenderAction* action)
{
    AutoSplatsStageData* data    = getData<AutoSplatsStageData>(action);
    SimpleSHLChunk*      program = beginCallbackPass(action, EigenDecomposition);
    setUniform(program, "uViewportSize", data->getViewportSize());
    setUniform(program, "uInvViewportSize", data->getInvViewportSize());
    setUniform(program, "uSplatSizeScale", getSplatSizeScale());
    endCallbackPass(action, &AutoSplatsStage::eigenDecomposition);
}

void AutoSplatsStage::scheduleVisibilityPartition(RenderAction* action)
{
    AutoSplatsStageData* data    = getData<AutoSplatsStageData>(action);
    SimpleSHLChunk*      program = beginCallbackPass(action, Visibility);
    // The shared values come first, then those that only some passes need: the bias, and the
    // reciprocals taken from the projection setup.
    setNeighbourhoodUniforms(program, data);
    setUniform(program, "uDepthBias", getDepthBias());
    setUniform(program, "uInvProjParams", data->getInvProjParams());
    setUniform(program, "uInvViewportSize", data->getInvViewportSize());
    setUniform(program, "uInvDepthRange", data->getInvDepthRange());
    endCallbackPass(action, &AutoSplatsStage::visibility);
}

void AutoSplatsStage::scheduleFinalPointCullingPartition(RenderAction* action)
{
    AutoSplatsStageData* data    = getData<AutoSplatsStageData>(action);
    SimpleSHLChunk*      program = beginCallbackPass(action, FinalPointCulling);
    setUniform(program, "uNearZ", data->getNearZ());
    setUniform(program, "uFarZ", data->getFarZ());
    setUniform(program, "uInvDepthRange", data->getInvDepthRange());
    endCallbackPass(action, &AutoSplatsStage::finalPointCulling);
}

void AutoSplatsStage::scheduleCopyActivePointSetPartition(RenderAction* action)
{
    // This pass has no uniforms to set, so the returned program is not needed.
    beginCallbackPass(action, CopyActivePointSet);
    endCallbackPass(action, &AutoSplatsStage::copyActivePointSet);
}

void AutoSplatsStage::scheduleAttributePartition(RenderAction* action)
{
    AutoSplatsStageData* data    = getData<AutoSplatsStageData>(action);
    SimpleSHLChunk*      program = beginCallbackPass(action, Attribute);
    // A zero radius or deviation would send infinities to the program.
    const Real32 r     = guarded(getLowPassFilterRadius());
    // Only the divisors use the guarded values; the programs still receive the radius and sigma
    // exactly as they were set. A radius of 0 is thus passed as 0, while its inverse square
    // becomes about 1e12.
    const Real32 sigma = guarded(getGaussianSigma());
    setNeighbourhoodUniforms(program, data);
    setUniform(program, "uInvViewportSize", data->getInvViewportSize());
    setUniform(program, "uInvDepthRange", data->getInvDepthRange());
    setUniform(program, "uLowPassFilterRadius", getLowPassFilterRadius());
    setUniform(program, "uInvLowPassFilterRadiusSq", 1.f / (r * r));
    setUniform(program, "uGaussianMu", getGaussianMu());
    setUniform(program, "uGaussianSigma", getGaussianSigma());
    // The two constant parts of a Gaussian, computed once instead of per fragment; 2.5066283 is
    // the square root of two pi. A sigma of 0.5 gives a factor of about 0.798 here and an exponent
    // scale of -2 below.
    setUniform(program, "uInvSigmaSqrtTwoPi", 1.f / (sigma * 2.5066283f));
    setUniform(program, "uInvMinusTwoSigmaSq", -1.f / (sigma * 2.f * sigma));
    setUniform(program, "uInvProjParams", data->getInvProjParams());
    endCallbackPass(action, &AutoSplatsStage::attribute);
}

void AutoSplatsStage::scheduleNormalizationPartition(RenderAction* action)
{
    AutoSplatsStageData* data    = getData<AutoSplatsStageData>(action);
    SimpleSHLChunk*      program = beginCallbackPass(action, Normalization);
    setUniform(program, "uViewportSize", data->getViewportSize());
    setUniform(program, "uUseCookTorrance", getUseCookTorrance());
    setUniform(program, "uRoughness", getRoughness());
    setUniform(program, "uReflectance", getReflectance());
    endCallbackPass(action, &AutoSplatsStage::normalization);
}

void AutoSplatsStage::scheduleCompositingPartition(RenderAction* action)
{
    // No background: the splats blend over whatever the target holds, also what was
    // drawn into it before the stage.
    beginCallbackPass(action, Compositing);
    endCallbackPass(action, &AutoSplatsStage::composite);
}

// ---- draw callbacks

AutoSplatsStageData* AutoSplatsStage::dataOf(DrawEnv* env) const
{
    // Draw callbacks run outside the traversal, so they reach the data through the action of the
    // draw environment. Callers check the result for null and then draw nothing.
    return getData<AutoSplatsStageData>(env->getAction());
}

// Returns null when the pass has no frame buffer of its own and draws into the target already
// bound; the viewport is then left alone too. finishPass accepts that null.
FrameBufferObject* AutoSplatsStage::bindPassTarget(DrawEnv* env, AutoSplatsStageData* data, UInt32 pass)
{
    const PassDraw& draw = passDraw(pass);
    if(draw.frameBuffer < 0)
        return nullptr;
    FrameBufferObject* fbo     = data->getFrameBuffers(static_cast<UInt32>(draw.frameBuffer));
    // Passes can share a frame buffer but write to different attachments, so the list is rebuilt
    // for every pass. This must precede the activation, which applies the list to OpenGL.
    MFGLenum*          buffers = fbo->editMFDrawBuffers();
    buffers->clear();
    for(UInt32 attachment : draw.drawBuffers)
        buffers->push_back(GL_COLOR_ATTACHMENT0 + attachment);
    fbo->activate(env);
    // The frame buffers have the viewport's size: draw into all of them (the histogram
    // into its bins), wherever the viewport lies in the window.
    glViewport(0, 0, env->getPixelWidth(), env->getPixelHeight());
    return fbo;
}

void AutoSplatsStage::activatePassState(DrawEnv* env, AutoSplatsStageData* data, UInt32 pass)
{
    env->activateState(data->getMaterials(_cameraSet * PassCount + pass)->getState());
}

void AutoSplatsStage::drawPassPrimitives(AutoSplatsStageData* data, UInt32 pass)
{
    // Point passes draw one vertex for each viewport pixel, so 800 by 600 gives 480000 points. No
    // vertex arrays are set up here, so the program has to tell the points apart by itself.
    if(passDraw(pass).points)
    {
        // The geometry part gives each point the size of its neighbourhood or splat.
        const bool   sized = passSetup(pass).neighborSplat;
        // Program-controlled point size is switched on only around this draw call, so that it does
        // not affect geometry drawn later.
        const Vec2f& size  = data->getViewportSize();
        if(sized)
            glEnable(GL_PROGRAM_POINT_SIZE);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(size[1] * size[0]));
        if(sized)
            glDisable(GL_PROGRAM_POINT_SIZE);
    }
    else
    {
        // One triangle with three vertices stands in for a full-screen rectangle.
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
}

void AutoSplatsStage::finishPass(DrawEnv* env, FrameBufferObject* fbo)
{
    // Undoes the pass in reverse order: first the material state, then the target if one was
    // bound.
    env->deactivateState();
    if(fbo != nullptr)
        fbo->deactivate(env);
}

// The common path of the draw callbacks: bind the target, activate the material, clear if asked,
// draw, then undo it all. A mask of 0 keeps the contents of the target.
void AutoSplatsStage::drawPass(DrawEnv* env, UInt32 pass, GLbitfield clearMask)
{
    AutoSplatsStageData* data = dataOf(env);
    if(data == nullptr)
        return;
    FrameBufferObject* fbo = bindPassTarget(env, data, pass);
    activatePassState(env, data, pass);
    // After the state, so the clear obeys its colour mask and depth writes.
    if(clearMask != 0)
    {
        glClearColor(0.f, 0.f, 0.f, 0.f);
        // Depth 1 is the far end, so after a depth clear the first fragment at any nearer depth
        // passes a less-than test.
        glClearDepth(1.0);
        glClear(clearMask);
    }
    drawPassPrimitives(data, pass);
    finishPass(env, fbo);
}

void AutoSplatsStage::histogramBinning(DrawEnv* env)
{
    drawPass(env, HistogramBinning);
}

void AutoSplatsStage::initialRadiusEstimation(DrawEnv* env)
{
    AutoSplatsStageData* data = dataOf(env);
    if(data == nullptr)
        return;
    // The second gathering result starts empty: attachment 2 alone is cleared first.
    FrameBufferObject* fbo = data->getFrameBuffers(1);
    // This selection lasts only for the clear below; bindPassTarget rebuilds the list of the frame
    // buffer it binds for the pass itself.
    fbo->editMFDrawBuffers()->clear();
    fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT2);
    fbo->activate(env);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo->deactivate(env);
    drawPass(env, InitialRadiusEstimation);
}

void AutoSplatsStage::distribution(DrawEnv* env)
{
    AutoSplatsStageData* data = dataOf(env);
    if(data == nullptr)
        return;
    // The program gets the count before the increment, so successive distribution passes see 0, 1,
    // 2 and so on until the visibility callback resets the counter.
    const Int32 iteration = data->getCurrentIteration();
    data->setCurrentIteration(iteration + 1);
    setUniform(data->getShaderPrograms(_cameraSet * PassCount + Distribution), "uCurrentIteration", iteration);
    // The uniform was changed while drawing, so it has to be committed before the draw call that
    // relies on it.
    commitChangesAndClear();
    drawPass(env, Distribution);
}

void AutoSplatsStage::gathering(DrawEnv* env)
{
    drawPass(env, Gathering);
}

void AutoSplatsStage::finalDistribution(DrawEnv* env)
{
    drawPass(env, FinalDistribution);
}

void AutoSplatsStage::covarianceAccumulation(DrawEnv* env)
{
    drawPass(env, CovMeanAccumulation);
}

// The counter must stand at 1 when the first sequence is drawn. Visibility raises it, so an eigen
// decomposition drawn after that finds 2 and leaves the target uncleared.
void AutoSplatsStage::eigenDecomposition(DrawEnv* env)
{
    AutoSplatsStageData* data = dataOf(env);
    if(data == nullptr)
        return;
    // The culled second sequence draws over the splats of the first.
    drawPass(env, EigenDecomposition, data->getActivePointSetPass() == 1 ? GL_COLOR_BUFFER_BIT : 0);
}

void AutoSplatsStage::visibility(DrawEnv* env)
{
    AutoSplatsStageData* data = dataOf(env);
    if(data == nullptr)
        return;
    // The old value is kept for the choice of the clear mask below, while the counter already
    // moves on for the next sequence. Resetting the iteration lets the distribution passes of that
    // sequence start at 0 again.
    const Int32 round = data->getActivePointSetPass();
    data->setActivePointSetPass(round + 1);
    data->setCurrentIteration(0);
    // The second Visibility pass of a culled frame draws onto the depth of the first.
    drawPass(env, Visibility, round == 1 ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
}

void AutoSplatsStage::finalPointCulling(DrawEnv* env)
{
    drawPass(env, FinalPointCulling);
}

void AutoSplatsStage::copyActivePointSet(DrawEnv* env)
{
    drawPass(env, CopyActivePointSet);
}

void AutoSplatsStage::attribute(DrawEnv* env)
{
    drawPass(env, Attribute);
}

void AutoSplatsStage::normalization(DrawEnv* env)
{
    drawPass(env, Normalization);
}

void AutoSplatsStage::composite(DrawEnv* env)
{
    // Into the enclosing target as it is: nothing is cleared.
    drawPass(env, Compositing, 0);
}

} // namespace OSG
