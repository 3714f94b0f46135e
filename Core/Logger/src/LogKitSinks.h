#pragma once
// Our logging kit, part 2: sinks that write finished lines to a stream, standard error or a
// file, and the multiplexing logger that hands each line to every attached sink.

#include "LogKitMessage.h"

#include <cstddef>
#include <deque>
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
// be opened. The file is closed on exec: a program this one starts does not hold the log.
class FileLogger : public BaseLogger
{
public:
    explicit FileLogger(const std::string& path);
    ~FileLogger() override;
    FileLogger(const FileLogger&) = delete;
    FileLogger& operator=(const FileLogger&) = delete;
    bool sendLogMessage(LogData& data) override;
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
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

    // With `earlyLines`, the sink first receives the kept early lines, in order, before any
    // later line.
    void addLogger(BaseLogger* sink, bool owned = false, bool earlyLines = false);
    // Removes the first entry with that sink; nothing when there is none.
    void removeLogger(BaseLogger* sink);
    bool sendLogMessage(LogData& data) override;

    // Lines logged before the sinks that must show them exist (a log file, a console) are
    // kept from here on, at most `limit` (the oldest go first), until releaseEarlyLines().
    void keepEarlyLines(std::size_t limit);
    void releaseEarlyLines();

private:
    struct Entry
    {
        BaseLogger* sink;
        bool owned;
    };
    struct EarlyLine
    {
        std::string text;
        unsigned level;
        unsigned line;
        const char* sourcePath;
        const char* fileName;
        std::int64_t time;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_sinks;
    bool m_keepEarlyLines = false;
    std::size_t m_earlyLimit = 0;
    std::deque<EarlyLine> m_earlyLines;
};

} // namespace Kit
} // namespace Logger
