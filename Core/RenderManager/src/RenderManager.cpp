#include "RenderManager.h"

#include "Logger.h"

RenderManager::RenderManager()
    : m_usedMasks(32, false)
{
    registerBuiltInFactories();
}

RenderManager::~RenderManager() = default;

bool RenderManager::registerFactory(const std::string& name, RenderPipelineFactory factory)
{
    return m_factories.emplace(name, factory).second;
}

std::vector<std::string> RenderManager::getPipelineNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_factories)
        names.push_back(entry.first);
    return names;
}

std::uint32_t RenderManager::allocateTraversalMask()
{
    for (std::size_t i = 0; i < m_usedMasks.size(); ++i) {
        if (!m_usedMasks[i]) {
            m_usedMasks[i] = true;
            return std::uint32_t(1) << i;
        }
    }
    VLOG_ERROR << "No more free traversal mask available!";
    return 0;
}

void RenderManager::releaseTraversalMask(std::uint32_t mask)
{
    unsigned index = 0;
    for (std::uint32_t value = mask; value >= 2; value >>= 1)
        ++index;
    m_usedMasks[index] = false;
    VLOG_INFO << "Traversal mask " << mask << " deregistered.";
}

void RenderManager::print() const
{
    VLOG_ERROR << "RenderManager::print";
}
