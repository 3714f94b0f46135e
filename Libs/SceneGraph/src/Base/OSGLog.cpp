#include "OSGLog.h"

#include "OSGSystemState.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace OSG
{

namespace
{

// Collects one stream message of the calling thread; a flush hands it to its log.
class MessageBuf : public std::stringbuf
{
  public:
    Log*     owner = nullptr;
    LogLevel level = LOG_LOG;

  protected:
    int sync() override
    {
        if(owner != nullptr)
            owner->flushMessage();
        return 0;
    }
};

struct ThreadMessage
{
    MessageBuf   buf;
    std::ostream stream{&buf};
    std::ostream discard{nullptr}; // bad from the start: filtered messages cost nothing
};

ThreadMessage& threadMessage()
{
    thread_local ThreadMessage message;
    return message;
}

std::mutex& initMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

Log* osgLogP = nullptr;

const Char8* Log::getLevelName(LogLevel level)
{
    static const Char8* const names[] = {"LOG", "FATAL", "WARNING", "NOTICE", "DEBUG_GV", "INFO", "DEBUG"};
    if(level <= LOG_LOG)
        return names[0];
    if(level >= LOG_DEBUG)
        return names[LOG_DEBUG];
    return names[level];
}

Log::Log(LogType type, LogLevel level) : _type(type), _level(level) {}

Log::~Log()
{
    ThreadMessage& message = threadMessage();
    if(message.buf.owner == this)
    {
        message.buf.str(std::string());
        message.buf.owner = nullptr;
    }
}

void Log::setLogType(LogType type, bool)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _type = type;
}

void Log::setLogLevel(LogLevel level, bool)
{
    _level = level;
}

bool Log::setLogFile(const Char8* fileName, bool)
{
    std::ofstream file;
    if(fileName != nullptr)
        file.open(fileName, std::ios::out | std::ios::trunc);
    if(!file.is_open())
    {
        write(LOG_WARNING, std::string("Log::setLogFile: cannot open \"") + (fileName ? fileName : "") +
                               "\", keeping the previous log file\n");
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _file = std::move(file);
    return true;
}

std::ostream& Log::stream(LogLevel level, const Char8*)
{
    ThreadMessage& message = threadMessage();
    if(message.buf.owner != nullptr)
        message.buf.owner->flushMessage();

    if(!checkLevel(level))
        return message.discard;

    message.buf.owner = this;
    message.buf.level = level;
    // A previous message must not leave its number formatting behind.
    message.stream.clear();
    message.stream.flags(std::ios::dec | std::ios::skipws);
    message.stream.precision(6);
    message.stream.width(0);
    message.stream.fill(' ');
    return message.stream;
}

void Log::write(LogLevel level, const std::string& text, const Char8*)
{
    ThreadMessage& message = threadMessage();
    if(message.buf.owner != nullptr)
        message.buf.owner->flushMessage();
    if(checkLevel(level))
        emitText(level, text);
}

void Log::flushMessage()
{
    ThreadMessage& message = threadMessage();
    if(message.buf.owner != this)
        return;
    std::string text = message.buf.str();
    if(text.empty())
        return;
    message.buf.str(std::string());
    emitText(message.buf.level, text);
}

void Log::emitText(LogLevel level, const std::string& text)
{
    const std::string piece = std::string(getLevelName(level)) + ": " + text;

    std::lock_guard<std::recursive_mutex> guard(_lock);
    const LogType                         type = _type;
    if(type == LOG_NONE)
        return;

    // After exit the host's callback target may be gone: print instead.
    if(GlobalSystemState >= Shutdown)
    {
        std::cout << piece << std::flush;
        return;
    }

    switch(type)
    {
    case LOG_STDOUT:
        std::cout << piece << std::flush;
        break;
    case LOG_FILE:
        if(_file.is_open())
        {
            _file << piece << std::flush;
            break;
        }
        std::cerr << piece << std::flush;
        break;
    case LOG_BUFFER:
        _logBuf.write(piece.data(), static_cast<Int32>(piece.size()));
        break;
    case LOG_STDERR:
    default:
        std::cerr << piece << std::flush;
        break;
    }
}

void doInitLog()
{
    std::lock_guard<std::mutex> guard(initMutex());
    if(osgLogP == nullptr)
        osgLogP = new Log();
}

Log& osgLog()
{
    if(osgLogP == nullptr)
        doInitLog();
    return *osgLogP;
}

std::ostream& osgStartLog(bool, LogLevel level, const Char8* module, const Char8*, UInt32)
{
    return osgLog().stream(level, module);
}

std::ostream& endLog(std::ostream& os)
{
    os.put('\n');
    os.flush();
    return os;
}

namespace
{
// What was last warned about each object. Never destroyed: objects are still forgotten
// while the process ends.
std::unordered_map<const void*, std::string>& lastWarnings()
{
    static auto* reported = new std::unordered_map<const void*, std::string>;
    return *reported;
}
} // namespace

void warnOncePer(const void* who, const std::string& what)
{
    std::string& last = lastWarnings()[who];
    if(last == what)
        return;
    last = what;
    SWARNING << what << std::endl;
}

void forgetWarningsFor(const void* who)
{
    std::unordered_map<const void*, std::string>& reported = lastWarnings();
    if(!reported.empty())
        reported.erase(who);
}

std::string cutForLog(const std::string& text, std::size_t maxLength)
{
    if(text.size() <= maxLength)
        return text;
    return text.substr(0, maxLength) + "...";
}

std::string osgFormatLog(const Char8* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);

    std::string text;
    if(size > 0)
    {
        std::vector<Char8> buffer(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<std::size_t>(size));
    }
    va_end(args);
    return text;
}

} // namespace OSG
