#pragma once
// Shared by the selection tests: named nodes and groups, a recorder of model events, and a model on
// its own event system.

#include "EventHandler.h"
#include "EventSystem.h"
#include "IOSGModel.h"
#include "ModelEvent.h"
#include "OSGModel.h"

#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGSimpleGeometry.h"

#include <QUndoStack>

#include <initializer_list>
#include <memory>
#include <vector>

namespace PickmarkTest {

inline OSG::NodeRecPtr group(const char* name, std::initializer_list<OSG::NodeRecPtr> children = {})
{
    OSG::NodeRecPtr node = OSG::Node::create();
    node->setCore(OSG::Group::create());
    OSG::setName(node, name);
    for (const OSG::NodeRecPtr& child : children)
        node->addChild(child);
    return node;
}

inline OSG::NodeRecPtr geometry(const char* name)
{
    OSG::NodeRecPtr node = OSG::Node::create();
    node->setCore(OSG::makeBoxGeo(1.f, 1.f, 1.f, 1, 1, 1));
    OSG::setName(node, name);
    return node;
}

inline SetOfNodes setOf(std::initializer_list<OSG::NodeRecPtr> nodes)
{
    SetOfNodes set;
    for (const OSG::NodeRecPtr& node : nodes)
        set.insert(node);
    return set;
}

// Records the kinds of the model events it sees, consuming none.
class ModelEventKinds : public EventHandler
{
public:
    explicit ModelEventKinds(EventSystem* events)
        : EventHandler(events, "ModelEventKinds", EventType::Model)
    {}
    bool handleEvent(Event& event) override
    {
        kinds.push_back(static_cast<ModelEvent&>(event).kind);
        return false;
    }
    std::vector<unsigned> kinds;
};

// A model on an event system of its own, with a recorder of its events.
struct ModelOnItsOwn
{
    ModelOnItsOwn()
        : model(OSGModel::create(nullptr, &events, "selection test", boost::uuids::uuid{}))
    {}
    ~ModelOnItsOwn() { model.reset(); }

    QUndoStack& stack() { return *model->getUndoStack(); }
    SetOfNodes selection() { return model->getSelectedNodes(); }

    EventSystem events;
    ModelEventKinds log{&events};
    std::shared_ptr<IOSGModel> model;
};

} // namespace PickmarkTest
