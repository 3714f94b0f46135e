/*
 * Starts a program with fork and execv, then follows it by polling waitpid without blocking. The
 * process id, the wait status and the finished flag are shared by the methods: a child can be
 * reaped just once, so the flag records that this has happened. Output goes straight to files, so
 * a full pipe cannot stall the child; read them after wait() to get the complete text.
 */
#include "ChildProcess.h"

#include "SlowMachine.h"
#include "TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const Environment& environment, const std::string& outputFolder)
    : m_outPath(outputFolder + "/stdout.txt")
    , m_errPath(outputFolder + "/stderr.txt")
{
    // Copied before the fork; by convention the program itself is argument zero.
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    m_pid = fork();
    if (m_pid == 0) {
        // Runs in the child, so the parent's environment stays unchanged.
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        const int out = open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& a : argvText)
            argv.push_back(a.data());
        // execv finds the end of the arguments by this null.
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and stdio buffers inherited
        // from the parent; wait() then reports 127.
        _exit(127);
    }
}

ChildProcess::~ChildProcess()
{
    if (isRunning()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
    }
}

bool ChildProcess::isRunning()
{
    // Without the flag, a second waitpid on a reaped child would fail and the child would seem to
    // run forever.
    if (m_pid <= 0 || m_finished)
        return false;
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid)
        m_finished = true;
    return !m_finished;
}

pid_t ChildProcess::childNamed(const std::string& name) const
{
    if (m_pid <= 0)
        return 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string folder = entry.path().filename().string();
        // Only all-digit folders are processes, which also keeps the later stoi valid.
        if (folder.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "<pid> (<name>) <state> <ppid> ...": the name may hold blanks and parentheses. A process
        // that ends meanwhile fails the read: it is read with no exception.
        std::string stat;
        if (FILE* file = std::fopen((entry.path().string() + "/stat").c_str(), "r")) {
            char text[1024];
            stat.assign(text, std::fread(text, 1, sizeof(text), file));
            std::fclose(file);
        }
        const std::size_t open = stat.find('(');
        // Searching from the end copes with odd names: in "812 (a) b) S 640" open is 4 and close
        // is 9, giving the name "a) b" and then state S, parent 640.
        const std::size_t close = stat.rfind(") ");
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        char state = 0;
        int parent = 0;
        // Matches direct children only; state Z has ended but is not yet reaped.
        if (stat.compare(open + 1, close - open - 1, name) == 0
            && std::sscanf(stat.c_str() + close + 2, "%c %d", &state, &parent) == 2 && parent == m_pid && state != 'Z')
            return static_cast<pid_t>(std::stoi(folder));
    }
    return 0;
}

int ChildProcess::wait(int processorSeconds)
{
    const auto lastResort = std::chrono::steady_clock::now() + std::chrono::seconds(VyrTest::ClockLastResortSeconds);
    while (isRunning()) {
        if (VyrTest::processorSeconds(m_pid) > processorSeconds || std::chrono::steady_clock::now() > lastResort) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &m_status, 0);
            m_finished = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

std::string ChildProcess::standardOutput() const
{
    return VyrTest::readFile(m_outPath);
}

std::string ChildProcess::standardError() const
{
    return VyrTest::readFile(m_errPath);
}
