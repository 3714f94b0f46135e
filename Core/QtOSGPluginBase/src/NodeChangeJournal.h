#pragma once
// The nodes whose own fields or attachments (their names, the file they came from) were edited since
// the journal was last read, with the fields that changed, gathered from the scene graph's change
// list: from every commit while the journal exists, and from the changes not committed yet when it is
// read; a container listed again without an edit since the last read (committed later, say) is left
// out. A view that keeps items of nodes reads it to touch only what changed.

#include "OSGChangeList.h"
#include "OSGNode.h"

#include <vector>

class NodeChangeJournal : private OSG::ChangeListener
{
public:
    // A changed node and its changed fields (the node's field masks); a changed attachment counts as
    // a change of the node's attachments field.
    struct Change
    {
        OSG::NodeRecPtr node;
        OSG::BitVector fields;
    };

    NodeChangeJournal();
    ~NodeChangeJournal() override;
    NodeChangeJournal(const NodeChangeJournal&) = delete;
    NodeChangeJournal& operator=(const NodeChangeJournal&) = delete;

    // The nodes changed since the last read or restart, each once, and the journal starts afresh.
    // The fields may name more than changed since then, never less. False (and no nodes) when it
    // kept too much to tell: the reader then looks at everything.
    bool read(std::vector<Change>& changes);
    // Forgets what was gathered, for a reader that has just looked at everything.
    void restart();

private:
    void committing(OSG::UInt32 id, OSG::BitVector whichField) override;

    std::vector<std::pair<OSG::UInt32, OSG::BitVector>> m_committed;
    bool m_overflow = false;
    // At the last read: the scene graph's count of edits and of commits, and how many uncommitted
    // entries there were (those are not looked at again until a commit).
    OSG::UInt64 m_readAt = 0;
    OSG::UInt64 m_commitsAtRead = 0;
    std::size_t m_uncommittedAtRead = 0;
};
