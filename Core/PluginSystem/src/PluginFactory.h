#pragma once
// Turns the classes of the host registry into instances: one of every auto-created class at
// start-up, in the order of their instantiation hints ("pio.cfg" can override them), and
// default instances on request. Owns the instances it made and destroys them last first.

#include "IPlugin.h"

#include <boost/uuid/uuid.hpp>

#include <list>
#include <map>
#include <string>

class IKernel;
class PluginInstanceInfo;

// The band a hint belongs to in log lines: the first band whose limit it does not exceed.
struct InstantiationBand
{
    const char* name;
    int limit;
};
InstantiationBand instantiationBand(int hint);

class PluginFactory
{
public:
    // Loads every plug-in library at once.
    explicit PluginFactory(IKernel* kernel);
    ~PluginFactory();
    PluginFactory(const PluginFactory&) = delete;
    PluginFactory& operator=(const PluginFactory&) = delete;

    // Null (without a message) for an unregistered class; null (logged) when its factory fails.
    IPlugin* createInstance(const boost::uuids::uuid& classId, PluginInstanceInfo* info, bool externalOwner = false);
    // One instance named "<registration name>_Default" of every auto-created, enabled class.
    void createOneInstanceOfAll();
    // The first instance of the class, or a new one named "Default".
    IPlugin* getDefaultInstance(const boost::uuids::uuid& classId, bool externalOwner = false);
    // The first instance of the class, or null; creates nothing.
    IPlugin* findInstance(const boost::uuids::uuid& classId) const;
    // Only for instances with an external owner.
    bool destroyInstance(IPlugin* instance);
    void destroyAllInstances();

    // The instances in creation order.
    std::list<IPlugin*> getInstances() const;
    // The instances that implement Interface, in creation order.
    template <class Interface>
    std::list<Interface*> getInstances() const
    {
        std::list<Interface*> result;
        for (const Entry& entry : m_instances)
            if (Interface* typed = dynamic_cast<Interface*>(entry.instance))
                result.push_back(typed);
        return result;
    }

    // Per-class hints from "pio.cfg" in the plug-in folder.
    std::map<boost::uuids::uuid, int> readInstantiationOverrides() const;

private:
    struct Entry
    {
        IPlugin* instance;
        bool ownedByFactory;
    };

    IKernel* m_kernel;
    std::list<Entry> m_instances;
    bool m_createdAll = false;
};
