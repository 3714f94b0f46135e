// The helper program as the calling program starts it: the command it is given, and the
// limits it sets itself, read from outside while it waits with its hand-off half written.
#include "OSGMeshImportProcess.h"

#include "SceneFileTestUtil.h"
#include "SlowMachine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A grid of 3600 corners and 7000 triangles: a hand-off larger than a pipe holds. `head` goes
// first.
std::string writeGrid(const std::string& path, const std::string& head = std::string())
{
    std::ofstream out(path);
    out << head;
    for(int i = 0; i < 60; ++i)
        for(int j = 0; j < 60; ++j)
            out << "v " << i << ' ' << j << ' ' << (i * j) % 7 << '\n';
    for(int i = 0; i < 59; ++i)
        for(int j = 0; j < 59; ++j)
            out << "f " << i * 60 + j + 1 << ' ' << i * 60 + j + 2 << ' ' << (i + 1) * 60 + j + 2 << ' '
                << (i + 1) * 60 + j + 1 << '\n';
    return path;
}

// What a run of the real helper showed: the limits it set itself, read while it waited with the
// pipe it hands over into full, how it ended and what it handed over.
struct HelperRun
{
    bool        endedEarly = false; // before its hand-off filled the pipe
    int         status     = 0;
    UInt64      handed     = 0;
    UInt64      pipeBytes  = 0;
    std::string limits; // the text of /proc/<pid>/limits

    // The soft and the hard limit of the line of `name` ("Max core file size").
    std::pair<std::string, std::string> limit(const std::string& name) const
    {
        std::istringstream lines(limits);
        std::string        line, soft, hard;
        while(std::getline(lines, line))
            if(line.rfind(name, 0) == 0)
                std::istringstream(line.substr(name.size())) >> soft >> hard;
        return {soft, hard};
    }
};

// Starts the helper as the calling program does, with `given` (its hand-off a named pipe in
// `folder`), and reads its limits once the pipe is full.
void runHelper(const VyrTest::TempDir& folder, MeshImportProcess::HelperArguments given, HelperRun& run)
{
    given.handOff = folder.file("hand-off");
    ASSERT_EQ(::mkfifo(given.handOff.c_str(), 0600), 0);
    const int handed = ::open(given.handOff.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(handed, 0);
    const std::string        helper    = MeshImportProcess::defaultHelperPath();
    std::vector<std::string> arguments = MeshImportProcess::helperCommand(helper, given);
    std::vector<char*>       argv;
    for(std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    // Until the pipe is full, or the helper ended; a helper that hangs is given up after a
    // minute of its processor time (the import takes milliseconds), or the clock's last resort.
    int        queued = 0;
    pid_t      ended  = 0;
    const int  full   = ::fcntl(handed, F_GETPIPE_SZ);
    const auto start  = std::chrono::steady_clock::now();
    while(queued < full && ended == 0 && VyrTest::processorSeconds(pid) < 60 &&
          std::chrono::steady_clock::now() - start < std::chrono::seconds(VyrTest::ClockLastResortSeconds))
    {
        ::usleep(10000);
        ::ioctl(handed, FIONREAD, &queued);
        ended = ::waitpid(pid, &run.status, WNOHANG);
    }
    run.limits = VyrTest::readFile("/proc/" + std::to_string(pid) + "/limits");
    if(ended == 0 && queued < full)
    {
        // Given up: the helper goes, and nothing waits on it.
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &run.status, 0);
        ::close(handed);
        FAIL() << "the helper neither filled the pipe nor ended";
    }
    // The rest of the hand-off, to its end.
    ::fcntl(handed, F_SETFL, O_RDONLY);
    char buffer[65536];
    for(ssize_t got = 0; (got = ::read(handed, buffer, sizeof(buffer))) > 0;)
        run.handed += UInt64(got);
    ::close(handed);
    if(ended == 0)
    {
        ASSERT_EQ(::waitpid(pid, &run.status, 0), pid);
    }
    run.endedEarly = ended != 0;
    run.pipeBytes  = UInt64(full);
}

// The helper leaves no core file when the import library crashes: its limit is 0. It hands
// over into a named pipe here, and waits with it full while its limits are read.
TEST(MeshImportProcess, TheHelperWritesNoCoreFile)
{
    VyrTest::TempDir                   folder;
    MeshImportProcess::HelperArguments given;
    given.model              = writeGrid(folder.file("grid.obj"));
    given.maxFileBytes       = HelperBudget;
    given.budget.memoryBytes = HelperBudget;
    HelperRun run;
    ASSERT_NO_FATAL_FAILURE(runHelper(folder, given, run));

    EXPECT_FALSE(run.endedEarly) << "the helper ended before its hand-off filled the pipe";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == MeshImportProcess::Imported) << run.status;
    EXPECT_GT(run.handed, run.pipeBytes);
    const auto core = run.limit("Max core file size");
    EXPECT_EQ(core.first, "0") << run.limits;
    EXPECT_EQ(core.second, "0") << run.limits;
}

// The helper limits its own processor time: the least time, and more for each MiB of the model
// file and the files it names, counted together (2.5 MiB and 3.5 MiB: 6 MiB), a file named twice
// (through a hard link) once. The hard limit stays as the calling program's. Its address space
// grows with the same files and the materials they define: four times the memory they give, up
// to four times the most.
TEST(MeshImportProcess, TheHelperLimitsItsProcessorTimeAndAddressSpaceByAllFilesItReads)
{
    VyrTest::TempDir folder;
    // Comment lines of 64 bytes.
    const auto comments = [](UInt64 bytes) {
        std::string text;
        for(UInt64 line = 0; line < bytes / 64; ++line)
            text += std::string(63, '#') + "\n";
        return text;
    };
    MeshImportProcess::HelperArguments given;
    given.model =
        writeGrid(folder.file("grid.obj"), "mtllib grid.mtl\nmtllib linked.mtl\n" + comments(UInt64(5) << 19));
    OSGTest::writeText(folder.file("grid.mtl"), "newmtl grey\nKd 0.5 0.5 0.5\n" + comments(UInt64(7) << 19));
    std::filesystem::create_hard_link(folder.file("grid.mtl"), folder.file("linked.mtl"));
    ASSERT_EQ(std::filesystem::file_size(given.model) >> 19, 5u);
    ASSERT_EQ(std::filesystem::file_size(folder.file("grid.mtl")) >> 19, 7u);
    given.maxFileBytes         = HelperBudget;
    given.budget.memoryBytes   = HelperBudget;
    given.budget.seconds       = 30;
    given.budget.secondsPerMiB = 7;
    // Room for the import (about 40 MiB) and the helper's reserved stacks, and less than the most.
    given.budget.memoryFloorBytes  = UInt64(56) << 20;
    given.budget.memoryPerFileByte = 1;
    const UInt64 files = std::filesystem::file_size(given.model) + std::filesystem::file_size(folder.file("grid.mtl"));
    ASSERT_LT(given.budget.getMemoryBytes(files), given.budget.memoryBytes);
    HelperRun run;
    ASSERT_NO_FATAL_FAILURE(runHelper(folder, given, run));

    EXPECT_FALSE(run.endedEarly) << "the helper ended before its hand-off filled the pipe";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == MeshImportProcess::Imported) << run.status;
    const auto cpu = run.limit("Max cpu time");
    EXPECT_EQ(cpu.first, std::to_string(30 + 7 * 6)) << run.limits;
    HelperRun own;
    own.limits = VyrTest::readFile("/proc/self/limits");
    EXPECT_EQ(cpu.second, own.limit("Max cpu time").second) << "the hard limit is the calling program's";
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Both limits are the helper's mapped bytes at its start and the budget's address space, with
    // the material the material file defines.
    const auto   space = run.limit("Max address space");
    const UInt64 soft = std::stoull(space.first), hard = std::stoull(space.second);
    EXPECT_EQ(hard - soft, given.budget.getAddressSpaceBytes(UINT64_MAX) - given.budget.getAddressSpaceBytes(files, 1))
        << run.limits;
#endif
}

// The helper reads the budget and the rest of its command as the calling program wrote them,
// whatever the values, and refuses a command the calling program does not write.
TEST(MeshImportProcess, TheHelperReadsTheCommandTheCallerWrites)
{
    using MeshImportProcess::HelperArguments;
    const auto given = [](const std::function<void(HelperArguments&)>& change) {
        HelperArguments arguments;
        arguments.model        = "/models/a model.gltf";
        arguments.handOff      = "/tmp/osg-mesh-a1b2c3.handoff";
        arguments.maxFileBytes = UInt64(3) << 30;
        arguments.logLevel     = 4;
        change(arguments);
        return arguments;
    };
    const HelperArguments cases[] = {
        given([](HelperArguments&) {}),
        given([](HelperArguments& a) {
            a.budget.memoryBytes       = 1;
            a.budget.memoryFloorBytes  = 1;
            a.budget.memoryPerFileByte = 0;
            a.budget.seconds           = 1;
            a.budget.secondsPerMiB     = 0;
            a.budget.hungSeconds       = 0;
            a.budget.maxNodes          = 0;
            a.maxFileBytes             = 0;
            a.logLevel                 = 0;
        }),
        given([](HelperArguments& a) {
            a.budget.memoryBytes       = UINT64_MAX;
            a.budget.memoryFloorBytes  = UINT64_MAX - 4;
            a.budget.memoryPerFileByte = UINT32_MAX - 5;
            a.budget.seconds           = UINT32_MAX;
            a.budget.secondsPerMiB     = UINT32_MAX - 1;
            a.budget.hungSeconds       = UINT32_MAX - 2;
            a.budget.maxNodes          = UINT64_MAX - 3;
            a.maxFileBytes             = UINT64_MAX;
        }),
    };
    for(const HelperArguments& c : cases)
    {
        const std::vector<std::string> command = MeshImportProcess::helperCommand("OSGMeshImport", c);
        SCOPED_TRACE(::testing::PrintToString(command));
        std::vector<const char*> argv;
        for(const std::string& argument : command)
            argv.push_back(argument.c_str());
        HelperArguments read = given([](HelperArguments& a) {
            a.model.clear();
            a.budget.seconds = 77;
        });
        ASSERT_TRUE(MeshImportProcess::readHelperCommand(int(argv.size()), argv.data(), read));
        EXPECT_EQ(read.model, c.model);
        EXPECT_EQ(read.handOff, c.handOff);
        EXPECT_EQ(read.maxFileBytes, c.maxFileBytes);
        EXPECT_EQ(read.logLevel, c.logLevel);
        EXPECT_EQ(read.budget.memoryBytes, c.budget.memoryBytes);
        EXPECT_EQ(read.budget.memoryFloorBytes, c.budget.memoryFloorBytes);
        EXPECT_EQ(read.budget.memoryPerFileByte, c.budget.memoryPerFileByte);
        EXPECT_EQ(read.budget.seconds, c.budget.seconds);
        EXPECT_EQ(read.budget.secondsPerMiB, c.budget.secondsPerMiB);
        EXPECT_EQ(read.budget.hungSeconds, c.budget.hungSeconds);
        EXPECT_EQ(read.budget.maxNodes, c.budget.maxNodes);
    }

    // Commands changed from one the calling program writes: each is refused.
    const std::vector<std::string> written = MeshImportProcess::helperCommand("OSGMeshImport", given([](auto&) {}));
    const auto                     changed = [&written](const std::function<void(std::vector<std::string>&)>& change) {
        std::vector<std::string> command = written;
        change(command);
        return command;
    };
    const auto replaced = [&changed](const std::string& name, const std::string& by) {
        return changed([&](std::vector<std::string>& command) {
            for(std::string& argument : command)
                if(argument.compare(0, name.size() + 1, name + "=") == 0)
                    argument = by;
        });
    };
    const struct
    {
        const char*              what;
        std::vector<std::string> command;
    } refused[] = {
        {"no arguments", {"OSGMeshImport"}},
        {"the budget left out", std::vector<std::string>(written.begin(), written.begin() + 5)},
        {"a value of the budget left out", changed([](auto& c) { c.pop_back(); })},
        {"a value of the budget twice", changed([](auto& c) { c.back() = c[5]; })},
        {"one argument more", changed([](auto& c) { c.push_back("memory=1"); })},
        {"an unknown name", replaced("seconds", "secs=30")},
        {"a name without its value", replaced("seconds", "seconds")},
        {"an empty value", replaced("seconds", "seconds=")},
        {"no least processor time", replaced("seconds", "seconds=0")},
        {"more seconds than the budget holds", replaced("seconds", "seconds=4294967296")},
        {"no memory", replaced("memory", "memory=0")},
        {"no least memory", replaced("memory-floor", "memory-floor=0")},
        {"more memory per byte than the budget holds", replaced("memory-per-byte", "memory-per-byte=4294967296")},
        {"a negative memory", replaced("memory", "memory=-1")},
        {"memory past 64 bits", replaced("memory", "memory=18446744073709551616")},
        {"a unit after the number", replaced("memory", "memory=64M")},
        {"a blank before the number", replaced("memory", "memory= 64")},
        {"a file size that is no number", changed([](auto& c) { c[3] = "12x"; })},
        {"a log level that is no number", changed([](auto& c) { c[4] = ""; })},
    };
    for(const auto& c : refused)
    {
        SCOPED_TRACE(c.what);
        std::vector<const char*> argv;
        for(const std::string& argument : c.command)
            argv.push_back(argument.c_str());
        HelperArguments read;
        EXPECT_FALSE(MeshImportProcess::readHelperCommand(int(argv.size()), argv.data(), read))
            << ::testing::PrintToString(c.command);
    }
}

} // namespace
