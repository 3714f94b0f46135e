// A stand-in for the mesh import helper whose import runs on a thread of its own while the
// main thread waits for it, as the helper's does, started by a test's helper script:
//   MeshImportStandIn work <processor seconds> <bytes of files> [<scene> <hand-off>]
//     tells the calling program the bytes of the files it opened (when not 0), works on its
//     thread until the process has used the processor seconds, and hands the scene over by
//     copying it (exit 0);
//   MeshImportStandIn hold <bytes of files> <MiB> <seconds> [<scene> <hand-off>]
//     tells the calling program the bytes of the files it opened, grows by the MiB on its
//     thread and holds them for the seconds of the clock, then hands the scene over (exit 0);
//   MeshImportStandIn shares <bytes of files> <MiB> <seconds> [<scene> <hand-off>]
//     as hold, with a child process that shares its memory (as a vfork's before its exec does)
//     and waits for ever; it ends at once, as the helper does (a sanitizer's checks at the exit
//     would find a process they do not know);
//   MeshImportStandIn sleep <seconds>
//     sleeps on its thread for the seconds of the clock (exit 1);
//   MeshImportStandIn flood <MiB> <seconds>
//     grows by the MiB on its thread while it writes log records without pause, for the
//     seconds of the clock, then gives the memory back and floods a second more (exit 1).
#include "OSGMeshImportProcess.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A piece as the helper's log records go: four bytes of length, then the piece.
std::string record(const std::string& piece)
{
    return std::string(1, char(piece.size())) + std::string(3, '\0') + piece;
}

void writeLog(const std::string& bytes)
{
    if(::write(OSG::MeshImportProcess::LogDescriptor, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        std::exit(4);
}

// The child of `shares`: it makes no call but the kernel's (it shares this process's memory,
// errno too), and is built with no sanitizer's calls, having no thread of the sanitizer's own.
__attribute__((no_sanitize("thread", "address"))) int pauseForEver(void*)
{
    for(;;)
        ::syscall(SYS_pause);
}

// Starts a child of this process's memory through the C library's own clone: ThreadSanitizer's
// stands in for a clone as for a fork's, and would start its runtime anew in a child that shares
// the parent's (which then crashes on what the parent's stack held).
bool startChildOfThisMemory()
{
    using Clone       = int (*)(int (*)(void*), void*, int, void*, ...);
    Clone       clone = &::clone;
    void* const libc  = ::dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    if(void* const own = libc != nullptr ? ::dlsym(libc, "clone") : nullptr)
        clone = reinterpret_cast<Clone>(own);
    static char stack[64 << 10];
    return clone(&pauseForEver, stack + sizeof(stack), CLONE_VM | SIGCHLD, nullptr) >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    if((argc == 4 || argc == 6) && std::strcmp(argv[1], "work") == 0)
    {
        const double seconds = std::atof(argv[2]);
        if(const unsigned long long bytes = std::strtoull(argv[3], nullptr, 10))
            writeLog(record(OSG::MeshImportProcess::FilesRecord + std::to_string(bytes)));
        std::thread([seconds] {
            volatile unsigned long spin = 0;
            while(processSeconds() < seconds)
                spin = spin + 1;
        }).join();
        if(argc == 6)
            std::ofstream(argv[5], std::ios::binary) << std::ifstream(argv[4], std::ios::binary).rdbuf();
        return 0;
    }
    if((argc == 5 || argc == 7) && std::strcmp(argv[1], "shares") == 0)
    {
        if(!startChildOfThisMemory())
            return 6;
        argv[1] = const_cast<char*>("hold");
        std::atexit([] { std::_Exit(0); });
    }
    if((argc == 5 || argc == 7) && std::strcmp(argv[1], "hold") == 0)
    {
        writeLog(record(OSG::MeshImportProcess::FilesRecord + std::string(argv[2])));
        const size_t mib     = std::strtoull(argv[3], nullptr, 10);
        const double seconds = std::atof(argv[4]);
        std::thread([mib, seconds] {
            const std::vector<char> held(mib << 20, char(1));
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        }).join();
        if(argc == 7)
            std::ofstream(argv[6], std::ios::binary) << std::ifstream(argv[5], std::ios::binary).rdbuf();
        return 0;
    }
    if(argc == 3 && std::strcmp(argv[1], "sleep") == 0)
    {
        const double seconds = std::atof(argv[2]);
        std::thread([seconds] { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }).join();
        return 1;
    }
    if(argc == 4 && std::strcmp(argv[1], "flood") == 0)
    {
        // The memory is held for the seconds and given back while the flood goes on for one
        // more: only a look during the flood sees it.
        const size_t mib   = std::strtoull(argv[2], nullptr, 10);
        const auto   start = std::chrono::steady_clock::now();
        const auto   until = start + std::chrono::duration<double>(std::atof(argv[3]));
        const auto   end   = until + std::chrono::seconds(1);
        std::thread  holding([mib, until] {
            // Once the flood runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::vector<std::vector<char>> held;
            for(size_t i = 0; i < mib; ++i)
            {
                held.emplace_back(size_t(1) << 20, char(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::this_thread::sleep_until(until);
        });
        // Whole records in writes the pipe keeps whole, from three threads and into a pipe as
        // large as a process may make it: the flood rides out the moments a thread is not
        // scheduled.
        ::fcntl(OSG::MeshImportProcess::LogDescriptor, F_SETPIPE_SZ, 1 << 20);
        const std::string one = record("WARNING: the log floods\n");
        std::string       records;
        while(records.size() + one.size() <= PIPE_BUF)
            records += one;
        const auto flood = [&records, end] {
            while(std::chrono::steady_clock::now() < end)
                writeLog(records);
        };
        std::thread others[2] = {std::thread(flood), std::thread(flood)};
        flood();
        for(std::thread& other : others)
            other.join();
        holding.join();
        return 1;
    }
    std::fprintf(stderr,
                 "usage: %s work <processor seconds> <bytes of files> [<scene> <hand-off>] | sleep <seconds> | "
                 "flood <MiB> <seconds>\n",
                 argv[0]);
    return 2;
}
