// The change list: which containers changed since the last commit. A commit calls
// changed(mask, origin, details) on each of them with the fields changed since, after
// clearing the container's mask; edits made inside changed() are queued for the next
// commit. A commit issued inside changed() handles what was queued until then.
//
// A commit forgets what it handled. A reader that must learn of every change over a
// longer span (a view that catches up with the scene only now and then) listens to the
// commits and reads the entries not committed yet (getUncommitted).
#pragma once

#include "OSGFieldContainerFwd.h"

#include <vector>

namespace OSG
{

namespace ChangedOrigin
{
const UInt32 Commit   = 0x0000;
const UInt32 External = 0x0001;
const UInt32 Child    = 0x0002;
const UInt32 Sync     = 0x0008;
} // namespace ChangedOrigin

// Hears of the containers each commit handles.
class OSG_SYSTEM_DLLMAPPING ChangeListener
{
  public:
    virtual ~ChangeListener();
    // Called for each container of a commit, with the fields changed since its last
    // commit, before the commit calls the first changed(). Must not edit containers.
    virtual void committing(UInt32 uiContainerId, BitVector whichField) = 0;
};

class OSG_SYSTEM_DLLMAPPING ChangeList
{
  public:
    ChangeList();
    ~ChangeList();

    ChangeList(const ChangeList&)            = delete;
    ChangeList& operator=(const ChangeList&) = delete;

    // Stored for the aspect machinery (one aspect here).
    static void setReadWriteDefault(bool bReadWrite = true);
    static bool getReadWriteDefault();

    void commitChanges(UInt32 origin = ChangedOrigin::Commit);
    void commitChangesAndClear(UInt32 origin = ChangedOrigin::Commit);
    void doCommitChanges(UInt32 origin, BitVector details);
    // Forgets the records of created containers; uncommitted changes stay queued.
    void clear();

    UInt32 getNumChanged() const { return static_cast<UInt32>(_changed.size()); }
    // The containers changed since their last commit, each listed at least once, in the
    // order of their first change since then; destroyed ones stay listed (the factory no
    // longer finds them).
    const std::vector<UInt32>& getUncommitted() const { return _changed; }
    // For readers of the uncommitted entries that come back now and then: after a mark, the
    // next edit of a container lists it again even when it is listed already, so the entries
    // past the list's length at a reader's mark name every container edited since, until
    // the next commit (see getCommitCount). A commit handles a container listed twice once.
    void   markRead();
    UInt64 getReadMark() const { return _uiReadMark; }
    UInt64 getCommitCount() const { return _uiCommits; }

    // Listeners are not owned; one added twice is told once. A listener must be removed
    // before it goes.
    void   addListener(ChangeListener* listener);
    void   subListener(ChangeListener* listener);
    UInt32 getNumCreated() const { return static_cast<UInt32>(_created.size()); }
    bool   isCommitting() const { return _uiCommitDepth > 0; }

    // Called by the containers.
    void addChanged(UInt32 uiContainerId);
    void addCreated(UInt32 uiContainerId, BitVector bFlags);

  private:
    std::vector<UInt32>          _changed;
    std::vector<UInt32>          _created;
    std::vector<ChangeListener*> _listeners;
    UInt32                       _uiCommitDepth;
    UInt64                       _uiReadMark;
    UInt64                       _uiCommits;
};

} // namespace OSG
