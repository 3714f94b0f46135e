// Mix-in of stages that keep per-viewport data (stage data) in the render action: each
// stage gets its own data-slot id when it is created. The render action keeps one
// TraversalData per slot; a slot outside its list, or holding data of another type,
// reads as none.
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

class TraversalData;

// A new, process-wide data-slot id (0, 1, 2, ...).
OSG_SYSTEM_DLLMAPPING Int32 allocateTraversalDataSlot();
// The slot's stage went away: its data leaves every render action.
OSG_SYSTEM_DLLMAPPING void releaseTraversalDataSlot(Int32 slotId);

template <class ParentT> class TraversalDataHandlerMixin : public ParentT
{
  public:
    typedef ParentT Inherited;

    Int32 getDataSlotId() const { return _iDataSlotId; }

    // The stage's data in `action` as DataT (null when there is none or it has another
    // type), and storing data there; the action holds the reference. ActionT is the
    // render action, whose getData<T*>(slot) and setData(data, slot) do the work.
    template <class DataT, class ActionT> DataT* getData(ActionT* action) const
    {
        return action != nullptr ? action->template getData<DataT*>(_iDataSlotId) : nullptr;
    }
    template <class ActionT> void setData(TraversalData* data, Int32 slot, ActionT* action)
    {
        if(action != nullptr)
            action->setData(data, slot);
    }

  protected:
    TraversalDataHandlerMixin() : ParentT(), _iDataSlotId(allocateTraversalDataSlot()) {}
    // A copy is another stage with data of its own.
    TraversalDataHandlerMixin(const TraversalDataHandlerMixin& source)
        : ParentT(source), _iDataSlotId(allocateTraversalDataSlot())
    {}
    // The stage's data leaves every render action with it.
    ~TraversalDataHandlerMixin() override { releaseTraversalDataSlot(_iDataSlotId); }

  private:
    Int32 _iDataSlotId;
};

} // namespace OSG
