// What the library's helper programs (the mesh import's and the shader trial's) share: how the
// calling program finds, starts, watches and ends a helper (Child), and the loops both sides move
// their messages with.
//
// A helper holds only what it is handed: every other descriptor of the calling program is closed
// in it at its start. It is started in a process group of its own, and what it starts counts as
// its own: the watch adds up the processor time and memory of the group, the helper's end (by
// itself or by the watch) ends the group, and a helper takes in its descendants whose parent ended.
//
// The watch looks at the helper's resident memory and processor time every few milliseconds and
// ends it past the memory budget, past the processor time (a backstop for the helper's own limit),
// past a bound on the clock where one is set, or when it hangs: when it has neither used processor
// time nor waited for a processor over a long stretch of the clock. A helper that a busy machine
// starves waits for a processor, and one that is slow uses some: neither is hung, however long it
// takes. The decision is a function of the looks alone, apart from taking them.
#pragma once

#include "OSGBaseTypes.h"

#include <spawn.h>
#include <sys/types.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A sanitizer reserves terabytes of address space for itself, so a sanitized helper cannot limit
// its address space, and it ends a crash with its own report and exit code.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OSG_HELPER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define OSG_HELPER_SANITIZED 1
#endif
#endif

namespace OSG
{

namespace HelperProcess
{

// One look at the helper.
struct Sample
{
    double clock    = 0;     // seconds on a steady clock
    double cpu      = 0;     // processor seconds of all its threads
    UInt64 resident = 0;     // bytes of memory it uses
    bool   waiting  = false; // one of its threads runs or waits for a processor
};

// Takes a look at process `pid`. Whether it runs or waits for a processor is looked up only
// when its processor time did not grow past `lastCpu`: the watch needs it only then. False
// when the process cannot be looked at (it is gone).
OSG_SYSTEM_DLLMAPPING bool look(pid_t pid, double lastCpu, Sample& sample);

// Seconds on the steady clock the looks are taken by.
OSG_SYSTEM_DLLMAPPING double clockSeconds();

// Sets `attributes` (initialised) so that a helper it starts has no signal blocked and the
// default action for SIGXCPU and SIGPIPE: its limits end it through them, whatever the calling
// program does with them.
OSG_SYSTEM_DLLMAPPING void endByLimits(posix_spawnattr_t& attributes);

// posix_spawn, run on a thread that lasts as long as the calling process. A helper asks the
// kernel to end it when its parent ends (endsWithParent), and the kernel takes the thread that
// started it for its parent: a helper that serves the whole program, whichever thread asks, is
// started from a thread that ends only with the program. Falls back to the calling thread when
// no such thread can be had.
OSG_SYSTEM_DLLMAPPING int spawnFromLastingThread(pid_t& pid, const char* path,
                                                 const posix_spawn_file_actions_t* actions,
                                                 const posix_spawnattr_t* attributes, char* const argv[],
                                                 char* const environment[]);

// The helper's side: asks the kernel to end this process when the thread that started it ends,
// and to hand it the processes it started whose parent ended (they stay in its care, for the
// watch to count); writes to a terminal do not stop it, though its group is not the terminal's
// foreground group. False when its parent has ended already: process `parent` when given (not 0),
// else any parent, seen by this process having been handed to init.
OSG_SYSTEM_DLLMAPPING bool endsWithParent(pid_t parent = 0);

// The path of the helper program `name` as installed beside this library ("<lib>/../bin/<name>"),
// empty when the library's own path cannot be told.
OSG_SYSTEM_DLLMAPPING std::string programBesideLibrary(const std::string& name);

// Why the program at `path` cannot be started ("is missing", "is not executable"); empty when it
// can.
OSG_SYSTEM_DLLMAPPING std::string whyNotStartable(const std::string& path);

// Bytes of the address space the calling process has mapped now (its libraries, mostly).
OSG_SYSTEM_DLLMAPPING UInt64 mappedBytes();

// The processor time the calling process has used, all its threads, in seconds.
OSG_SYSTEM_DLLMAPPING double processorSeconds();

// Read and write `size` bytes whole, going on after interruptions; false once the other end
// is closed or the descriptor fails. The descriptor blocks: these are the helpers' side, which
// has nothing else to do while it waits.
OSG_SYSTEM_DLLMAPPING bool readAll(int fd, void* into, std::size_t size);
OSG_SYSTEM_DLLMAPPING bool writeAll(int fd, const void* data, std::size_t size);

// The looks at a helper's process group (the helper and the processes it started, which stay in
// its group), added up: their processor time, with that of those that ended, and their resident
// memory. The processes are found among /proc's entries; each other process is read once to learn
// that it is not of the group.
class OSG_SYSTEM_DLLMAPPING GroupLook
{
  public:
    explicit GroupLook(pid_t group = 0) : _group(group) {}

    // One look at the group: as look() of one process, for all of them. False when no process of
    // the group is left.
    bool look(double lastCpu, Sample& sample);

  private:
    struct Member
    {
        unsigned long long ticks    = 0; // its processor time and that of the children it reaped
        unsigned long long resident = 0; // pages
        pid_t              parent   = 0;
        char               state    = 0;
    };

    pid_t                   _group;
    std::map<pid_t, Member> _members;
    std::set<pid_t>         _others;         // the processes seen that are not of the group
    unsigned long long      _endedTicks = 0; // what those that ended took, and no member reaped
};

class OSG_SYSTEM_DLLMAPPING Watch
{
  public:
    enum Verdict
    {
        Going,
        MemoryInUse,   // it uses more than the memory budget
        ProcessorTime, // it took more processor time than it may (and the grace)
        ClockTime,     // it went on past the bound on the clock
        Hung
    };

    Watch(UInt64 memoryBytes, double cpuSeconds, double hungSeconds)
        : _memoryBytes(memoryBytes), _cpuSeconds(cpuSeconds), _hungSeconds(hungSeconds)
    {}

    // The processor time and the memory grow as the import opens files the model names.
    void setCpuSeconds(double seconds) { _cpuSeconds = seconds; }
    void setMemoryBytes(UInt64 bytes) { _memoryBytes = bytes; }

    // Bounds the clock from now on: past `seconds` the helper is ended (ClockTime), or taken for
    // hung when it has neither used nor waited for a processor over the last half of them (a
    // helper stopped or blocked from outside, which the hang's own stretch would not have seen
    // yet). The clock counts as the hang does: a stretch between two looks longer than MaxStretch
    // counts as MaxStretch, since the calling program did not get to look.
    void boundClock(double seconds)
    {
        _clockSeconds = seconds;
        _clockSpent   = 0;
    }

    double getLastCpu() const { return _lastCpu; }

    // How long the helper has neither used nor waited for a processor, up to the last look.
    double getIdleSeconds() const { return _idle; }

    Verdict add(const Sample& sample);

    // The longest stretch between two looks that counts toward a hang: a longer one is a
    // stretch in which the calling program did not get to look (it was stopped, or starved).
    static constexpr double MaxStretch = 1.0;

    // What the helper may take past its processor time before the watch ends it: the helper's
    // own limit ends it first.
    static constexpr double Grace = 1.0;

  private:
    UInt64 _memoryBytes;
    double _cpuSeconds;
    double _hungSeconds;
    double _clockSeconds = 0; // 0: the clock is not bounded
    double _clockSpent   = 0;
    bool   _started      = false;
    double _lastCpu      = -1;
    double _lastClock    = 0;
    double _idle         = 0; // the stretches counted since the last look that showed progress
};

// How a helper is ended: the signal, and how long the clock waits for its end (Child). Tests send
// a signal that their stand-ins outlive.
struct Ending
{
    int    signal  = SIGKILL;
    double seconds = 5;
};

// A helper program the calling program started, from its start to its end. A helper is ended
// with a signal and a wait bounded on the clock: a killed helper ends within milliseconds, or
// within a second when it frees memory of a whole budget (10 GiB took 0.9 s beside a busy
// machine's builds), unless a thread of it waits in a file system that never answers (a hung
// network share). Such a helper is left to a thread of its own that reaps it once it ends, so
// that no zombie stays, and the calling program goes on. One still running when its Child goes is
// ended so.
class OSG_SYSTEM_DLLMAPPING Child
{
  public:
    using Ending = HelperProcess::Ending;

    // What a helper is started with.
    struct Start
    {
        std::vector<std::string> command; // the program and its arguments
        // Descriptors of this process handed to the helper as its own: {this process's, the
        // helper's}; -1 hands it /dev/null. The helper holds no other descriptor of this process
        // but its standard streams.
        std::vector<std::pair<int, int>> descriptors;
        // Its standard error goes to /dev/null (a sanitized helper keeps it: its report of a crash is
        // for the developer's eyes).
        bool quiet = false;
        // Started from a thread that lasts as long as this process (spawnFromLastingThread), for a
        // helper that serves the whole program and asks to end with the thread that started it.
        bool fromLastingThread = false;
        // Its environment; null for this process's.
        char* const* environment = nullptr;
    };

    // The status of a helper reaped by someone else (a program that ignores SIGCHLD).
    static constexpr int Vanished = -1;

    explicit Child(const Ending& ending = Ending()) : _ending(ending) {}
    ~Child();
    Child(const Child&)            = delete;
    Child& operator=(const Child&) = delete;

    // Starts the helper (this Child has none running); false with why in `error` when it cannot be.
    bool start(const Start& start, std::string& error);

    // The running helper's process id, 0 when there is none.
    pid_t getPid() const { return _pid; }

    // Whether the helper has ended, reaping it when it has (without waiting); what it started
    // ends with it.
    bool hasEnded();

    // How the helper ended (a wait status, or Vanished), once it has.
    int getStatus() const { return _status; }

    // One look at the running helper and its group for `watch`: its verdict, Going when the
    // helper cannot be looked at (it has ended).
    Watch::Verdict check(Watch& watch);

    // One look at the running helper and its group; false when there is none.
    bool look(Sample& sample);

    // Ends the helper (when it runs) and its group, and waits for its end, bounded on the clock.
    void end();

    // Only sends the ending signal (when a helper runs): for the end of the program, from any
    // thread, while another may still talk to the helper.
    void signal() const;

    // Lets go of the helper without ending or reaping it: for a process forked from the one that
    // started it, whose helper is not its child.
    void forget() { _pid = 0; }

  private:
    void reap();

    Ending             _ending;
    std::atomic<pid_t> _pid{0};
    int                _status = 0;
    GroupLook          _looks;
};

} // namespace HelperProcess

} // namespace OSG
