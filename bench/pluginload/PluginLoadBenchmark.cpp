// Prints the start-up time of the plug-in host (kernel creation until every plug-in of the
// folder is instantiated) beside the time of merely dlopen-ing the same files.
//
// Each measurement runs in a fresh child process, so every run really loads the libraries.
// Usage: PluginLoadBenchmark [plug-in folder] [rounds]

#include "KernelAPI.h"
#include "PluginFactory.h"
#include "SharedLibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double bareLoad(const std::string& folder)
{
    const auto start = Clock::now();
    for (const std::string& path : Util::findSharedLibraries(folder))
        if (!dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double hostStartUp(const std::string& folder, std::size_t& instances)
{
    const auto start = Clock::now();
    KernelAPI kernel("/bench", "/bench", folder, false, {}, {});
    kernel.getPluginFactory()->createOneInstanceOfAll();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    instances = kernel.getPluginFactory()->getInstances().size();
    return elapsed;
}

// Runs one measurement in a child process; its log lines go to /dev/null like to a quiet console.
double inChild(bool host, const std::string& folder, std::size_t& instances)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        double result[2] = {0, 0};
        std::size_t count = 0;
        result[0] = host ? hostStartUp(folder, count) : bareLoad(folder);
        result[1] = static_cast<double>(count);
        const ssize_t written = write(channel[1], result, sizeof result);
        _exit(written == sizeof result ? 0 : 1);
    }
    close(channel[1]);
    double result[2] = {-1, 0};
    const ssize_t got = read(channel[0], result, sizeof result);
    close(channel[0]);
    waitpid(pid, nullptr, 0);
    instances = static_cast<std::size_t>(result[1]);
    return got == sizeof result ? result[0] : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 && *argv[1] ? argv[1] : BENCH_PLUGIN_DIR;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const std::size_t libraries = Util::findSharedLibraries(folder).size();

    std::size_t instances = 0;
    inChild(false, folder, instances); // warm the file cache
    inChild(true, folder, instances);

    std::vector<double> bare, host;
    for (int round = 0; round < rounds; ++round) {
        // Alternate the order so neither side always runs first.
        if (round % 2 == 0) {
            bare.push_back(inChild(false, folder, instances));
            host.push_back(inChild(true, folder, instances));
        } else {
            host.push_back(inChild(true, folder, instances));
            bare.push_back(inChild(false, folder, instances));
        }
    }

    const double bareMs = median(bare);
    const double hostMs = median(host);
    std::printf("plug-in libraries:            %zu (instances created: %zu)\n", libraries, instances);
    std::printf("rounds:                       %d (medians below)\n", rounds);
    std::printf("bare dlopen of all files:     %.3f ms\n", bareMs);
    std::printf("host start-up (kernel..instances): %.3f ms\n", hostMs);
    std::printf("host / bare:                  %.2f (goal: at most 1.50)\n", hostMs / bareMs);
    return 0;
}
