#pragma once
// Our logging kit, part 2: sinks that write finished lines to a stream, standard error or a
// file, and the multiplexing logger that hands each line to every attached sink.

#include "LogKitMessage.h"

#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace Logger {
namespace Kit {

// Writes each message's text to a stream and flushes it.
class StreamLogger : public BaseLogger
{
public:
    explicit StreamLogger(std::ostream& stream)
        : m_stream(stream)
    {}
    bool sendLogMessage(LogData& data) override;

private:
    std::ostream& m_stream;
};

class StdErrLogger : public StreamLogger
{
public:
    StdErrLogger();
};

// Writes to a file opened (and truncated) at construction; writes nothing when it could not
// be opened.
class FileLogger : public BaseLogger
{
public:
    explicit FileLogger(const std::string& path);
    bool sendLogMessage(LogData& data) override;
    bool isOpen() const { return m_file.is_open(); }

private:
    std::ofstream m_file;
};

// Hands every message to its sinks in attachment order, serialised by one mutex (held for the
// whole delivery, so a sink must not log from inside its delivery). Owns only the sinks
// attached with owned = true.
class MultiplexLogger : public BaseLogger
{
public:
    MultiplexLogger() = default;
    ~MultiplexLogger() override;
    MultiplexLogger(const MultiplexLogger&) = delete;
    MultiplexLogger& operator=(const MultiplexLogger&) = delete;

    void addLogger(BaseLogger* sink, bool owned = false);
    // Removes the first entry with that sink; nothing when there is none.
    void removeLogger(BaseLogger* sink);
    bool sendLogMessage(LogData& data) override;

private:
    struct Entry
    {
        BaseLogger* sink;
        bool owned;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_sinks;
};

} // namespace Kit
} // namespace Logger
