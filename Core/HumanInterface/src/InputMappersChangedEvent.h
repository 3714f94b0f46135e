#pragma once
// The record of event type 32: the input-mapper registry announces that its set of mappers changed.

#include "Event.h"

#include <cstdint>

namespace HI {

struct InputMappersChangedEvent : Event
{
    InputMappersChangedEvent() { type = EventType::InputMappersChanged; }
    std::uint32_t value = 1;
};

} // namespace HI
