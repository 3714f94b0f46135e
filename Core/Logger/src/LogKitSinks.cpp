/*
 * Delivers finished log messages to a stream, a file descriptor or a list of further sinks. The
 * multiplexer passes each message on in the order its sinks were added, and can keep copies to
 * replay to a later sink. One mutex guards its sinks and kept lines.
 */
#include "LogKitSinks.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace Logger {
namespace Kit {

bool StreamLogger::sendLogMessage(LogData& data)
{
    m_stream << data.stream.str();
    m_stream.flush();
    return true;
}

StdErrLogger::StdErrLogger()
    : StreamLogger(std::cerr)
{}

FileLogger::FileLogger(const std::string& path)
    : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666))
{}

FileLogger::~FileLogger()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileLogger::sendLogMessage(LogData& data)
{
    // A file that could not be opened still reports its messages as taken.
    if (m_fd < 0)
        return true;
    // Unbuffered: each line is on disk as its statement ends.
    const std::string text = data.stream.str();
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        // A write may take fewer bytes than asked: after 40 of 100, the next starts at byte 40
        // with 60 left.
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

MultiplexLogger::~MultiplexLogger()
{
    for (Entry& entry : m_sinks)
        if (entry.owned)
            delete entry.sink;
}

void MultiplexLogger::addLogger(BaseLogger* sink, bool owned, bool earlyLines)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The replay runs under the lock and before the sink is listed, so no new message can get
    // ahead of the old lines.
    if (earlyLines)
        for (const EarlyLine& early : m_earlyLines) {
            LogData data;
            data.stream << early.text;
            data.level = early.level;
            data.line = early.line;
            data.sourcePath = early.sourcePath;
            data.fileName = early.fileName;
            data.time = early.time;
            sink->sendLogMessage(data);
        }
    m_sinks.push_back({sink, owned});
}

void MultiplexLogger::keepEarlyLines(std::size_t limit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keepEarlyLines = limit > 0;
    m_earlyLimit = limit;
}

void MultiplexLogger::releaseEarlyLines()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keepEarlyLines = false;
    m_earlyLines.clear();
    m_earlyLines.shrink_to_fit();
}

// The owned flag goes with the entry, so the destructor no longer deletes a removed sink.
void MultiplexLogger::removeLogger(BaseLogger* sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [sink](const Entry& e) { return e.sink == sink; });
    if (it != m_sinks.end())
        m_sinks.erase(it);
}

bool MultiplexLogger::sendLogMessage(LogData& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_keepEarlyLines) {
        // With a limit of 3, the fourth line pushes out the first. Keeping is on only for limits
        // above 0, so there is a line to drop.
        if (m_earlyLines.size() >= m_earlyLimit)
            m_earlyLines.pop_front();
        m_earlyLines.push_back({data.stream.str(), data.level, data.line, data.sourcePath, data.fileName, data.time});
    }
    for (Entry& entry : m_sinks)
        entry.sink->sendLogMessage(data);
    return true;
}

} // namespace Kit
} // namespace Logger
