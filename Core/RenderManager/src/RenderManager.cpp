/*
 * Turns a render-mode name into a finished pipeline and lends that pipeline one of 32 mask bits.
 * Creation looks the name up, calls the factory found, reserves the lowest free bit and hands it
 * over together with a callback into this manager. That callback is the way back: when the
 * pipeline drops its mask, the bit becomes free for the next one. The constructor registers the
 * built-in modes, so creation works without further setup.
 */
#include "RenderManager.h"

#include "IRenderPipeline.h"
#include "IWebServerPlugin.h"
#include "Logger.h"
#include "PluginFactory.h"

#include <cstdlib>

RenderManager::RenderManager()
    : m_usedMasks(32, false)
    , m_exit([](int code) { std::exit(code); })
{
    registerBuiltInFactories();
}

RenderManager::~RenderManager() = default;

bool RenderManager::registerFactory(const std::string& name, RenderPipelineFactory factory)
{
    // An existing entry stays untouched by emplace, and the result is then false.
    return m_factories.emplace(name, factory).second;
}

std::vector<std::string> RenderManager::getPipelineNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_factories)
        names.push_back(entry.first);
    return names;
}

IRenderPipeline* RenderManager::createRenderPipeline(std::string mode, IKernel* kernel, OSG::NodeRecPtr sceneRoot,
                                                     OSG::CameraRecPtr camera, OSG::BackgroundRecPtr background)
{
    // A name registered with a null factory is treated like an unknown name.
    const auto found = m_factories.find(mode);
    if (found == m_factories.end() || !found->second) {
        VLOG_ERROR << "RenderManager::createRenderPipeline: Failed to create render pipeline " << mode;
        // The default function never returns; the return below serves a replacement that does.
        m_exit(1);
        return nullptr;
    }

    IRenderPipeline* pipeline = found->second(kernel, sceneRoot, camera, background);
    if (!pipeline) {
        VLOG_ERROR << "RenderManager::createRenderPipeline: The factory of mode " << mode << " made no pipeline.";
        return nullptr;
    }

    // Reserved only after the factory succeeded, so a failed build uses up no bit.
    const std::uint32_t mask = allocateTraversalMask();
    if (mask == 0) {
        // No release function has been handed over yet, so this deletion gives no bit back.
        delete pipeline;
        VLOG_ERROR << "RenderManager::createRenderPipeline: No render pipeline for mode " << mode
                   << " without a traversal mask of its own.";
        return nullptr;
    }
    pipeline->setTraversalMask(mask, [this](unsigned int released) { releaseTraversalMask(released); });

    VLOG_INFO << "Created new render pipeline for mode " << mode << " with traversal mask "
              << pipeline->getTraversalMask();
    return pipeline;
}

std::uint32_t RenderManager::allocateTraversalMask()
{
    for (std::size_t i = 0; i < m_usedMasks.size(); ++i) {
        if (!m_usedMasks[i]) {
            m_usedMasks[i] = true;
            // Entry 0 gives mask 1, entry 5 gives 32 and entry 31 gives 0x80000000, which needs
            // the unsigned type.
            return std::uint32_t(1) << i;
        }
    }
    VLOG_ERROR << "No more free traversal mask available!";
    return 0;
}

void RenderManager::releaseTraversalMask(std::uint32_t mask)
{
    // Mask 0 would name bit 0, which another pipeline may hold.
    if (mask == 0)
        return;
    unsigned index = 0;
    // Counts the halvings down to 1: mask 8 goes 8, 4, 2, 1, so index 3. A 32-bit value yields at
    // most 31, which stays inside the table.
    for (std::uint32_t value = mask; value >= 2; value >>= 1)
        ++index;
    m_usedMasks[index] = false;
    VLOG_INFO << "Traversal mask " << mask << " deregistered.";
}

std::uint32_t RenderManager::getTakenTraversalMasks() const
{
    // With entries 0 and 2 taken the result is 1 | 4 = 5.
    std::uint32_t taken = 0;
    for (std::size_t i = 0; i < m_usedMasks.size(); ++i)
        if (m_usedMasks[i])
            taken |= std::uint32_t(1) << i;
    return taken;
}

void RenderManager::print() const
{
    VLOG_ERROR << "RenderManager::print";
}

IWebServerPlugin* RenderManager::findWebServerPlugin(PluginFactory* factory, const boost::uuids::uuid& classId,
                                                     bool create)
{
    if (!factory)
        return nullptr;
    // A created instance stays the factory's, like every default instance.
    IPlugin* plugin = create ? factory->getDefaultInstance(classId, false) : factory->findInstance(classId);
    // The cast of a null plug-in is null again, so a missing instance needs no check of its own.
    return dynamic_cast<IWebServerPlugin*>(plugin);
}
