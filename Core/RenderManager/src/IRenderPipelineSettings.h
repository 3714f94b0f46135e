#pragma once
// Base of the settings every pipeline class keeps: what they hold is each pipeline's business.

class IRenderPipelineSettings
{
public:
    virtual ~IRenderPipelineSettings() = default;
};
