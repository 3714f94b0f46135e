#pragma once
// Sinks that owners attach to a module's logger: the log file and user handlers (the console).

#include "LogKitSinks.h"

#include <cstddef>
#include <string>

namespace Logger {
namespace Util {

// Start-up lines logged before the log file and the console exist: kept from this call on and
// written into every log file (and every handler attached with them) until released, so a
// user who never sees standard error still reads why a start went wrong. At most `limit`
// lines are kept. Both act on the given logger, else on the module's current logger.
void keepEarlyLines(std::size_t limit = 10000, Kit::MultiplexLogger* logger = nullptr);
void releaseEarlyLines(Kit::MultiplexLogger* logger = nullptr);

// A log file attached for as long as this object lives. Attaches to the given logger, else to
// the module's current (or multiplexing) logger, and starts with the kept early lines.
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

// Base of user sinks: receives every finished line while attached. handleMessage runs under the
// logger's lock, on whatever thread logs, and must not log itself.
// A line logged on another thread may arrive at any moment, so a handler is attached only once
// it is fully built and detached before any of it goes: the derived class calls attach() at the
// end of its constructor and detach() at the start of its destructor (the base detaches too,
// but by then the derived part is gone).
class IMessageHandler
{
public:
    // Bound to the given logger, else to the module's current (or multiplexing) logger.
    explicit IMessageHandler(Kit::MultiplexLogger* logger = nullptr);
    virtual ~IMessageHandler();
    IMessageHandler(const IMessageHandler&) = delete;
    IMessageHandler& operator=(const IMessageHandler&) = delete;

    // The whole line including its end of line, its level and its source file's base name.
    virtual void handleMessage(const std::string& line, unsigned level, const char* fileName) = 0;

    class Impl;

protected:
    // Starts the delivery (with the kept early lines first when asked); once only.
    void attach(bool earlyLines = false);
    // Ends the delivery: when it returns, no line is being handed to this handler.
    void detach();

private:
    Impl* m_impl;
};

} // namespace Util
} // namespace Logger
