// What the timing of programs' draws reads of the machine (OSGProgramDrawTiming.h).
#include "OSGProgramDrawTiming.h"

#include "OSGGL.h"
#include "OSGGLDebug.h"

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace OSG
{

namespace ProgramDrawTiming
{

// Seconds of a clock that does not jump when the system time is set; its zero point is arbitrary,
// so use differences of two readings.
double Readings::clock()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts the CPU time of the calling thread, which stands still while the thread sleeps or waits.
double Readings::thread()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The kernel's clock of a thread of this process by its id, as pthread_getcpuclockid makes it.
double Readings::threadSeconds(pid_t tid)
{
    // For tid 100 the complement is -101, shifted it is -808, and with 6 in the three freed bits
    // the id is -802.
    const clockid_t clock = static_cast<clockid_t>((~static_cast<clockid_t>(tid)) << 3) | 6;
    timespec        now{};
    // Fails, for instance, when the thread has ended; test for the negative result before taking a
    // difference.
    if(::clock_gettime(clock, &now) != 0)
        return -1;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::vector<pid_t> Readings::drawingThreads()
{
    std::vector<pid_t> tids;
    DIR*               dir = ::opendir("/proc/self/task");
    if(dir == nullptr)
        return tids;
    while(const dirent* entry = ::readdir(dir))
    {
        if(entry->d_name[0] == '.')
            continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
        FILE*             file = std::fopen(path.c_str(), "r");
        // A thread may end between the listing and this open; it is passed over and the listing
        // goes on.
        if(file == nullptr)
            continue;
        char       name[32] = {};
        const bool read     = std::fgets(name, sizeof(name), file) != nullptr;
        std::fclose(file);
        // Comparing nine characters leaves out the thread's number and the newline that fgets
        // keeps.
        if(read && std::strncmp(name, "llvmpipe-", 9) == 0)
            tids.push_back(static_cast<pid_t>(std::atol(entry->d_name)));
    }
    ::closedir(dir);
    return tids;
}

std::string Readings::renderer()
{
    const GLubyte* name = ::glGetString(GL_RENDERER);
    // A std::string must not be built from a null pointer, so a failed query gives an empty one.
    return name != nullptr ? reinterpret_cast<const char*>(name) : std::string();
}

double Readings::querySeconds(unsigned query)
{
    GLuint64 nanoseconds = 0;
    // GL_QUERY_RESULT waits until the result is there, so asking early stalls the caller.
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanoseconds);
    return double(nanoseconds) * 1e-9;
}

void Readings::finish()
{
    ::glFinish();
}

namespace
{

Readings& machineReadings()
{
    static Readings readings;
    return readings;
}

Readings*& readingsInUse()
{
    // Handed out by reference so that setReadingsForTests can replace the pointer itself.
    static Readings* readings = &machineReadings();
    return readings;
}

} // namespace

Readings& readings()
{
    return *readingsInUse();
}

void setReadingsForTests(Readings* given)
{
    // The pointer is kept without ownership: the given object must live until another is set or
    // null brings back the machine's readings.
    readingsInUse() = given != nullptr ? given : &machineReadings();
}

} // namespace ProgramDrawTiming

} // namespace OSG
