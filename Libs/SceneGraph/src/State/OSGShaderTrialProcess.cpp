// The calling program's side of the shader trial helper (OSGShaderTrialProcess.h).
#include "OSGShaderTrialProcess.h"

#include "Format.h"
#include "OSGHelperProcess.h"
#include "OSGShaderTrial.h"
#include "OSGShaderTrialProtocol.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace OSG
{

namespace ShaderTrialProcess
{

namespace
{

using namespace ShaderTrialProtocol;
using HelperProcess::Watch;

// How often the helper is looked at: the memory it can take between two looks stays small
// beside the room.
const int LookMilliseconds = 20;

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
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGKILL:
        return "SIGKILL";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "signal " + std::to_string(signal);
    }
}

std::string mib(UInt64 bytes)
{
    return std::to_string((bytes + (UInt64(1) << 20) - 1) >> 20) + " MiB";
}

std::vector<char> encode(const Request& request, double seconds)
{
    Request sent = request;
    sent.seconds = seconds;
    return frame(RequestMagic, sent);
}

// Whether `signal` is the driver's own fault (a crash, an abort, a trap), not one sent from outside.
bool isFault(int signal)
{
    switch(signal)
    {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS:
        return true;
    default:
        return false;
    }
}

Trial notTried(const std::string& why)
{
    Trial trial;
    trial.outcome = Trial::NotTried;
    trial.why     = why;
    return trial;
}

// The helper the program talks to, started when first needed and again after it ended, for the
// context it was started for (a program that draws in another kind of context starts another).
// What the run learns of helpers holds for the rest of it: a hang, helpers that end before they
// take a request, contexts no helper can make.
class Channel
{
  public:
    // The helper ends with the program, whatever it is doing (one that reads no more would not
    // see its socket close), even while a thread tries a program with it; that thread starts no
    // other helper. It is not waited for: the program's end hands it to init.
    void endWithTheProgram()
    {
        std::lock_guard<std::mutex> lock(_starting);
        _ending = true;
        if(_owner == ::getpid())
            _helper.signal();
    }

    Trial tryProgram(const ShaderTrialContext::Description& context, const Request& request, const Bounds& bounds)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const double                clock  = HelperProcess::clockSeconds();
        const double                waited = _helper.getWaited();
        Trial                       trial  = attempt(context, request, bounds);
        // What the call held the calling thread, as a close waiting for it sees it: its clock, less
        // what the helpers waited for a processor (the machine's other work), or the helper's
        // processor time where that is more (the driver draws on several threads).
        trial.heldSeconds = std::max(trial.seconds, countedSince(clock, waited));
        // A refused trial ended the helper: the next start is part of what it cost.
        if(trial.outcome == Trial::Refused)
            _endedByRefusal = true;
        trial.restarted      = std::exchange(_restarted, false);
        trial.restartSeconds = std::exchange(_restartSeconds, 0.0);
        return trial;
    }

    // tryProgram's trial, with `_mutex` held.
    Trial attempt(const ShaderTrialContext::Description& context, const Request& request, const Bounds& bounds)
    {
        // A process forked from the one that started the helper starts its own.
        if(_owner != ::getpid())
        {
            forgetHelper();
            _owner = ::getpid();
            forgetTheRun();
        }
        const std::string       key     = context.key();
        const std::vector<char> message = encode(request, bounds.seconds);
        // A helper that ended before it took the request (while it waited, or at its start), or
        // that was ended from outside in its trial, is started again and the request sent once
        // more. One this program ended is not: what made it end it (a helper that closed its
        // socket, the program's own end) would end the next as well. The trial's processor time
        // and clock are those of both.
        double spent = 0, spentClock = 0;
        for(int attempt = 0;; ++attempt)
        {
            const auto told = [spent, spentClock](Trial trial) {
                trial.seconds += spent;
                trial.clockSeconds += spentClock;
                return trial;
            };
            if(!_stopped.empty())
                return told(notTried(_stopped));
            if(const auto found = _noContext.find(key); found != _noContext.end())
                return told(notTried(found->second));
            // A helper started for another context goes; one started before any context was
            // told is told this one.
            if(_helper.getPid() != 0 && !_helperKey.empty() && _helperKey != key)
                endHelper();
            std::string why;
            Trial       trial;
            Again       again = Again::No;
            if(_helper.getPid() == 0 || _helperKey.empty())
            {
                switch(startCounted(context, bounds.memoryBytes, why))
                {
                case Started::Ready:
                    break;
                case Started::Failed:
                    return told(notTried(why));
                case Started::EndedEarly:
                    again = againAfterEnd(false);
                    break;
                }
            }
            if(again == Again::No)
            {
                trial = exchange(message, bounds, again);
                why   = trial.why;
                spent += trial.seconds;
                spentClock += trial.clockSeconds;
            }
            if(again == Again::No)
            {
                _untakenEnds       = 0;
                trial.seconds      = spent;
                trial.clockSeconds = spentClock;
                return trial;
            }
            if((again == Again::Untaken || again == Again::Here) && ++_untakenEnds >= UntakenEnds)
                _stopped = "the shader trial helper ended before it took a program at " + std::to_string(_untakenEnds) +
                           " starts in a row (last: " + why + "), and no program is tried after that";
            if(attempt > 0 || again == Again::Here)
            {
                Trial last        = notTried(_stopped.empty() ? why : _stopped);
                last.seconds      = spent;
                last.clockSeconds = spentClock;
                return last;
            }
        }
    }

    void startAhead(const ShaderTrialContext::Description& context)
    {
        // The room a trial has now.
        const UInt64 memoryBytes = ShaderTrial::trialMemoryBytes();
        try
        {
            std::thread([this, context, memoryBytes] {
                std::lock_guard<std::mutex> lock(_mutex);
                if(_owner != ::getpid() || !_stopped.empty() || _noContext.count(context.key()) != 0 ||
                   (_helper.getPid() != 0 && !_helperKey.empty()))
                    return;
                // What went wrong shows at the first trial, which starts a helper again.
                std::string why;
                startCounted(context, memoryBytes, why);
            }).detach();
        }
        catch(const std::system_error&)
        {}
    }

    void startProcessAhead()
    {
        // On the calling thread, which waits only for the start of the process (a few
        // milliseconds): started while the window loads its driver, the process's own start
        // waited some 60 ms for that. Where a trial or start holds the helper, one runs already.
        std::unique_lock<std::mutex> lock(_mutex, std::try_to_lock);
        // Stand-ins that tests start are not prepared.
        if(!lock.owns_lock() || _owner != ::getpid() || !_stopped.empty() || _helper.getPid() != 0 || !_command.empty())
            return;
        // What went wrong shows when a context is told, or at the first trial.
        std::string why;
        spawn(true, why);
    }

    void setForTests(const std::vector<std::string>& command, double hungSeconds, double startClockSeconds)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if(_owner == ::getpid())
            endHelper();
        else
            forgetHelper();
        _owner             = ::getpid();
        _command           = command;
        _hungSeconds       = hungSeconds;
        _startClockSeconds = startClockSeconds;
        forgetTheRun();
    }

  private:
    // The clock since `clock`, less what the helpers waited for a processor since the looks at them
    // told `waited`.
    double countedSince(double clock, double waited) const
    {
        const double passed = std::max(HelperProcess::clockSeconds() - clock, 0.0);
        return passed - std::clamp(_helper.getWaited() - waited, 0.0, passed);
    }

    // The clock's bound of a helper's start.
    double startClock() const { return _startClockSeconds > 0 ? _startClockSeconds : clockSeconds(StartSeconds); }

    std::vector<std::string> command(bool prepare) const
    {
        if(!_command.empty())
            return _command;
        // The helper checks that this process still runs when it has started.
        std::vector<std::string> words = {helperPath(), std::to_string(::getpid())};
        if(prepare)
            words.push_back("prepare");
        return words;
    }

    void forgetTheRun()
    {
        _stopped.clear();
        _untakenEnds = 0;
        _noContext.clear();
        _endedByRefusal = false;
        _restarted      = false;
        _restartSeconds = 0;
    }

    enum class Started
    {
        Ready,
        EndedEarly, // the helper ended by itself before it made its context: it may be started again
        Failed      // no helper could be started, or none can make the context
    };

    // start(), noting what a start in place of a helper a refused trial ended costs: the new
    // helper's processor time once it made its context, for the next trial to tell.
    Started startCounted(const ShaderTrialContext::Description& context, UInt64 memoryBytes, std::string& why)
    {
        const Started         started = start(context, memoryBytes, why);
        HelperProcess::Sample sample;
        if(started == Started::Ready && _endedByRefusal)
        {
            _endedByRefusal = false;
            _restarted      = true;
            if(HelperProcess::look(_helper.getPid(), -1, sample))
                _restartSeconds += sample.cpu;
        }
        return started;
    }

    // Whether a trial is sent once more, in a new helper.
    enum class Again
    {
        No,
        Untaken, // the helper ended by itself before it took the request
        Outside, // the helper was ended from outside
        Here     // this program ended the helper before it took the request: not sent again
    };

    // After the helper's end, once reaped (taken: it had taken the request): whether the request
    // is sent again.
    Again againAfterEnd(bool taken) const
    {
        if(endedFromOutside())
            return Again::Outside;
        if(taken)
            return Again::No;
        return _helper.endedHere() ? Again::Here : Again::Untaken;
    }

    // Has the helper make the context, within `memoryBytes`, starting one where none runs (or it
    // was started before a context was told); why not in `why`.
    Started start(const ShaderTrialContext::Description& context, UInt64 memoryBytes, std::string& why)
    {
        if(_helper.getPid() == 0 && !spawn(false, why))
            return Started::Failed;
        return makeContext(context, memoryBytes, why);
    }

    // Starts a helper process, which waits to be told a context; `prepare`: it sets its driver up
    // meanwhile. False with why not.
    bool spawn(bool prepare, std::string& why)
    {
        const std::vector<std::string> words = command(prepare);
        const std::string              not_  = HelperProcess::whyNotStartable(words.front());
        if(!not_.empty())
        {
            why = "the shader trial helper '" + words.front() + "' " + not_;
            return false;
        }
        int ends[2];
        if(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        {
            why = std::string("no socket for the shader trial helper: ") + std::strerror(errno);
            return false;
        }
        HelperProcess::Child::Start how;
        how.command           = words;
        how.descriptors       = {{ends[1], 0}, {ends[1], 1}};
        how.quiet             = true;
        how.fromLastingThread = true;
        std::string error     = "the program ends";
        bool        started   = false;
        {
            // Once the program ends, no helper starts: it would be left behind.
            std::lock_guard<std::mutex> lock(_starting);
            if(!_ending)
                started = _helper.start(how, error);
        }
        ::close(ends[1]);
        if(!started)
        {
            ::close(ends[0]);
            why = "the shader trial helper '" + words.front() + "': " + error;
            return false;
        }
        _socket = ends[0];
        return true;
    }

    // Has the helper started make the context `context` describes.
    Started makeContext(const ShaderTrialContext::Description& context, UInt64 memoryBytes, std::string& why)
    {
        _helperKey                                = context.key();
        ShaderTrialContext::Description described = context;
        // The helper's start and its context (and the driver's set-up, where it was started ahead):
        // the processor time and memory a start may take, from its start, and its clock from here.
        Watch watch(memoryBytes > 0 ? memoryBytes : ~UInt64(0), StartSeconds, _hungSeconds);
        watch.boundClock(startClock());
        std::vector<char> got;
        const Moved       moved = move(frame(ContextMagic, described), readyWhole, got, watch, nullptr);
        switch(moved.end)
        {
        case Moved::Answered:
            break;
        case Moved::Ended:
            why = endedWhy(false) + " before it made its context";
            return Started::EndedEarly;
        case Moved::NoAnswer:
            why = endHelper("its answer was not one");
            return Started::Failed;
        case Moved::Watched:
            switch(moved.watch)
            {
            case Watch::Hung:
                _stopped = endHelper(hungWhy(watch)) + ", and no program is tried after that";
                why      = _stopped;
                return Started::Failed;
            case Watch::MemoryInUse:
                why = endHelper("it took more than " + mib(memoryBytes) + " of memory to make its context");
                break;
            case Watch::ClockTime:
                why = endHelper("it did not make its context in " + ::Util::formatSeconds(startClock()) + " s");
                break;
            default:
                why = endHelper("it took more than " + ::Util::formatSeconds(StartSeconds) +
                                " s of processor time to make its context");
                break;
            }
            _noContext[context.key()] = why;
            return Started::Failed;
        case Moved::NotTaken:
            break;
        }
        Ready ready;
        if(!readWhole(got, ready))
        {
            why = endHelper("its answer was not one");
            return Started::Failed;
        }
        if(ready.made == 0)
        {
            endHelper();
            why = "the shader trial helper cannot make a context like the window's: " + ready.note;
            _noContext[context.key()] = why;
            return Started::Failed;
        }
        return Started::Ready;
    }

    static std::string hungWhy(const Watch& watch)
    {
        return "it hung: it neither used nor waited for a processor for " +
               ::Util::formatSeconds(watch.getIdleSeconds()) + " s";
    }

    struct Moved
    {
        enum End
        {
            Answered, // `got` holds the answer
            Ended,    // the helper ended or closed its end
            NoAnswer, // what came is no answer: the helper was ended
            Watched,  // the watch ended the helper: `watch` tells why
            NotTaken  // the request was not taken in time: the helper was ended
        };
        End            end   = Answered;
        Watch::Verdict watch = Watch::Going;
    };

    // Sends `message` and receives until `got` holds the whole answer (`whole` tells), watching the
    // helper all the while; the watch's verdict ends it, as does the helper's end (a descendant of
    // it may hold its socket open). With `taken`, the answer follows a note that the helper took the
    // message, which must come within `takenWithin` of the clock less what the helper waited for a
    // processor; from then on the watch bounds the clock at `clockBound`.
    Moved move(const std::vector<char>& message, Whole (*whole)(const std::vector<char>&), std::vector<char>& got,
               Watch& watch, bool* taken, double takenWithin = 0, double clockBound = 0)
    {
        Moved        moved;
        std::size_t  sent     = 0;
        double       nextLook = 0;
        const double sentAt   = HelperProcess::clockSeconds();
        const double waitedAt = _helper.getWaited();
        char         buffer[4096];
        for(;;)
        {
            pollfd    ready{_socket, short(POLLIN | (sent < message.size() ? POLLOUT : 0)), 0};
            const int events = ::poll(&ready, 1, LookMilliseconds);
            if(events > 0 && sent < message.size() && (ready.revents & POLLOUT) != 0)
            {
                const ssize_t n = ::send(_socket, &message[sent], message.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
                if(n > 0)
                    sent += static_cast<std::size_t>(n);
                else if(n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
                {
                    moved.end = Moved::Ended;
                    return moved;
                }
            }
            if(events > 0 && (ready.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            {
                const ssize_t n = ::recv(_socket, buffer, sizeof(buffer), MSG_DONTWAIT);
                // The helper closed its end (it ended) or the socket failed.
                if(n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
                {
                    moved.end = Moved::Ended;
                    return moved;
                }
                if(n > 0)
                    got.insert(got.end(), buffer, buffer + n);
            }
            const bool  takenBefore = taken != nullptr && *taken;
            const Whole come        = received(got, whole, taken);
            // The clock's bound of the trial counts from the helper's note that it took it.
            if(taken != nullptr && *taken && !takenBefore)
                watch.boundClock(clockBound);
            switch(come)
            {
            case Whole::Yes:
                return moved;
            case Whole::TooMuch:
                endHelper();
                moved.end = Moved::NoAnswer;
                return moved;
            case Whole::NotYet:
                break;
            }
            const double now = HelperProcess::clockSeconds();
            if(taken != nullptr && !*taken && countedSince(sentAt, waitedAt) > takenWithin)
            {
                endHelper();
                moved.end = Moved::NotTaken;
                return moved;
            }
            if(now < nextLook)
                continue;
            nextLook = now + LookMilliseconds * 1e-3;
            if(_helper.hasEnded())
            {
                // What it wrote before its end is still to be read.
                ssize_t n = 0;
                while((n = ::recv(_socket, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0)
                    got.insert(got.end(), buffer, buffer + n);
                const Whole last = received(got, whole, taken);
                if(last == Whole::Yes)
                    return moved;
                if(last == Whole::TooMuch)
                    endHelper();
                moved.end = last == Whole::TooMuch ? Moved::NoAnswer : Moved::Ended;
                return moved;
            }
            moved.watch = _helper.check(watch);
            if(moved.watch != Watch::Going)
            {
                endHelper();
                moved.end = Moved::Watched;
                return moved;
            }
        }
    }

    // Sends the request and reads the answer. `again` tells a helper that ended by itself before
    // it took the request, or that was ended from outside.
    Trial exchange(const std::vector<char>& message, const Bounds& bounds, Again& again)
    {
        Trial                 trial;
        HelperProcess::Sample before;
        if(!_helper.look(before))
            before = HelperProcess::Sample();
        const double      sentAt   = HelperProcess::clockSeconds();
        const double      waitedAt = _helper.getWaited();
        Watch             watch(before.resident + bounds.memoryBytes, before.cpu + bounds.seconds, _hungSeconds);
        bool              taken = false;
        std::vector<char> got;
        const double      clock = bounds.clockSeconds > 0 ? bounds.clockSeconds : clockSeconds(bounds.seconds);
        const Moved       moved = move(message, answerWhole, got, watch, &taken, requestSeconds(message.size()), clock);
        HelperProcess::Sample after;
        const double          last = _helper.look(after) ? after.cpu : watch.getLastCpu();
        trial.seconds              = std::max(0.0, last - before.cpu);
        trial.clockSeconds         = countedSince(sentAt, waitedAt);
        trial.outcome              = Trial::Refused;
        switch(moved.end)
        {
        case Moved::Answered:
            break;
        case Moved::Ended:
            trial.why = endedWhy(taken);
            again     = againAfterEnd(taken);
            if(!taken)
                trial.why += " before it took the program";
            // An end from outside or by this program, and the helper's own faults, say nothing of
            // the program.
            if(!taken || again == Again::Outside || _helper.endedHere() || helperFault(_helper.getStatus()))
                trial.outcome = Trial::NotTried;
            return trial;
        case Moved::NoAnswer:
            trial.outcome = Trial::NotTried;
            trial.why     = "the shader trial helper was ended: its answer was not one";
            return trial;
        case Moved::NotTaken:
            _stopped = "the shader trial helper was ended: it did not take its request of " + mib(message.size()) +
                       " in " + ::Util::formatSeconds(requestSeconds(message.size())) +
                       " s, and no program is tried after that";
            trial.outcome = Trial::NotTried;
            trial.why     = _stopped;
            return trial;
        case Moved::Watched:
            switch(moved.watch)
            {
            case Watch::ProcessorTime:
                trial.why = "it took more than " + ::Util::formatSeconds(bounds.seconds) +
                            " s of processor time in its trial by the driver";
                return trial;
            case Watch::MemoryInUse:
                trial.why = "it took more than " + mib(bounds.memoryBytes) + " of memory in its trial by the driver";
                return trial;
            case Watch::ClockTime:
                trial.why = "it did not end in " + ::Util::formatSeconds(clock) + " s in its trial by the driver";
                return trial;
            default:
                _stopped =
                    "the shader trial helper was ended: " + hungWhy(watch) + ", and no program is tried after that";
                trial.outcome = Trial::NotTried;
                trial.why     = _stopped;
                return trial;
            }
        }
        AnswerMessage answer;
        if(!readWhole(got, answer))
        {
            endHelper();
            return notTried("the shader trial helper was ended: its answer was not one");
        }
        trial.outcome = answer.outcome == Drawn         ? Trial::Drawn
                        : answer.outcome == NotCompiled ? Trial::NotCompiled
                                                        : Trial::NotLinked;
        return trial;
    }

    // Whether the helper ended for a fault of its own (an exit of its own, not a signal).
    static bool helperFault(int status)
    {
        if(status == HelperProcess::Child::Vanished || !WIFEXITED(status))
            return false;
        const int code = WEXITSTATUS(status);
        return code == NoStack || code == NoContext || code == BadMessage;
    }

    // Whether the helper that ended was ended from outside: by a signal that is not the driver's
    // fault, nor its processor time's, nor this program's. (Where this program ignores SIGCHLD, how
    // a helper ended cannot be learnt.)
    bool endedFromOutside() const
    {
        const int status = _helper.getStatus();
        return status != HelperProcess::Child::Vanished && WIFSIGNALED(status) && !isFault(WTERMSIG(status)) &&
               WTERMSIG(status) != SIGXCPU && !_helper.endedHere();
    }

    bool programEnds()
    {
        std::lock_guard<std::mutex> lock(_starting);
        return _ending;
    }

    // Why the helper ended, or closed its socket, as its end status tells; taken: in the trial. A
    // helper that closed its socket and still runs is ended here, and the line says so.
    std::string endedWhy(bool taken)
    {
        endHelper();
        const int status = _helper.getStatus();
        if(_helper.endedHere())
            return std::string("the shader trial helper ") +
                   (programEnds() ? "was ended by the program as the program ends"
                                  : "closed its socket and was ended by the program") +
                   (taken ? " in its trial" : "");
        if(status == HelperProcess::Child::Vanished)
            return "the shader trial helper ended";
        if(WIFSIGNALED(status))
        {
            if(WTERMSIG(status) == SIGXCPU)
                return "the shader trial helper passed its processor time";
            if(!isFault(WTERMSIG(status)))
                return "the shader trial helper was ended from outside (" + signalName(WTERMSIG(status)) + ")" +
                       (taken ? " in its trial" : "");
            if(taken)
                return "the driver crashed on it in its trial (" + signalName(WTERMSIG(status)) + ")";
            return "the shader trial helper ended with " + signalName(WTERMSIG(status));
        }
        switch(WEXITSTATUS(status))
        {
#ifdef OSG_HELPER_SANITIZED
        // A sanitized helper ends a crash with its report, on the program's output, and its code.
        case 1:
        case 66:
            if(taken)
                return "the driver crashed on it in its trial (a sanitizer's report, exit code " +
                       std::to_string(WEXITSTATUS(status)) + ")";
            break;
#endif
        case NoStack:
            return "the shader trial helper could not have the stacks of a trial";
        case NoContext:
            return "the shader trial helper lost its context";
        case BadMessage:
            return "the shader trial helper could not read its request";
        default:
            break;
        }
        return "the shader trial helper ended with exit code " + std::to_string(WEXITSTATUS(status));
    }

    // Ends the helper (if it still runs); says `reason` as the helper's end.
    std::string endHelper(const std::string& reason = "")
    {
        if(_socket >= 0)
            ::close(_socket);
        _socket = -1;
        _helper.end();
        _helperKey.clear();
        return reason.empty() ? std::string() : "the shader trial helper was ended: " + reason;
    }

    // Lets go of a helper this process did not start.
    void forgetHelper()
    {
        if(_socket >= 0)
            ::close(_socket);
        _socket = -1;
        _helper.forget();
        _helperKey.clear();
    }

    std::mutex _mutex;
    // Read without the lock as the program ends.
    std::atomic<pid_t>   _owner{::getpid()};
    HelperProcess::Child _helper;
    // Held while a helper starts, and by the program's end: no helper starts after it.
    std::mutex                         _starting;
    bool                               _ending = false;
    int                                _socket = -1;
    std::string                        _helperKey;
    std::vector<std::string>           _command;
    double                             _hungSeconds       = HungSeconds;
    double                             _startClockSeconds = 0; // 0: the one StartSeconds gives
    std::string                        _stopped;
    int                                _untakenEnds = 0;
    std::map<std::string, std::string> _noContext;
    // The helper in use was ended by a refused trial; a helper started since in its place, and
    // its processor time, not told yet.
    bool   _endedByRefusal = false;
    bool   _restarted      = false;
    double _restartSeconds = 0;
};

void endHelperWithTheProgram();

// Made once and never destroyed: a thread may still try a program while the program ends.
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

double clockSeconds(double processorSeconds)
{
    return std::max(processorSeconds * ClockPerProcessorSecond, processorSeconds + ClockAllowance);
}

double requestSeconds(UInt64 requestBytes)
{
    return 10 + double(requestBytes) / double(UInt64(1) << 20);
}

Trial tryProgram(const ShaderTrialContext::Description& context, const Request& request, const Bounds& bounds)
{
    return channel().tryProgram(context, request, bounds);
}

void startAhead(const ShaderTrialContext::Description& context)
{
    channel().startAhead(context);
}

void startProcessAhead()
{
    channel().startProcessAhead();
}

std::string helperPath()
{
    return HelperProcess::programBesideLibrary("OSGShaderTrial");
}

void setHelperForTests(const std::vector<std::string>& command, double hungSeconds, double startClockSeconds)
{
    channel().setForTests(command, hungSeconds, startClockSeconds);
}

} // namespace ShaderTrialProcess

} // namespace OSG
