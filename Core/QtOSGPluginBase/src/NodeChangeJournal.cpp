#include "NodeChangeJournal.h"

#include "OSGAttachment.h"
#include "OSGFieldContainerFactory.h"
#include "OSGThread.h"

#include <algorithm>

namespace {

// Beyond this many records (a scene loaded while nobody read) looking at everything is as cheap.
constexpr std::size_t maxKept = std::size_t(1) << 20;

} // namespace

NodeChangeJournal::NodeChangeJournal()
{
    OSG::Thread::getCurrentChangeList()->addListener(this);
    restart();
}

NodeChangeJournal::~NodeChangeJournal()
{
    OSG::Thread::getCurrentChangeList()->subListener(this);
}

void NodeChangeJournal::committing(OSG::UInt32 id, OSG::BitVector whichField)
{
    if (m_overflow)
        return;
    if (m_committed.size() >= maxKept) {
        m_overflow = true;
        m_committed = {};
        return;
    }
    m_committed.emplace_back(id, whichField);
}

void NodeChangeJournal::restart()
{
    m_committed.clear();
    m_overflow = false;
    OSG::ChangeList* list = OSG::Thread::getCurrentChangeList();
    m_readAt = OSG::FieldContainer::getEditCount();
    m_commitsAtRead = list->getCommitCount();
    m_uncommittedAtRead = list->getUncommitted().size();
    // Containers edited from now on are listed again, past the entries looked at.
    list->markRead();
}

bool NodeChangeJournal::read(std::vector<Change>& changes)
{
    changes.clear();
    if (m_overflow) {
        restart();
        return false;
    }
    std::vector<std::pair<OSG::UInt32, OSG::BitVector>> edited = std::move(m_committed);
    OSG::FieldContainerFactory* factory = OSG::FieldContainerFactory::the();
    OSG::ChangeList* list = OSG::Thread::getCurrentChangeList();
    const std::vector<OSG::UInt32>& uncommitted = list->getUncommitted();
    // Without a commit since, the entries looked at last time are still there, and what was edited
    // since is listed after them.
    const bool sameList = list->getCommitCount() == m_commitsAtRead && m_uncommittedAtRead <= uncommitted.size();
    for (std::size_t i = sameList ? m_uncommittedAtRead : 0; i < uncommitted.size(); ++i)
        if (OSG::FieldContainer* container = factory->getContainer(uncommitted[i]))
            edited.emplace_back(uncommitted[i], container->getChangedMask());

    std::vector<std::pair<OSG::Node*, OSG::BitVector>> found;
    for (const auto& [id, fields] : edited) {
        OSG::FieldContainer* container = factory->getContainer(id); // null once destroyed
        if (!container || container->getLastEdit() <= m_readAt)
            continue;
        if (auto* node = dynamic_cast<OSG::Node*>(container)) {
            found.emplace_back(node, fields);
        } else if (auto* attachment = dynamic_cast<OSG::Attachment*>(container)) {
            for (OSG::UInt32 i = 0; i < attachment->getMFParents()->size(); ++i)
                if (auto* holder = dynamic_cast<OSG::Node*>(attachment->getParents(i)))
                    found.emplace_back(holder, OSG::Node::AttachmentsFieldMask);
        }
    }
    restart();
    // One entry per node, with all its fields.
    std::sort(found.begin(), found.end());
    for (const auto& [node, fields] : found)
        if (!changes.empty() && changes.back().node == node)
            changes.back().fields |= fields;
        else
            changes.push_back({node, fields});
    return true;
}
