// One drawing pass of a frame: a target (frame-buffer object or window), a pixel
// rectangle, a camera set-up, a background and foregrounds, and what the traversal
// dropped into it: objects to draw with their states (sorted by state, transparent ones
// back to front) or draw callbacks (called in drop order). The render action executes
// its partitions after the traversal.
#pragma once

#include "OSGAction.h"
#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGMatrix.h"

#include <functional>
#include <memory>
#include <vector>

namespace OSG
{

class Background;
class Camera;
class FieldContainer;
class Foreground;
class FrameBufferObject;
class Light;
class State;
class StateChunk;
class StateOverride;
class RenderAction;
class Window;

class OSG_SYSTEM_DLLMAPPING RenderPartition
{
  public:
    enum Mode
    {
        StateSorting     = 1,
        TransformSorting = 2,
        SimpleCallback   = 3
    };

    // What a pushed partition takes over from the partition active when it is pushed.
    enum CopyOnPush
    {
        CopyNothing       = 0x0000,
        CopyStateOverride = 0x0001,
        CopyViewing       = 0x0002,
        CopyProjection    = 0x0004,
        CopyVisibility    = 0x0008,
        CopyTarget        = 0x0010,
        CopyWindow        = 0x0020,
        CopyViewportSize  = 0x0040,
        CopyFrustum       = 0x0080,
        CopyNearFar       = 0x0100,
        CopyVPCamera      = 0x0200,
        CopyMatrix        = 0x0400,
        CopyAll           = 0x07FF
    };

    // What execute sets up before drawing. The pixel rectangle (glViewport) is always
    // set; the bits choose the projection load and the background clear.
    enum SetupMode
    {
        EmptySetup      = 0x0000,
        ProjectionSetup = 0x0001,
        ViewportSetup   = 0x0002,
        BackgroundSetup = 0x0004,
        FullSetup       = 0x0007
    };

    typedef std::function<Action::ResultE(DrawEnv*)> DrawFunctor;
    typedef std::function<void(DrawEnv*)>            SimpleDrawCallback;

    RenderPartition(RenderAction* action, Mode mode);
    ~RenderPartition();

    RenderPartition(const RenderPartition&)            = delete;
    RenderPartition& operator=(const RenderPartition&) = delete;

    // Empty again, as new, keeping the memory of its lists.
    void reset(Mode mode);

    // Takes over what `copyOnPush` names from `source`.
    void copyFrom(const RenderPartition& source, UInt32 copyOnPush);

    Mode getMode() const { return _mode; }

    // What the partition draws for (the stage that pushed it, the viewport of the
    // default one): GL messages name it.
    void                  setOrigin(const FieldContainer* origin) { _pOrigin = origin; }
    const FieldContainer* getOrigin() const { return _pOrigin; }

    // ---- target
    void               setRenderTarget(FrameBufferObject* target);
    FrameBufferObject* getRenderTarget() const { return _pRenderTarget; }
    void               setDrawBuffer(GLenum drawBuffer) { _drawBuffer = drawBuffer; }
    GLenum             getDrawBuffer() const { return _drawBuffer; }
    void               setWindow(Window* win) { _drawEnv.setWindow(win); }
    Window*            getWindow() const { return _drawEnv.getWindow(); }

    // ---- pixel rectangle: values up to 1 are fractions of the target, above 1 pixels.
    void  calcViewportDimension(Real32 left, Real32 bottom, Real32 right, Real32 top, UInt16 targetWidth,
                                UInt16 targetHeight);
    void  setViewportDimension(Int32 left, Int32 bottom, Int32 right, Int32 top, bool full);
    Int32 getViewportWidth() const { return _drawEnv.getPixelWidth(); }
    Int32 getViewportHeight() const { return _drawEnv.getPixelHeight(); }

    // ---- camera
    void   setupProjection(const Matrix& projection, const Matrix& translation);
    void   setupViewing(const Matrix& viewing);
    void   setNear(Real32 value) { _drawEnv.setCameraNear(value); }
    void   setFar(Real32 value) { _drawEnv.setCameraFar(value); }
    Real32 getNear() const { return _drawEnv.getCameraNear(); }
    Real32 getFar() const { return _drawEnv.getCameraFar(); }
    // Planes of the view volume from projection and viewing, for culling.
    void calcFrustum();
    // Projection, viewing, near, far and frustum of `camera` for the pixel rectangle (at
    // least one pixel each way), and its tile full size and region when `copyTile`.
    // Nothing without a camera.
    void setupCamera(Camera* camera, bool copyTile = true);
    bool isFrustumValid() const { return _frustumValid; }
    // Whether a box given in world space lies at least partly inside the frustum (true
    // without a frustum).
    bool intersectsFrustum(const Pnt3f& boxMin, const Pnt3f& boxMax) const;
    void setVPCameraMatrices(const Matrix& fullProj, const Matrix& proj, const Matrix& projTrans, const Matrix& viewing,
                             const Matrix& toWorld, const Matrix& worldToScreen);
    void setSetupMode(UInt32 mode) { _setupMode = mode; }
    UInt32         getSetupMode() const { return _setupMode; }
    DrawEnv&       getDrawEnv() { return _drawEnv; }
    const DrawEnv& getDrawEnv() const { return _drawEnv; }

    // ---- background and foregrounds (drawn in order after the objects)
    void        setBackground(Background* background) { _pBackground = background; }
    Background* getBackground() const { return _pBackground; }
    void        pushToForegrounds(Foreground* foreground);
    void        clearForegrounds() { _foregrounds.clear(); }
    UInt32      getNForegrounds() const { return static_cast<UInt32>(_foregrounds.size()); }
    Foreground* getForeground(UInt32 index) const;

    // ---- callbacks run after the clear and before the objects (pre) and after the
    // objects, before the foregrounds (post); a render-callback stage adds its own.
    void addPreRenderCallback(const SimpleDrawCallback& func);
    void addPostRenderCallback(const SimpleDrawCallback& func);

    // ---- state overrides: chunks that replace those of the same class and slot in the
    // state of everything dropped afterwards, until the matching popState.
    void pushState();
    void popState();
    // `id` is the chunk's class id plus the slot it overrides.
    void           addOverride(UInt32 id, StateChunk* chunk);
    StateOverride* getCurrentOverride() const;

    // ---- model matrix: pushMatrix makes current = current * m.
    void          pushMatrix(const Matrix& m);
    void          popMatrix();
    const Matrix& topMatrix() const { return _currentMatrix; }

    // ---- lights of the traversal: everything dropped while a light is pushed is lit
    // by it (fixed-function GL_LIGHTi in push order).
    void pushLight(Light* light, const Matrix& beaconToWorld);
    void popLight();

    // ---- what is drawn
    // A callback without state, called in drop order with the partition's draw env.
    void dropFunctor(const SimpleDrawCallback& func);
    // A callback drawn with `state` (and the current overrides unless ignored). Callbacks
    // of one sort key keep their drop order; states are grouped in order of first use.
    void dropFunctor(const DrawFunctor& func, State* state, UInt32 sortKey, bool ignoreOverrides = false);
    // An object of the scene: its functor, state, sort key, render pass, transparency and
    // the world-space centre of its volume (for back-to-front sorting). A functor that
    // `loadsModelView` loads its model-view matrix itself (the draw env's, through
    // DrawEnv::loadModelView); the partition loads it for the others.
    void   dropObject(const DrawFunctor& func, State* state, UInt32 sortKey, UInt32 pass, bool transparent,
                      const Pnt3f& worldCenter, bool loadsModelView = false);
    bool   isEmpty() const;
    UInt32 getNDrawn() const;

    // Draws the partition: target, rectangle, clear (unless `clear` is false: it was cleared
    // before), projection, objects, foregrounds.
    void execute(bool clear = true);
    // Only the target, the rectangle and the clear with the background.
    void executeClear();

  private:
    struct LightEntry;
    struct LightSet;
    struct DrawEntry;

    // Binds the target (false when it cannot be drawn into) and sets the rectangle and
    // the state every partition starts from.
    bool                  bindTarget();
    void                  clearWithBackground();
    void                  unbindTarget();
    void                  applyLights(Int32 lightSet, Int32& current);
    const FieldContainer* currentCore() const;
    void                  drawEntries();
    Int32                 currentLightSet();

    RenderAction*                   _pAction;
    Mode                            _mode;
    const FieldContainer*           _pOrigin;
    DrawEnv                         _drawEnv;
    FrameBufferObject*              _pRenderTarget;
    GLenum                          _drawBuffer;
    UInt32                          _setupMode;
    Background*                     _pBackground;
    std::vector<Foreground*>        _foregrounds;
    std::vector<SimpleDrawCallback> _preCallbacks;
    std::vector<SimpleDrawCallback> _postCallbacks;

    Matrix              _currentMatrix;
    std::vector<Matrix> _matrixStack;

    bool   _frustumValid;
    Real64 _frustumPlanes[6][4]; // (x, y, z, w) each

    // Overrides in use by dropped entries are never changed: a change after a drop
    // copies the current override first.
    std::vector<std::unique_ptr<StateOverride>> _overrides;
    std::vector<Int32>                          _overrideStack;
    Int32                                       _currentOverride;
    bool                                        _currentOverrideUsed;

    std::vector<LightSet> _lightSets;
    std::vector<Int32>    _lightStack; // light-set index per pushed light
    Int32                 _currentLightSet;

    std::vector<DrawEntry> _entries;
};

} // namespace OSG
