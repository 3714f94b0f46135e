// Prints the time from process start to the first shown main window of the viewer program (run from
// the build tree, so every plug-in of the build is loaded), beside the same time of a bare Qt program
// that shows an empty main window, measured in the same run, alternately.
//
// "Shown" is the moment the X server maps the program's top-level window with its title. Each
// window is then closed the way a window manager closes it and the process is waited for (not
// timed). Every run gets a fresh data folder, so no "config.ini" or layout of an earlier run counts.
//
// Then the time from process start to the viewer's first drawn frame (its log line) with a binary
// PLY file of a million points given as "--loadFile", and the process's peak memory at that moment.
//
// Usage (needs an X server): StartupBenchmark [rounds]

#include "TempDir.h"
#include "X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Program
{
    const char* label;
    const char* path;
    const char* title;
    std::vector<double> times; // milliseconds
};

bool hasTitle(Display* display, Window window, const char* title)
{
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    const bool match = std::string(name) == title;
    XFree(name);
    return match;
}

// Waits for the child to end; kills it after the timeout. False when it had to be killed.
bool reap(pid_t pid, int timeoutMilliseconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        usleep(10000);
    }
    return true;
}

pid_t start(const char* path, const std::string& home)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("TEMP", home.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// One run: milliseconds from fork to the map of the titled window; negative on failure.
double measure(Display* display, const Program& program, const std::string& home)
{
    // Drain what earlier runs left.
    while (XPending(display)) {
        XEvent stale;
        XNextEvent(display, &stale);
    }
    const auto begin = Clock::now();
    const pid_t pid = start(program.path, home);
    const auto deadline = begin + std::chrono::seconds(30);
    Window shown = 0;
    while (!shown && Clock::now() < deadline) {
        if (!XPending(display)) {
            pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
            poll(&descriptor, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && hasTitle(display, event.xmap.window, program.title))
            shown = event.xmap.window;
    }
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    if (shown)
        requestWindowClose(display, shown);
    const bool ended = reap(pid, 20000);
    if (!shown || !ended)
        std::fprintf(stderr, "%s: %s\n", program.label, shown ? "did not end after closing" : "no window shown");
    return shown ? elapsed : -1.0;
}

// A binary PLY file of n coloured points on a plane in front of the viewer's start pose.
void writePointCloud(const std::string& path, long n)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fprintf(file,
                 "ply\nformat binary_little_endian 1.0\nelement vertex %ld\nproperty float x\n"
                 "property float y\nproperty float z\nproperty uchar red\nproperty uchar green\n"
                 "property uchar blue\nend_header\n",
                 n);
    const long side = static_cast<long>(std::sqrt(static_cast<double>(n))) + 1;
    for (long i = 0; i < n; ++i) {
        const float point[3] = {float(i % side) / side * 2.f - 1.f, float(i / side) / side * 2.f - 1.f, -3.f};
        const unsigned char colour[3] = {200, static_cast<unsigned char>(i % 256), 60};
        std::fwrite(point, sizeof point, 1, file);
        std::fwrite(colour, sizeof colour, 1, file);
    }
    std::fclose(file);
}

// Peak resident memory of a process, in MB (0 when unknown).
double peakMegabytes(pid_t pid)
{
    FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!status)
        return 0.0;
    char line[256];
    double kilobytes = 0.0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lf", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes / 1024.0;
}

// One run of the viewer program loading the file: milliseconds from fork to the log line of its
// render view's first drawn frame, and the process's peak memory then; negative on failure.
double measureFirstFrame(Display* display, const char* path, const std::string& file, const std::string& home,
                         double& peak)
{
    int output[2];
    if (pipe(output) != 0)
        return -1.0;
    const auto begin = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("TEMP", home.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        execl(path, path, "--loadFile", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string text;
    bool drawn = false;
    const auto deadline = begin + std::chrono::seconds(120);
    while (!drawn && Clock::now() < deadline) {
        pollfd descriptor{output[0], POLLIN, 0};
        if (poll(&descriptor, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(output[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        drawn = text.find(" drawn.") != std::string::npos && text.find("First frame of ") != std::string::npos;
    }
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    peak = drawn ? peakMegabytes(pid) : 0.0;
    // Keep the pipe drained while the window is closed.
    Window shown = 0;
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && hasTitle(display, event.xmap.window, "Vyr - Velmora"))
            shown = event.xmap.window;
    }
    if (shown)
        requestWindowClose(display, shown);
    else
        kill(pid, SIGTERM);
    const int flags = fcntl(output[0], F_GETFL);
    fcntl(output[0], F_SETFL, flags | O_NONBLOCK);
    const auto end = Clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < end) {
        char buffer[4096];
        while (read(output[0], buffer, sizeof buffer) > 0) {
        }
        usleep(10000);
    }
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(output[0]);
    if (!drawn)
        std::fprintf(stderr, "viewer with a point cloud: no first frame was drawn\n");
    return drawn ? elapsed : -1.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "No X display: run under xvfb-run.\n");
        return 1;
    }
    // Top-level windows are children of the root window: their maps arrive as substructure events.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    const VyrTest::TempDir temp;
    const std::filesystem::path home = temp.path();
    std::vector<Program> programs = {{"bare Qt main window", BARE_PROGRAM, "Bare Main Window", {}},
                                     {"Scenewright", SCENEWRIGHT_PROGRAM, "Vyr - Velmora", {}}};
    // One unmeasured run of each warms the file-system cache.
    for (Program& program : programs) {
        std::filesystem::create_directories(home / "warm");
        measure(display, program, (home / "warm").string());
    }
    for (int round = 0; round < rounds; ++round)
        for (Program& program : programs) {
            const std::filesystem::path runHome = home / (std::to_string(round) + program.label);
            std::filesystem::create_directories(runHome);
            const double ms = measure(display, program, runHome.string());
            if (ms >= 0)
                program.times.push_back(ms);
        }
    // The viewer's first drawn frame with a point cloud of a million points loaded at start.
    const std::string cloud = (home / "cloud.ply").string();
    std::filesystem::create_directories(home);
    writePointCloud(cloud, 1000000);
    std::vector<double> firstFrame, peaks;
    for (int round = 0; round < std::max(1, rounds / 2); ++round) {
        const std::filesystem::path runHome = home / ("cloud" + std::to_string(round));
        std::filesystem::create_directories(runHome);
        double peak = 0.0;
        const double ms = measureFirstFrame(display, SCENEWRIGHT_PROGRAM, cloud, runHome.string(), peak);
        if (ms >= 0) {
            firstFrame.push_back(ms);
            peaks.push_back(peak);
        }
    }
    XCloseDisplay(display);

    std::printf("Start-up to the first shown main window, %d rounds (milliseconds)\n", rounds);
    std::printf("%-22s %8s %8s %8s\n", "program", "median", "min", "max");
    for (const Program& program : programs) {
        if (program.times.empty()) {
            std::printf("%-22s   no window was shown\n", program.label);
            continue;
        }
        std::printf("%-22s %8.1f %8.1f %8.1f\n", program.label, median(program.times),
                    *std::min_element(program.times.begin(), program.times.end()),
                    *std::max_element(program.times.begin(), program.times.end()));
    }
    if (!programs[0].times.empty() && !programs[1].times.empty())
        std::printf("ratio Scenewright / bare (medians): %.2f (goal: at most 2)\n",
                    median(programs[1].times) / median(programs[0].times));
    if (!firstFrame.empty())
        std::printf("Scenewright to the viewer's first drawn frame with a 1M-point PLY loaded: median %.1f ms, "
                    "min %.1f, max %.1f; peak memory median %.1f MB (%zu runs)\n",
                    median(firstFrame), *std::min_element(firstFrame.begin(), firstFrame.end()),
                    *std::max_element(firstFrame.begin(), firstFrame.end()), median(peaks), firstFrame.size());
    return 0;
}
