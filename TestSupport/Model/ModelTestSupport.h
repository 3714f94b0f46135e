#pragma once
// Shared by the scene-model tests: a kernel with the test reader and writer plug-ins, an event
// system with a recorder of model events, a model registry, a model, and a text picture of a tree
// with which a test compares the scene before and after a step.

#include "EventHandler.h"
#include "EventSystem.h"
#include "IOSGModel.h"
#include "ITestFileIO.h"
#include "ModelEvent.h"
#include "ModelRegistry.h"
#include "OSGGroup.h"
#include "OSGModel.h"
#include "OSGName.h"
#include "OSGUNodeHelpers.h"
#include "PluginFactory.h"
#include "PluginFolder.h"
#include "PluginInstanceInfo.h"
#include "TestKernel.h"
#include "TestNodes.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ModelTest {

// Records every model event it sees (kind and model identifier), consuming none.
class ModelEventLog : public EventHandler
{
public:
    explicit ModelEventLog(EventSystem* events)
        : EventHandler(events, "ModelEventLog", EventType::Model)
    {}
    bool handleEvent(Event& event) override
    {
        m_events.push_back(static_cast<ModelEvent&>(event));
        return false;
    }
    std::vector<unsigned> kinds() const
    {
        std::vector<unsigned> result;
        for (const ModelEvent& event : m_events)
            result.push_back(event.kind);
        return result;
    }
    const std::vector<ModelEvent>& events() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    std::vector<ModelEvent> m_events;
};

// One line per node, indented by depth: name, core type and core address, traversal mask.
inline void describe(std::ostream& out, OSG::Node* node, int depth)
{
    out << std::string(2 * depth, ' ');
    if (!node) {
        out << "(null)\n";
        return;
    }
    const OSG::Char8* name = OSG::getName(node);
    out << (name ? name : "(unnamed)") << " [";
    if (OSG::NodeCore* core = node->getCore())
        out << core->getType().getName() << '@' << static_cast<const void*>(core);
    out << "] mask=" << std::hex << node->getTravMask() << std::dec << '\n';
    for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
        describe(out, node->getChild(i), depth + 1);
}

inline std::string describeTree(OSG::Node* root)
{
    std::ostringstream out;
    describe(out, root, 0);
    return out.str();
}

// The node and every node below it, parents before their children.
inline std::vector<OSG::NodeRecPtr> nodesBelow(OSG::Node* root)
{
    std::vector<OSG::NodeRecPtr> nodes;
    std::vector<OSG::Node*> pending{root};
    while (!pending.empty()) {
        OSG::Node* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (OSG::UInt32 i = node->getNChildren(); i-- > 0;)
            pending.push_back(node->getChild(i));
    }
    return nodes;
}

using OSGTest::makeNamedGroup;

// The test kernel with the services that scene views reach through it.
class ModelTestKernel : public TestKernel
{
public:
    using TestKernel::TestKernel;
    EventSystem* getEventSystem() override { return m_events; }
    ModelRegistry* getModelRegistry() override { return m_models; }
    RenderManager* getRenderManager() override { return m_renderManager; }
    void setEventSystem(EventSystem* events) { m_events = events; }
    void setModelRegistry(ModelRegistry* models) { m_models = models; }
    void setRenderManager(RenderManager* manager) { m_renderManager = manager; }

private:
    EventSystem* m_events = nullptr;
    ModelRegistry* m_models = nullptr;
    RenderManager* m_renderManager = nullptr;
};

// A kernel whose plug-in factory holds the test readers and writer, and a model on it.
class ModelFixture : public ::testing::Test
{
protected:
    explicit ModelFixture(std::initializer_list<const char*> libraries = {"TestFileIOPlugins"})
        : m_folder(libraries)
        , m_kernel(m_folder.str())
    {
        m_kernel.setEventSystem(&events);
        m_kernel.setModelRegistry(&models);
        m_kernel.createFactory().createOneInstanceOfAll();
        model = OSGModel::create(m_kernel.getPluginFactory(), &events, "default", boost::uuids::uuid{});
        if (early()) {
            early()->setFilter("Early (*.dup)");
            late()->setFilter("Late (*.dup;*.late)");
            writer()->setFilter("Writer (*.out)");
        }
    }

    ITestFileIO* plugin(const char* name)
    {
        for (IPlugin* instance : m_kernel.getPluginFactory()->getInstances())
            if (instance->getInstanceInfo()->getName() == std::string(name) + "_Default")
                return dynamic_cast<ITestFileIO*>(instance);
        return nullptr;
    }
    ITestFileIO* early() { return plugin("ReaderEarly"); }
    ITestFileIO* late() { return plugin("ReaderLate"); }
    ITestFileIO* writer() { return plugin("Writer"); }
    ModelTestKernel* kernel() { return &m_kernel; }

    std::string tree() { return describeTree(model->getRootNode()); }
    QUndoStack* stack() { return model->getUndoStack(); }
    // After the last step, whose scene is `after`: undo gives `before`, redo `after`, and undo `before`
    // again.
    ::testing::AssertionResult undoesAndRedoes(const std::string& before, const std::string& after)
    {
        const char* steps[] = {"undo", "redo", "undo"};
        for (const char* step : steps) {
            std::string("undo") == step ? stack()->undo() : stack()->redo();
            if (tree() != (std::string("undo") == step ? before : after))
                return ::testing::AssertionFailure() << "the scene after the " << step << ":\n" << tree();
        }
        return ::testing::AssertionSuccess();
    }

private:
    PluginFolder m_folder;
    ModelTestKernel m_kernel;

protected:
    EventSystem events;
    ModelRegistry models;
    ModelEventLog eventLog{&events};
    std::shared_ptr<IOSGModel> model;
};

} // namespace ModelTest
