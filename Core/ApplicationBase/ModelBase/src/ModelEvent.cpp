/*
 * Builds model events, one factory per kind; the identifier stays nil until setModelId() is
 * called, and the value 0 except through initKind0().
 */
#include "ModelEvent.h"

ModelEvent::ModelEvent(std::uint32_t kind)
    : kind(kind)
{
    type = EventType::Model;
}

ModelEvent ModelEvent::initKind0(std::uint32_t value)
{
    ModelEvent event(ContentChanged);
    event.value = value;
    return event;
}

ModelEvent ModelEvent::initKind2()
{
    return ModelEvent(SelectionChanged);
}

ModelEvent ModelEvent::initKind5()
{
    return ModelEvent(RepaintNow);
}

ModelEvent ModelEvent::initKind6()
{
    return ModelEvent(SceneLoaded);
}
