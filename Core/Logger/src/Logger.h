#pragma once
// The logging layer every deliverable writes through.
//
// A statement
//     VLOG_INFO << "Loaded " << path;
// becomes one line "INFO hh:mm:ss File.cpp(57) [tag] Loaded ...\n" in every sink of the
// module's current logger. Each deliverable (program or plug-in library) links this library
// statically and so has its own module tag and current logger; the plug-in base points a
// plug-in library's current logger at the host's logger.

#include "LogKitSinks.h"

#include <ostream>
#include <string>

namespace Logger {

// Levels as written in the first field of a line.
enum Level : unsigned
{
    LevelTrace = 0,
    LevelDebug = 1,
    LevelInfo = 2,
    LevelWarn = 3,
    LevelError = 4,
    LevelFatal = 5,
};

// "TRACE" ... "FATAL", "OTHER" for any other value.
const char* levelName(unsigned level);

namespace PrivateUtil {

// The module's logger. With null, creates the module's own multiplexing logger (with a
// standard-error sink) when it has none. A non-null argument becomes the current logger if
// none is set yet (set once; later ones are ignored). Returns the current logger when set,
// else the module's multiplexing logger.
Kit::MultiplexLogger* getLogger(Kit::MultiplexLogger* logger);

// The module tag: set once by the first non-empty argument; "[]" while it is empty.
const std::string& getModuleName(const char* name);

// One log message of this layer: writes the header when created, delivers when destroyed.
class Message
{
public:
    Message(const char* sourcePath, unsigned line, unsigned level, Kit::MultiplexLogger* logger);
    ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    std::ostream& stream();

    class Impl;

private:
    Impl* m_impl;
};

// The log statement behind the VLOG macros: tag, a blank, the text, an end of line (always, also
// after a text that brings its own).
class Statement
{
public:
    Statement(const char* sourcePath, unsigned line, unsigned level);
    ~Statement();
    std::ostream& stream() { return m_message.stream(); }

private:
    Message m_message;
};

} // namespace PrivateUtil
} // namespace Logger

#define VLOG(level) ::Logger::PrivateUtil::Statement(__FILE__, __LINE__, (level)).stream()
#define VLOG_TRACE VLOG(::Logger::LevelTrace)
#define VLOG_DEBUG VLOG(::Logger::LevelDebug)
#define VLOG_INFO VLOG(::Logger::LevelInfo)
#define VLOG_WARN VLOG(::Logger::LevelWarn)
#define VLOG_ERROR VLOG(::Logger::LevelError)
#define VLOG_FATAL VLOG(::Logger::LevelFatal)
