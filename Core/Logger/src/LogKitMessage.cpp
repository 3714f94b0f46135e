/*
 * Fills the record of one log statement at construction and hands it to the logger at destruction,
 * before freeing it.
 */
#include "LogKitMessage.h"

#include <cstring>
#include <ctime>

namespace Logger {
namespace Kit {

BaseLogger::~BaseLogger() = default;

const char* baseFileName(const char* path)
{
    if (!path)
        return "";
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    // Reached only when the path has no slash, so "a/b\c.cpp" gives "b\c.cpp".
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

LogMessage::LogMessage(const char* sourcePath, unsigned line, unsigned level, BaseLogger* logger)
    : m_data(new LogData)
    , m_logger(logger)
{
    m_data->level = level;
    m_data->line = line;
    m_data->sourcePath = sourcePath ? sourcePath : "";
    m_data->fileName = baseFileName(m_data->sourcePath);
    m_data->time = static_cast<std::int64_t>(std::time(nullptr));
}

LogMessage::~LogMessage()
{
    send();
    delete m_data;
}

void LogMessage::send()
{
    if (m_sent)
        return;
    m_data->stream.flush();
    // Without a logger the text is dropped, yet the message counts as sent.
    if (m_logger)
        m_logger->sendLogMessage(*m_data);
    m_sent = true;
}

} // namespace Kit
} // namespace Logger
