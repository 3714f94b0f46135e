/*
 * Carries log messages from the calling thread to the chosen target and keeps repeated warnings
 * down. Text gathers in one buffer per thread, and a flush passes it through flushMessage to
 * emitText, which adds the level name and writes under the log's lock. On top of that, warnOnce
 * compares a warning with the last one recorded for the same object and kind. While a
 * TraversalWarnings scope is open on the thread, it also lets one line per kind through and sums
 * up the rest when it closes.
 */
#include "OSGLog.h"

#include "OSGSystemState.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace OSG
{

namespace
{

// Writes `text` whole to `fd`, going on after interruptions; what cannot be written is dropped.
void writeWhole(int fd, const std::string& text)
{
    const char* at   = text.data();
    std::size_t left = text.size();
    while(left > 0)
    {
        const ssize_t written = ::write(fd, at, left);
        if(written < 0 && errno == EINTR)
            continue;
        // A result of zero ends the loop as well, otherwise it could spin without progress.
        if(written <= 0)
            return;
        // A write may take only part of the text: if 4 of 10 bytes went out, the next round sends
        // the remaining 6.
        at += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Collects one stream message of the calling thread; a flush hands it to its log.
class MessageBuf : public std::stringbuf
{
  public:
    Log*     owner = nullptr;
    LogLevel level = LOG_LOG;

  protected:
    // Reached through std::endl, std::flush or endLog on the thread's stream; this is what turns
    // buffered text into a log entry.
    int sync() override
    {
        if(owner != nullptr)
            owner->flushMessage();
        return 0;
    }
};

struct ThreadMessage
{
    // Declared before the stream that points to it, so it is built first and destroyed last.
    MessageBuf   buf;
    std::ostream stream{&buf};
    std::ostream discard{nullptr}; // bad from the start: filtered messages cost nothing
};

// One message per thread, shared by all Log objects; buf.owner tells which log the pending text
// belongs to. Gathering text therefore needs no lock.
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
    // Indexed by the level's value, so the order must match the LogLevel enumeration. Values
    // beyond either end are clamped to the first or last name.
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
    // The thread's buffer can outlive this log. Pending text is dropped and the owner cleared, or
    // the next stream() on this thread would flush through a dangling pointer.
    ThreadMessage& message = threadMessage();
    if(message.buf.owner == this)
    {
        message.buf.str(std::string());
        message.buf.owner = nullptr;
    }
    if(_file >= 0)
        ::close(_file);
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
    // The new file is opened before the old one is closed, so a failed open leaves logging as it
    // was. An existing file is emptied, and O_CLOEXEC keeps the descriptor out of programs started
    // by exec.
    const int file =
        fileName != nullptr ? ::open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666) : -1;
    if(file < 0)
    {
        write(LOG_WARNING, std::string("Log::setLogFile: cannot open \"") + (fileName ? fileName : "") +
                               "\", keeping the previous log file\n");
        return false;
    }
    // emitText writes under the same lock, so the descriptor cannot be closed and replaced in the
    // middle of a message.
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if(_file >= 0)
        ::close(_file);
    _file = file;
    return true;
}

std::ostream& Log::stream(LogLevel level, const Char8*)
{
    ThreadMessage& message = threadMessage();
    // Text left without a flush goes out before the new message starts, under its own level and
    // log. This happens even if the new message is then filtered, and it must come before owner
    // and level are overwritten.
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
    // Keeps the order of output: streamed text still pending on this thread is older than this
    // one.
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
    // A second flush in a row must not print a bare level prefix.
    if(text.empty())
        return;
    // Emptied before the output, so that a log call made on this thread while the text is being
    // delivered finds nothing pending to send twice. The owner stays set: text streamed afterwards
    // forms a new entry of the same level.
    message.buf.str(std::string());
    emitText(message.buf.level, text);
}

void Log::emitText(LogLevel level, const std::string& text)
{
    const std::string piece = std::string(getLevelName(level)) + ": " + text;

    // Held across the whole output so that entries of several threads do not mix. The mutex is
    // recursive, so logging again from within the output on the same thread does not deadlock.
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
        // Without an open file, LOG_FILE falls back to stderr instead of losing the message.
        if(_file >= 0)
        {
            writeWhole(_file, piece);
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
    // Tested again under the mutex: of several threads arriving here together, only the first
    // creates the log.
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
    // The flush ends the entry by way of MessageBuf::sync. On the discard stream, which has no
    // buffer, both calls have no effect.
    os.flush();
    return os;
}

namespace
{
// What was last warned about each object, per kind ("" for the plain form). Never
// destroyed: objects are still forgotten while the process ends.
struct WarningRecords
{
    std::mutex                                                                        lock;
    // Keyed by bare address, which is never dereferenced here.
    std::unordered_map<const void*, std::vector<std::pair<std::string, std::string>>> byObject;
};

WarningRecords& warningRecords()
{
    static auto* records = new WarningRecords;
    return *records;
}

// Whether `what` is what was last recorded for (who, kind).
bool isRecorded(const void* who, const std::string& kind, const std::string& what)
{
    WarningRecords&             records = warningRecords();
    std::lock_guard<std::mutex> guard(records.lock);
    auto                        it = records.byObject.find(who);
    if(it == records.byObject.end())
        return false;
    for(const auto& entry : it->second)
        if(entry.first == kind)
            return entry.second == what;
    return false;
}

// Whether `what` is new for (who, kind); records it.
bool recordWarning(const void* who, const std::string& kind, const std::string& what)
{
    WarningRecords&             records = warningRecords();
    std::lock_guard<std::mutex> guard(records.lock);
    // Only the latest text per kind is kept, so the sequence A, A, B, A counts as new three times:
    // the last A differs from the recorded B.
    auto&                       kinds = records.byObject[who];
    for(auto& entry : kinds)
    {
        if(entry.first == kind)
        {
            if(entry.second == what)
                return false;
            entry.second = what;
            return true;
        }
    }
    kinds.emplace_back(kind, what);
    return true;
}

// Innermost open scope of this thread; the scopes form a stack linked through _previous.
thread_local TraversalWarnings* currentTraversalWarnings = nullptr;

// The kind of a warning without one given: the text before its first ':'.
std::string kindOf(const std::string& what)
{
    const std::size_t colon = what.find(':');
    // "Foo: bad index 3" and "Foo: bad index 7" share the kind "Foo". The limit of 64 bytes keeps
    // kinds short when the colon comes late or not at all.
    return colon == std::string::npos ? what.substr(0, 64) : what.substr(0, std::min<std::size_t>(colon, 64));
}
} // namespace

namespace
{
// `scopeKind`: the kind a traversal's scope limits; `recordKind`: the record's key.
void warnOnce(const void* who, const std::string& recordKind, const std::string& scopeKind, const std::string& what)
{
    // A warning already told for the object is silent, and not counted either.
    if(isRecorded(who, recordKind, what))
    {
        // The known warning still takes its kind's line in this scope. Say A was logged in the
        // last traversal and B held back: if A did not claim the line now, B would be logged this
        // time, and each further traversal could bring out one more object.
        if(TraversalWarnings* scope = TraversalWarnings::current())
            scope->admit(scopeKind, false);
        return;
    }
    if(TraversalWarnings* scope = TraversalWarnings::current())
    {
        // A warning held back is not recorded, so it still counts as new in a later traversal or
        // outside one.
        if(!scope->admit(scopeKind, true))
            return;
    }
    // The lock was released since isRecorded, so the answer is taken again here: if two threads
    // bring the same warning, one of them logs it.
    if(recordWarning(who, recordKind, what))
        SWARNING << what << std::endl;
}
} // namespace

void warnOncePer(const void* who, const std::string& what)
{
    // The record ignores the prefix here, so an object's plain warnings replace one another, while
    // the scope still limits them by prefix.
    warnOnce(who, std::string(), kindOf(what), what);
}

void warnOncePer(const void* who, const std::string& kind, const std::string& what)
{
    warnOnce(who, kind, kind, what);
}

void forgetWarningsFor(const void* who)
{
    WarningRecords&             records = warningRecords();
    std::lock_guard<std::mutex> guard(records.lock);
    // Needed when an object goes away: a new one at the same address would otherwise inherit its
    // records and stay silent.
    if(!records.byObject.empty())
        records.byObject.erase(who);
}

TraversalWarnings::TraversalWarnings(const void* owner, const std::string& ownerName)
    : _owner(owner), _ownerName(ownerName), _previous(currentTraversalWarnings)
{
    // Scopes must close in reverse order on the thread that opened them, since the destructor
    // simply puts _previous back.
    currentTraversalWarnings = this;
}

TraversalWarnings::~TraversalWarnings()
{
    currentTraversalWarnings = _previous;
    if(_suppressed == 0)
    {
        // Nothing held back: a later summary equal to an earlier one is news again.
        recordWarning(_owner, "\x01summary", std::string());
        return;
    }
    std::string text = _ownerName + ": " + std::to_string(_suppressed) +
                       " further warnings of this traversal are not logged, one line per kind being logged (";
    for(std::size_t i = 0, told = 0; i < _kinds.size(); ++i)
    {
        // A count of 1 means that nothing of this kind was held back. Counts of 3, 1 and 2 for A,
        // B and C list "A: 2, C: 1", which adds up to _suppressed = 3.
        if(_counts[i] <= 1)
            continue;
        if(told++ > 0)
            text += ", ";
        // At most eight kinds are listed; a ninth is replaced by the dots.
        if(told > 8)
        {
            text += "...";
            break;
        }
        text += cutForLog(_kinds[i]) + ": " + std::to_string(_counts[i] - 1);
    }
    text += ").";
    // A traversal repeated with the same outcome yields the same text, so its summary is logged
    // once until the numbers change.
    if(recordWarning(_owner, "\x01summary", text))
        SWARNING << text << std::endl;
}

// Returns whether the caller may log. _kinds and _counts run in parallel, and isNew is false for a
// warning already told, which claims a line but never counts as held back.
bool TraversalWarnings::admit(const std::string& kind, bool isNew)
{
    for(std::size_t i = 0; i < _kinds.size(); ++i)
    {
        if(_kinds[i] == kind)
        {
            if(isNew)
            {
                ++_counts[i];
                ++_suppressed;
            }
            return false;
        }
    }
    // The first of its kind takes the kind's line, told before or not.
    _kinds.push_back(kind);
    _counts.push_back(1);
    return true;
}

TraversalWarnings* TraversalWarnings::current()
{
    return currentTraversalWarnings;
}

std::string cutForLog(const std::string& text, std::size_t maxLength)
{
    if(text.size() <= maxLength)
        return text;
    // maxLength counts bytes without the dots, so the result can be three longer: "abcdef" cut at
    // 4 gives "abcd...".
    return text.substr(0, maxLength) + "...";
}

namespace
{

// The length of the printable character at `at`: 1 for printable ASCII, that of a well-formed
// UTF-8 sequence of no C1 control (no overlong form, no surrogate, nothing past U+10FFFF); 0 for
// a control character or a byte that starts no character.
std::size_t printableLength(const std::string& text, std::size_t at)
{
    // Plain char may be signed; without the cast, bytes from 0x80 up would turn into huge values
    // and miss the ranges below.
    const auto   byte  = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const UInt32 first = byte(at);
    if(first >= 0x20 && first < 0x7f)
        return 1;
    std::size_t length = 0;
    UInt32      lowest = 0x80, highest = 0xbf; // of the second byte
    if(first >= 0xc2 && first <= 0xdf)
    {
        length = 2;
        lowest = first == 0xc2 ? 0xa0 : 0x80; // U+0080 to U+009F are controls
    }
    else if(first >= 0xe0 && first <= 0xef)
    {
        length  = 3;
        // After 0xe0 a lower second byte would be an overlong form, and after 0xed a higher one a
        // surrogate. The four-byte case narrows its range likewise for overlong forms and for the
        // upper end of Unicode.
        lowest  = first == 0xe0 ? 0xa0 : 0x80;
        highest = first == 0xed ? 0x9f : 0xbf;
    }
    else if(first >= 0xf0 && first <= 0xf4)
    {
        length  = 4;
        lowest  = first == 0xf0 ? 0x90 : 0x80;
        highest = first == 0xf4 ? 0x8f : 0xbf;
    }
    // The order matters: the length tests must pass before byte(at + 1) is read, as the text may
    // end right after the first byte.
    if(length == 0 || at + length > text.size() || byte(at + 1) < lowest || byte(at + 1) > highest)
        return 0;
    for(std::size_t i = 2; i < length; ++i)
    {
        if(byte(at + i) < 0x80 || byte(at + i) > 0xbf)
            return 0;
    }
    return length;
}

} // namespace

std::string printableForLog(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string       out;
    out.reserve(text.size());
    for(std::size_t at = 0; at < text.size();)
    {
        const std::size_t length = printableLength(text, at);
        if(length > 0)
        {
            out.append(text, at, length);
            at += length;
            continue;
        }
        // Just one byte is escaped before the scan resumes, so a valid character after a broken
        // sequence survives: the bytes c3 0a 41 become \xc3\x0aA.
        const auto c = static_cast<unsigned char>(text[at++]);
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 0xf];
    }
    return out;
}

std::string osgFormatLog(const Char8* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It works on a copy because vsnprintf uses up its va_list and
    // the second pass needs the arguments again.
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);

    std::string text;
    // A format error (negative size) and an empty result both return an empty string.
    if(size > 0)
    {
        // One more than the size for the terminating null, which is not copied into the result:
        // "%d" with 42 measures 2 and needs 3.
        std::vector<Char8> buffer(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<std::size_t>(size));
    }
    va_end(args);
    return text;
}

} // namespace OSG
