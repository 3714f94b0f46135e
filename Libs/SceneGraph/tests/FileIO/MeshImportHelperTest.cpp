// The helper program as the calling program starts it, watched from outside: the limits it
// sets itself are read while it waits with its hand-off half written.
#include "OSGMeshImportProcess.h"

#include "SceneFileTestUtil.h"
#include "SlowMachine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace OSG;

namespace
{

const UInt64 HelperBudget = UInt64(64) << 20;

// The helper leaves no core file when the import library crashes: its limit is 0. It hands
// over into a named pipe here, and waits with it full while its limits are read.
TEST(MeshImportProcess, TheHelperWritesNoCoreFile)
{
    VyrTest::TempDir  folder;
    const std::string model = folder.file("grid.obj");
    {
        // 3600 corners and 7000 triangles: a hand-off larger than a pipe holds.
        std::ofstream out(model);
        for(int i = 0; i < 60; ++i)
            for(int j = 0; j < 60; ++j)
                out << "v " << i << ' ' << j << ' ' << (i * j) % 7 << '\n';
        for(int i = 0; i < 59; ++i)
            for(int j = 0; j < 59; ++j)
                out << "f " << i * 60 + j + 1 << ' ' << i * 60 + j + 2 << ' ' << (i + 1) * 60 + j + 2 << ' '
                    << (i + 1) * 60 + j + 1 << '\n';
    }
    const std::string pipe = folder.file("hand-off");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int handed = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(handed, 0);
    const std::string        helper    = MeshImportProcess::defaultHelperPath();
    std::vector<std::string> arguments = {
        helper, model, pipe, std::to_string(HelperBudget), "30", "8", std::to_string(HelperBudget), "0"};
    std::vector<char*> argv;
    for(std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    // Until the pipe is full, or the helper ended; a helper that hangs is given up after a
    // minute of its processor time (the import takes milliseconds), or the clock's last resort.
    int        queued = 0, status = 0;
    pid_t      ended = 0;
    const int  full  = ::fcntl(handed, F_GETPIPE_SZ);
    const auto start = std::chrono::steady_clock::now();
    while(queued < full && ended == 0 && VyrTest::processorSeconds(pid) < 60 &&
          std::chrono::steady_clock::now() - start < std::chrono::seconds(VyrTest::ClockLastResortSeconds))
    {
        ::usleep(10000);
        ::ioctl(handed, FIONREAD, &queued);
        ended = ::waitpid(pid, &status, WNOHANG);
    }
    std::string core;
    {
        std::ifstream limitsFile("/proc/" + std::to_string(pid) + "/limits");
        std::string   line;
        while(std::getline(limitsFile, line))
            if(line.rfind("Max core file size", 0) == 0)
                core = line.substr(std::strlen("Max core file size"));
    }
    // The rest of the hand-off, to its end.
    ::fcntl(handed, F_SETFL, O_RDONLY);
    UInt64 bytes = 0;
    char   buffer[65536];
    for(ssize_t got = 0; (got = ::read(handed, buffer, sizeof(buffer))) > 0;)
        bytes += UInt64(got);
    ::close(handed);
    if(ended == 0)
    {
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }

    EXPECT_EQ(ended, 0) << "the helper ended before its hand-off filled the pipe";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == MeshImportProcess::Imported) << status;
    EXPECT_GT(bytes, UInt64(full));
    std::istringstream limit(core);
    std::string        soft, hard;
    limit >> soft >> hard;
    EXPECT_EQ(soft, "0") << core;
    EXPECT_EQ(hard, "0") << core;
}

} // namespace
