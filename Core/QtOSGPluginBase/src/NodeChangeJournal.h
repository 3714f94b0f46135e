#pragma once
// The nodes whose own fields or attachments (their names, the file they came from) changed since the
// journal was last read, gathered from the scene graph's change list: from every commit while the
// journal exists, and from the changes not committed yet when it is read. A view that keeps items of
// nodes reads it to touch only what changed.

#include "OSGChangeList.h"
#include "OSGNode.h"

#include <vector>

class NodeChangeJournal : private OSG::ChangeListener
{
public:
    NodeChangeJournal();
    ~NodeChangeJournal() override;
    NodeChangeJournal(const NodeChangeJournal&) = delete;
    NodeChangeJournal& operator=(const NodeChangeJournal&) = delete;

    // The nodes changed since the last read or restart, each once, and the journal starts afresh.
    // False (and no nodes) when it kept too much to tell: the reader then looks at everything.
    bool read(std::vector<OSG::NodeRecPtr>& nodes);
    // Forgets what was gathered, for a reader that has just looked at everything.
    void restart();

private:
    void committing(OSG::UInt32 id, OSG::BitVector whichField) override;

    std::vector<OSG::UInt32> m_ids;
    bool m_overflow = false;
};
