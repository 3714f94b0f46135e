// What the library's helper programs (the mesh import's and the shader trial's) share: how the
// calling program finds, starts, watches and ends a helper (Child), and the loops both sides move
// their messages with.
//
// A helper holds only what it is handed: every other descriptor of the calling program is closed
// in it at its start. It is started in a process group of its own, and what it starts counts as
// its own, wherever it goes: the helper takes in its descendants whose parent ended (a child
// subreaper), so each of them is found from the helper by its threads' children, whatever group
// or session it moved to. The watch adds up the processor time and memory of the helper and all
// its descendants, and the helper's end (by itself, by the watch, from outside, or the program's)
// ends each of them.
//
// The watch looks at the helper's resident memory and processor time every few milliseconds and
// ends it past the memory budget, past the processor time (a backstop for the helper's own limit),
// past a bound on the clock where one is set, or when it hangs: when it has neither used processor
// time nor waited for a processor over a long stretch of the clock. A helper that a busy machine
// starves waits for a processor, and one that is slow uses some: neither is hung, however long it
// takes. The bound on the clock leaves out the time the helper waited for a processor, as the
// scheduler counts it: a helper that the machine's other work holds back is not ended for that.
// The decision is a function of the looks alone, apart from taking them.
#pragma once

#include "OSGBaseTypes.h"

#include <spawn.h>
#include <sys/types.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <map>
#include <mutex>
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
    // Seconds it waited for a processor so far, as the scheduler counts its threads' waits: at
    // each look the longest wait any one of its threads told since the look before (they wait side
    // by side). The scheduler tells a wait once the thread runs again: a look may tell a wait of
    // the stretches before it. Only a tree's look (TreeLook) tells it.
    double waited = 0;
};

// Takes a look at process `pid`. Whether it runs or waits for a processor is looked up only
// when its processor time did not grow past `lastCpu`: the watch needs it only then. False
// when the process cannot be looked at (it is gone).
OSG_SYSTEM_DLLMAPPING bool look(pid_t pid, double lastCpu, Sample& sample);

// Seconds on the steady clock the looks are taken by.
OSG_SYSTEM_DLLMAPPING double clockSeconds();
// For tests: that clock runs `rate` times as fast as the steady clock from now on (1: as fast;
// it goes on from where it is, never back).
OSG_SYSTEM_DLLMAPPING void setClockRateForTests(double rate);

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
// and to hand it its descendants whose parent ended, whatever group or session they moved to (so
// the watch finds them among its children, and counts and ends them); writes to a terminal do not
// stop it, though its group is not the terminal's foreground group. False when its parent has
// ended already: process `parent` when given (not 0), else any parent, seen by this process
// having been handed to init.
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

// A process by its id and the time it started (the kernel's ticks since the machine's start): the id
// alone may name another process once it ended.
struct Process
{
    pid_t              pid   = 0;
    unsigned long long start = 0;
};

// The looks at a helper and its descendants, added up: their processor time, with that of those
// that ended, their resident memory (that of processes sharing one address space once), and how
// long they waited for a processor. The processes are
// found from the helper by the children of each of their threads (/proc/<pid>/task/<tid>/children):
// the helper's children, theirs, and so on, and from those seen before, still followed once the
// helper ended (init took them in). No other process is read: a look costs what the tree holds,
// however many processes the machine runs.
class OSG_SYSTEM_DLLMAPPING TreeLook
{
  public:
    // Looks at the tree of `root` from now on; what the looks before counted of waits is kept.
    void reset(pid_t root);

    // One look at the tree: as look() of one process, for all of them, its clock the moment the
    // waits were read. False when no process of the tree is left.
    bool look(double lastCpu, Sample& sample);

    // The processes of the tree at the last look, from any thread.
    std::vector<Process> known() const;

    // What the looks so far counted of waits for a processor (Sample::waited), over every tree
    // looked at.
    double getWaited() const { return _waited; }

  private:
    struct Member
    {
        unsigned long long ticks    = 0; // its processor time and that of the children it reaped
        unsigned long long resident = 0; // pages
        pid_t              parent   = 0;
        char               state    = 0;
    };

    pid_t                               _root      = 0;
    unsigned long long                  _rootStart = 0; // 0: not seen yet
    std::map<pid_t, Member>             _members;
    unsigned long long                  _endedTicks = 0; // what those that ended took, and no member reaped
    std::map<pid_t, unsigned long long> _delays;         // each thread's wait for a processor so far, ns
    double                              _waited = 0;
    mutable std::mutex                  _knownMutex;
    std::vector<Process>                _known;
};

// Ends the tree of `root` (the processes the looks find from it and from `known`, and those of
// process group `group` when not 0): stops each (a stopped process starts no other) until no
// new one shows, sends each `signal` and lets it go on (one that outlives the signal runs its
// handler). With `spareRoot`, `root` itself is left alone: a helper ending its own descendants.
OSG_SYSTEM_DLLMAPPING void endTree(pid_t root, pid_t group, const std::vector<Process>& known, int signal,
                                   bool spareRoot = false);

// The helper's side: ends its descendants, as it ends.
OSG_SYSTEM_DLLMAPPING void endDescendants();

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
    // yet). The clock leaves out what the helper waited for a processor (Sample::waited), and a
    // stretch between two looks counts at most MaxStretch, as for the hang, since the calling
    // program did not get to look.
    void boundClock(double seconds)
    {
        _clockSeconds = seconds;
        _clockSpent   = 0;
        _clockLooked  = 0;
        _clockWaited  = 0;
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
    double _clockSpent   = 0; // the clock since the bound, less the waits told since
    double _clockLooked  = 0; // the clock since the bound, each stretch at most MaxStretch
    double _clockWaited  = 0; // the waits for a processor told since the bound
    bool   _started      = false;
    double _lastCpu      = -1;
    double _lastClock    = 0;
    double _lastWaited   = 0;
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

    // Whether the helper has ended, reaping it when it has (without waiting); its descendants end
    // with it.
    bool hasEnded();

    // How the helper ended (a wait status, or Vanished), once it has.
    int getStatus() const { return _status; }

    // Whether this program ended the helper: end() or signal() sent the ending signal while it ran
    // and was not ending by itself, and that signal is what it died of. A helper killed from outside
    // by that same signal is told apart only by when: one ending already is left to end by itself.
    bool endedHere() const;

    // One look at the running helper and its descendants for `watch`: its verdict, Going when the
    // helper cannot be looked at (it has ended).
    Watch::Verdict check(Watch& watch);

    // One look at the running helper and its descendants; false when there is none.
    bool look(Sample& sample);

    // What the looks at this Child's helpers counted of their waits for a processor so far
    // (Sample::waited): the clock less what grew of it meanwhile is the clock the helpers would
    // have taken on a machine of their own.
    double getWaited() const { return _looks.getWaited(); }

    // Ends the helper (when it runs) and its descendants, and waits for its end, bounded on the
    // clock.
    void end();

    // Only ends the helper and its descendants with the ending signal (when a helper runs): for the
    // end of the program, from any thread, while another may still talk to the helper.
    void signal() const;

    // Lets go of the helper without ending or reaping it: for a process forked from the one that
    // started it, whose helper is not its child.
    void forget() { _pid = 0; }

  private:
    void reap();

    Ending             _ending;
    std::atomic<pid_t> _pid{0};
    int                _status = 0;
    TreeLook           _looks;
    // The ending signal was sent to the running helper (endedHere).
    mutable std::atomic<bool> _signalled{false};
};

} // namespace HelperProcess

} // namespace OSG
