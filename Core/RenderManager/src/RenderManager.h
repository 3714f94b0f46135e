#pragma once
// The kernel's registry of render pipelines: maps a render-mode name to the factory that builds
// such a pipeline above a scene and hands out the 32 single-bit traversal masks, one per live
// pipeline. The kernel creates it after the input-mapper registry and destroys it after every
// plug-in instance; it must outlive the pipelines it created, which give their masks back to it.

#include "OSGBackground.h"
#include "OSGCamera.h"
#include "OSGNode.h"

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class IKernel;
class IRenderPipeline;
class IWebServerPlugin;
class PluginFactory;

// Builds a pipeline of one render mode above the scene root; null when it cannot be made.
using RenderPipelineFactory = IRenderPipeline* (*)(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                                                   OSG::BackgroundRecPtr background);

class RenderManager
{
public:
    // What ends the program when a mode name is not registered (std::exit by default).
    using ExitFunction = std::function<void(int)>;

    // Empty map, all masks free, then the built-in render modes.
    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Stores the factory under the name unless the name is taken (the first registration wins).
    bool registerFactory(const std::string& name, RenderPipelineFactory factory);
    // The registered mode names in byte-wise order.
    std::vector<std::string> getPipelineNames() const;

    // A new pipeline of the mode with a traversal mask of its own; the caller owns it, and
    // destroying it gives the mask back. An unregistered mode name is logged and ends the program
    // with exit code 1. Null (logged) when the factory makes no pipeline or every mask is taken:
    // a pipeline without a mask of its own would hide the nodes it is meant to show.
    IRenderPipeline* createRenderPipeline(std::string mode, IKernel* kernel, OSG::NodeRecPtr sceneRoot,
                                          OSG::CameraRecPtr camera, OSG::BackgroundRecPtr background);

    // The lowest free single-bit mask, marked taken; 0 (logged) when all 32 are taken.
    std::uint32_t allocateTraversalMask();
    // Frees the bit of the mask's highest set bit; 0 holds no bit and frees nothing.
    void releaseTraversalMask(std::uint32_t mask);
    // The bits of every mask now taken.
    std::uint32_t getTakenTraversalMasks() const;

    void print() const;

    // The first instance of the web-server plug-in class (with `create`, a new default instance
    // owned by the factory when there is none), or null when there is none or it is not a web
    // server.
    static IWebServerPlugin* findWebServerPlugin(PluginFactory* factory, const boost::uuids::uuid& classId,
                                                 bool create);

    // Replaces what ends the program on an unregistered mode name (tests observe the exit).
    void setExitFunction(ExitFunction exitFunction) { m_exit = std::move(exitFunction); }

private:
    // Registers the built-in render modes ("FORWARD", "COLOR_MAPPING", "HDR", "TESTING").
    void registerBuiltInFactories();

    std::map<std::string, RenderPipelineFactory> m_factories;
    std::vector<bool> m_usedMasks;
    ExitFunction m_exit;
};
