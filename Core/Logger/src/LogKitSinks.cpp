#include "LogKitSinks.h"

#include <algorithm>
#include <iostream>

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
    : m_file(path, std::ios::out | std::ios::trunc)
{}

bool FileLogger::sendLogMessage(LogData& data)
{
    if (m_file.is_open()) {
        m_file << data.stream.str();
        m_file.flush();
    }
    return true;
}

MultiplexLogger::~MultiplexLogger()
{
    for (Entry& entry : m_sinks)
        if (entry.owned)
            delete entry.sink;
}

void MultiplexLogger::addLogger(BaseLogger* sink, bool owned)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sinks.push_back({sink, owned});
}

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
    for (Entry& entry : m_sinks)
        entry.sink->sendLogMessage(data);
    return true;
}

} // namespace Kit
} // namespace Logger
