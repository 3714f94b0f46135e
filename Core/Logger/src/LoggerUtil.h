#pragma once
// Sinks that owners attach to a module's logger: the log file and user handlers (the console).

#include "LogKitSinks.h"

#include <string>

namespace Logger {
namespace Util {

// A log file attached for as long as this object lives. Attaches to the given logger, else to
// the module's current (or multiplexing) logger.
class File
{
public:
    explicit File(const std::string& path, Kit::MultiplexLogger* logger = nullptr);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const std::string& getPath() const;
    bool isOpen() const;

    class Impl;

private:
    Impl* m_impl;
};

// Base of user sinks: receives every finished line while it lives. handleMessage runs under the
// logger's lock and must not log itself.
class IMessageHandler
{
public:
    explicit IMessageHandler(Kit::MultiplexLogger* logger = nullptr);
    virtual ~IMessageHandler();
    IMessageHandler(const IMessageHandler&) = delete;
    IMessageHandler& operator=(const IMessageHandler&) = delete;

    // The whole line including its end of line, its level and its source file's base name.
    virtual void handleMessage(const std::string& line, unsigned level, const char* fileName) = 0;

    class Impl;

private:
    Impl* m_impl;
};

} // namespace Util
} // namespace Logger
