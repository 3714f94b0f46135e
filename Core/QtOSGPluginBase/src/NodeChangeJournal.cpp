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
}

NodeChangeJournal::~NodeChangeJournal()
{
    OSG::Thread::getCurrentChangeList()->subListener(this);
}

void NodeChangeJournal::committing(OSG::UInt32 id, OSG::BitVector)
{
    if (m_overflow)
        return;
    if (m_ids.size() >= maxKept) {
        m_overflow = true;
        m_ids = {};
        return;
    }
    m_ids.push_back(id);
}

void NodeChangeJournal::restart()
{
    m_ids.clear();
    m_overflow = false;
}

bool NodeChangeJournal::read(std::vector<OSG::NodeRecPtr>& nodes)
{
    nodes.clear();
    if (m_overflow) {
        restart();
        return false;
    }
    const std::vector<OSG::UInt32>& pending = OSG::Thread::getCurrentChangeList()->getUncommitted();
    m_ids.insert(m_ids.end(), pending.begin(), pending.end());
    std::sort(m_ids.begin(), m_ids.end());
    m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());

    std::vector<OSG::Node*> found;
    OSG::FieldContainerFactory* factory = OSG::FieldContainerFactory::the();
    for (OSG::UInt32 id : m_ids) {
        OSG::FieldContainer* container = factory->getContainer(id); // null once destroyed
        if (auto* node = dynamic_cast<OSG::Node*>(container)) {
            found.push_back(node);
        } else if (auto* attachment = dynamic_cast<OSG::Attachment*>(container)) {
            for (OSG::UInt32 i = 0; i < attachment->getMFParents()->size(); ++i)
                if (auto* holder = dynamic_cast<OSG::Node*>(attachment->getParents(i)))
                    found.push_back(holder);
        }
    }
    restart();
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    nodes.assign(found.begin(), found.end());
    return true;
}
