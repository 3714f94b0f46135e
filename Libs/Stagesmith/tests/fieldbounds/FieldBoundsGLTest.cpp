// Every numeric field of every type the scene graph and the stage library register, drawn
// with extreme values (0, -1, the type's min and max; for reals also NaN, plus and minus
// infinity and 1e30; for multi fields also 100000 entries), and every text field with hostile
// texts (format codes, paths upwards, broken and deeply nested GLSL, a megabyte): a small
// scene with the container is sized, picked and drawn, twice. Each case must finish within
// 10 s of processor time in a process limited to 2 GB of address space; a value outside the
// field's bound must be warned about once, naming the type and the field; and the second frame
// of a view left open must log nothing new. The bounds are the table beside this file (FieldBoundsTable.cpp);
// a type or field without an entry fails.
//
// The cases run in batches in child processes (this program started again with
// --field-bounds-child <first> <count>; --field-bounds-list prints the cases), several at once; a case that crashes, runs out of memory or hangs
// ends its child, is reported with its type, field and value, and the batch goes on in a
// new child from the next case. The time a case takes is the child's processor time, which a
// busy machine does not stretch; the clock only ends a child that uses almost none (blocked),
// after a last resort far beyond what a busy machine needs.
#include "FieldBoundsCases.h"

#include "OSGInit.h"
#include "OSGLog.h"
#include "SlowMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FIELD_BOUNDS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FIELD_BOUNDS_SANITIZED 1
#endif
#endif

namespace
{

using FieldBoundsTest::Case;

constexpr int         CaseSeconds    = 10; // of processor time
constexpr int         StartSeconds   = 30; // a child's start (osgInit, the context) and its first case
constexpr rlim_t      AddressSpace   = rlim_t(2) << 30;
constexpr std::size_t ChildrenAtOnce = 4;

std::string selfPath()
{
    char    buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// One child working through the cases [next, end).
struct Child
{
    pid_t       pid     = -1;
    int         fd      = -1;
    std::size_t next    = 0;
    std::size_t end     = 0;
    bool        inCase  = false;
    std::size_t current = 0;
    std::string buffer;
    // What the current case (or the start) may use: processor time from `processorAtStart` on,
    // and, as a last resort, the clock.
    double                                processorAtStart = 0;
    int                                   processorSeconds = 0;
    std::chrono::steady_clock::time_point lastResort;
};

class Runner
{
  public:
    explicit Runner(const std::vector<Case>& cases) : _cases(cases), _self(selfPath())
    {
        // The children's environment: the software renderer without worker threads (cheaper
        // for frames of 32 x 32 pixels), the rest as given.
        for(char** e = environ; *e != nullptr; ++e)
            if(std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0)
                _env.push_back(*e);
        _env.push_back("LP_NUM_THREADS=0");
    }

    // Runs every case; the failures as "<type>.<field> = <value>: <what>".
    std::vector<std::string> run()
    {
        std::vector<Child> children;
        const std::size_t  slice = (_cases.size() + ChildrenAtOnce - 1) / ChildrenAtOnce;
        for(std::size_t first = 0; first < _cases.size(); first += slice)
        {
            Child child;
            child.next = first;
            child.end  = std::min(_cases.size(), first + slice);
            start(child);
            children.push_back(child);
        }
        while(true)
        {
            std::vector<pollfd> fds;
            std::vector<Child*> owners;
            for(Child& child : children)
            {
                if(child.pid > 0)
                {
                    fds.push_back(pollfd{child.fd, POLLIN, 0});
                    owners.push_back(&child);
                }
            }
            if(fds.empty())
                break;
            ::poll(fds.data(), fds.size(), 200);
            for(std::size_t i = 0; i < fds.size(); ++i)
            {
                Child& child = *owners[i];
                if(fds[i].revents != 0)
                    read(child);
                if(child.pid > 0)
                    guard(child);
            }
        }
        ++_batches;
        return _failures;
    }

    std::size_t childrenStarted() const { return _started; }

  private:
    void start(Child& child)
    {
        if(child.next >= child.end)
            return;
        int pipeFds[2];
        if(::pipe(pipeFds) != 0)
        {
            _failures.push_back("cannot make a pipe");
            child.next = child.end;
            return;
        }
        const std::string  first = std::to_string(child.next), count = std::to_string(child.end - child.next);
        std::vector<char*> argv = {const_cast<char*>(_self.c_str()), const_cast<char*>("--field-bounds-child"),
                                   const_cast<char*>(first.c_str()), const_cast<char*>(count.c_str()), nullptr};
        std::vector<char*> envp;
        for(const std::string& e : _env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t pid = ::fork();
        if(pid == 0)
        {
            // Only async-signal-safe calls until exec.
            ::dup2(pipeFds[1], 1);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
#ifndef FIELD_BOUNDS_SANITIZED
            // The sanitizers reserve terabytes of address space: under them only time is limited.
            rlimit limit{AddressSpace, AddressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
#endif
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        child.pid    = pid;
        child.fd     = pipeFds[0];
        child.inCase = false;
        child.buffer.clear();
        startClock(child, StartSeconds);
        ++_started;
    }

    // Times the child's next step from now on: its start or a case.
    static void startClock(Child& child, int processorSeconds)
    {
        child.processorAtStart = std::max(0.0, VyrTest::processorSeconds(child.pid));
        child.processorSeconds = processorSeconds;
        child.lastResort = std::chrono::steady_clock::now() + std::chrono::seconds(VyrTest::ClockLastResortSeconds);
    }

    // Ends a child whose step used up its processor time, or that waits on something that never comes.
    void guard(Child& child)
    {
        const double used = VyrTest::processorSeconds(child.pid) - child.processorAtStart;
        if(used > child.processorSeconds)
            kill(child, "did not finish within " + std::to_string(child.processorSeconds) + " s of processor time");
        else if(std::chrono::steady_clock::now() > child.lastResort)
            kill(child, "did not finish within " + std::to_string(VyrTest::ClockLastResortSeconds) +
                            " s on the clock, using " + std::to_string(used) + " s of processor time (blocked?)");
    }

    void read(Child& child)
    {
        char          data[4096];
        const ssize_t n = ::read(child.fd, data, sizeof(data));
        if(n <= 0)
        {
            finish(child);
            return;
        }
        child.buffer.append(data, static_cast<std::size_t>(n));
        std::size_t line;
        while((line = child.buffer.find('\n')) != std::string::npos)
        {
            const std::string text = child.buffer.substr(0, line);
            child.buffer.erase(0, line + 1);
            const std::size_t space = text.find(' ');
            const std::string word  = text.substr(0, space);
            const std::size_t index =
                space == std::string::npos ? 0 : std::strtoul(text.c_str() + space + 1, nullptr, 10);
            if(word == "begin")
            {
                child.inCase  = true;
                child.current = index;
                startClock(child, CaseSeconds);
            }
            else if(word == "ok" || word == "fail")
            {
                child.inCase = false;
                child.next   = index + 1;
                if(word == "fail")
                {
                    const std::size_t rest = text.find(' ', space + 1);
                    fail(index, rest == std::string::npos ? "failed" : text.substr(rest + 1));
                }
            }
        }
    }

    void kill(Child& child, const std::string& why)
    {
        ::kill(child.pid, SIGKILL);
        const std::size_t at = child.inCase ? child.current : child.next;
        fail(at, child.inCase ? why : why + " (with the child's start)");
        child.next = at + 1;
        reap(child);
        start(child);
    }

    // The child's output ended: it exited or died.
    void finish(Child& child)
    {
        const int status = reap(child);
        if(child.inCase || child.next < child.end)
        {
            std::string       why = WIFSIGNALED(status)
                                        ? "died of signal " + std::to_string(WTERMSIG(status)) +
                                        " (a crash, or memory past " + std::to_string(AddressSpace >> 30) + " GB)"
                                        : "ended with exit code " + std::to_string(WEXITSTATUS(status));
            const std::size_t at  = child.inCase ? child.current : child.next;
            fail(at, why);
            child.next = at + 1;
            start(child);
        }
    }

    int reap(Child& child)
    {
        int status = 0;
        ::close(child.fd);
        ::waitpid(child.pid, &status, 0);
        child.pid    = -1;
        child.fd     = -1;
        child.inCase = false;
        return status;
    }

    void fail(std::size_t index, const std::string& why)
    {
        if(index >= _cases.size())
        {
            _failures.push_back("a child: " + why);
            return;
        }
        const Case& c = _cases[index];
        _failures.push_back(c.type + "." + c.field + " (" + c.fieldType + ") = " + c.label + ": " + why);
    }

    const std::vector<Case>& _cases;
    std::string              _self;
    std::vector<std::string> _env;
    std::vector<std::string> _failures;
    std::size_t              _started = 0;
    std::size_t              _batches = 0;
};

TEST(FieldBounds, EveryRegisteredTypeAndItsFieldsHaveAnEntry)
{
    const std::vector<std::string> problems = FieldBoundsTest::tableProblems();
    std::string                    text;
    for(const std::string& p : problems)
        text += p + "\n";
    EXPECT_TRUE(problems.empty()) << text;
}

TEST(FieldBounds, ExtremeValuesAreDrawnSizedAndPickedInBoundedTimeAndMemoryAndWarnedOnce)
{
    const std::vector<Case> cases = FieldBoundsTest::enumerateCases();
    ASSERT_GT(cases.size(), 500u);
    Runner                         runner(cases);
    const std::vector<std::string> failures = runner.run();
    std::string                    text;
    for(const std::string& f : failures)
        text += f + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << cases.size() << " cases failed:\n" << text;
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%zu cases in %zu child processes, %.1f s of CPU time\n", cases.size(), runner.childrenStarted(),
                double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    if(argc == 2 && std::strcmp(argv[1], "--field-bounds-list") == 0)
    {
        // The cases with their indices, for running some in a child by hand.
        if(!OSG::osgInit(0, nullptr))
            return 1;
        const std::vector<Case> cases = FieldBoundsTest::enumerateCases();
        for(std::size_t i = 0; i < cases.size(); ++i)
            std::printf("%zu %s.%s (%s) = %s\n", i, cases[i].type.c_str(), cases[i].field.c_str(),
                        cases[i].fieldType.c_str(), cases[i].label.c_str());
        std::fflush(nullptr);
        ::_exit(0);
    }
    if(argc == 4 && std::strcmp(argv[1], "--field-bounds-child") == 0)
    {
        OSG::osgLog().setLogType(OSG::LOG_NONE);
        if(!OSG::osgInit(0, nullptr))
            return 1;
        const std::vector<Case> cases = FieldBoundsTest::enumerateCases();
        FieldBoundsTest::runCases(cases, std::strtoul(argv[2], nullptr, 10), std::strtoul(argv[3], nullptr, 10), 1);
        // The process ends here: tearing down the scene graph and the context costs time.
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
