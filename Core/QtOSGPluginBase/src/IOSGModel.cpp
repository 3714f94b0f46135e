/*
 * Hands the event registration to EventHandler and the identifier to VyrModel.
 */
#include "IOSGModel.h"

#include "Event.h"

IOSGModel::IOSGModel(EventSystem* eventSystem, const std::string& name, const boost::uuids::uuid& id)
    : EventHandler(eventSystem, name, EventType::Model)
    , VyrModel(id)
{}

IOSGModel::~IOSGModel() = default;
