// Stand-ins for the shader trial helper, started by the library in its place in tests
// (ShaderTrialProcess::setHelperForTests). Each notes its process id on a line of <starts>:
//   ShaderTrialStandIn never-reads <starts>
//     reads nothing and answers nothing, and waits for ever;
//   ShaderTrialStandIn never-answers <starts>
//     reads whatever comes and answers nothing, and waits for ever once its input ends;
//   ShaderTrialStandIn ends-at-start <starts> <times> <helper>
//     ends at once (exit code 1) at its first <times> starts, then runs <helper> in its place;
//   ShaderTrialStandIn reads-slowly <starts>
//     says it made its context, then reads 64 bytes every 20 ms and answers nothing;
//   ShaderTrialStandIn spins <starts>
//     says it made its context, takes each request and then works for ever, answering nothing;
//   ShaderTrialStandIn crashes <starts>
//     says it made its context, takes a request and then crashes (SIGSEGV);
//   ShaderTrialStandIn waits <starts>
//     says it made its context, takes a request and then waits for ever, answering nothing;
//   ShaderTrialStandIn drips <starts> [<requests>]
//     says it made its context, takes each request (noting its process id on a line of
//     <requests>) and then works 20 ms of processor time (two ticks of the processor time /proc
//     tells) every 200 ms, answering nothing;
//   ShaderTrialStandIn grows-at-start <starts> <MiB>
//     takes the MiB of memory before it says anything, and waits for ever;
//   ShaderTrialStandIn forks <starts> <report> <MiB>
//     takes in its descendants whose parent ended, as the helper does; says it made its context,
//     takes a request, then starts a process whose own child, left once its parent ends at once,
//     writes its process id to <report>, takes the MiB of memory and works for ever; it waits for
//     ever itself;
//   ShaderTrialStandIn killed-in-trial <starts> <signal> <times> <helper>
//     at its first <times> starts says it made its context, takes a request and is ended by the
//     signal (its number), as from outside; then runs <helper> in its place;
//   ShaderTrialStandIn closes-socket <starts> <when> <times> <helper>
//     at its first <times> starts closes its socket, at its start (<when> "start") or once it took
//     a request ("trial"), and waits for ever; then runs <helper> in its place;
//   ShaderTrialStandIn lists-descriptors <starts> <report> <helper>
//     writes the descriptors it holds, one a line, to <report>, then runs <helper> in its place;
//   ShaderTrialStandIn drips-at-start <starts>
//     works 20 ms of processor time every 200 ms from its start, and says nothing;
//   ShaderTrialStandIn escapes <starts> <report> <MiB>
//     takes in its descendants whose parent ended, as the helper does; says it made its context,
//     takes a request, then starts a process that leaves its process group and session (setsid)
//     and whose own child, left once its parent ends at once, adds its process id to <report>,
//     takes the MiB of memory and works for ever holding the socket; it waits for ever itself;
//   ShaderTrialStandIn answers <starts> <report> <seconds> [<processor>]
//     says it made its context, then for each request takes it, adds a line to <report> of its
//     compile stack's bytes and its backstop's seconds, works <seconds> of processor time and
//     answers that the program drew; with <processor>, it runs on that processor alone;
//   ShaderTrialStandIn works-then-runs <starts> <seconds> <helper>
//     works <seconds> of processor time, then runs <helper> in its place (which keeps that time).
#include "OSGShaderTrialDrawState.h"
#include "OSGShaderTrialProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace OSG::ShaderTrialProtocol;

// Notes this start on a line of `path`; the starts so far, this one counted.
int noteStart(const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if(fd < 0)
        std::exit(3);
    const std::string line = std::to_string(::getpid()) + "\n";
    if(::write(fd, line.data(), line.size()) != ssize_t(line.size()))
        std::exit(3);
    ::close(fd);
    FILE* file = std::fopen(path, "r");
    if(file == nullptr)
        std::exit(3);
    int starts = 0;
    for(int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        starts += c == '\n' ? 1 : 0;
    std::fclose(file);
    return starts;
}

double processSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

[[noreturn]] void waitForEver()
{
    for(;;)
        ::pause();
}

bool readAll(void* into, std::size_t size)
{
    char* at = static_cast<char*>(into);
    while(size > 0)
    {
        const ssize_t got = ::read(0, at, size);
        if(got < 0 && errno == EINTR)
            continue;
        if(got <= 0)
            return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeAll(const void* data, std::size_t size)
{
    return ::write(1, data, size) == ssize_t(size);
}

// Reads a whole message of `magic` into `message`, as the helper does.
template <class Message> bool readMessage(OSG::UInt32 magic, OSG::UInt64 most, Message& message)
{
    bool ended = false;
    return OSG::ShaderTrialProtocol::readMessage([](char* into, std::size_t size) { return readAll(into, size); },
                                                 magic, most, message, ended);
}

// Reads the context message and says the context is made.
void makeContext()
{
    OSG::ShaderTrialContext::Description context;
    if(!readMessage(ContextMagic, MaxContextBytes, context))
        std::exit(4);
    Ready ready;
    ready.made                    = 1;
    const std::vector<char> frame = OSG::ShaderTrialProtocol::frame(ReadyMagic, ready);
    if(!writeAll(frame.data(), frame.size()))
        std::exit(4);
}

// Reads a request whole and says it took it.
Request takeRequest()
{
    Request request;
    if(!readMessage(RequestMagic, MaxRequestBytes, request))
        std::exit(0);
    const std::vector<char> taken = frame(TakenMagic);
    if(!writeAll(taken.data(), taken.size()))
        std::exit(4);
    return request;
}

// Runs `helper` in place of this process, as the helper would have been started.
[[noreturn]] void runHelper(const char* helper)
{
    // The helper checks for the program that started this one.
    const std::string parent = std::to_string(::getppid());
    ::execl(helper, helper, parent.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
}

// Works until this process used `seconds` more of processor time.
void work(double seconds)
{
    const double until = processSeconds() + seconds;
    for(volatile unsigned long spin = 0; processSeconds() < until; ++spin)
    {}
}

// Takes `mib` MiB of memory, each page written.
void take(long mib)
{
    const std::size_t bytes = std::size_t(mib) << 20;
    // Written through a volatile pointer: the writes are not left out.
    volatile char* const block = static_cast<char*>(std::malloc(bytes));
    if(block == nullptr)
        std::exit(6);
    for(std::size_t at = 0; at < bytes; at += 4096)
        block[at] = 1;
}

void writeReport(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if(fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()))
        std::exit(3);
    ::close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[1] : "";
    if(argc == 3 && mode == "never-reads")
    {
        noteStart(argv[2]);
        waitForEver();
    }
    if(argc == 3 && mode == "never-answers")
    {
        noteStart(argv[2]);
        char buffer[65536];
        for(;;)
        {
            const ssize_t got = ::read(0, buffer, sizeof(buffer));
            if(got == 0 || (got < 0 && errno != EINTR))
                waitForEver();
        }
    }
    if(argc == 5 && mode == "ends-at-start")
    {
        if(noteStart(argv[2]) <= std::atoi(argv[3]))
            return 1;
        runHelper(argv[4]);
    }
    if(argc == 3 && mode == "reads-slowly")
    {
        noteStart(argv[2]);
        makeContext();
        char buffer[64];
        while(::read(0, buffer, sizeof(buffer)) > 0)
            ::usleep(20000);
        waitForEver();
    }
    if(argc == 3 && mode == "spins")
    {
        noteStart(argv[2]);
        makeContext();
        takeRequest();
        for(volatile unsigned long spin = 0;; ++spin)
        {}
    }
    if(argc == 3 && mode == "crashes")
    {
        noteStart(argv[2]);
        makeContext();
        takeRequest();
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
        return 5;
    }
    if(argc == 3 && mode == "waits")
    {
        noteStart(argv[2]);
        makeContext();
        takeRequest();
        waitForEver();
    }
    if((argc == 3 || argc == 4) && mode == "drips")
    {
        noteStart(argv[2]);
        makeContext();
        takeRequest();
        if(argc == 4)
            noteStart(argv[3]);
        for(;;)
        {
            work(0.02);
            ::usleep(200000);
        }
    }
    if(argc == 3 && mode == "drips-at-start")
    {
        noteStart(argv[2]);
        for(;;)
        {
            work(0.02);
            ::usleep(200000);
        }
    }
    if(argc == 5 && mode == "escapes")
    {
        noteStart(argv[2]);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        makeContext();
        takeRequest();
        if(::fork() == 0)
        {
            ::setsid();
            if(::fork() != 0)
                std::_Exit(0);
            noteStart(argv[3]);
            take(std::atol(argv[4]));
            for(volatile unsigned long spin = 0;; ++spin)
            {}
        }
        waitForEver();
    }
    if(argc == 4 && mode == "grows-at-start")
    {
        noteStart(argv[2]);
        take(std::atol(argv[3]));
        waitForEver();
    }
    if(argc == 5 && mode == "forks")
    {
        noteStart(argv[2]);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        makeContext();
        takeRequest();
        const pid_t child = ::fork();
        if(child == 0)
        {
            if(::fork() != 0)
                std::_Exit(0);
            writeReport(argv[3], std::to_string(::getpid()) + "\n");
            take(std::atol(argv[4]));
            for(volatile unsigned long spin = 0;; ++spin)
            {}
        }
        waitForEver();
    }
    if(argc == 6 && mode == "killed-in-trial")
    {
        if(noteStart(argv[2]) > std::atoi(argv[4]))
            runHelper(argv[5]);
        makeContext();
        takeRequest();
        const int signal = std::atoi(argv[3]);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return 5;
    }
    if(argc == 6 && mode == "closes-socket")
    {
        if(noteStart(argv[2]) > std::atoi(argv[4]))
            runHelper(argv[5]);
        if(std::strcmp(argv[3], "trial") == 0)
        {
            makeContext();
            takeRequest();
        }
        ::close(0);
        ::close(1);
        waitForEver();
    }
    if(argc == 5 && mode == "lists-descriptors")
    {
        noteStart(argv[2]);
        std::string held;
        DIR* const  open    = ::opendir("/proc/self/fd");
        const int   listing = open != nullptr ? ::dirfd(open) : -1;
        while(const dirent* entry = open != nullptr ? ::readdir(open) : nullptr)
        {
            if(entry->d_name[0] != '.' && std::atoi(entry->d_name) != listing)
                held += std::string(entry->d_name) + "\n";
        }
        if(open != nullptr)
            ::closedir(open);
        writeReport(argv[3], held);
        runHelper(argv[4]);
    }
    if((argc == 5 || argc == 6) && mode == "answers")
    {
        noteStart(argv[2]);
        if(argc == 6)
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(std::atoi(argv[5]), &one);
            if(::sched_setaffinity(0, sizeof(one), &one) != 0)
                std::exit(7);
        }
        makeContext();
        for(;;)
        {
            const Request     request = takeRequest();
            const std::string line =
                std::to_string(request.compileStackBytes) + " " + std::to_string(request.seconds) + "\n";
            const int fd = ::open(argv[3], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if(fd < 0 || ::write(fd, line.data(), line.size()) != ssize_t(line.size()))
                std::exit(3);
            ::close(fd);
            work(std::atof(argv[4]));
            AnswerMessage answer;
            answer.outcome                 = Drawn;
            const std::vector<char> framed = frame(AnswerMagic, answer);
            if(!writeAll(framed.data(), framed.size()))
                std::exit(4);
        }
    }
    if(argc == 5 && mode == "works-then-runs")
    {
        noteStart(argv[2]);
        work(std::atof(argv[3]));
        runHelper(argv[4]);
    }
    std::fprintf(
        stderr,
        "usage: %s never-reads <starts> | never-answers <starts> | ends-at-start <starts> <times> <helper> | "
        "reads-slowly <starts> | spins <starts> | crashes <starts> | waits <starts> | drips <starts> [<requests>] | "
        "grows-at-start <starts> <MiB> | forks <starts> <report> <MiB> | "
        "drips-at-start <starts> | escapes <starts> <report> <MiB> | "
        "killed-in-trial <starts> <signal> <times> <helper> | closes-socket <starts> <when> <times> <helper> | "
        "lists-descriptors <starts> <report> <helper> | "
        "answers <starts> <report> <seconds> [<processor>] | works-then-runs <starts> <seconds> <helper>\n",
        argv[0]);
    return 2;
}
