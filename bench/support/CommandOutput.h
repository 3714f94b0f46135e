#pragma once
// A command run for what it prints: benches that measure a load in a process of its own run it
// (often themselves again) and read the figures it prints.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace Bench {

struct CommandRun
{
    bool started = false;
    std::string output; // its standard output, whole
    int status = 0;     // as waitpid gives it
    rusage usage{};     // what it used, its children that it waited for included
};

// Runs `command` (its program found on PATH where the name has no slash) and waits for its end;
// its standard error goes to /dev/null where `quietErrors`.
inline CommandRun runCommand(const std::vector<std::string>& command, bool quietErrors)
{
    CommandRun run;
    int out[2];
    if (command.empty() || pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (quietErrors)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    run.started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof(buffer))) != 0;)
        if (got > 0)
            run.output.append(buffer, size_t(got));
        else if (errno != EINTR)
            break;
    close(out[0]);
    if (!run.started)
        return run;
    while (wait4(pid, &run.status, 0, &run.usage) < 0 && errno == EINTR) {
    }
    return run;
}

} // namespace Bench
