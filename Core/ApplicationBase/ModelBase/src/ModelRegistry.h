#pragma once
// The kernel's models by identifier, held weakly: the registry never keeps a model alive.
// Listeners hear of every model added.

#include "VyrModel.h"

#include <boost/uuid/uuid.hpp>

#include <functional>
#include <list>
#include <memory>
#include <vector>

class ModelRegistry
{
public:
    using Listener = std::function<void(std::shared_ptr<VyrModel>)>;
    // The listener's position in the listener list; positions stay valid after removals.
    using ListenerHandle = std::size_t;

    // The identifier of the default scene model: name-based (SHA-1) of "default", nil namespace.
    static boost::uuids::uuid defaultModelId();

    // The live model with that identifier, or empty. Forgets destroyed models it passes.
    std::shared_ptr<VyrModel> findModel(const boost::uuids::uuid& id);
    // False (nothing changes) when a live model has the identifier, or for a null model.
    bool addModel(std::shared_ptr<VyrModel> model);

    ListenerHandle addListener(Listener listener);
    void removeListener(ListenerHandle handle);

private:
    std::list<std::weak_ptr<VyrModel>> m_models;
    std::vector<Listener> m_listeners; // removed listeners leave an empty slot
};
