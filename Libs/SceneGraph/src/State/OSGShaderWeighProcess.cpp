// Both sides of the shader weighing helper: the calling program's (weigh) and the helper's (serve).
#include "OSGShaderWeighProcess.h"

#include "OSGHelperProcess.h"
#include "OSGOwnStack.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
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

const UInt32 Magic = 0x31475753; // "SWG1"

// The most a request may carry: the texts of a stage (each at most the shader source limit).
const UInt64 MaxRequestBytes = UInt64(1) << 32;
const UInt32 MaxNoteBytes    = 4096;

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

// The calling program's writes: a helper that has ended must not end the program by SIGPIPE.
bool sendAll(int fd, const char* data, std::size_t size)
{
    while(size > 0)
    {
        const ssize_t put = ::send(fd, data, size, MSG_NOSIGNAL);
        if(put < 0 && errno == EINTR)
            continue;
        if(put <= 0)
            return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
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

void answer(int out, const StageWeighing& weighing)
{
    Writer w;
    w.put<UInt32>(Magic);
    w.put<UInt8>(weighing.failed ? 1 : 0);
    w.put<UInt8>(weighing.parsed ? 1 : 0);
    w.put<UInt64>(weighing.stackBytes);
    w.put<UInt64>(weighing.nodes);
    w.putText(weighing.note.substr(0, MaxNoteBytes));
    HelperProcess::writeAll(out, w.data().data(), w.data().size());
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

// The helper the program talks to, started when first needed and again after it ended.
class Channel
{
  public:
    ~Channel()
    {
        // The helper ends when its end of the socket closes; it is not waited for.
        if(_socket >= 0)
            ::close(_socket);
    }

    StageWeighing weigh(const Request& request)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        StageWeighing               result;
        result.failed = true;
        // A process forked from the one that started the helper starts its own.
        if(_owner != ::getpid())
        {
            if(_socket >= 0)
                ::close(_socket);
            _socket = -1;
            _pid    = 0;
            _owner  = ::getpid();
        }
        std::string error;
        if(_pid == 0 && !start(error))
        {
            result.note = error;
            return result;
        }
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
        // The helper's processor time counts from this request on.
        HelperProcess::Sample before;
        const double          spent = HelperProcess::look(_pid, -1, before) ? before.cpu : 0;
        if(!sendAll(_socket, w.data().data(), w.data().size()))
        {
            result.note = end("it ended before it was asked");
            return result;
        }
        return receive(request, spent);
    }

  private:
    bool start(std::string& error)
    {
        const std::string path = helperPath();
        if(path.empty() || ::access(path.c_str(), X_OK) != 0)
        {
            error = "the shader weighing helper '" + path + "' is missing";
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
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_init(&attributes);
        HelperProcess::endByLimits(attributes);
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        const int   failed = ::posix_spawn(&_pid, path.c_str(), &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(ends[1]);
        if(failed != 0)
        {
            ::close(ends[0]);
            _pid  = 0;
            error = "cannot start the shader weighing helper '" + path + "': " + std::strerror(failed);
            return false;
        }
        _socket = ends[0];
        return true;
    }

    // Reads the answer, watching the helper: one that passes its processor time (counted from
    // `spent`, what it took before this request) or hangs is ended.
    StageWeighing receive(const Request& request, double spent)
    {
        StageWeighing result;
        result.failed = true;
        HelperProcess::Watch watch(~UInt64(0), spent + request.seconds + 1, HungSeconds);
        std::vector<char>    got;
        const std::size_t    fixed = 4 + 1 + 1 + 8 + 8 + 8;
        char                 buffer[4096];
        for(;;)
        {
            pollfd ready{_socket, POLLIN, 0};
            if(::poll(&ready, 1, 20) > 0)
            {
                const ssize_t n = ::recv(_socket, buffer, sizeof(buffer), 0);
                if(n < 0 && errno == EINTR)
                    continue;
                // The helper closed its end (it ended) or the socket failed.
                if(n <= 0)
                {
                    result.note = end("");
                    return result;
                }
                got.insert(got.end(), buffer, buffer + n);
                if(got.size() >= fixed)
                {
                    UInt64 noteSize = 0;
                    std::memcpy(&noteSize, &got[fixed - 8], 8);
                    if(noteSize > MaxNoteBytes)
                    {
                        result.note = end("its answer was not one");
                        return result;
                    }
                    if(got.size() >= fixed + noteSize)
                        return decode(got);
                }
                continue;
            }
            HelperProcess::Sample sample;
            sample.clock = HelperProcess::clockSeconds();
            if(!HelperProcess::look(_pid, watch.getLastCpu(), sample))
                continue;
            const HelperProcess::Watch::Verdict verdict = watch.add(sample);
            if(verdict == HelperProcess::Watch::ProcessorTime)
            {
                result.note = end("it took more than " + describe(request.seconds) + " s of processor time");
                return result;
            }
            if(verdict == HelperProcess::Watch::Hung)
            {
                result.note = end("it hung");
                return result;
            }
        }
    }

    StageWeighing decode(const std::vector<char>& got)
    {
        StageWeighing result;
        UInt32        magic = 0;
        std::memcpy(&magic, &got[0], 4);
        result.failed = got[4] != 0;
        result.parsed = got[5] != 0;
        std::memcpy(&result.stackBytes, &got[6], 8);
        std::memcpy(&result.nodes, &got[14], 8);
        UInt64 noteSize = 0;
        std::memcpy(&noteSize, &got[22], 8);
        result.note.assign(&got[30], noteSize);
        if(magic != Magic)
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
        _socket = -1;
        ::kill(_pid, SIGKILL);
        int   status = 0;
        pid_t done   = -1;
        do
            done = ::waitpid(_pid, &status, 0);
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

    // A helper that has neither used nor waited for a processor this long is hung.
    static constexpr double HungSeconds = 60;

    std::mutex _mutex;
    pid_t      _owner  = ::getpid();
    pid_t      _pid    = 0;
    int        _socket = -1;
};

Channel& channel()
{
    static Channel c;
    return c;
}

} // namespace

StageWeighing weigh(const Request& request)
{
    return channel().weigh(request);
}

int serve(int in, int out)
{
    // A crash leaves no core file: the calling program reports it.
    limitTo(RLIMIT_CORE, 0);
    for(;;)
    {
        Request request;
        bool    ended = false;
        if(!readRequest(in, request, ended))
            return ended ? Done : BadRequest;
        rusage used{};
        ::getrusage(RUSAGE_SELF, &used);
        const double spent = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                             double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) * 1e-6;
        limitTo(RLIMIT_CPU, static_cast<rlim_t>(std::ceil(spent + request.seconds)));
        limitTo(RLIMIT_AS,
                static_cast<rlim_t>(HelperProcess::mappedBytes() + request.memoryBytes + request.stackBytes));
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
        limitTo(RLIMIT_AS, RLIM_INFINITY);
        answer(out, weighing);
    }
}

std::string helperPath()
{
    return HelperProcess::programBesideLibrary("OSGShaderWeigh");
}

} // namespace ShaderWeighProcess

} // namespace OSG
