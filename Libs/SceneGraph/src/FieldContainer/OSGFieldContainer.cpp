/*
 * Keeps a container's changed callbacks as a list searched by symbol, and calls them in list
 * order. Adding, removing and clearing work on the one field _mfChangedCallbacks, while
 * callChangedFunctors works on a copy of it. Destruction also drops the warnings remembered for
 * the address.
 */
#include "OSGFieldContainer.h"

#include "OSGLog.h"

namespace OSG
{

FieldContainer::FieldContainer() = default;

FieldContainer::FieldContainer(const FieldContainer& source) : Inherited(source) {}

FieldContainer::~FieldContainer()
{
    // Another container may be made at this address: it gets its own warnings.
    forgetWarningsFor(this);
}

void FieldContainer::addChangedFunctor(ChangedFunctor func, const std::string& createSymbol)
{
    for(UInt32 i = 0; i < _mfChangedCallbacks.size(); ++i)
    {
        if(_mfChangedCallbacks[i]._createSymbol == createSymbol)
        {
            // The new function takes over the old one's place in the call order.
            _mfChangedCallbacks[i]._func = std::move(func);
            return;
        }
    }
    editMField(ChangedCallbacksFieldMask, _mfChangedCallbacks);
    _mfChangedCallbacks.push_back(ChangedFunctorCallback{std::move(func), createSymbol});
}

void FieldContainer::subChangedFunctor(const std::string& createSymbol)
{
    for(UInt32 i = 0; i < _mfChangedCallbacks.size(); ++i)
    {
        if(_mfChangedCallbacks[i]._createSymbol == createSymbol)
        {
            // The edit is begun only once a match is found, so an unknown symbol leaves the field
            // untouched. Returning at once is enough, as symbols are unique, and the index is not
            // used after the erase.
            editMField(ChangedCallbacksFieldMask, _mfChangedCallbacks);
            _mfChangedCallbacks.erase(static_cast<SizeT>(i));
            return;
        }
    }
}

bool FieldContainer::hasChangedFunctor(const std::string& createSymbol) const
{
    for(const ChangedFunctorCallback& cb : _mfChangedCallbacks)
    {
        if(cb._createSymbol == createSymbol)
            return true;
    }
    return false;
}

void FieldContainer::clearChangedFunctors()
{
    if(_mfChangedCallbacks.empty())
        return;
    editMField(ChangedCallbacksFieldMask, _mfChangedCallbacks);
    _mfChangedCallbacks.clear();
}

void FieldContainer::callChangedFunctors(ConstFieldMaskArg whichField)
{
    // A copy: a callback may add or remove callbacks.
    std::vector<ChangedFunctorCallback> callbacks = _mfChangedCallbacks.getValues();
    // A callback removed during this round is still called in it; one added waits for the next
    // round.
    for(const ChangedFunctorCallback& cb : callbacks)
    {
        if(cb._func)
            cb._func(this, whichField, 0);
    }
}

void FieldContainer::dump(UInt32, const BitVector) const
{
    SLOG << "Dump " << getType().getName() << " NI" << std::endl;
}

void FieldContainer::initMethod(InitPhase) {}

void FieldContainer::exitMethod(InitPhase) {}

} // namespace OSG
