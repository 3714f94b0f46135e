// What a draw call needs to know while a partition is executed: the window and action,
// the pixel rectangle, the camera matrices (and those of the viewport's camera), the
// tile of a tiled image, and the OpenGL state currently activated, with its counters.
#pragma once

#include "OSGMatrix.h"
#include "OSGVector.h"

#include <vector>

namespace OSG
{

class FieldContainer;
class Window;
class RenderActionBase;
class State;
class StateChunk;
class StateOverride;

class OSG_SYSTEM_DLLMAPPING DrawEnv
{
  public:
    DrawEnv();
    ~DrawEnv();

    DrawEnv(const DrawEnv&)            = delete;
    DrawEnv& operator=(const DrawEnv&) = delete;

    // Back to a new env (window and action kept); the OpenGL state must be deactivated.
    void reset();

    // ---- window and action
    Window*           getWindow() const { return _pWindow; }
    void              setWindow(Window* win) { _pWindow = win; }
    RenderActionBase* getAction() const { return _pAction; }
    void              setAction(RenderActionBase* action) { _pAction = action; }

    // Pixel edges are kept within +-MaxPixelEdge, so widths and heights never overflow.
    static constexpr Int32 MaxPixelEdge = 1 << 24;

    // ---- pixel rectangle of the partition (inclusive edges) in its target
    void  setViewportDimension(Int32 left, Int32 bottom, Int32 right, Int32 top, bool full);
    Int32 getPixelLeft() const { return _pixLeft; }
    Int32 getPixelRight() const { return _pixRight; }
    Int32 getPixelBottom() const { return _pixBottom; }
    Int32 getPixelTop() const { return _pixTop; }
    Int32 getPixelWidth() const { return _pixRight - _pixLeft + 1; }
    Int32 getPixelHeight() const { return _pixTop - _pixBottom + 1; }
    bool  getFull() const { return _full; }

    // ---- camera: projection P, projection translation T, viewing V (world to eye)
    void          setupProjection(const Matrix& projection, const Matrix& translation);
    void          setupViewing(const Matrix& viewing);
    const Matrix& getCameraFullProjection() const { return _cameraFullProjection; }
    const Matrix& getCameraProjection() const { return _cameraProjection; }
    const Matrix& getCameraProjectionTrans() const { return _cameraProjectionTrans; }
    const Matrix& getCameraViewing() const { return _cameraViewing; }
    const Matrix& getCameraToWorld() const { return _cameraToWorld; }
    // P * T * V
    const Matrix& getWorldToScreen() const { return _worldToScreen; }
    void          setCameraNear(Real32 value) { _cameraNear = value; }
    void          setCameraFar(Real32 value) { _cameraFar = value; }
    Real32        getCameraNear() const { return _cameraNear; }
    Real32        getCameraFar() const { return _cameraFar; }

    // ---- the viewport's camera, for passes that draw with a camera of their own
    // (F = P * T, X = V inverse, Y = F * X); equal to the camera above unless set.
    void setVPCameraMatrices(const Matrix& fullProj, const Matrix& proj, const Matrix& projTrans, const Matrix& viewing,
                             const Matrix& toWorld, const Matrix& worldToScreen);
    const Matrix& getVPCameraFullProjection() const { return _vpFullProjection; }
    const Matrix& getVPCameraProjection() const { return _vpProjection; }
    const Matrix& getVPCameraProjectionTrans() const { return _vpProjectionTrans; }
    const Matrix& getVPCameraViewing() const { return _vpViewing; }
    const Matrix& getVPCameraToWorld() const { return _vpToWorld; }
    const Matrix& getVPWorldToScreen() const { return _vpWorldToScreen; }

    // ---- the object being drawn: its matrix and its model-view matrix (the viewing times
    // the object's matrix, in single precision), which the partition sets for each object
    void          setObjectToWorld(const Matrix& m) { _objectToWorld = m; }
    const Matrix& getObjectToWorld() const { return _objectToWorld; }
    void          setModelView(const Matrix& m) { _modelView = m; }
    const Matrix& getModelView() const { return _modelView; }
    // The model-view matrix multiplied in double (columns first, as OpenGL takes it).
    void calcModelView(Real64 (&modelView)[16]) const;

    // ---- OpenGL's model-view matrix. A load is skipped while OpenGL holds the matrix from
    // an earlier load through here, so objects drawn one after the other with one matrix
    // change no state; code that may change the matrix otherwise (callbacks, chunks, which
    // activateState covers) is followed by forgetLoadedModelView.
    void loadModelView(const Matrix& m);
    void forgetLoadedModelView() { _modelViewLoaded = false; }

    // ---- tiles of a large image: full size (0, 0 untiled) and region (l, r, b, t)
    void         setTileFullSize(const Vec2u& size) { _tileFullSize = size; }
    const Vec2u& getTileFullSize() const { return _tileFullSize; }
    void         setTileRegion(const Vec4f& region) { _tileRegion = region; }
    const Vec4f& getTileRegion() const { return _tileRegion; }

    // ---- OpenGL state. activateState switches from the active state to `state` chunk
    // by chunk in class-priority order, the override's chunks replacing the state's of
    // the same class and slot; deactivateState returns to the default state.
    void           activateState(State* state, StateOverride* override = nullptr);
    void           deactivateState();
    State*         getActiveState() const { return _pActiveState; }
    StateOverride* getActiveStateOverride() const { return _pActiveOverride; }
    StateChunk*    getActiveChunk(UInt32 id) const;
    // The chunk of class slot `id` in force for the next draw: while activateState switches to a
    // state, the one that state (with its override) brings, which chunks of a lower priority
    // value see before it is active; else the active one.
    StateChunk* getChunkInForce(UInt32 id) const;

    // Counters of the frame (reset by the render action at the start of a frame).
    UInt32 getNumStateChanges() const { return _numStateChanges; }
    UInt32 getNumChunkChanges() const { return _numChunkChanges; }
    UInt32 getNumShaderChanges() const { return _numShaderChanges; }
    UInt32 getNumShaderParamChanges() const { return _numShaderParamChanges; }
    void   incNumShaderChanges() { ++_numShaderChanges; }
    void   incNumShaderParamChanges(UInt32 n = 1) { _numShaderParamChanges += n; }
    void   clearStatistics();

    // The GL program in use (0: fixed function); shader chunks keep it up to date.
    UInt32 getActiveShader() const { return _activeShader; }
    void   setActiveShader(UInt32 program) { _activeShader = program; }

    // The core whose draw the next state activation is for (a geometry; null for other draws): a
    // program built for it is tried over its primitives.
    const FieldContainer* getDrawnCore() const { return _pDrawnCore; }
    void                  setDrawnCore(const FieldContainer* core) { _pDrawnCore = core; }

  private:
    Window*           _pWindow;
    RenderActionBase* _pAction;

    Int32 _pixLeft, _pixBottom, _pixRight, _pixTop;
    bool  _full;

    Matrix _cameraFullProjection, _cameraProjection, _cameraProjectionTrans;
    Matrix _cameraViewing, _cameraToWorld, _worldToScreen;
    Real32 _cameraNear, _cameraFar;
    bool   _vpSet;
    Matrix _vpFullProjection, _vpProjection, _vpProjectionTrans;
    Matrix _vpViewing, _vpToWorld, _vpWorldToScreen;
    Matrix _objectToWorld, _modelView;
    Matrix _loadedModelView;
    bool   _modelViewLoaded;
    Vec2u  _tileFullSize;
    Vec4f  _tileRegion;

    State*                   _pActiveState;
    StateOverride*           _pActiveOverride;
    std::vector<StateChunk*> _activeChunks;
    // The state and override activateState is switching to, while it does.
    State*                _pComingState    = nullptr;
    StateOverride*        _pComingOverride = nullptr;
    bool                  _switching       = false;
    UInt32                _numStateChanges, _numChunkChanges, _numShaderChanges, _numShaderParamChanges;
    UInt32                _activeShader;
    const FieldContainer* _pDrawnCore = nullptr;
};

} // namespace OSG
