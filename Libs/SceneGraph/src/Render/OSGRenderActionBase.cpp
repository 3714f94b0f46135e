#include "OSGRenderActionBase.h"

#include "OSGLog.h"
#include "OSGViewport.h"

namespace OSG
{

const RenderPropBitVector SystemRenderProperties[4] = {0x0, 0x1, 0x2, 0x4};

StatElemDesc<StatTimeElem> RenderActionBase::statTravTime("statTravTime", "time for the traversal");

RenderActionBase::RenderActionBase()
    : _frameCount(0), _pWindow(nullptr), _pViewport(nullptr), _pCamera(nullptr), _pBackground(nullptr),
      _pStatistics(nullptr), _resetStatistics(true), _frustumCulling(true), _occlusionCulling(false),
      _drawForegrounds(true), _anotherFrameRequested(false), _renderProperty(0)
{}

RenderActionBase::~RenderActionBase() = default;

bool RenderActionBase::takeAnotherFrameRequest()
{
    const bool requested   = _anotherFrameRequested;
    _anotherFrameRequested = false;
    return requested;
}

Viewarea* RenderActionBase::getViewarea() const
{
    return _pViewport;
}

UInt32 RenderActionBase::dataKey() const
{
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
    _data.clear();
}

} // namespace OSG
