#pragma once
// Our logging kit, part 1: the data of one log message, the message that delivers it once,
// and the base of every logger (sink or multiplexer).

#include <cstdint>
#include <sstream>

namespace Logger {
namespace Kit {

// Everything one log statement produced. Owned by its LogMessage.
struct LogData
{
    std::ostringstream stream; // header, then the statement's text
    unsigned level = 0;
    unsigned line = 0;
    const char* sourcePath = ""; // static text of the statement's source file
    const char* fileName = "";   // points into sourcePath, behind its last separator
    std::int64_t time = 0;       // seconds since the epoch at creation
};

class BaseLogger
{
public:
    // Takes one finished message; true when it was taken.
    virtual bool sendLogMessage(LogData& data) = 0;
    virtual ~BaseLogger();
};

// One log message: collects its text and hands it to its logger when it is destroyed.
class LogMessage
{
public:
    LogMessage(const char* sourcePath, unsigned line, unsigned level, BaseLogger* logger);
    virtual ~LogMessage();

    LogMessage(const LogMessage&) = delete;
    LogMessage& operator=(const LogMessage&) = delete;

    std::ostream& getStream() { return m_data->stream; }
    const LogData& getData() const { return *m_data; }

private:
    void send();

    LogData* m_data;
    bool m_sent = false;
    BaseLogger* m_logger;
};

// The part of a path behind its last "/" or, when it has none, its last backslash.
const char* baseFileName(const char* path);

} // namespace Kit
} // namespace Logger
