// Both sides of the shader weighing helper: the calling program's (weigh) and the helper's (serve).
#include "OSGShaderWeighProcess.h"

#include "OSGHelperProcess.h"
#include "OSGOwnStack.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace OSG
{

namespace ShaderWeighProcess
{

namespace
{

const UInt32 Magic = 0x31475753; // "SWG1": a request, and its answer
const UInt32 Taken = 0x31545753; // "SWT1": the helper read the request and prepared for it

// The most a request may carry: the texts of a stage (each at most the shader source limit).
const UInt64 MaxRequestBytes = UInt64(1) << 32;
const UInt32 MaxNoteBytes    = 4096;

// What the helper sends once it has read a request: Taken, its processor time then and once
// the front end's tables were made.
const std::size_t TakenBytes = 4 + 8 + 8;
// An answer up to its note: Magic, failed, parsed, stack bytes, nodes, the components of the
// arrays the program writes and of the others, the helper's processor time, the note's size.
const std::size_t AnswerBytes = 4 + 1 + 1 + 8 + 8 + 8 + 8 + 8 + 8;

// The processor time the helper may take to make the front end's tables for a request, apart
// from the stage's own (its own limit counts from the read; the calling side's watch, from the
// exchange's start, also lets a new helper start in it): the tables take about 0.05 to 0.35 s for
// each version and stage met for the first time, the start about 0.1 s.
const double PrepareSeconds = 10;

// How the helper ends when it cannot answer.
enum ExitCode
{
    Done        = 0,
    BadRequest  = 2,
    OutOfMemory = 3,
    NoStack     = 4
};

// Messages: plain fields, little-endian as the machine's own (both sides are one build).
class Writer
{
  public:
    template <class T> void put(const T& value)
    {
        const char* bytes = reinterpret_cast<const char*>(&value);
        _data.insert(_data.end(), bytes, bytes + sizeof(T));
    }

    void putText(const std::string& text)
    {
        put<UInt64>(text.size());
        _data.insert(_data.end(), text.begin(), text.end());
    }

    const std::vector<char>& data() const { return _data; }

  private:
    std::vector<char> _data;
};

template <class T> T take(const std::vector<char>& data, std::size_t at)
{
    T value{};
    std::memcpy(&value, &data[at], sizeof(T));
    return value;
}

// The helper's side.

void limitTo(int resource, rlim_t soft)
{
    rlimit limit{};
    if(::getrlimit(resource, &limit) != 0)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? soft : std::min<rlim_t>(soft, limit.rlim_max);
    ::setrlimit(resource, &limit);
}

// A limit of processor time at `seconds` of this process's (at least a second ahead: the limit
// is whole seconds).
void limitProcessorTo(double seconds)
{
    limitTo(RLIMIT_CPU, static_cast<rlim_t>(std::ceil(seconds)));
}

bool readRequest(int in, Request& request, bool& ended)
{
    using HelperProcess::readAll;
    UInt32 magic = 0;
    if(!readAll(in, &magic, sizeof(magic)))
    {
        ended = true;
        return false;
    }
    UInt8  stage = 0;
    UInt32 count = 0;
    if(magic != Magic || !readAll(in, &stage, 1) || !readAll(in, &request.memoryBytes, 8) ||
       !readAll(in, &request.stackBytes, 8) || !readAll(in, &request.seconds, 8) ||
       !readAll(in, &request.stackRoom, 8) || !readAll(in, &count, 4) || stage > UInt8(ShaderStage::Fragment))
        return false;
    request.stage = ShaderStage(stage);
    request.texts.clear();
    UInt64 total = 0;
    for(UInt32 i = 0; i < count; ++i)
    {
        UInt64 size = 0;
        if(!readAll(in, &size, 8) || size > MaxRequestBytes - total)
            return false;
        total += size;
        request.texts.emplace_back(size, '\0');
        if(size > 0 && !readAll(in, &request.texts.back()[0], size))
            return false;
    }
    return true;
}

bool tell(int out, const Writer& w)
{
    return HelperProcess::writeAll(out, w.data().data(), w.data().size());
}

// The front end's tables for each version the texts name (made once in the helper's life), so
// that the stage's own processor time is what it is charged with.
void prepare(const Request& request)
{
    std::set<std::string> met;
    for(const std::string& text : request.texts)
    {
        const std::string version = shaderVersionLine(text);
        if(met.insert(version).second)
            prepareShaderFrontEnd(version, request.stage);
    }
}

// The calling program's side.

std::string signalName(int signal)
{
    switch(signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGKILL:
        return "SIGKILL";
    case SIGXCPU:
        return "SIGXCPU";
    default:
        return "signal " + std::to_string(signal);
    }
}

std::string describe(double seconds)
{
    const double rounded = std::round(seconds * 10) / 10;
    std::string  text    = std::to_string(rounded);
    text.erase(text.find_last_not_of('0') + 1);
    if(!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::vector<char> encode(const Request& request)
{
    Writer w;
    w.put<UInt32>(Magic);
    w.put<UInt8>(UInt8(request.stage));
    w.put<UInt64>(request.memoryBytes);
    w.put<UInt64>(request.stackBytes);
    w.put<double>(request.seconds);
    w.put<UInt64>(request.stackRoom);
    w.put<UInt32>(static_cast<UInt32>(request.texts.size()));
    for(const std::string& text : request.texts)
        w.putText(text);
    return w.data();
}

// The helper the program talks to, started when first needed and again after it ended (unless
// it hung: then no stage is weighed for the rest of the run).
class Channel
{
  public:
    // The helper ends with the program, whatever it is doing (one that reads no more would not
    // see its socket close), even while a thread weighs with it; that thread starts no other
    // helper. It is not waited for: the program's end hands it to init.
    void endWithTheProgram()
    {
        std::lock_guard<std::mutex> lock(_starting);
        _ending         = true;
        const pid_t pid = _pid;
        if(_owner == ::getpid() && pid > 0)
            ::kill(pid, SIGKILL);
    }

    StageWeighing weigh(const Request& request, Spent* spent)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A process forked from the one that started the helper starts its own.
        if(_owner != ::getpid())
        {
            forget(false);
            _owner = ::getpid();
            _hung  = false;
        }
        StageWeighing result;
        result.failed = true;
        if(_hung)
        {
            result.note = "the shader weighing helper hung earlier (it neither used nor waited for a processor for " +
                          describe(_hungSeconds) + " s), and no stage is weighed after that";
            return result;
        }
        const std::vector<char> message = encode(request);
        for(int attempt = 0;; ++attempt)
        {
            bool started = false;
            if(_pid == 0)
            {
                std::string error;
                if(!start(error))
                {
                    result.note = error;
                    return result;
                }
                started = true;
            }
            bool endedUntaken = false;
            result            = exchange(message, request, started, endedUntaken, spent);
            // Ended while it waited, or at its start: the request is sent once more to a new one.
            if(!endedUntaken || attempt > 0)
                return result;
        }
    }

    void setForTests(const std::vector<std::string>& command, double hungSeconds)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if(_owner == ::getpid())
            forget(true);
        _owner       = ::getpid();
        _command     = command;
        _hungSeconds = hungSeconds;
        _hung        = false;
    }

  private:
    std::vector<std::string> command() const
    {
        if(!_command.empty())
            return _command;
        // The helper checks that this process still runs when it has started.
        return {helperPath(), std::to_string(::getpid())};
    }

    bool start(std::string& error)
    {
        std::vector<std::string> words = command();
        const std::string&       path  = words.front();
        const std::string        why   = HelperProcess::whyNotStartable(path);
        if(!why.empty())
        {
            error = "the shader weighing helper '" + path + "' " + why;
            return false;
        }
        int ends[2];
        if(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        {
            error = std::string("no socket for the shader weighing helper: ") + std::strerror(errno);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t          attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
#ifndef OSG_HELPER_SANITIZED
        // Nothing of the helper's is for the user's eyes (a closed pipe would end it); the
        // sanitizer's report of a crash is, in a sanitized build.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#endif
        posix_spawnattr_init(&attributes);
        HelperProcess::endByLimits(attributes);
        std::vector<char*> argv;
        for(std::string& word : words)
            argv.push_back(&word[0]);
        argv.push_back(nullptr);
        pid_t pid    = 0;
        int   failed = ECANCELED;
        {
            // Once the program ends, no helper starts: it would be left behind.
            std::lock_guard<std::mutex> lock(_starting);
            if(!_ending)
                failed = HelperProcess::spawnFromLastingThread(pid, path.c_str(), &actions, &attributes, argv.data(),
                                                               environ);
            if(failed == 0)
                _pid = pid;
        }
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(ends[1]);
        if(failed != 0)
        {
            ::close(ends[0]);
            error = "cannot start the shader weighing helper '" + path + "': " + std::strerror(failed);
            return false;
        }
        _socket = ends[0];
        return true;
    }

    // Sends the request and reads the answer, watching the helper all the while: one that
    // passes its processor time or hangs is ended, whether it reads, works or answers. Until it
    // has taken the request it may take the processor time of its start and preparation; from
    // then on the stage's own. `endedUntaken` tells a helper that ended by itself before it took
    // the request.
    StageWeighing exchange(const std::vector<char>& message, const Request& request, bool started, bool& endedUntaken,
                           Spent* spent)
    {
        StageWeighing         result;
        bool                  taken = false;
        HelperProcess::Sample before;
        const double          base = HelperProcess::look(_pid, -1, before) ? before.cpu : 0;
        HelperProcess::Watch  watch(~UInt64(0), base + PrepareSeconds + 1, _hungSeconds);
        std::size_t           sent     = 0;
        double                prepared = 0;
        std::vector<char>     got;
        char                  buffer[4096];
        result.failed = true;
        for(;;)
        {
            pollfd    ready{_socket, short(POLLIN | (sent < message.size() ? POLLOUT : 0)), 0};
            const int events = ::poll(&ready, 1, 20);
            if(events > 0)
            {
                if(sent < message.size() && (ready.revents & POLLOUT) != 0)
                {
                    const ssize_t n =
                        ::send(_socket, &message[sent], message.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
                    if(n > 0)
                        sent += static_cast<std::size_t>(n);
                    else if(n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
                        return ended(result, taken, endedUntaken);
                }
                if((ready.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                {
                    const ssize_t n = ::recv(_socket, buffer, sizeof(buffer), MSG_DONTWAIT);
                    // The helper closed its end (it ended) or the socket failed.
                    if(n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
                        return ended(result, taken, endedUntaken);
                    if(n > 0)
                        got.insert(got.end(), buffer, buffer + n);
                }
                if(!taken && got.size() >= TakenBytes)
                {
                    if(take<UInt32>(got, 0) != Taken)
                    {
                        result.note = end("its answer was not one");
                        return result;
                    }
                    taken             = true;
                    const double read = take<double>(got, 4);
                    prepared          = take<double>(got, 12);
                    if(spent != nullptr)
                    {
                        spent->start   = started ? read : 0;
                        spent->prepare = prepared - read;
                    }
                    watch.setCpuSeconds(prepared + request.seconds + 1);
                    got.erase(got.begin(), got.begin() + TakenBytes);
                }
                if(taken && got.size() >= AnswerBytes)
                {
                    const UInt64 noteSize = take<UInt64>(got, AnswerBytes - 8);
                    if(noteSize > MaxNoteBytes || got.size() > AnswerBytes + noteSize)
                    {
                        result.note = end("its answer was not one");
                        return result;
                    }
                    if(got.size() == AnswerBytes + noteSize)
                    {
                        result = decode(got);
                        if(spent != nullptr)
                            spent->stage = take<double>(got, 38) - prepared;
                        return result;
                    }
                }
                continue;
            }
            HelperProcess::Sample sample;
            sample.clock = HelperProcess::clockSeconds();
            if(!HelperProcess::look(_pid, watch.getLastCpu(), sample))
                continue;
            switch(watch.add(sample))
            {
            case HelperProcess::Watch::ProcessorTime:
                result.note =
                    end(taken ? "it took more than " + describe(request.seconds) + " s of processor time"
                              : "it took more than " + describe(PrepareSeconds) + " s of processor time to prepare");
                return result;
            case HelperProcess::Watch::Hung:
                _hung = true;
                result.note =
                    end("it hung: it neither used nor waited for a processor for " + describe(_hungSeconds) + " s");
                return result;
            default:
                break;
            }
        }
    }

    // The helper ended (or closed its end) before it answered: why, as its exit status tells.
    StageWeighing ended(StageWeighing& result, bool taken, bool& endedUntaken)
    {
        result.note  = end("");
        endedUntaken = !taken;
        if(!taken)
            result.note += " before it took the stage";
        return result;
    }

    StageWeighing decode(const std::vector<char>& got)
    {
        StageWeighing result;
        result.failed              = got[4] != 0;
        result.parsed              = got[5] != 0;
        result.stackBytes          = take<UInt64>(got, 6);
        result.nodes               = take<UInt64>(got, 14);
        result.temporaryComponents = take<UInt64>(got, 22);
        result.otherComponents     = take<UInt64>(got, 30);
        result.note.assign(&got[AnswerBytes], take<UInt64>(got, AnswerBytes - 8));
        if(take<UInt32>(got, 0) != Magic)
        {
            result        = StageWeighing();
            result.failed = true;
            result.note   = end("its answer was not one");
        }
        return result;
    }

    // Ends the helper (if it still runs) and says why it ended: `reason`, or what its exit
    // status tells.
    std::string end(const std::string& reason)
    {
        if(_socket >= 0)
            ::close(_socket);
        _socket         = -1;
        const pid_t pid = _pid;
        ::kill(pid, SIGKILL);
        int   status = 0;
        pid_t done   = -1;
        do
            done = ::waitpid(pid, &status, 0);
        while(done < 0 && errno == EINTR);
        _pid = 0;
        if(!reason.empty())
            return "the shader weighing helper was ended: " + reason;
        if(done < 0)
            return "the shader weighing helper ended";
        if(WIFSIGNALED(status))
        {
            if(WTERMSIG(status) == SIGXCPU)
                return "the shader weighing helper passed its processor time";
            return "the shader weighing helper ended with " + signalName(WTERMSIG(status));
        }
        switch(WEXITSTATUS(status))
        {
        case OutOfMemory:
            return "the shader weighing helper passed its memory budget";
        case NoStack:
            return "the shader weighing helper could not have a stack of its size";
        default:
            return "the shader weighing helper ended with exit code " + std::to_string(WEXITSTATUS(status));
        }
    }

    // Lets go of the helper: ended when `kill`, else left to the process that started it.
    void forget(bool kill)
    {
        const pid_t pid = _pid;
        if(kill && pid > 0)
            ::kill(pid, SIGKILL);
        if(_socket >= 0)
            ::close(_socket);
        if(kill && pid > 0)
            while(::waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
                ;
        _socket = -1;
        _pid    = 0;
    }

    std::mutex _mutex;
    // Read without the lock as the program ends.
    std::atomic<pid_t> _owner{::getpid()};
    std::atomic<pid_t> _pid{0};
    // Held while a helper starts, and by the program's end: no helper starts after it.
    std::mutex               _starting;
    bool                     _ending = false;
    int                      _socket = -1;
    std::vector<std::string> _command;
    double                   _hungSeconds = HungSeconds;
    bool                     _hung        = false;
};

void endHelperWithTheProgram();

// Made once and never destroyed: a thread may still weigh while the program ends.
Channel& channel()
{
    static Channel* const c = [] {
        auto* made = new Channel;
        std::atexit(endHelperWithTheProgram);
        return made;
    }();
    return *c;
}

void endHelperWithTheProgram()
{
    channel().endWithTheProgram();
}

} // namespace

StageWeighing weigh(const Request& request, Spent* spent)
{
    return channel().weigh(request, spent);
}

int serve(int in, int out)
{
    using HelperProcess::processorSeconds;
    // A crash leaves no core file: the calling program reports it.
    limitTo(RLIMIT_CORE, 0);
    for(;;)
    {
        Request request;
        bool    ended = false;
        if(!readRequest(in, request, ended))
            return ended ? Done : BadRequest;
        // The tables are made under a limit of their own; the stage's limit counts from there.
        const double read = processorSeconds();
        limitProcessorTo(read + PrepareSeconds);
        if(!tryRunOnOwnStack(static_cast<std::size_t>(request.stackBytes), [&] { prepare(request); }))
            return NoStack;
        const double prepared = processorSeconds();
        Writer       taken;
        taken.put<UInt32>(Taken);
        taken.put<double>(read);
        taken.put<double>(prepared);
        if(!tell(out, taken))
            return Done;
        limitProcessorTo(prepared + request.seconds);
#ifndef OSG_HELPER_SANITIZED
        // A sanitizer maps its own records as it goes, and cannot when its allocator passed the
        // limit: a sanitized helper's address space is not limited.
        limitTo(RLIMIT_AS,
                static_cast<rlim_t>(HelperProcess::mappedBytes() + request.memoryBytes + request.stackBytes));
#endif
        StageWeighing weighing;
        bool          outOfMemory = false;
        const bool    ran         = tryRunOnOwnStack(static_cast<std::size_t>(request.stackBytes), [&] {
            try
            {
                weighing = weighStage(request.stage, request.texts, request.stackRoom);
            }
            catch(const std::bad_alloc&)
            {
                outOfMemory = true;
            }
        });
        if(!ran)
            return NoStack;
        // The front end's state is not to be trusted past a failed allocation.
        if(outOfMemory)
            return OutOfMemory;
        const double done = processorSeconds();
#ifndef OSG_HELPER_SANITIZED
        limitTo(RLIMIT_AS, RLIM_INFINITY);
#endif
        Writer w;
        w.put<UInt32>(Magic);
        w.put<UInt8>(weighing.failed ? 1 : 0);
        w.put<UInt8>(weighing.parsed ? 1 : 0);
        w.put<UInt64>(weighing.stackBytes);
        w.put<UInt64>(weighing.nodes);
        w.put<UInt64>(weighing.temporaryComponents);
        w.put<UInt64>(weighing.otherComponents);
        w.put<double>(done);
        w.putText(weighing.note.substr(0, MaxNoteBytes));
        if(!tell(out, w))
            return Done;
    }
}

std::string helperPath()
{
    return HelperProcess::programBesideLibrary("OSGShaderWeigh");
}

void setHelperForTests(const std::vector<std::string>& command, double hungSeconds)
{
    channel().setForTests(command, hungSeconds);
}

} // namespace ShaderWeighProcess

} // namespace OSG
