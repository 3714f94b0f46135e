// What every render action knows of the viewport it draws: window, viewport, camera,
// background, statistics collector, options, render properties, and the data slots in
// which stages keep what they build per render action and viewport.
#pragma once

#include "OSGAction.h"
#include "OSGFieldContainer.h"
#include "OSGFrameBudget.h"
#include "OSGStatCollector.h"

#include <map>
#include <vector>

namespace OSG
{

class Window;
class Viewarea;
class Viewport;
class Camera;
class Background;
class StatCollector;

typedef UInt64 RenderPropBitVector;

// The render properties the library defines: entry 0 is the default (none); the
// others are single bits a stage may set while it traverses (e.g. a G-buffer pass).
OSG_SYSTEM_DLLMAPPING extern const RenderPropBitVector SystemRenderProperties[4];

class OSG_SYSTEM_DLLMAPPING RenderActionBase : public Action
{
  public:
    // Time of the traversal of a frame (filled into the statistics collector).
    static StatElemDesc<StatTimeElem> statTravTime;

    // ---- what is drawn
    Window*     getWindow() const { return _pWindow; }
    void        setWindow(Window* win) { _pWindow = win; }
    Viewport*   getViewport() const { return _pViewport; }
    Viewarea*   getViewarea() const;
    void        setViewport(Viewport* port) { _pViewport = port; }
    void        setViewarea(Viewport* port) { _pViewport = port; }
    Camera*     getCamera() const { return _pCamera; }
    void        setCamera(Camera* cam) { _pCamera = cam; }
    Background* getBackground() const { return _pBackground; }
    void        setBackground(Background* background) { _pBackground = background; }

    // ---- statistics: the collector filled while rendering (null: none). Each traversal
    // resets it first, unless told not to: a frame drawn in several traversals then sums
    // them, and its owner resets the collector once per frame.
    StatCollector* getStatCollector() const { return _pStatistics; }
    void           setStatCollector(StatCollector* statistics) { _pStatistics = statistics; }
    bool           getResetStatistics() const { return _resetStatistics; }
    void           setResetStatistics(bool reset) { _resetStatistics = reset; }

    // ---- the frame budget (OSGFrameBudget.h): what one frame may make the renderer do. Its
    // defaults are FrameBudget's; setters change them (getFrameBudget().setLimit ...). Each
    // traversal starts a new frame of it, unless told not to: a frame drawn in several
    // traversals then spends one budget, and its owner starts the budget's frame once per frame
    // (getFrameBudget().startFrame()).
    FrameBudget&       getFrameBudget() { return _frameBudget; }
    const FrameBudget& getFrameBudget() const { return _frameBudget; }
    bool               getResetFrameBudget() const { return _resetFrameBudget; }
    void               setResetFrameBudget(bool reset) { _resetFrameBudget = reset; }

    // ---- options. Frustum culling skips geometry outside the camera's view (on by
    // default). Occlusion culling is kept for callers that switch it (tiled screenshots)
    // and changes nothing.
    bool getFrustumCulling() const { return _frustumCulling; }
    void setFrustumCulling(bool val) { _frustumCulling = val; }
    bool getOcclusionCulling() const { return _occlusionCulling; }
    void setOcclusionCulling(bool val) { _occlusionCulling = val; }
    // Whether the viewport's foregrounds are drawn after its partitions (on by default); a
    // viewport drawn in several traversals draws them with the last, over everything.
    bool getDrawForegrounds() const { return _drawForegrounds; }
    void setDrawForegrounds(bool val) { _drawForegrounds = val; }

    // ---- render properties, stored for the stages that set and read them
    RenderPropBitVector getRenderProperty() const { return _renderProperty; }
    void                setRenderProperty(RenderPropBitVector prop) { _renderProperty = prop; }

    // ---- data slots (ids from allocateTraversalDataSlot), one table per viewport. A slot
    // out of range or holding another type reads as null; the action holds a reference
    // to what it keeps.
    template <class ValueT> ValueT getData(Int32 slotId) const
    {
        return dynamic_cast<ValueT>(getDataContainer(slotId));
    }
    void            setData(FieldContainer* data, Int32 slotId);
    FieldContainer* getDataContainer(Int32 slotId) const;
    // Drops the data of every viewport.
    void clearData();
    // Drops the data of slot `slotId` from every render action (its stage went away: the data's
    // targets and programs are not kept for nothing).
    static void releaseDataSlot(Int32 slotId);

    // Frames drawn by this action.
    UInt32 getFrameCount() const { return _frameCount; }

  protected:
    RenderActionBase();
    ~RenderActionBase() override;

    UInt32 _frameCount;

  private:
    typedef std::vector<FieldContainerRecPtr> DataStore;

    UInt32 dataKey() const;

    Window*                     _pWindow;
    Viewport*                   _pViewport;
    Camera*                     _pCamera;
    Background*                 _pBackground;
    StatCollector*              _pStatistics;
    bool                        _resetStatistics;
    FrameBudget                 _frameBudget;
    bool                        _resetFrameBudget;
    bool                        _frustumCulling;
    bool                        _occlusionCulling;
    bool                        _drawForegrounds;
    RenderPropBitVector         _renderProperty;
    std::map<UInt32, DataStore> _data;
};

} // namespace OSG
