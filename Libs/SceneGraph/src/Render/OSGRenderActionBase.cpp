/*
 * Keeps the settings of a render traversal and the data that stages store between frames. Data is
 * found by viewport id and then by slot, so one stage can hold separate data for each viewport.
 * Every action enters itself in a process-wide list on construction and leaves it on destruction;
 * releaseDataSlot goes through that list to empty a slot in all of them.
 */
#include "OSGRenderActionBase.h"

#include "OSGLog.h"
#include "OSGViewport.h"

#include <mutex>
#include <set>

namespace OSG
{

const RenderPropBitVector SystemRenderProperties[4] = {0x0, 0x1, 0x2, 0x4};

StatElemDesc<StatTimeElem> RenderActionBase::statTravTime("statTravTime", "time for the traversal");

namespace
{
// The render actions alive, so the data of a stage that goes away leaves every one of them.
struct LiveActions
{
    std::mutex                  lock;
    std::set<RenderActionBase*> actions;
};

LiveActions& liveActions()
{
    // Never deleted, so actions and stages that end during static destruction can still use the
    // list and its lock.
    static auto* live = new LiveActions;
    return *live;
}
} // namespace

RenderActionBase::RenderActionBase()
    : _frameCount(0), _pWindow(nullptr), _pViewport(nullptr), _pCamera(nullptr), _pBackground(nullptr),
      _pStatistics(nullptr), _resetStatistics(true), _resetFrameBudget(true), _frustumCulling(true),
      _occlusionCulling(false), _drawForegrounds(true), _renderProperty(0)
{
    std::lock_guard<std::mutex> guard(liveActions().lock);
    liveActions().actions.insert(this);
}

RenderActionBase::~RenderActionBase()
{
    std::lock_guard<std::mutex> guard(liveActions().lock);
    liveActions().actions.erase(this);
}

void RenderActionBase::releaseDataSlot(Int32 slotId)
{
    if(slotId < 0)
        return;
    // Released outside the lock: the data's destruction may end other stages.
    std::vector<FieldContainerRecPtr> released;
    {
        std::lock_guard<std::mutex> guard(liveActions().lock);
        for(RenderActionBase* action : liveActions().actions)
        {
            for(auto& entry : action->_data)
            {
                // Each viewport's store grows on its own, so a slot may lie beyond the end of some
                // of them.
                if(static_cast<UInt32>(slotId) < entry.second.size() && entry.second[slotId] != nullptr)
                {
                    // This reference keeps the data alive past the lock; destroyed here, it could
                    // call back into this method and wait for a mutex its own thread holds.
                    released.push_back(entry.second[slotId]);
                    entry.second[slotId] = nullptr;
                }
            }
        }
    }
}

Viewarea* RenderActionBase::getViewarea() const
{
    return _pViewport;
}

UInt32 RenderActionBase::dataKey() const
{
    // Without a viewport the data goes under key 0.
    return _pViewport != nullptr ? _pViewport->getId() : 0;
}

void RenderActionBase::setData(FieldContainer* data, Int32 slotId)
{
    if(slotId < 0)
    {
        SWARNING << "RenderAction::setData: no data slot " << slotId << "." << std::endl;
        return;
    }
    DataStore& store = _data[dataKey()];
    // Setting slot 5 in a store of 2 entries grows it to 6; the entries between stay null, which
    // reads as no data.
    if(store.size() <= static_cast<UInt32>(slotId))
        store.resize(slotId + 1);
    store[slotId] = data;
}

FieldContainer* RenderActionBase::getDataContainer(Int32 slotId) const
{
    if(slotId < 0)
        return nullptr;
    auto it = _data.find(dataKey());
    if(it == _data.end() || static_cast<UInt32>(slotId) >= it->second.size())
        return nullptr;
    return it->second[slotId].get();
}

void RenderActionBase::clearData()
{
    // Drops the data of all viewports, not just the current one.
    _data.clear();
}

} // namespace OSG
