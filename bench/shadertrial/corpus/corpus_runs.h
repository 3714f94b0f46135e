#pragma once
// What the corpus programs (mesa_trial.cpp, library_trial.cpp, frame_time.cpp) share: the
// corpus's program records, the mesh they draw some programs on, and the parent's side of a run, which tries each program in a child process of its own
// (the program itself again), some at once, and gathers what each reports.
//
// A child reads its record on its standard input, tells the phase it enters on ReportFd ("B\t"
// and the phase's name, a line each) and ends with its result line there ("R\t" and the line).

#include "../../support/Timing.h"

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace CorpusRuns {

// The child's descriptor for its phases and its result.
constexpr int ReportFd = 3;

struct Stage
{
    std::string kind; // vertex | fragment | geometry
    std::string text;
};

struct Program
{
    std::string name;
    std::vector<Stage> stages;
};

// False, with `error` set, for a line that is no program record.
inline bool parseProgram(const std::string& line, Program& p, std::string& error)
{
    const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    p.name = record.value("name").toString().toStdString();
    if (p.name.empty() || !record.value("stages").isArray()) {
        error = "not a program record";
        return false;
    }
    for (const QJsonValue& stage : record.value("stages").toArray()) {
        const QJsonObject s = stage.toObject();
        p.stages.push_back({s.value("stage").toString().toStdString(), s.value("text").toString().toStdString()});
        const std::string& kind = p.stages.back().kind;
        if (kind != "vertex" && kind != "fragment" && kind != "geometry") {
            error = "unknown stage '" + kind + "'";
            return false;
        }
    }
    return true;
}

inline bool sayAll(int fd, const std::string& line)
{
    const char* p = line.data();
    size_t n = line.size();
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Everything until the end, of a descriptor that blocks.
inline std::string readAllFrom(int fd)
{
    std::string all;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return all;
        all.append(buf, size_t(n));
    }
}

inline double cpuSecondsOf(const rusage& ru)
{
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

inline std::string signalName(int sig)
{
    const char* s = strsignal(sig);
    return std::string("signal ") + std::to_string(sig) + " (" + (s ? s : "?") + ")";
}

// The value of the option at argv[i], stepping past it; a missing one ends the program.
inline const char* optionValue(int argc, char** argv, int& i)
{
    if (i + 1 >= argc) {
        fprintf(stderr, "%s needs a value\n", argv[i]);
        exit(2);
    }
    return argv[++i];
}

// The options every corpus run has: how many children at once, which programs of the corpus (a
// name, every so many), and each child's processor seconds (above its set-up) and clock seconds
// per program.
struct RunOptions
{
    int jobs = 3;
    std::string only;
    int every = 1;
    long cpuLimit = 120;
    long wallLimit = 600;
};

// Takes argv[i] (and its value, stepping past it) when it is one of RunOptions'; false otherwise.
inline bool readRunOption(int argc, char** argv, int& i, RunOptions& run)
{
    const std::string a = argv[i];
    if (a == "--jobs")
        run.jobs = std::max(1, atoi(optionValue(argc, argv, i)));
    else if (a == "--only")
        run.only = optionValue(argc, argv, i);
    else if (a == "--every")
        run.every = std::max(1, atoi(optionValue(argc, argv, i)));
    else if (a == "--cpu-limit")
        run.cpuLimit = std::max(1L, atol(optionValue(argc, argv, i)));
    else if (a == "--wall-limit")
        run.wallLimit = std::max(1L, atol(optionValue(argc, argv, i)));
    else
        return false;
    return true;
}

// The processor time of the whole process, all threads, those that ended too. Not the process
// clock: with RLIMIT_CPU set, the kernel serves that from the group's timer, which takes in the
// running thread's time at scheduler ticks only (a compile of a millisecond would read 0 or a
// tick). getrusage adds up every thread's exact run time, the calling one's up to now.
inline double processCpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return cpuSecondsOf(ru);
}

// Whether a child tells the phases it enters to the parent: not while it sets itself up.
inline bool telling = false;

inline void phase(const char* name)
{
    if (telling)
        if (!sayAll(ReportFd, std::string("B\t") + name + "\n"))
            _exit(4);
}

// Where this program runs from (its children are the program again); empty, having said why,
// where that cannot be read.
inline std::string selfPath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        perror("readlink /proc/self/exe");
        return std::string();
    }
    return std::string(self, size_t(n));
}

// The first line of a driver's log, without tabs, at most 300 characters.
inline std::string oneLine(const char* s, size_t n)
{
    std::string out;
    size_t i = 0;
    while (i < n && (s[i] == '\n' || s[i] == ' ' || s[i] == '\r'))
        ++i;
    for (; i < n && s[i] != '\n' && out.size() < 300; ++i)
        out += (s[i] == '\t' || s[i] == '\r') ? ' ' : s[i];
    return out;
}

// A model's mesh over the view: GridSide x GridSide corners, row after row from (-1, -1) to
// (1, 1), at gridCoordinate(column), gridCoordinate(row).
constexpr int GridSide = 32;

inline float gridCoordinate(int i)
{
    return -1.f + 2.f * float(i) / float(GridSide - 1);
}

// The grid's corners as primitives of `mode`: triangles two a cell (any mode but the ones below);
// points each corner; lines along the rows; the adjacency primitives with neighbouring corners.
inline std::vector<GLuint> gridIndices(GLenum mode)
{
    const auto corner = [](int row, int column) { return GLuint(row * GridSide + column); };
    std::vector<GLuint> index;
    for (int row = 0; row < GridSide; ++row)
        for (int column = 0; column < GridSide; ++column) {
            const GLuint a = corner(row, column);
            if (mode == GL_POINTS) {
                index.push_back(a);
                continue;
            }
            if (column + 1 >= GridSide)
                continue;
            const GLuint b = corner(row, column + 1);
            if (mode == GL_LINES) {
                index.insert(index.end(), {a, b});
                continue;
            }
            if (mode == GL_LINES_ADJACENCY) {
                if (column >= 1 && column + 2 < GridSide)
                    index.insert(index.end(), {corner(row, column - 1), a, b, corner(row, column + 2)});
                continue;
            }
            if (row + 1 >= GridSide)
                continue;
            const GLuint c = corner(row + 1, column), d = corner(row + 1, column + 1);
            if (mode == GL_TRIANGLES_ADJACENCY)
                index.insert(index.end(), {a, d, b, d, c, d, b, c, d, c, a, c});
            else
                index.insert(index.end(), {a, b, c, b, d, c});
        }
    return index;
}

// A uniform type that is a sampler (a draw gives each a texture unit).
inline bool isSampler(GLenum type)
{
    static const GLenum samplers[] = {GL_SAMPLER_1D,
                                      GL_SAMPLER_2D,
                                      GL_SAMPLER_3D,
                                      GL_SAMPLER_CUBE,
                                      GL_SAMPLER_1D_SHADOW,
                                      GL_SAMPLER_2D_SHADOW,
                                      GL_SAMPLER_1D_ARRAY,
                                      GL_SAMPLER_2D_ARRAY,
                                      GL_SAMPLER_1D_ARRAY_SHADOW,
                                      GL_SAMPLER_2D_ARRAY_SHADOW,
                                      GL_SAMPLER_2D_MULTISAMPLE,
                                      GL_SAMPLER_2D_MULTISAMPLE_ARRAY,
                                      GL_SAMPLER_CUBE_SHADOW,
                                      GL_SAMPLER_BUFFER,
                                      GL_SAMPLER_2D_RECT,
                                      GL_SAMPLER_2D_RECT_SHADOW,
                                      GL_SAMPLER_CUBE_MAP_ARRAY,
                                      GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW,
                                      GL_INT_SAMPLER_1D,
                                      GL_INT_SAMPLER_2D,
                                      GL_INT_SAMPLER_3D,
                                      GL_INT_SAMPLER_CUBE,
                                      GL_INT_SAMPLER_1D_ARRAY,
                                      GL_INT_SAMPLER_2D_ARRAY,
                                      GL_INT_SAMPLER_2D_MULTISAMPLE,
                                      GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY,
                                      GL_INT_SAMPLER_BUFFER,
                                      GL_INT_SAMPLER_2D_RECT,
                                      GL_INT_SAMPLER_CUBE_MAP_ARRAY,
                                      GL_UNSIGNED_INT_SAMPLER_1D,
                                      GL_UNSIGNED_INT_SAMPLER_2D,
                                      GL_UNSIGNED_INT_SAMPLER_3D,
                                      GL_UNSIGNED_INT_SAMPLER_CUBE,
                                      GL_UNSIGNED_INT_SAMPLER_1D_ARRAY,
                                      GL_UNSIGNED_INT_SAMPLER_2D_ARRAY,
                                      GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE,
                                      GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY,
                                      GL_UNSIGNED_INT_SAMPLER_BUFFER,
                                      GL_UNSIGNED_INT_SAMPLER_2D_RECT,
                                      GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY};
    return std::find(std::begin(samplers), std::end(samplers), type) != std::end(samplers);
}

// The programs of a corpus file (JSON lines) a run tries: their records, names and stages ("vert+frag").
struct Corpus
{
    std::vector<std::string> lines, names, stageNames;
};

// The programs whose names hold `only` (all where it is empty), every `every`th of them. False,
// having said why, for a file that cannot be read or holds a line that is no program record.
inline bool readCorpus(const char* path, const std::string& only, int every, Corpus& corpus)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "cannot open %s\n", path);
        return false;
    }
    std::string line;
    size_t lineNo = 0, seen = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty())
            continue;
        Program p;
        std::string error;
        if (!parseProgram(line, p, error)) {
            fprintf(stderr, "%s:%zu: %s\n", path, lineNo, error.c_str());
            return false;
        }
        if (!only.empty() && p.name.find(only) == std::string::npos)
            continue;
        if (seen++ % size_t(every < 1 ? 1 : every) != 0)
            continue;
        std::string kinds;
        for (const Stage& s : p.stages)
            kinds += (kinds.empty() ? "" : "+") + s.kind.substr(0, 4);
        corpus.lines.push_back(std::move(line));
        corpus.names.push_back(p.name);
        corpus.stageNames.push_back(kinds);
    }
    return true;
}

// A child at work, as the parent sees it.
struct Running
{
    size_t index;
    pid_t pid;
    int fd;
    std::string pending;
    std::string phase = "start";
    std::string report; // the child's R line, less its tag
    std::chrono::steady_clock::time_point started;
    bool killedForWall = false;
};

// Turns a child that is gone (its exit status and what it used) into its result line.
using ResultOf = std::function<std::string(const Running&, int status, const rusage&)>;

// Tries each program of `corpus` in a child, `jobs` at once: `childArgs` (the program itself
// first) fed the program's record. A child still running `wallLimit` seconds after its start is
// killed. results[i] is resultOf's line for program i; a child that reports nothing has it said
// on standard error too, and progress is said every 30 s. A child that ends with status 3 in its
// "start" phase could not set up what it measures with (no program is to blame): after three in
// a row the run stops, saying `cannotStart`, and returns false.
inline bool runChildren(const std::vector<std::string>& childArgs, const Corpus& corpus, int jobs, long wallLimit,
                        const ResultOf& resultOf, const char* cannotStart, std::vector<std::string>& results)
{
    std::vector<char*> argv;
    for (const std::string& a : childArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    signal(SIGPIPE, SIG_IGN);
    results.assign(corpus.lines.size(), std::string());

    size_t next = 0, done = 0, startFailures = 0;
    std::vector<Running> running;
    auto lastReport = std::chrono::steady_clock::now();
    auto start = [&](size_t index) {
        int in[2], report[2];
        if (pipe(in) != 0 || pipe(report) != 0) {
            perror("pipe");
            exit(1);
        }
        fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            perror("fork");
            exit(1);
        }
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(report[1], ReportFd);
            for (int fd : {in[0], in[1], report[0], report[1]})
                if (fd > ReportFd)
                    close(fd);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(report[1]);
        // The child reads its program before anything else.
        sayAll(in[1], corpus.lines[index]);
        close(in[1]);
        Running r;
        r.index = index;
        r.pid = pid;
        r.fd = report[0];
        r.started = std::chrono::steady_clock::now();
        running.push_back(std::move(r));
    };

    const size_t total = corpus.lines.size();
    while (next < total || !running.empty()) {
        while (int(running.size()) < jobs && next < total)
            start(next++);
        std::vector<pollfd> fds;
        for (const Running& r : running)
            fds.push_back(pollfd{r.fd, POLLIN, 0});
        poll(fds.data(), fds.size(), 1000);
        for (size_t k = 0; k < running.size(); ++k) {
            Running& r = running[k];
            if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[4096];
                const ssize_t n = read(r.fd, buf, sizeof buf);
                if (n > 0) {
                    r.pending.append(buf, size_t(n));
                    size_t nl;
                    while ((nl = r.pending.find('\n')) != std::string::npos) {
                        const std::string l = r.pending.substr(0, nl + 1);
                        r.pending.erase(0, nl + 1);
                        if (l.compare(0, 2, "B\t") == 0)
                            r.phase = l.substr(2, l.size() - 3);
                        else if (l.compare(0, 2, "R\t") == 0)
                            r.report = l.substr(2);
                    }
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                int status = 0;
                rusage ru{};
                wait4(r.pid, &status, 0, &ru);
                close(r.fd);
                if (r.phase == "start" && WIFEXITED(status) && WEXITSTATUS(status) == 3) {
                    if (++startFailures >= 3) {
                        fprintf(stderr, "%s; stopping\n", cannotStart);
                        return false;
                    }
                } else {
                    startFailures = 0;
                }
                results[r.index] = resultOf(r, status, ru);
                if (r.report.empty())
                    fprintf(stderr, "%s: %s", corpus.names[r.index].c_str(), results[r.index].c_str());
                ++done;
                running.erase(running.begin() + long(k));
                fds.erase(fds.begin() + long(k));
                --k;
                continue;
            }
            if (!r.killedForWall && Bench::msSince(r.started) > double(wallLimit) * 1e3) {
                r.killedForWall = true;
                kill(r.pid, SIGKILL);
            }
        }
        if (Bench::msSince(lastReport) >= 30e3) {
            lastReport = std::chrono::steady_clock::now();
            fprintf(stderr, "%zu / %zu programs\n", done, total);
        }
    }
    return true;
}

// Writes the table of the children's results to `path`: `header` (its columns, tab-separated,
// ending in a line end), then a line for each program, its name (and its stages' names, with
// `stages`) before its result. 0, or 1 where the file could not be written.
inline int writeResults(const char* path, const char* header, const Corpus& corpus,
                        const std::vector<std::string>& results, bool stages)
{
    std::ofstream out(path, std::ios::binary);
    out << header;
    for (size_t i = 0; i < results.size(); ++i)
        out << corpus.names[i] << '\t' << (stages ? corpus.stageNames[i] + '\t' : std::string()) << results[i];
    fprintf(stderr, "wrote %s\n", path);
    return out ? 0 : 1;
}

} // namespace CorpusRuns
