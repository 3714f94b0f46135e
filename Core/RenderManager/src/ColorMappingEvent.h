#pragma once
// The pipeline event (type 256) that sets the colour-mapping pipelines' value range, banding and
// colour map. A render view hands every such event to each of its pipelines; a pipeline reads it
// by layout, so every field is initialised whatever constructor made it.

#include "Event.h"

#include <cstdint>

class ColorMappingEvent : public Event
{
public:
    // A range to apply, no colour map.
    ColorMappingEvent(float min, float max, bool banding, std::int32_t numBands)
        : m_min(min)
        , m_max(max)
        , m_banding(banding)
        , m_numBands(numBands)
        , m_applyRange(true)
    {
        type = EventType::Pipeline;
    }

    // A range and a colour map to apply.
    ColorMappingEvent(float min, float max, bool banding, std::int32_t colorMap, std::int32_t numBands)
        : m_min(min)
        , m_max(max)
        , m_banding(banding)
        , m_numBands(numBands)
        , m_applyRange(true)
        , m_colorMap(colorMap)
        , m_applyColorMap(true)
    {
        type = EventType::Pipeline;
    }

    // A colour map to apply, no range.
    explicit ColorMappingEvent(std::int32_t colorMap)
        : m_colorMap(colorMap)
        , m_applyColorMap(true)
    {
        type = EventType::Pipeline;
    }

    float min() const { return m_min; }
    float max() const { return m_max; }
    bool banding() const { return m_banding; }
    std::int32_t numBands() const { return m_numBands; }
    bool applyRange() const { return m_applyRange; }
    std::int32_t colorMap() const { return m_colorMap; }
    bool applyColorMap() const { return m_applyColorMap; }

private:
    float m_min = 0.0f;
    float m_max = 0.0f;
    bool m_banding = false;
    std::int32_t m_numBands = 0;
    bool m_applyRange = false;
    std::int32_t m_colorMap = 0;
    bool m_applyColorMap = false;
};
