#pragma once
// Test helper: runs a program as a child process with extra environment variables, its standard
// output and error captured in files.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class ChildProcess
{
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // Starts `program` with `args`; output files go to `outputFolder`.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, const Environment& environment,
                 const std::string& outputFolder);
    // Kills the child if it still runs.
    ~ChildProcess();

    // The exit code, or -1 when the child did not end by itself (it is killed then): it used
    // `processorSeconds` of processor time, or it used so little that it waits on something that
    // never comes and the clock's last resort ran out (SlowMachine.h).
    int wait(int processorSeconds);
    bool isRunning();

    // A running process the child started, by its command name ("OSGShaderTrial"); 0 when none
    // runs.
    pid_t childNamed(const std::string& name) const;

    std::string standardOutput() const;
    std::string standardError() const;

private:
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_finished = false;
    std::string m_outPath;
    std::string m_errPath;
};
