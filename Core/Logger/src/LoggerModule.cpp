// The module state of the logging layer: one set per deliverable, since this library is
// linked statically and its symbols are hidden.

#include "Logger.h"

#include <atomic>
#include <mutex>

namespace Logger {
namespace PrivateUtil {

namespace {

std::atomic<Kit::MultiplexLogger*> currentLogger{nullptr};
std::atomic<Kit::MultiplexLogger*> moduleLogger{nullptr};
std::once_flag moduleLoggerOnce;
std::atomic<const std::string*> moduleTag{nullptr};

void createModuleLogger()
{
    // Lives until the process ends, like its standard-error sink.
    auto* logger = new Kit::MultiplexLogger;
    logger->addLogger(new Kit::StdErrLogger, false);
    moduleLogger.store(logger);
}

} // namespace

Kit::MultiplexLogger* getLogger(Kit::MultiplexLogger* logger)
{
    if (!logger)
        std::call_once(moduleLoggerOnce, createModuleLogger);
    if (logger) {
        Kit::MultiplexLogger* expected = nullptr;
        currentLogger.compare_exchange_strong(expected, logger);
    }
    Kit::MultiplexLogger* current = currentLogger.load();
    return current ? current : moduleLogger.load();
}

const std::string& getModuleName(const char* name)
{
    static const std::string emptyTag = "[]";
    if (name && *name && !moduleTag.load()) {
        const std::string* tag = new std::string(name);
        const std::string* expected = nullptr;
        if (!moduleTag.compare_exchange_strong(expected, tag))
            delete tag;
    }
    const std::string* tag = moduleTag.load();
    return tag ? *tag : emptyTag;
}

} // namespace PrivateUtil
} // namespace Logger
