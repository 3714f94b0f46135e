#pragma once
// The kernel's registry of render pipelines: maps a render-mode name to the factory that builds
// such a pipeline and hands out the 32 single-bit traversal masks. The kernel creates it after
// the input-mapper registry and destroys it after every plug-in instance.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IKernel;
class IRenderPipeline;

// Builds a pipeline of one render mode. The scene arguments (scene root, camera, background)
// join the signature together with the pipelines themselves.
using RenderPipelineFactory = IRenderPipeline* (*)(IKernel* kernel);

class RenderManager
{
public:
    // Empty map, all masks free, then the built-in render modes.
    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Stores the factory under the name unless the name is taken (the first registration wins).
    bool registerFactory(const std::string& name, RenderPipelineFactory factory);
    // The registered mode names in byte-wise order.
    std::vector<std::string> getPipelineNames() const;

    // The lowest free single-bit mask, marked taken; 0 (logged) when all 32 are taken.
    std::uint32_t allocateTraversalMask();
    // Frees the bit of the mask's highest set bit.
    void releaseTraversalMask(std::uint32_t mask);

    void print() const;

private:
    // Registers the built-in render modes ("FORWARD", "COLOR_MAPPING", "HDR", "TESTING").
    void registerBuiltInFactories();

    std::map<std::string, RenderPipelineFactory> m_factories;
    std::vector<bool> m_usedMasks;
};
