/*
 * Records what a traversal wants drawn into one target and viewport, then draws it in a sorted
 * order. While drops come in, the current matrix, state override and light set are kept on stacks,
 * and each drop takes a snapshot of them, so later pushes and pops do not affect it. Camera and
 * viewport must be set before transparent objects are dropped, because their depth is computed at
 * once. execute then binds the target, clears, loads the matrices and runs pre-callbacks, entries,
 * post-callbacks and foregrounds before it unbinds. reset empties everything for the next use.
 */
#include "OSGRenderPartition.h"

#include "OSGBackground.h"
#include "OSGCamera.h"
#include "OSGForeground.h"
#include "OSGFrameBufferObject.h"
#include "OSGFrameBufferObjectGL.h"
#include "OSGGLDebug.h"
#include "OSGLight.h"
#include "OSGLightGL.h"
#include "OSGLog.h"
#include "OSGNode.h"
#include "OSGRenderAction.h"
#include "OSGState.h"
#include "OSGStateOverride.h"
#include "OSGViewarea.h"
#include "OSGWindow.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace OSG
{

// One light with the matrix that was passed when it was pushed, so a light reached through two
// paths can stand in two places.
struct RenderPartition::LightEntry
{
    Light* light;
    Matrix beaconToWorld;
};

// The complete list of lights in force at some point of the traversal, not a difference to the set
// before. Entries refer to a set by index, so many draws can share one.
struct RenderPartition::LightSet
{
    std::vector<LightEntry> lights;
};

// One recorded draw with the matrix, lights and override that were current when it was dropped.
// Either func or simple is filled, depending on which dropFunctor made the entry.
struct RenderPartition::DrawEntry
{
    // The core that dropped it (null for a drop outside the traversal).
    const FieldContainer* origin = nullptr;
    DrawFunctor           func;
    SimpleDrawCallback    simple;
    StateUnrecPtr         state;
    // Points into _overrides, which owns the object; the pointer stays good when that list grows,
    // since the list holds pointers itself, and ends with reset.
    StateOverride*        override = nullptr;
    Matrix                matrix;
    // Index into _lightSets; -1 means no lights.
    Int32                 lightSet       = -1;
    UInt32                sortKey        = 0;
    UInt32                pass           = 0;
    UInt32                order          = 0;
    // Number of the entry's state in order of first use, assigned in drawEntries just before
    // sorting.
    UInt32                group          = 0;
    bool                  transparent    = false;
    bool                  loadsModelView = false;
    // Eye-space z of the object's centre, filled for transparent entries only; more negative is
    // farther away.
    Real32                depth          = 0.f;
};

RenderPartition::RenderPartition(RenderAction* action, Mode mode)
    : _pAction(action), _mode(mode), _pOrigin(nullptr), _pRenderTarget(nullptr), _drawBuffer(GL_NONE),
      _setupMode(FullSetup), _pBackground(nullptr), _frustumValid(false), _currentOverride(-1),
      _currentOverrideUsed(false), _currentLightSet(-1)
{
    _drawEnv.setAction(action);
}

RenderPartition::~RenderPartition() = default;

// Returns the partition to its freshly built condition so it can be used again. Overrides and
// entries have to go together, because entries point into the overrides. With the frustum marked
// invalid, intersectsFrustum lets everything through until new planes are computed or copied.
void RenderPartition::reset(Mode mode)
{
    _mode    = mode;
    _pOrigin = nullptr;
    _drawEnv.reset();
    _drawEnv.setWindow(nullptr);
    _drawEnv.setAction(_pAction);
    _pRenderTarget = nullptr;
    _drawBuffer    = GL_NONE;
    _setupMode     = FullSetup;
    _pBackground   = nullptr;
    _foregrounds.clear();
    _preCallbacks.clear();
    _postCallbacks.clear();
    _currentMatrix.setIdentity();
    _matrixStack.clear();
    _frustumValid = false;
    _overrides.clear();
    _overrideStack.clear();
    _currentOverride     = -1;
    _currentOverrideUsed = false;
    _lightSets.clear();
    _lightStack.clear();
    _currentLightSet = -1;
    _entries.clear();
}

// Takes over from the source only the parts whose bits are set in copyOnPush; the others keep
// their present values. The tile size and region are copied regardless of the bits.
void RenderPartition::copyFrom(const RenderPartition& source, UInt32 copyOnPush)
{
    const DrawEnv& env = source._drawEnv;
    if(copyOnPush & CopyStateOverride)
    {
        if(StateOverride* over = source.getCurrentOverride())
        {
            // The override is duplicated, so additions made here do not show up in the source.
            // Nothing has been dropped with the copy yet, so addOverride may change it in place.
            _overrides.emplace_back(new StateOverride(*over));
            _currentOverride     = static_cast<Int32>(_overrides.size() - 1);
            _currentOverrideUsed = false;
        }
    }
    if(copyOnPush & CopyProjection)
        _drawEnv.setupProjection(env.getCameraProjection(), env.getCameraProjectionTrans());
    if(copyOnPush & CopyViewing)
        _drawEnv.setupViewing(env.getCameraViewing());
    if(copyOnPush & CopyTarget)
    {
        _pRenderTarget = source._pRenderTarget;
        _drawBuffer    = source._drawBuffer;
    }
    if(copyOnPush & CopyWindow)
        _drawEnv.setWindow(env.getWindow());
    if(copyOnPush & CopyViewportSize)
        _drawEnv.setViewportDimension(env.getPixelLeft(), env.getPixelBottom(), env.getPixelRight(), env.getPixelTop(),
                                      env.getFull());
    if(copyOnPush & CopyFrustum)
    {
        _frustumValid = source._frustumValid;
        std::memcpy(_frustumPlanes, source._frustumPlanes, sizeof(_frustumPlanes));
    }
    if(copyOnPush & CopyNearFar)
    {
        _drawEnv.setCameraNear(env.getCameraNear());
        _drawEnv.setCameraFar(env.getCameraFar());
    }
    if(copyOnPush & CopyVPCamera)
        _drawEnv.setVPCameraMatrices(env.getVPCameraFullProjection(), env.getVPCameraProjection(),
                                     env.getVPCameraProjectionTrans(), env.getVPCameraViewing(),
                                     env.getVPCameraToWorld(), env.getVPWorldToScreen());
    if(copyOnPush & CopyMatrix)
        _currentMatrix = source._currentMatrix;
    _drawEnv.setTileFullSize(env.getTileFullSize());
    _drawEnv.setTileRegion(env.getTileRegion());
}

void RenderPartition::setRenderTarget(FrameBufferObject* target)
{
    _pRenderTarget = target;
}

void RenderPartition::calcViewportDimension(Real32 left, Real32 bottom, Real32 right, Real32 top, UInt16 targetWidth,
                                            UInt16 targetHeight)
{
    Int32 l, b, r, t;
    Viewarea::calcPixelRect(left, bottom, right, top, targetWidth, targetHeight, l, b, r, t);
    // The pixel rectangle includes its right and top edges, so an 800 by 600 target is full with
    // 0, 0, 799, 599. The full flag later spares clearWithBackground the scissor.
    const bool full =
        l == 0 && b == 0 && r == static_cast<Int32>(targetWidth) - 1 && t == static_cast<Int32>(targetHeight) - 1;
    _drawEnv.setViewportDimension(l, b, r, t, full);
}

void RenderPartition::setViewportDimension(Int32 left, Int32 bottom, Int32 right, Int32 top, bool full)
{
    _drawEnv.setViewportDimension(left, bottom, right, top, full);
}

void RenderPartition::setupProjection(const Matrix& projection, const Matrix& translation)
{
    _drawEnv.setupProjection(projection, translation);
}

void RenderPartition::setupViewing(const Matrix& viewing)
{
    _drawEnv.setupViewing(viewing);
}

void RenderPartition::setVPCameraMatrices(const Matrix& fullProj, const Matrix& proj, const Matrix& projTrans,
                                          const Matrix& viewing, const Matrix& toWorld, const Matrix& worldToScreen)
{
    _drawEnv.setVPCameraMatrices(fullProj, proj, projTrans, viewing, toWorld, worldToScreen);
}

void RenderPartition::calcFrustum()
{
    // The planes of clip space pulled back through projection and viewing: a point p is
    // inside when dot(plane.xyz, p) + plane.w >= 0 for all six. They are taken in double
    // from the two matrices: far from the origin the viewing's translation is large, and a
    // plane close to the eye (the near plane a ten-thousandth of the far one) would get
    // lost in the cancellation of a single-precision product and cull what is in view.
    const Matrix& f = _drawEnv.getCameraFullProjection();
    const Matrix& v = _drawEnv.getCameraViewing();
    // The first index of a Matrix is the column, so f[k][r] is row r, column k. Summing over k
    // gives the ordinary matrix product.
    Real64        m[4][4]; // m[row][column] of f * v
    for(UInt32 r = 0; r < 4; ++r)
        for(UInt32 c = 0; c < 4; ++c)
        {
            m[r][c] = 0.0;
            for(UInt32 k = 0; k < 4; ++k)
                m[r][c] += Real64(f[k][r]) * Real64(v[c][k]);
        }
    // Clip space keeps points with -w <= x <= w, and likewise for y and z. Each axis so gives two
    // planes, w + axis >= 0 and w - axis >= 0: planes 0 and 1 bound x, 2 and 3 bound y, 4 and 5
    // bound z. They are not normalised, since only the sign of the result is used.
    for(UInt32 axis = 0; axis < 3; ++axis)
        for(UInt32 c = 0; c < 4; ++c)
        {
            _frustumPlanes[2 * axis][c]     = m[3][c] + m[axis][c];
            _frustumPlanes[2 * axis + 1][c] = m[3][c] - m[axis][c];
        }
    _frustumValid = true;
}

// Needs the viewport dimension to be set already, because the camera's matrices depend on its
// width and height. A null camera leaves the partition unchanged.
void RenderPartition::setupCamera(Camera* camera, bool copyTile)
{
    if(camera == nullptr)
        return;
    // A partition without pixels draws nothing; its matrices only need to be finite.
    const UInt32 w = static_cast<UInt32>(std::max(1, getViewportWidth()));
    const UInt32 h = static_cast<UInt32>(std::max(1, getViewportHeight()));
    Matrix       projection, translation, viewing;
    camera->getProjection(projection, w, h);
    camera->getProjectionTranslation(translation, w, h);
    camera->getViewing(viewing, w, h);
    if(copyTile)
    {
        _drawEnv.setTileFullSize(camera->tileGetFullSize());
        _drawEnv.setTileRegion(camera->tileGetRegion());
    }
    setupProjection(projection, translation);
    setupViewing(viewing);
    setNear(camera->getNear());
    setFar(camera->getFar());
    // Comes last because the planes are computed from the projection and viewing just stored.
    calcFrustum();
}

// Tests a world-space box against the six planes and gives false only when the box lies wholly
// outside one of them. A box near a corner of the frustum can pass although it is out of view,
// which costs a draw but never loses a visible object.
bool RenderPartition::intersectsFrustum(const Pnt3f& boxMin, const Pnt3f& boxMax) const
{
    if(!_frustumValid)
        return true;
    for(const Real64(&plane)[4] : _frustumPlanes)
    {
        // Picks the box corner farthest along the plane's normal; if even that is outside, the
        // whole box is. For the plane x + 5 >= 0, a box from x = -9 to -6 is tested at -6, gives
        // -1 and is culled; one from -9 to -3 gives 2 and stays.
        const Real64 x = plane[0] >= 0.0 ? boxMax[0] : boxMin[0];
        const Real64 y = plane[1] >= 0.0 ? boxMax[1] : boxMin[1];
        const Real64 z = plane[2] >= 0.0 ? boxMax[2] : boxMin[2];
        if(plane[0] * x + plane[1] * y + plane[2] * z + plane[3] < 0.0)
            return false;
    }
    return true;
}

void RenderPartition::pushToForegrounds(Foreground* foreground)
{
    if(foreground != nullptr)
        _foregrounds.push_back(foreground);
}

Foreground* RenderPartition::getForeground(UInt32 index) const
{
    return index < _foregrounds.size() ? _foregrounds[index] : nullptr;
}

void RenderPartition::addPreRenderCallback(const SimpleDrawCallback& func)
{
    // Empty callbacks are dropped here, so execute can call the stored ones without a check.
    if(func)
        _preCallbacks.push_back(func);
}

void RenderPartition::addPostRenderCallback(const SimpleDrawCallback& func)
{
    if(func)
        _postCallbacks.push_back(func);
}

// ---- state overrides

StateOverride* RenderPartition::getCurrentOverride() const
{
    // An index of -1 stands for no override at all, which is how a partition starts.
    return _currentOverride >= 0 ? _overrides[_currentOverride].get() : nullptr;
}

// Saves just the index of the current override; no copy is made until something is added.
void RenderPartition::pushState()
{
    _overrideStack.push_back(_currentOverride);
    // The pushed level starts as the one below; a change copies it (addOverride).
    _currentOverrideUsed = true;
}

void RenderPartition::popState()
{
    if(_overrideStack.empty())
    {
        SWARNING << "RenderPartition::popState: no state was pushed." << std::endl;
        return;
    }
    _currentOverride = _overrideStack.back();
    _overrideStack.pop_back();
    // Earlier draws may point at the override returned to, so it counts as used and the next
    // addition copies it.
    _currentOverrideUsed = true;
}

// Changes the current override, copying it first if a draw or a lower level may share it. Say
// override 0 is current: after pushState the first addition copies it to 1 and changes 1, a second
// one goes into 1 as well, and popState returns to 0 untouched. Once a draw has been dropped with
// 1, a further addition would make override 2.
void RenderPartition::addOverride(UInt32 id, StateChunk* chunk)
{
    if(_currentOverride < 0 || _currentOverrideUsed)
    {
        StateOverride* copy =
            _currentOverride >= 0 ? new StateOverride(*_overrides[_currentOverride]) : new StateOverride();
        _overrides.emplace_back(copy);
        _currentOverride     = static_cast<Int32>(_overrides.size() - 1);
        _currentOverrideUsed = false;
    }
    _overrides[_currentOverride]->addOverride(id, chunk);
}

// ---- matrices

void RenderPartition::pushMatrix(const Matrix& m)
{
    _matrixStack.push_back(_currentMatrix);
    // Multiplies from the right, so m acts on a point before the matrices of the nodes above it.
    _currentMatrix.mult(m);
}

void RenderPartition::popMatrix()
{
    // A pop without a push is logged and leaves the current matrix as it is.
    if(_matrixStack.empty())
    {
        SWARNING << "RenderPartition::popMatrix: no matrix was pushed." << std::endl;
        return;
    }
    _currentMatrix = _matrixStack.back();
    _matrixStack.pop_back();
}

// ---- lights

void RenderPartition::pushLight(Light* light, const Matrix& beaconToWorld)
{
    // Builds a new set from the current one plus this light and leaves the old set alone, since
    // entries may refer to it. With set 0 current, a push makes set 1; after a pop back to 0, the
    // next push makes set 2 and does not reuse 1.
    LightSet set;
    if(_currentLightSet >= 0)
        set = _lightSets[_currentLightSet];
    set.lights.push_back(LightEntry{light, beaconToWorld});
    _lightStack.push_back(_currentLightSet);
    _lightSets.push_back(std::move(set));
    _currentLightSet = static_cast<Int32>(_lightSets.size() - 1);
}

void RenderPartition::popLight()
{
    if(_lightStack.empty())
    {
        SWARNING << "RenderPartition::popLight: no light was pushed." << std::endl;
        return;
    }
    _currentLightSet = _lightStack.back();
    _lightStack.pop_back();
}

Int32 RenderPartition::currentLightSet()
{
    return _currentLightSet;
}

// ---- drops

const FieldContainer* RenderPartition::currentCore() const
{
    // Outside a traversal there is no current node, and the drop is recorded without an origin.
    const Node* node = _pAction != nullptr ? _pAction->getActNode() : nullptr;
    return node != nullptr ? node->getCore() : nullptr;
}

// Records a callback without a state. It carries no override, and drawEntries deactivates whatever
// state is active before calling it.
void RenderPartition::dropFunctor(const SimpleDrawCallback& func)
{
    if(!func)
        return;
    _entries.emplace_back();
    DrawEntry& entry = _entries.back();
    entry.origin     = currentCore();
    entry.simple     = func;
    entry.matrix     = _currentMatrix;
    entry.lightSet   = _currentLightSet;
    entry.order      = static_cast<UInt32>(_entries.size() - 1);
}

void RenderPartition::dropFunctor(const DrawFunctor& func, State* state, UInt32 sortKey, bool ignoreOverrides)
{
    if(!func)
        return;
    _entries.emplace_back();
    DrawEntry& entry = _entries.back();
    entry.origin     = currentCore();
    entry.func       = func;
    entry.state      = state;
    entry.matrix     = _currentMatrix;
    entry.lightSet   = _currentLightSet;
    entry.sortKey    = sortKey;
    entry.order      = static_cast<UInt32>(_entries.size() - 1);
    if(!ignoreOverrides && _currentOverride >= 0)
    {
        entry.override       = _overrides[_currentOverride].get();
        // From now on this override belongs to a recorded draw; the mark makes the next
        // addOverride work on a copy.
        _currentOverrideUsed = true;
    }
}

void RenderPartition::dropObject(const DrawFunctor& func, State* state, UInt32 sortKey, UInt32 pass, bool transparent,
                                 const Pnt3f& worldCenter, bool loadsModelView)
{
    dropFunctor(func, state, sortKey, false);
    DrawEntry& entry     = _entries.back();
    entry.pass           = pass;
    entry.loadsModelView = loadsModelView;
    // An opaque object turns transparent when the override in force is, and then has to be sorted
    // by depth as well.
    entry.transparent    = transparent || (entry.override != nullptr && entry.override->isTransparent());
    if(entry.transparent)
    {
        Pnt3f eye;
        // Uses the viewing matrix set at this moment, so the camera has to be set up before
        // objects are dropped.
        _drawEnv.getCameraViewing().mult(worldCenter, eye);
        entry.depth = eye[2];
    }
}

bool RenderPartition::isEmpty() const
{
    // The background is not counted: a partition that would only clear still reports empty.
    return _entries.empty() && _foregrounds.empty() && _preCallbacks.empty() && _postCallbacks.empty();
}

UInt32 RenderPartition::getNDrawn() const
{
    // Counts the recorded drops, whether or not they have been executed; callbacks and foregrounds
    // are left out.
    return static_cast<UInt32>(_entries.size());
}

// ---- execution

void RenderPartition::applyLights(Int32 lightSet, Int32& current)
{
    // Consecutive entries with the same set cost nothing. Otherwise the lights of the new set take
    // the slots from 0 up, and slots only the old set used are switched off: going from three
    // lights to one sets slot 0 and turns off 1 and 2.
    if(lightSet == current)
        return;
    const UInt32 before = current >= 0 ? static_cast<UInt32>(_lightSets[current].lights.size()) : 0u;
    const UInt32 after  = lightSet >= 0 ? static_cast<UInt32>(_lightSets[lightSet].lights.size()) : 0u;
    if(lightSet >= 0)
    {
        for(UInt32 i = 0; i < after; ++i)
        {
            const LightEntry& e = _lightSets[lightSet].lights[i];
            GLDebug::Scope    scope("light", e.light);
            activateLightGL(e.light, i, _drawEnv, e.beaconToWorld);
        }
    }
    for(UInt32 i = after; i < before; ++i)
        deactivateLightGL(i, _drawEnv);
    current = lightSet;
}

void RenderPartition::drawEntries()
{
    // Pointers are sorted instead of the entries, which are heavy to move and stay in drop order.
    std::vector<DrawEntry*> order;
    order.reserve(_entries.size());
    for(DrawEntry& e : _entries)
        order.push_back(&e);

    if(_mode != SimpleCallback)
    {
        // Group equal states in the order they were first used, so callbacks with their
        // own states (shading passes) keep their order and objects share activations.
        std::unordered_map<const State*, UInt32> groups;
        // emplace keeps the number of a state it already knows, and the size is read before
        // insertion, so states A, B, A get groups 0, 1, 0.
        for(DrawEntry* e : order)
            e->group = groups.emplace(e->state.get(), static_cast<UInt32>(groups.size())).first->second;
        // Opaque entries come first, ordered by sort key, then pass, then state group. Transparent
        // ones follow by depth alone, so their blending goes from back to front: an object at eye
        // z -50 is drawn before one at -10. The sort is stable, so entries that tie stay in drop
        // order.
        std::stable_sort(order.begin(), order.end(), [](const DrawEntry* a, const DrawEntry* b) {
            if(a->transparent != b->transparent)
                return !a->transparent;
            if(a->transparent)
                return a->depth < b->depth; // farthest (most negative eye z) first
            if(a->sortKey != b->sortKey)
                return a->sortKey < b->sortKey;
            if(a->pass != b->pass)
                return a->pass < b->pass;
            return a->group < b->group;
        });
    }

    // Objects that load their model-view matrix themselves do so through the draw env, which
    // skips loads of the matrix OpenGL holds: a run of objects with one matrix changes none.
    Int32         currentLights = -1;
    const Matrix& viewing       = _drawEnv.getCameraViewing();
    // Starts as the viewing matrix, so with no entries the load after the loop still leaves a
    // valid matrix behind.
    Matrix        modelview     = viewing;
    // execute loads the matrix directly and callbacks may do the same, so the draw env's record of
    // what OpenGL holds cannot be relied on here.
    _drawEnv.forgetLoadedModelView();
    for(DrawEntry* e : order)
    {
        // Setting up lights may touch the model-view matrix; forgetting it makes sure the next
        // load is not skipped.
        if(e->lightSet != currentLights)
            _drawEnv.forgetLoadedModelView();
        applyLights(e->lightSet, currentLights);
        _drawEnv.setDrawnCore(e->origin);
        // An entry without a state must not inherit the one of the entry before it.
        if(e->state != nullptr)
            _drawEnv.activateState(e->state.get(), e->override);
        else if(_drawEnv.getActiveState() != nullptr)
            _drawEnv.deactivateState();
        // mult works in place, so each entry starts again from the plain viewing matrix.
        modelview = viewing;
        modelview.mult(e->matrix);
        _drawEnv.setObjectToWorld(e->matrix);
        _drawEnv.setModelView(modelview);
        if(!e->loadsModelView)
            _drawEnv.loadModelView(modelview);
        GLDebug::Scope scope("draw", e->origin);
        if(e->func)
            e->func(&_drawEnv);
        else if(e->simple)
            e->simple(&_drawEnv);
        // A callback that did not promise to load its own matrix may have changed the loaded one,
        // so the next load must really happen.
        if(!e->loadsModelView)
            _drawEnv.forgetLoadedModelView();
    }
    _drawEnv.setDrawnCore(nullptr);
    // What follows the objects finds the last one's matrix, as it always did.
    _drawEnv.loadModelView(modelview);
    _drawEnv.forgetLoadedModelView();
    // State and lights are taken back here, so that post-callbacks and foregrounds do not run with
    // those of the last object.
    _drawEnv.deactivateState();
    applyLights(-1, currentLights);
}

bool RenderPartition::bindTarget()
{
    // Gives false only when the frame buffer object cannot be activated; callers then stop without
    // unbinding. With neither a target nor a window, the frame buffer bound at present is kept.
    Window* win = _drawEnv.getWindow();
    _drawEnv.setAction(_pAction);

    if(_pRenderTarget != nullptr)
    {
        GLDebug::Scope scope("bind", _pRenderTarget);
        if(!activateFrameBufferObjectGL(_pRenderTarget, &_drawEnv, _drawBuffer))
            return false; // logged by the target; nothing of the partition reaches the window
    }
    else if(win != nullptr)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, win->getFramebufferId());
    }

    glViewport(_drawEnv.getPixelLeft(), _drawEnv.getPixelBottom(), _drawEnv.getPixelWidth(), _drawEnv.getPixelHeight());

    // The default state every partition starts from (chunks return to it when deactivated).
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The depth and colour masks apply to glClear too, so they must be open before
    // clearWithBackground runs.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Normals pass through the model-view matrix, and a scale in it would change their length and
    // with it the fixed-function lighting.
    glEnable(GL_NORMALIZE);
    return true;
}

void RenderPartition::clearWithBackground()
{
    // Without the background bit or a background, the target keeps its contents.
    if((_setupMode & BackgroundSetup) == 0 || _pBackground == nullptr)
        return;
    // A clear ignores the viewport: the scissor keeps it to the rectangle.
    if(!_drawEnv.getFull())
    {
        glScissor(_drawEnv.getPixelLeft(), _drawEnv.getPixelBottom(), _drawEnv.getPixelWidth(),
                  _drawEnv.getPixelHeight());
        glEnable(GL_SCISSOR_TEST);
    }
    GLDebug::Scope scope("clear", _pBackground);
    _pBackground->clear(&_drawEnv);
    // Switched off again so the scissor does not cut the drawing that follows; if it was never on,
    // the call has no effect.
    glDisable(GL_SCISSOR_TEST);
}

void RenderPartition::unbindTarget()
{
    if(_pRenderTarget != nullptr)
    {
        GLDebug::Scope scope("unbind", _pRenderTarget);
        _pRenderTarget->deactivate(&_drawEnv);
    }
}

// Clears the partition's rectangle without drawing anything; recorded entries stay for a later
// execute, which can then be called with clear false.
void RenderPartition::executeClear()
{
    GLDebug::Scope partitionScope("partition", _pOrigin);
    if(!bindTarget())
        return;
    clearWithBackground();
    unbindTarget();
}

void RenderPartition::execute(bool clear)
{
    GLDebug::Scope partitionScope("partition", _pOrigin);
    if(!bindTarget())
        return;
    if(clear)
        clearWithBackground();
    // Without the projection bit, the projection matrix OpenGL already holds stays in use.
    if((_setupMode & ProjectionSetup) != 0)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(_drawEnv.getCameraFullProjection().getValues());
    }
    // Pre-render callbacks find the viewing matrix loaded, so they draw in world coordinates.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(_drawEnv.getCameraViewing().getValues());

    for(const SimpleDrawCallback& func : _preCallbacks)
    {
        GLDebug::Scope scope("pre-render callback");
        func(&_drawEnv);
    }
    drawEntries();
    for(const SimpleDrawCallback& func : _postCallbacks)
    {
        GLDebug::Scope scope("post-render callback");
        func(&_drawEnv);
    }

    // Foregrounds are drawn after the post-callbacks in the order they were pushed, while the
    // target is still bound, so they end up in it too.
    for(Foreground* fg : _foregrounds)
    {
        if(fg == nullptr)
            continue;
        GLDebug::Scope scope("draw", fg);
        fg->draw(&_drawEnv);
    }

    unbindTarget();
}

} // namespace OSG
