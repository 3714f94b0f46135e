// What the helper programs share: finding, starting and watching one, and moving messages.
#include "OSGHelperProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <linux/kcmp.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace OSG
{

namespace HelperProcess
{

namespace
{

// Any object of this library: where it was loaded from tells where the helpers lie.
const char LibraryAnchor = 0;

// The text of a small file of /proc, false when it cannot be read.
bool readSmall(const std::string& path, char* buffer, size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if(fd < 0)
        return false;
    ssize_t got = -1;
    do
        got = ::read(fd, buffer, size - 1);
    while(got < 0 && errno == EINTR);
    ::close(fd);
    if(got <= 0)
        return false;
    buffer[got] = '\0';
    return true;
}

// The state of a task and, from its whole process's line, the user and system time in clock
// ticks: fields 3, 14 and 15 of a stat line, counted after the command's closing parenthesis
// (the command may hold spaces and parentheses).
bool parseStat(const char* line, char& state, unsigned long long& ticks)
{
    const char* close = std::strrchr(line, ')');
    if(close == nullptr || close[1] != ' ')
        return false;
    const char* at = close + 2;
    state          = *at;
    // Fields 3 to 13 lie before the user time.
    for(int field = 3; field < 14; ++field)
    {
        at = std::strchr(at, ' ');
        if(at == nullptr)
            return false;
        ++at;
    }
    char*                    end    = nullptr;
    const unsigned long long user   = std::strtoull(at, &end, 10);
    const unsigned long long system = std::strtoull(end, nullptr, 10);
    ticks                           = user + system;
    return true;
}

// What a process's stat line tells the tree's look.
struct StatFields
{
    char               state    = 0;
    pid_t              parent   = 0;
    unsigned long long ticks    = 0; // its own and those of the children it reaped
    unsigned long long start    = 0; // when it started, in ticks since the machine's start
    unsigned long long resident = 0; // pages
};

// Fields 3, 4, 14 to 17, 22 and 24 of a stat line, counted after the command's closing parenthesis.
bool parseStatFields(const char* line, StatFields& fields)
{
    const char* close = std::strrchr(line, ')');
    if(close == nullptr || close[1] != ' ')
        return false;
    const char* at               = close + 2;
    fields.state                 = *at;
    unsigned long long value[25] = {};
    char*              end       = nullptr;
    for(int field = 4; field <= 24; ++field)
    {
        at = std::strchr(at, ' ');
        if(at == nullptr)
            return false;
        value[field] = std::strtoull(++at, &end, 10);
    }
    fields.parent   = pid_t(value[4]);
    fields.ticks    = value[14] + value[15] + value[16] + value[17];
    fields.start    = value[22];
    fields.resident = value[24];
    return true;
}

// The whole text of a file of /proc that may be long (a task's children), false when it cannot be
// read.
bool readText(const std::string& path, std::string& text)
{
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if(fd < 0)
        return false;
    char    buffer[4096];
    ssize_t got = 0;
    while((got = ::read(fd, buffer, sizeof(buffer))) != 0)
    {
        if(got < 0 && errno == EINTR)
            continue;
        if(got < 0)
            break;
        text.append(buffer, size_t(got));
    }
    ::close(fd);
    return got == 0;
}

// The processes of a tree with their stat fields: `root` and those of `known` still there (each
// the process that started when it did; any for a start of 0), and from each process found, the
// children of each of its threads. A helper takes in its descendants whose parent ended, whatever
// group or session they moved to: they are its children then. What it costs grows with the tree's
// processes and threads, not with the machine's. With `delays`, each thread's wait for a processor
// so far (its schedstat, in ns).
std::map<pid_t, StatFields> readTree(const Process& root, const std::vector<Process>& known,
                                     std::map<pid_t, unsigned long long>* delays)
{
    std::map<pid_t, StatFields> tree;
    std::vector<Process>        work = known;
    if(root.pid > 0)
        work.push_back(root);
    char        line[1024];
    std::string children;
    while(!work.empty())
    {
        const Process next = work.back();
        work.pop_back();
        const std::string process = "/proc/" + std::to_string(next.pid);
        StatFields        fields;
        if(tree.count(next.pid) != 0 || !readSmall(process + "/stat", line, sizeof(line)) ||
           !parseStatFields(line, fields) || (next.start != 0 && fields.start != next.start))
            continue;
        tree[next.pid]   = fields;
        DIR* const tasks = ::opendir((process + "/task").c_str());
        if(tasks == nullptr)
            continue;
        while(const dirent* task = ::readdir(tasks))
        {
            if(task->d_name[0] == '.')
                continue;
            const std::string folder = process + "/task/" + task->d_name;
            if(readText(folder + "/children", children))
            {
                char* end = nullptr;
                for(const char* at = children.c_str();; at = end)
                {
                    const long pid = std::strtol(at, &end, 10);
                    if(end == at)
                        break;
                    work.push_back(Process{pid_t(pid), 0});
                }
            }
            unsigned long long running = 0, delay = 0;
            if(delays != nullptr && readSmall(folder + "/schedstat", line, sizeof(line)) &&
               std::sscanf(line, "%llu %llu", &running, &delay) == 2)
                (*delays)[pid_t(std::atol(task->d_name))] = delay;
        }
        ::closedir(tasks);
    }
    return tree;
}

// Whether processes `a` and `b` share one address space (one started the other with CLONE_VM and
// not as a thread: a vfork that has not run its program yet, a sanitizer's tracer at the exit):
// its memory is counted once. False when the kernel cannot tell.
bool shareMemory(pid_t a, pid_t b)
{
#ifdef SYS_kcmp
    return ::syscall(SYS_kcmp, a, b, KCMP_VM, 0, 0) == 0;
#else
    return false;
#endif
}

// Whether a thread of the process runs or waits for a processor.
bool anyRunning(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR*              tasks  = ::opendir(folder.c_str());
    if(tasks == nullptr)
        return false;
    bool running = false;
    char line[1024];
    while(!running)
    {
        const dirent* task = ::readdir(tasks);
        if(task == nullptr)
            break;
        char               state = 0;
        unsigned long long ticks = 0;
        if(task->d_name[0] != '.' && readSmall(folder + "/" + task->d_name + "/stat", line, sizeof(line)) &&
           parseStat(line, state, ticks))
            running = state == 'R';
    }
    ::closedir(tasks);
    return running;
}

// Moves `size` bytes from or to `at` by `move` (read or write), going on after interruptions.
template <class Byte, class Move> bool moveAll(Byte* at, std::size_t size, Move move)
{
    while(size > 0)
    {
        const ssize_t moved = move(at, size);
        if(moved < 0 && errno == EINTR)
            continue;
        if(moved <= 0)
            return false;
        at += moved;
        size -= static_cast<std::size_t>(moved);
    }
    return true;
}

// A thread that runs the jobs handed to it, one at a time, until the process ends. It is never
// destroyed: nothing may be torn down under it while the program exits.
class LastingThread
{
  public:
    // This process's thread (a process forked from the one that made one has none), null when
    // none can be made.
    static LastingThread* ofThisProcess()
    {
        static std::mutex* const    guard = new std::mutex;
        static LastingThread*       that  = nullptr;
        std::lock_guard<std::mutex> lock(*guard);
        if(that != nullptr && that->_owner == ::getpid())
            return that;
        auto* made = new LastingThread;
        try
        {
            std::thread([made] { made->serve(); }).detach();
        }
        catch(const std::system_error&)
        {
            delete made;
            return nullptr;
        }
        that = made;
        return that;
    }

    // Runs `job` on the thread and returns what it returned.
    int run(const std::function<int()>& job)
    {
        std::lock_guard<std::mutex>  one(_oneJob);
        std::unique_lock<std::mutex> lock(_mutex);
        _job  = &job;
        _done = false;
        _wake.notify_all();
        _wake.wait(lock, [this] { return _done; });
        _job = nullptr;
        return _result;
    }

  private:
    void serve()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        for(;;)
        {
            _wake.wait(lock, [this] { return _job != nullptr && !_done; });
            _result = (*_job)();
            _done   = true;
            _wake.notify_all();
        }
    }

    const pid_t                 _owner = ::getpid();
    std::mutex                  _oneJob;
    std::mutex                  _mutex;
    std::condition_variable     _wake;
    const std::function<int()>* _job    = nullptr;
    bool                        _done   = false;
    int                         _result = 0;
};

// Closes every descriptor from `lowest` on in the helper, after those handed to it are in place:
// whatever the calling program holds open without close-on-exec (its log, a library's file, the
// socket of another helper) is not the helper's.
void closeAllFrom(posix_spawn_file_actions_t& actions, int lowest)
{
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    // close_range in the child, or /proc/self/fd where the kernel has none.
    posix_spawn_file_actions_addclosefrom_np(&actions, lowest);
#else
    // Those open now; one another thread opens meanwhile is left to its close-on-exec.
    DIR* open = ::opendir("/proc/self/fd");
    if(open == nullptr)
        return;
    const int listing = ::dirfd(open);
    while(const dirent* entry = ::readdir(open))
    {
        const int fd = std::atoi(entry->d_name);
        if(entry->d_name[0] != '.' && fd >= lowest && fd != listing)
            posix_spawn_file_actions_addclose(&actions, fd);
    }
    ::closedir(open);
#endif
}

// Whether helper `pid` is this process's child still, running or ended and not reaped. Its id
// names its group then.
bool isOurs(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// Sends `signal` to helper `pid` and its group (the processes it started). Once the system reaped
// the helper (in a program that ignores SIGCHLD), its id names its group only while no process has
// that id: the kernel gives no new process an id that a group bears.
void signalGroup(pid_t pid, int signal)
{
    if(isOurs(pid))
    {
        ::kill(-pid, signal);
        // One that left its group.
        ::kill(pid, signal);
    }
    else if(::kill(pid, 0) != 0 && errno == ESRCH)
        ::kill(-pid, signal);
}

// Ends helper `pid` and its descendants (`known`, and those found from them, whatever their group)
// with `signal`, and its group. Once the system reaped the helper (in a program that ignores
// SIGCHLD) its id may name another process: only those known are ended then.
void endHelperTree(pid_t pid, const std::vector<Process>& known, int signal)
{
    const bool ours = isOurs(pid);
    const bool gone = !ours && ::kill(pid, 0) != 0 && errno == ESRCH;
    endTree(ours ? pid : 0, ours || gone ? pid : 0, known, signal);
    signalGroup(pid, signal);
}

// Waits for a helper that did not end when it was ended, on a thread of its own that nothing
// joins, and ends its descendants (`known`, and those found from them) once it ends. Without a
// thread (none can be made) the helper stays a zombie once it ends.
void reapWhenItEnds(pid_t pid, std::vector<Process> known)
{
    try
    {
        std::thread([pid, known] {
            siginfo_t info{};
            while(::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR)
                ;
            endHelperTree(pid, known, SIGKILL);
            while(::waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
                ;
        }).detach();
    }
    catch(const std::system_error&)
    {}
}

// Whether process `pid` is ending by itself: a zombie, or one whose exit has begun (PF_EXITING in
// the flags of its stat line, set before its memory and its descriptors go). True where it cannot
// be told: the end is then not taken for the calling program's.
bool isEnding(pid_t pid)
{
    char buffer[1024];
    if(!readSmall("/proc/" + std::to_string(pid) + "/stat", buffer, sizeof(buffer)))
        return true;
    const char* close = std::strrchr(buffer, ')');
    if(close == nullptr || close[1] != ' ')
        return true;
    const char* at = close + 2;
    if(*at == 'Z' || *at == 'X' || *at == 'x')
        return true;
    // The flags are field 9; the state is field 3.
    for(int field = 3; field < 9; ++field)
    {
        at = std::strchr(at, ' ');
        if(at == nullptr)
            return true;
        ++at;
    }
    constexpr unsigned long Exiting = 0x4;
    return (std::strtoul(at, nullptr, 10) & Exiting) != 0;
}

} // namespace

int spawnFromLastingThread(pid_t& pid, const char* path, const posix_spawn_file_actions_t* actions,
                           const posix_spawnattr_t* attributes, char* const argv[], char* const environment[])
{
    const std::function<int()> spawn = [&] {
        return ::posix_spawn(&pid, path, actions, attributes, argv, environment);
    };
    LastingThread* const thread = LastingThread::ofThisProcess();
    return thread != nullptr ? thread->run(spawn) : spawn();
}

bool endsWithParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // What the helper starts stays in its care, for the watch to count: a process whose parent
    // ends is handed to the helper, not to init.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Its group is not the terminal's foreground group: a write to the terminal (a driver's
    // warning) would stop it where the terminal stops background jobs' output.
    ::signal(SIGTTOU, SIG_IGN);
    const pid_t now = ::getppid();
    return parent != 0 ? now == parent : now != 1;
}

bool look(pid_t pid, double lastCpu, Sample& sample)
{
    static const long  tick    = ::sysconf(_SC_CLK_TCK);
    static const long  page    = ::sysconf(_SC_PAGESIZE);
    const std::string  process = "/proc/" + std::to_string(pid);
    char               line[1024];
    char               state = 0;
    unsigned long long ticks = 0, size = 0, resident = 0;
    if(!readSmall(process + "/stat", line, sizeof(line)) || !parseStat(line, state, ticks) ||
       !readSmall(process + "/statm", line, sizeof(line)) || std::sscanf(line, "%llu %llu", &size, &resident) != 2)
        return false;
    sample.cpu      = double(ticks) / double(tick > 0 ? tick : 100);
    sample.resident = UInt64(resident) * UInt64(page > 0 ? page : 4096);
    sample.waiting  = sample.cpu <= lastCpu && (state == 'R' || anyRunning(pid));
    return true;
}

Watch::Verdict Watch::add(const Sample& sample)
{
    const double stretch = _started ? std::min(std::max(sample.clock - _lastClock, 0.0), MaxStretch) : 0.0;
    if(!_started || sample.cpu > _lastCpu || sample.waiting)
        _idle = 0;
    else
        _idle += stretch;
    // The waits told since the bound weigh against its whole clock: a look tells a wait once the
    // thread ran again, in a later stretch than the one it waited in.
    _clockLooked += stretch;
    _clockWaited += _started ? std::max(sample.waited - _lastWaited, 0.0) : 0.0;
    _clockSpent = _clockLooked - std::min(_clockWaited, _clockLooked);
    _started    = true;
    _lastCpu    = sample.cpu;
    _lastClock  = sample.clock;
    _lastWaited = sample.waited;
    if(sample.resident > _memoryBytes)
        return MemoryInUse;
    if(sample.cpu > _cpuSeconds + Grace)
        return ProcessorTime;
    if(_idle >= _hungSeconds)
        return Hung;
    if(_clockSeconds > 0 && _clockSpent >= _clockSeconds)
        return _idle >= _clockSeconds / 2 ? Hung : ClockTime;
    return Going;
}

void TreeLook::reset(pid_t root)
{
    _root      = root;
    _rootStart = 0;
    _members.clear();
    _endedTicks = 0;
    _delays.clear();
    std::lock_guard<std::mutex> lock(_knownMutex);
    _known.clear();
}

std::vector<Process> TreeLook::known() const
{
    std::lock_guard<std::mutex> lock(_knownMutex);
    return _known;
}

bool TreeLook::look(double lastCpu, Sample& sample)
{
    static const long tick = ::sysconf(_SC_CLK_TCK);
    static const long page = ::sysconf(_SC_PAGESIZE);
    // The helper is the process first seen with its id (once reaped by the system, in a program
    // that ignores SIGCHLD, its id may name another). Each thread's wait is read with its process.
    std::map<pid_t, unsigned long long> delays;
    const std::map<pid_t, StatFields>   read = readTree(Process{_root, _rootStart}, known(), &delays);
    const auto                          root = read.find(_root);
    if(root != read.end() && _rootStart == 0)
        _rootStart = root->second.start;
    std::map<pid_t, Member> members;
    std::vector<Process>    seen;
    for(const auto& [pid, fields] : read)
    {
        members[pid] = Member{fields.ticks, fields.resident, fields.parent, fields.state};
        seen.push_back(Process{pid, fields.start});
    }
    // A process that ended and was reaped by its parent in the tree took its time to its parent's;
    // one reaped elsewhere (by init, once the helper ended) leaves its last.
    for(const auto& [pid, member] : _members)
    {
        if(members.count(pid) == 0 && members.count(member.parent) == 0)
            _endedTicks += member.ticks;
    }
    _members = std::move(members);
    {
        std::lock_guard<std::mutex> lock(_knownMutex);
        _known = std::move(seen);
    }
    if(_members.empty())
        return false;
    unsigned long long ticks = _endedTicks, pages = 0;
    bool               running = false;
    std::vector<pid_t> counted; // those whose memory is counted
    for(const auto& [pid, member] : _members)
    {
        ticks += member.ticks;
        if(member.resident > 0 &&
           std::none_of(counted.begin(), counted.end(), [pid = pid](pid_t other) { return shareMemory(other, pid); }))
        {
            pages += member.resident;
            counted.push_back(pid);
        }
        running = running || member.state == 'R';
    }
    // Each thread's wait since the last look (all of it for a thread new since), the longest of
    // them counted: the tree's threads wait side by side.
    unsigned long long longest = 0;
    for(const auto& [tid, delay] : delays)
    {
        const auto   before = _delays.find(tid);
        const auto   since  = before == _delays.end() ? 0ull : before->second;
        const UInt64 grown  = delay > since ? delay - since : 0;
        longest             = std::max<unsigned long long>(longest, grown);
    }
    _delays = std::move(delays);
    // The scheduler adds a wait to a thread's count once the thread runs again, whole: a look may
    // tell waits of stretches before it, which those who count the clock weigh against the clock
    // of a span, not of one stretch. The look's moment is taken once the waits are read.
    _waited += double(longest) * 1e-9;
    sample.clock    = clockSeconds();
    sample.cpu      = double(ticks) / double(tick > 0 ? tick : 100);
    sample.resident = UInt64(pages) * UInt64(page > 0 ? page : 4096);
    sample.waited   = _waited;
    if(!running && sample.cpu <= lastCpu)
    {
        for(auto member = _members.begin(); !running && member != _members.end(); ++member)
            running = anyRunning(member->first);
    }
    sample.waiting = sample.cpu <= lastCpu && running;
    return true;
}

void endTree(pid_t root, pid_t group, const std::vector<Process>& known, int signal, bool spareRoot)
{
    // Stopped, a process starts no other: once a look finds no process not stopped yet, the tree is
    // whole. (A process may be stopped in the midst of a fork: its child shows at the next look.)
    // The group's members are stopped, ended and let go by its id, those the walk does not reach
    // too (one whose parent ended once the helper had, handed to init).
    if(group > 0)
        ::kill(-group, SIGSTOP);
    std::vector<Process> stopped;
    std::set<pid_t>      held;
    for(int round = 0; round < 64; ++round)
    {
        std::vector<Process> found = known;
        found.insert(found.end(), stopped.begin(), stopped.end());
        bool more = false;
        for(const auto& [pid, fields] : readTree(Process{root, 0}, found, nullptr))
        {
            if((spareRoot && pid == root) || pid == ::getpid() || !held.insert(pid).second)
                continue;
            ::kill(pid, SIGSTOP);
            stopped.push_back(Process{pid, fields.start});
            more = true;
        }
        if(!more)
            break;
    }
    for(const Process& process : stopped)
        ::kill(process.pid, signal);
    if(group > 0)
        ::kill(-group, signal);
    for(const Process& process : stopped)
        ::kill(process.pid, SIGCONT);
    if(group > 0)
        ::kill(-group, SIGCONT);
}

void endDescendants()
{
    endTree(::getpid(), 0, {}, SIGKILL, true);
}

void endByLimits(posix_spawnattr_t& attributes)
{
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXCPU);
    sigaddset(&defaults, SIGPIPE);
    // The children it reaps add their processor time to its own, as the watch counts it; ignored,
    // the system would reap them and their time be lost.
    sigaddset(&defaults, SIGCHLD);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

std::string programBesideLibrary(const std::string& name)
{
    Dl_info info;
    if(::dladdr(&LibraryAnchor, &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    const std::string library = info.dli_fname;
    const size_t      slash   = library.find_last_of('/');
    return (slash == std::string::npos ? std::string("./") : library.substr(0, slash + 1)) + "../bin/" + name;
}

std::string whyNotStartable(const std::string& path)
{
    struct stat file
    {};
    if(path.empty() || ::stat(path.c_str(), &file) != 0)
        return "is missing";
    if(!S_ISREG(file.st_mode) || ::access(path.c_str(), X_OK) != 0)
        return "is not executable";
    return std::string();
}

double processorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

bool readAll(int fd, void* into, std::size_t size)
{
    return moveAll(static_cast<char*>(into), size, [fd](char* at, std::size_t left) { return ::read(fd, at, left); });
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    return moveAll(static_cast<const char*>(data), size,
                   [fd](const char* at, std::size_t left) { return ::write(fd, at, left); });
}

Child::~Child()
{
    if(_pid > 0)
        end();
}

bool Child::start(const Start& start, std::string& error)
{
    if(start.command.empty())
    {
        error = "no program to start";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t          attributes;
    posix_spawn_file_actions_init(&actions);
    // The standard streams, and what is handed on.
    int handed = 2;
    for(const auto& [from, to] : start.descriptors)
    {
        if(from < 0)
            posix_spawn_file_actions_addopen(&actions, to, "/dev/null", O_RDWR, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, from, to);
        handed = std::max(handed, to);
    }
#ifndef OSG_HELPER_SANITIZED
    if(start.quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#endif
    closeAllFrom(actions, handed + 1);
    posix_spawnattr_init(&attributes);
    endByLimits(attributes);
    // A group of its own, which its end ends.
    short flags = 0;
    posix_spawnattr_getflags(&attributes, &flags);
    posix_spawnattr_setflags(&attributes, short(flags | POSIX_SPAWN_SETPGROUP));
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    for(const std::string& word : start.command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    char* const* const environment = start.environment != nullptr ? start.environment : environ;
    pid_t              pid         = 0;
    const int          failed      = start.fromLastingThread
                                         ? spawnFromLastingThread(pid, argv[0], &actions, &attributes, argv.data(), environment)
                                         : ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if(failed != 0)
    {
        error = std::string("cannot start it: ") + std::strerror(failed);
        return false;
    }
    _status    = 0;
    _signalled = false;
    _looks.reset(pid);
    _pid = pid;
    return true;
}

void Child::reap()
{
    const pid_t pid = _pid;
    siginfo_t   info{};
    if(::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
    {
        if(info.si_pid == 0) // it runs
            return;
        // It ended: its descendants end with it, while its id still names it and its group.
        endHelperTree(pid, _looks.known(), SIGKILL);
        pid_t done = -1;
        do
            done = ::waitpid(pid, &_status, WNOHANG);
        while(done < 0 && errno == EINTR);
        if(done != pid)
            _status = Vanished;
    }
    else
    {
        // Reaped by someone else (the system, in a program that ignores SIGCHLD).
        _status = Vanished;
        endHelperTree(pid, _looks.known(), SIGKILL);
    }
    _pid = 0;
}

bool Child::hasEnded()
{
    if(_pid > 0)
        reap();
    return _pid == 0;
}

bool Child::look(Sample& sample)
{
    sample.clock = clockSeconds();
    return _pid != 0 && _looks.look(-1, sample);
}

Watch::Verdict Child::check(Watch& watch)
{
    Sample sample;
    sample.clock = clockSeconds();
    if(_pid == 0 || !_looks.look(watch.getLastCpu(), sample))
        return Watch::Going;
    return watch.add(sample);
}

bool Child::endedHere() const
{
    return _signalled && _status != Vanished && WIFSIGNALED(_status) && WTERMSIG(_status) == _ending.signal;
}

void Child::end()
{
    if(_pid == 0)
        return;
    // A helper ending by itself (its socket closes as it ends) keeps its own end.
    if(!isEnding(_pid))
        _signalled = true;
    endHelperTree(_pid, _looks.known(), _ending.signal);
    const double until = clockSeconds() + _ending.seconds;
    reap();
    while(_pid > 0 && clockSeconds() < until)
    {
        ::poll(nullptr, 0, 5);
        reap();
    }
    if(_pid > 0)
    {
        reapWhenItEnds(_pid, _looks.known());
        _status = Vanished;
    }
    _pid = 0;
}

void Child::signal() const
{
    const pid_t pid = _pid;
    if(pid <= 0)
        return;
    if(!isEnding(pid))
        _signalled = true;
    endHelperTree(pid, _looks.known(), _ending.signal);
}

UInt64 mappedBytes()
{
    char buffer[128];
    if(!readSmall("/proc/self/statm", buffer, sizeof(buffer)))
        return 0;
    return UInt64(std::strtoull(buffer, nullptr, 10)) * UInt64(::sysconf(_SC_PAGESIZE));
}

} // namespace HelperProcess

} // namespace OSG
