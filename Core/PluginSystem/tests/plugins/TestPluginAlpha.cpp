// Test plug-in library with several classes: different hints, one not auto-created, one whose
// factory fails, and one probe that tests reach by dynamic_cast.

#include "ITestProbe.h"

#include "IKernel.h"
#include "Logger.h"
#include "Plugin.h"
#include "PluginCreate.h"
#include "PluginEntryPoints.h"
#include "PluginRegistry.h"

namespace {

// The host holds an instance as IPlugin. Deriving from ITestProbe as well lets a dynamic_cast
// cross from the one base to the other.
class AlphaProbe : public Plugin, public ITestProbe
{
public:
    AlphaProbe(const PluginRegistration* registration, IKernel* kernel, const PluginInstanceInfo* info)
        : Plugin(registration, kernel, info)
    {}

    void logFromPlugin(const std::string& text) override { VLOG_INFO << text; }
    std::string libraryModuleTag() const override { return Logger::PrivateUtil::getModuleName(nullptr); }
    Logger::Kit::MultiplexLogger* libraryLogger() const override { return Logger::PrivateUtil::getLogger(nullptr); }
    std::vector<std::string> libraryRegistrations() const override
    {
        // Copies the names out, so the caller holds no pointers to this library's registration
        // records.
        std::vector<std::string> names;
        for (const PluginRegistration* r : *getRegistry_3436544362436345())
            names.push_back(r->name);
        return names;
    }
};

class AlphaPlain : public Plugin
{
public:
    using Plugin::Plugin;
};

// Ignores both arguments and returns null, so every attempt to create this class fails.
IPlugin* createFailing(IKernel*, PluginInstanceInfo*)
{
    return nullptr;
}

const boost::uuids::uuid probeId = VYR_TEST_UUID(0xa1);
const boost::uuids::uuid earlyId = VYR_TEST_UUID(0xa2);
const boost::uuids::uuid equalId = VYR_TEST_UUID(0xa3);
const boost::uuids::uuid manualId = VYR_TEST_UUID(0xa4);
const boost::uuids::uuid failingId = VYR_TEST_UUID(0xa5);

// The record's address is also a template argument of its own factory. This works because the name
// is already in scope inside its initializer and the record has static storage.
PluginRegistration probe("AlphaProbe", &probeId, &createPlugin<AlphaProbe, &probe>, "probe", "tests", 1, true, 10000,
                         nullptr);
// 9999 lies just below the 10000 of the records before and after it, so ordering by hint differs
// from ordering by declaration.
PluginRegistration early("AlphaEarly", &earlyId, &createPlugin<AlphaPlain, &early>, "early", "tests", 1, true, 9999,
                         nullptr);
// Shares the hint 10000 with AlphaProbe, so the hint alone cannot order these two.
PluginRegistration equal("AlphaEqual", &equalId, &createPlugin<AlphaPlain, &equal>, "equal", "tests", 1, true, 10000,
                         nullptr);
// The false marks the one class here that is not created automatically.
PluginRegistration manual("AlphaManual", &manualId, &createPlugin<AlphaPlain, &manual>, "manual", "tests", 1, false, 10,
                          nullptr);
// Names createFailing directly instead of a createPlugin instantiation. Its 20000 is the largest
// hint in this library.
PluginRegistration failing("AlphaFailing", &failingId, &createFailing, "failing", "tests", 1, true, 20000, nullptr);

} // namespace

// Logs from the library before any of its plug-in objects exists; returns the library's logger.
VYR_EXPORT_C Logger::Kit::MultiplexLogger* alphaLogWithoutInstance(const char* text)
{
    VLOG_INFO << text;
    return Logger::PrivateUtil::getLogger(nullptr);
}
