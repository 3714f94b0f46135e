/*
 * Builds one log line over the life of a temporary object. The message writes level, clock time
 * and source position when it is made, the statement adds the module tag, and the caller then
 * streams its text. Statement's destructor body runs before its message member is destroyed, so
 * the line break is in the text before the delivery starts.
 */
#include "Logger.h"

#include <cstdio>
#include <ctime>

namespace Logger {

const char* levelName(unsigned level)
{
    static const char* const names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"};
    return level < 6 ? names[level] : "OTHER";
}

namespace PrivateUtil {

class Message::Impl : public Kit::LogMessage
{
public:
    Impl(const char* sourcePath, unsigned line, unsigned level, Kit::MultiplexLogger* logger)
        : Kit::LogMessage(sourcePath, line, level, logger)
    {
        writeHeader();
    }

private:
    void writeHeader()
    {
        const Kit::LogData& data = getData();
        const std::time_t time = static_cast<std::time_t>(data.time);
        std::tm local{};
        // localtime_r fills the caller's own struct, so threads that log at the same moment do not
        // overwrite each other's time.
        localtime_r(&time, &local);
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
        getStream() << levelName(data.level) << ' ' << clock << ' ' << data.fileName << '(' << data.line << ") ";
    }
};

Message::Message(const char* sourcePath, unsigned line, unsigned level, Kit::MultiplexLogger* logger)
    : m_impl(new Impl(sourcePath, line, level, logger))
{}

Message::~Message()
{
    delete m_impl; // delivers the line
}

std::ostream& Message::stream()
{
    return m_impl->getStream();
}

Statement::Statement(const char* sourcePath, unsigned line, unsigned level)
    : m_message(sourcePath, line, level, getLogger(nullptr))
{
    m_message.stream() << getModuleName(nullptr) << ' ';
}

Statement::~Statement()
{
    m_message.stream() << '\n';
}

} // namespace PrivateUtil
} // namespace Logger
