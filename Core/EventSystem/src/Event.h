#pragma once
// The common head of every event record: its type word, one bit per type.

#include <cstdint>

namespace EventType {
constexpr std::uint32_t Input = 1;                // Qt input event of a render view (QtEventRecord)
constexpr std::uint32_t QtOther = 2;              // any other Qt event a render view filtered (QtEventRecord)
constexpr std::uint32_t Model = 16;               // model event (ModelEvent)
constexpr std::uint32_t InputMappersChanged = 32; // the set of input mappers changed
constexpr std::uint32_t Pipeline = 256;           // for the render pipelines of a view
constexpr std::uint32_t Drop = 512;               // a drop on the main window without file names
constexpr std::uint32_t Resize = 1024;            // render-window resize
} // namespace EventType

// Records of every type begin with this head, so receivers read them by layout.
struct Event
{
    std::uint32_t type = 0;
};
