/*
 * Files models by identifier as weak pointers and tells listeners of each one added. addModel()
 * relies on findModel() both to refuse a second live model with the same identifier and to skip
 * destroyed ones, whose identifiers thereby become free again.
 */
#include "ModelRegistry.h"

#include "Uuid.h"

boost::uuids::uuid ModelRegistry::defaultModelId()
{
    return Util::nameUuid("default");
}

std::shared_ptr<VyrModel> ModelRegistry::findModel(const boost::uuids::uuid& id)
{
    for (auto it = m_models.begin(); it != m_models.end();) {
        std::shared_ptr<VyrModel> model = it->lock();
        if (!model) {
            // erase() already returns the next entry; advancing as well would skip one.
            it = m_models.erase(it);
            continue;
        }
        if (model->getId() == id)
            return model;
        ++it;
    }
    return nullptr;
}

bool ModelRegistry::addModel(std::shared_ptr<VyrModel> model)
{
    if (!model || findModel(model->getId()))
        return false;
    m_models.push_back(model);
    // A listener may add listeners: call copies, and only the ones present now.
    const std::size_t count = m_listeners.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A reference would dangle if the listener's own addListener() call made the vector
        // reallocate.
        const Listener listener = m_listeners[i];
        if (listener)
            listener(model);
    }
    return true;
}

ModelRegistry::ListenerHandle ModelRegistry::addListener(Listener listener)
{
    m_listeners.push_back(std::move(listener));
    return m_listeners.size() - 1;
}

void ModelRegistry::removeListener(ListenerHandle handle)
{
    if (handle < m_listeners.size())
        m_listeners[handle] = nullptr;
}
