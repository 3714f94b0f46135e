#pragma once
// An ordered list of plug-in registration records (not owned). Every library keeps one of its
// own classes; the kernel keeps the host registry into which the loader merges them.

#include <string>
#include <vector>

class IKernel;
class PluginRegistration;

class PluginRegistry
{
public:
    using Registrations = std::vector<PluginRegistration*>;

    // Loads every library of the plug-in folder (or of the alternative plug-in paths) into the
    // kernel's host registry. Always true.
    static bool loadAll(IKernel& kernel);
    // Loads one library, checks its entry points and runtime version and merges its classes.
    static bool loadLibrary(IKernel& kernel, const std::string& path);

    // Stamps the library's records with where they came from and appends those not yet here.
    void merge(PluginRegistry& libraryRegistry, const std::string& filePath, const std::string& folder,
               void* moduleHandle);

    // Appends unless that very record is listed already.
    void add(PluginRegistration* registration);
    void clear() { m_registrations.clear(); }

    const Registrations& getRegistrations() const { return m_registrations; }
    Registrations::const_iterator begin() const { return m_registrations.begin(); }
    Registrations::const_iterator end() const { return m_registrations.end(); }
    std::size_t size() const { return m_registrations.size(); }
    bool empty() const { return m_registrations.empty(); }

private:
    Registrations m_registrations;
};
