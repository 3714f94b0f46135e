/*
 * Queues the ids of changed containers and, on a commit, hands each container the mask of its
 * changed fields. A commit first moves the queue aside, then informs the listeners, then clears
 * each mask before calling changed() and the changed functors. Ids are stored rather than
 * pointers, so a container destroyed meanwhile is simply not found. The Thread functions give
 * access to a single list, created on first use and never deleted, and to one shared set of local
 * flags.
 */
#include "OSGChangeList.h"

#include "OSGFieldContainer.h"
#include "OSGFieldContainerFactory.h"
#include "OSGThread.h"

#include <algorithm>

namespace OSG
{

namespace
{
bool      readWriteDefault  = false;
BitVector currentLocalFlags = 0;
} // namespace

ChangeListener::~ChangeListener() = default;

ChangeList::ChangeList() : _uiCommitDepth(0), _uiReadMark(0), _uiCommits(0) {}

ChangeList::~ChangeList() = default;

void ChangeList::setReadWriteDefault(bool bReadWrite)
{
    readWriteDefault = bReadWrite;
}

bool ChangeList::getReadWriteDefault()
{
    return readWriteDefault;
}

void ChangeList::addChanged(UInt32 uiContainerId)
{
    _changed.push_back(uiContainerId);
}

void ChangeList::markRead()
{
    _uiReadMark = FieldContainer::getEditCount();
}

void ChangeList::addListener(ChangeListener* listener)
{
    if(listener != nullptr && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
        _listeners.push_back(listener);
}

void ChangeList::subListener(ChangeListener* listener)
{
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
}

void ChangeList::addCreated(UInt32 uiContainerId, BitVector)
{
    _created.push_back(uiContainerId);
}

void ChangeList::commitChanges(UInt32 origin)
{
    doCommitChanges(origin, 0);
}

void ChangeList::commitChangesAndClear(UInt32 origin)
{
    doCommitChanges(origin, 0);
    clear();
}

void ChangeList::doCommitChanges(UInt32 origin, BitVector details)
{
    // Take the queue as it is now: entries added while changed() runs form the next one.
    std::vector<UInt32> work;
    work.swap(_changed);
    ++_uiCommits;

    // A counter and not a flag, because changed() may itself commit: the depth then goes 1, 2, 1
    // and isCommitting() stays true for the outer commit.
    ++_uiCommitDepth;
    FieldContainerFactory* factory = FieldContainerFactory::the();
    // All of them before the first changed(), whose edits belong to the next commit.
    if(!_listeners.empty())
    {
        // Iterates over a copy, so a listener may be added or removed during committing() without
        // upsetting the loop.
        const std::vector<ChangeListener*> listeners = _listeners;
        for(UInt32 id : work)
            if(FieldContainer* fc = factory->getContainer(id))
                if(BitVector mask = fc->getChangedMask())
                    for(ChangeListener* listener : listeners)
                        listener->committing(id, mask);
    }
    for(UInt32 id : work)
    {
        // Containers destroyed since their change are no longer registered.
        FieldContainer* fc = factory->getContainer(id);
        if(fc == nullptr)
            continue;
        // Clearing before changed() lets edits made there build a new mask. It also handles ids
        // listed twice: for {7, 7} the second pass gets 0 and is skipped.
        BitVector mask = fc->clearChangedMask();
        if(mask == 0)
            continue;
        fc->changed(mask, origin, details);
        // changed() may have destroyed the container, so it is looked up again.
        fc = factory->getContainer(id);
        if(fc != nullptr)
            fc->callChangedFunctors(mask);
    }
    --_uiCommitDepth;
}

void ChangeList::clear()
{
    _created.clear();
}

ChangeList* Thread::getCurrentChangeList()
{
    static ChangeList* changeList = new ChangeList;
    return changeList;
}

void Thread::setCurrentLocalFlags(BitVector bFlags)
{
    currentLocalFlags = bFlags;
}

void Thread::resetCurrentLocalFlags()
{
    currentLocalFlags = 0;
}

BitVector Thread::getCurrentLocalFlags()
{
    return currentLocalFlags;
}

void commitChanges()
{
    Thread::getCurrentChangeList()->commitChanges();
}

void commitChangesAndClear()
{
    Thread::getCurrentChangeList()->commitChangesAndClear();
}

} // namespace OSG
