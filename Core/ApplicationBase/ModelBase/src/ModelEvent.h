#pragma once
// The model event (type 16): which model, what happened, and an argument. Receivers in other
// libraries read it by layout: type, 16 identifier bytes, kind, value.

#include "Event.h"

#include <boost/uuid/uuid.hpp>

#include <cstdint>

struct ModelEvent : Event
{
    enum Kind : std::uint32_t
    {
        ContentChanged = 0,   // bounding volumes, tree views (value 0 from every poster)
        SelectionChanged = 2, // selection highlight
        RepaintNow = 5,       // render a frame at once
        SceneLoaded = 6,      // a scene was loaded, or that load undone
    };

    explicit ModelEvent(std::uint32_t kind);

    static ModelEvent initKind0(std::uint32_t value);
    static ModelEvent initKind2();
    static ModelEvent initKind5();
    static ModelEvent initKind6();

    void setModelId(const boost::uuids::uuid& id) { modelId = id; }
    const std::uint8_t* getModelId() const { return modelId.data; }
    std::uint32_t* getValue() { return &value; }
    // Whether the event concerns the model with this identifier.
    bool concerns(const boost::uuids::uuid& id) const { return modelId == id; }

    boost::uuids::uuid modelId{};
    std::uint32_t kind;
    std::uint32_t value = 0;
};
