#pragma once
// A kernel for the pipeline tests: the plug-in system's test kernel with an event system, a model
// registry, an application folder (from which the pipelines take their shader folder) and an
// application-data folder.

#include "EventSystem.h"
#include "ModelRegistry.h"
#include "TestKernel.h"

#include <string>

class PipelineTestKernel : public TestKernel
{
public:
    explicit PipelineTestKernel(std::string applicationDirectory = "/opt/vyr/bin",
                                std::string applicationDataDirectory = std::string(),
                                std::string pluginDirectory = std::string())
        : TestKernel(std::move(pluginDirectory))
        , m_applicationDirectory(std::move(applicationDirectory))
        , m_applicationDataDirectory(std::move(applicationDataDirectory))
    {}

    const std::string& getApplicationDirectory() const override { return m_applicationDirectory; }
    const std::string& getApplicationDataDirectory() const override { return m_applicationDataDirectory; }
    EventSystem* getEventSystem() override { return &m_events; }
    ModelRegistry* getModelRegistry() override { return &m_models; }

private:
    std::string m_applicationDirectory;
    std::string m_applicationDataDirectory;
    EventSystem m_events;
    ModelRegistry m_models;
};
