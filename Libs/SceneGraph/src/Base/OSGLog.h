// The library's diagnostic log: leveled messages written as pieces "<LEVEL>: text" to
// standard output or error, a file, or the buffer whose callback the host installs.
//
// Stream form:  SWARNING << "Foo::bar: no camera!" << endLog;   (std::endl works too)
// printf form:  FWARNING(("Foo::bar: %d of %d\n", i, n));       (double parentheses)
// Each message becomes one piece when it is flushed (endLog, std::endl, std::flush) or,
// at the latest, when the same thread starts its next message.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGLogBuf.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace OSG
{

enum LogType
{
    LOG_NONE   = 0,
    LOG_STDOUT = 1,
    LOG_STDERR = 2,
    LOG_FILE   = 3,
    LOG_BUFFER = 4
};

// Lower is more severe; a message is written when its level <= the log's level.
enum LogLevel
{
    LOG_LOG      = 0, // plain output, always written
    LOG_FATAL    = 1,
    LOG_WARNING  = 2,
    LOG_NOTICE   = 3,
    LOG_DEBUG_GV = 4,
    LOG_INFO     = 5,
    LOG_DEBUG    = 6
};

class OSG_BASE_DLLMAPPING Log
{
  public:
    // "LOG", "FATAL", "WARNING", "NOTICE", "DEBUG_GV", "INFO", "DEBUG"; every piece starts
    // with it, which is how the host tells the levels apart.
    static const Char8* getLevelName(LogLevel level);

    explicit Log(LogType type = LOG_STDERR, LogLevel level = LOG_NOTICE);
    ~Log();
    Log(const Log&)            = delete;
    Log& operator=(const Log&) = delete;

    // `force` is kept for callers of the classic interface; nothing overrides these
    // settings, so every call takes effect.
    void    setLogType(LogType type, bool force = false);
    LogType getLogType() const { return _type; }

    void     setLogLevel(LogLevel level, bool force = false);
    LogLevel getLogLevel() const { return _level; }
    bool     checkLevel(LogLevel level) const { return level <= _level; }

    // Opens (truncates) the file used by LOG_FILE, closed on exec; on failure logs a warning and
    // keeps the previous file. Without an open file LOG_FILE writes to standard error.
    bool setLogFile(const Char8* fileName, bool force = false);

    LogBuf& getLogBuf() { return _logBuf; }

    // The calling thread's message stream at `level` (a discarding stream when the level
    // is filtered). `module` names the writer; it is not part of the piece.
    std::ostream& stream(LogLevel level, const Char8* module = "OpenSG");

    // One complete message at `level`, e.g. from the printf macros.
    void write(LogLevel level, const std::string& text, const Char8* module = "OpenSG");

    // The log lock: held while a piece is written; callers may hold it to keep several
    // messages together.
    void lock() { _lock.lock(); }
    void unlock() { _lock.unlock(); }

    // Writes the piece of the calling thread's stream message, if any (internal use).
    void flushMessage();

  private:
    // Not "emit": Qt defines that word away in code that includes this header after Qt's.
    void emitText(LogLevel level, const std::string& text);

    std::atomic<LogType>  _type;
    std::atomic<LogLevel> _level;
    std::recursive_mutex  _lock;
    LogBuf                _logBuf;
    // The file of LOG_FILE, closed on exec (a program this one starts does not hold it); -1 when
    // none is open.
    int _file = -1;
};

// The process-wide log; null until doInitLog() or osgLog() creates it. It is never
// destroyed, so late messages during process exit still have a log.
extern OSG_BASE_DLLMAPPING Log* osgLogP;

OSG_BASE_DLLMAPPING void doInitLog();
OSG_BASE_DLLMAPPING Log& osgLog();

// The message stream of the global log; `logHeader` and the position are accepted for
// the classic interface, the piece always starts with the level name.
OSG_BASE_DLLMAPPING std::ostream& osgStartLog(bool logHeader, LogLevel level, const Char8* module, const Char8* file,
                                              UInt32 line);

// Ends a stream message: a line break, then the piece is written.
OSG_BASE_DLLMAPPING std::ostream& endLog(std::ostream& os);

// Logs `what` as a warning unless it is what was last logged this way for `who`, so a
// fault that lasts (an incomplete frame-buffer object, a texture that cannot be
// uploaded) is reported once and not every frame.
OSG_BASE_DLLMAPPING void warnOncePer(const void* who, const std::string& what);
// The same with a record of its own per `kind` (a field name, a kind of fault): faults of
// several kinds of one object are each told once, not in turn every frame.
OSG_BASE_DLLMAPPING void warnOncePer(const void* who, const std::string& kind, const std::string& what);
// `who` is gone: what is warned about an object made later at its address is told again.
OSG_BASE_DLLMAPPING void forgetWarningsFor(const void* who);

// The warnings of one traversal (an action's apply opens one on its thread; nested scopes
// stack). While it is open, warnOncePer logs at most one line per kind (the kind given, else
// the text before the first ':' of the warning, e.g. "Action::recurse"); the further ones of
// a kind are only counted, and the scope's end logs one summary line with the counts, once
// per owner while they stay the same. So a million faulty nodes give two lines per
// traversal, and a view redrawn over a scene that warns logs nothing after its first frame.
class OSG_BASE_DLLMAPPING TraversalWarnings
{
  public:
    // `owner` keys the summary's record; `ownerName` starts its line ("RenderAction").
    TraversalWarnings(const void* owner, const std::string& ownerName);
    ~TraversalWarnings();

    TraversalWarnings(const TraversalWarnings&)            = delete;
    TraversalWarnings& operator=(const TraversalWarnings&) = delete;

    // Whether a warning of `kind` may be logged now (the first of its kind in the scope, which
    // takes the kind's line even when it was told before); a later one is counted when
    // `isNew` (not told before for its object). Used by warnOncePer.
    bool admit(const std::string& kind, bool isNew);
    // The warnings counted and not logged so far.
    UInt64 getSuppressed() const { return _suppressed; }

    // The innermost open scope of the calling thread, or null.
    static TraversalWarnings* current();

  private:
    const void*              _owner;
    std::string              _ownerName;
    TraversalWarnings*       _previous;
    std::vector<std::string> _kinds;
    std::vector<UInt64>      _counts;
    UInt64                   _suppressed = 0;
};

// `text` for a log line: its first `maxLength` characters, "..." marking a cut, so a
// name read from a file cannot fill the log.
OSG_BASE_DLLMAPPING std::string cutForLog(const std::string& text, std::size_t maxLength = 64);

// `text` for a log line when it comes from a file (a name, a path, a reader's message): every
// control character (below 0x20, DEL and the C1 range) and every byte of no well-formed UTF-8
// character becomes "\x" and two hex digits, so a file cannot clear, colour or break the lines
// of a terminal or a log file; printable UTF-8 stays as it is. Backslashes stay too (a model's
// Windows paths hold them), so that a second pass leaves the text as it is; a name holding the
// text "\x1b" reads as one holding the escape character.
OSG_BASE_DLLMAPPING std::string printableForLog(const std::string& text);

// printf-style formatting for the F* macros.
OSG_BASE_DLLMAPPING std::string osgFormatLog(const Char8* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace OSG

#define OSG_STREAM_LOG(level) OSG::osgStartLog(true, level, OSG_LOG_MODULE, __FILE__, __LINE__)

#define OSG_PRINTF_LOG(level, par)                                                                                     \
    do                                                                                                                 \
    {                                                                                                                  \
        if(OSG::osgLog().checkLevel(level))                                                                            \
            OSG::osgLog().write(level, OSG::osgFormatLog par, OSG_LOG_MODULE);                                         \
    } while(false)

#define SLOG OSG_STREAM_LOG(OSG::LOG_LOG)
#define SFATAL OSG_STREAM_LOG(OSG::LOG_FATAL)
#define SWARNING OSG_STREAM_LOG(OSG::LOG_WARNING)
#define SNOTICE OSG_STREAM_LOG(OSG::LOG_NOTICE)
#define SINFO OSG_STREAM_LOG(OSG::LOG_INFO)
#define SDEBUG OSG_STREAM_LOG(OSG::LOG_DEBUG)

#define FLOG(par) OSG_PRINTF_LOG(OSG::LOG_LOG, par)
#define FFATAL(par) OSG_PRINTF_LOG(OSG::LOG_FATAL, par)
#define FWARNING(par) OSG_PRINTF_LOG(OSG::LOG_WARNING, par)
#define FNOTICE(par) OSG_PRINTF_LOG(OSG::LOG_NOTICE, par)
#define FINFO(par) OSG_PRINTF_LOG(OSG::LOG_INFO, par)
#define FDEBUG(par) OSG_PRINTF_LOG(OSG::LOG_DEBUG, par)
