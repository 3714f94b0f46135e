// Compiles every program of a shader corpus with Mesa and records, per stage,
// whether it compiled, how much stack the compiler touched and how much
// processor time it took; programs with several stages are linked too.
//
// Each stage is compiled on a stack of its own (a 4 GiB MAP_NORESERVE mapping
// with a guard page, entered with makecontext/swapcontext); the stack touched is
// counted with mincore from the lowest resident page up, and the mapping is
// emptied again (MADV_DONTNEED) before the next stage.  Programs run in batches
// in child processes with RLIMIT_AS and a per-program RLIMIT_CPU, so a driver
// crash, hang or memory blow-up is recorded and the run goes on with the next
// program in a fresh child.
//
// Corpus: JSON lines {"name":..., "stages":[{"stage":"vertex|fragment|geometry","text":...}], ...}
// Results (TSV, with a header line), one line per program and stage, and one
// line with stage "link" for programs of several stages:
//   name  stage  compiled  link  stack_kib  cpu_s  log
// compiled: 1, 0, crash, timeout, notrun (an earlier stage of the program crashed)
// link:     1, 0, crash, timeout, or - (one stage, or a stage did not compile)
//
// Built as bench/ShaderCorpusCompile.
// usage: ShaderCorpusCompile [--jobs 3] [--batch 50] [--only SUBSTRING] [--cpu-limit 60]
//                            [--wall-limit 600] [--as-gib 8] [--stack-gib 4]
//                            corpus.jsonl results.tsv
#define GL_GLEXT_PROTOTYPES 1
#include "../../support/DriverContext.h"
#include "../../support/JobStack.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <fcntl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ------------------------------------------------------------------ corpus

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

bool readCorpus(const char* path, const std::string& only, std::vector<Program>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "cannot open %s\n", path);
        return false;
    }
    std::string line;
    size_t lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty())
            continue;
        const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        Program p;
        p.name = record.value("name").toString().toStdString();
        if (p.name.empty() || !record.value("stages").isArray()) {
            fprintf(stderr, "%s:%zu: not a program record\n", path, lineNo);
            return false;
        }
        for (const QJsonValue& stage : record.value("stages").toArray()) {
            const QJsonObject s = stage.toObject();
            p.stages.push_back({s.value("stage").toString().toStdString(), s.value("text").toString().toStdString()});
        }
        for (auto& st : p.stages) {
            if (st.kind != "vertex" && st.kind != "fragment" && st.kind != "geometry") {
                fprintf(stderr, "%s:%zu: unknown stage '%s'\n", path, lineNo, st.kind.c_str());
                return false;
            }
        }
        if (only.empty() || p.name.find(only) != std::string::npos)
            out.push_back(std::move(p));
    }
    return true;
}

// ------------------------------------------------------------------ options

struct Options
{
    int jobs = 3;
    size_t batch = 50;
    std::string only;
    long cpuLimit = 60;   // processor seconds per program
    long wallLimit = 600; // seconds without a word from a child
    size_t asGiB = 8;
    size_t stackGiB = 4;
};
Options opt;

// ------------------------------------------------------------------ child: compile on an own stack

Bench::JobStack jobStack;

enum class Job
{
    Compile,
    Link
};
struct JobState
{
    Job job;
    GLenum type = 0;
    const std::string* text = nullptr;
    std::vector<GLuint> shaders;
    GLuint result = 0; // shader or program
    int ok = 0;
    std::string log;
} js;

std::string firstLine(const char* s, size_t n)
{
    std::string out;
    size_t i = 0;
    while (i < n && (s[i] == '\n' || s[i] == ' ' || s[i] == '\r'))
        ++i;
    for (; i < n && s[i] != '\n' && out.size() < 300; ++i)
        out += (s[i] == '\t' || s[i] == '\r') ? ' ' : s[i];
    return out;
}

// Whether a shader compiled or a program linked (`status`, asked with the object's getiv call);
// when not, the first line of its log goes to the job's log.
template <class GetIv, class GetLog>
int succeeded(GLuint object, GLenum status, GetIv getiv, GetLog getLog)
{
    GLint ok = 0;
    getiv(object, status, &ok);
    if (!ok) {
        static char buf[4096];
        GLsizei n = 0;
        getLog(object, sizeof buf, &n, buf);
        js.log = firstLine(buf, size_t(n));
    }
    return ok;
}

void jobMain()
{
    if (js.job == Job::Compile) {
        GLuint sh = glCreateShader(js.type);
        const char* t = js.text->data();
        GLint len = GLint(js.text->size());
        glShaderSource(sh, 1, &t, &len);
        glCompileShader(sh);
        js.ok = succeeded(sh, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog);
        js.result = sh;
    } else {
        GLuint p = glCreateProgram();
        for (GLuint s : js.shaders)
            glAttachShader(p, s);
        glLinkProgram(p);
        js.ok = succeeded(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog);
        js.result = p;
    }
}

// The compile runs on the calling thread; the process clock would add the
// llvmpipe threads' time in tick-sized steps and blur sub-millisecond compiles.
double processCpu()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Runs the job on the own stack; returns the stack it touched in bytes.
size_t runOnOwnStack(double& cpu)
{
    js.log.clear();
    js.ok = 0;
    double t0 = processCpu();
    jobStack.run(jobMain);
    cpu = processCpu() - t0;
    const size_t used = jobStack.touched();
    jobStack.drop();
    return used;
}

void say(int fd, const std::string& line)
{
    const char* p = line.data();
    size_t n = line.size();
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            _exit(4);
        }
        p += w;
        n -= size_t(w);
    }
}

GLenum glStage(const std::string& k)
{
    return k == "vertex" ? GL_VERTEX_SHADER : k == "geometry" ? GL_GEOMETRY_SHADER : GL_FRAGMENT_SHADER;
}

void setCpuLimit()
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    double used =
        double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    rlimit rl;
    getrlimit(RLIMIT_CPU, &rl);
    rl.rlim_cur = rlim_t(std::ceil(used)) + rlim_t(opt.cpuLimit);
    setrlimit(RLIMIT_CPU, &rl);
}

// Protocol to the parent, one line each:
//   B <prog> <stage>                      about to compile (stage -1: link)
//   R <prog> <stage> <ok> <bytes> <cpu> <log>
[[noreturn]] void child(const std::vector<Program>& progs, size_t begin, size_t end, int fd)
{
    rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    rlimit as{rlim_t(opt.asGiB) << 30, rlim_t(opt.asGiB) << 30};
    setrlimit(RLIMIT_AS, &as);

    if (!Bench::makeDriverContext()) {
        fprintf(stderr, "mesa_compile: no OpenGL 4.5 compatibility context on EGL\n");
        _exit(3);
    }

    if (!jobStack.map(opt.stackGiB << 30)) {
        fprintf(stderr, "mesa_compile: cannot map the stack: %s\n", strerror(errno));
        _exit(3);
    }
    if (begin == 0) {
        fprintf(stderr, "driver: %s | %s | GLSL %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    }

    // The compiler builds its built-in function tables on first use; do that
    // before measuring so the first program is not charged for it.
    {
        static const std::string warm[3] = {
            "#version 150\nin vec4 p;\nvoid main(){gl_Position=p;}\n",
            "#version 150\nout vec4 c;\nvoid main(){c=vec4(1.0);}\n",
            "#version 150\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices=3) out;\n"
            "void main(){for(int i=0;i<3;++i){gl_Position=gl_in[i].gl_Position;EmitVertex();}}\n"};
        const GLenum types[3] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER};
        js.shaders.clear();
        double cpu;
        for (int i = 0; i < 3; ++i) {
            js.job = Job::Compile;
            js.type = types[i];
            js.text = &warm[i];
            runOnOwnStack(cpu);
            js.shaders.push_back(js.result);
        }
        js.job = Job::Link;
        runOnOwnStack(cpu);
        glDeleteProgram(js.result);
        for (GLuint s : js.shaders)
            glDeleteShader(s);
    }

    char buf[128];
    for (size_t pi = begin; pi < end; ++pi) {
        const Program& p = progs[pi];
        setCpuLimit();
        js.shaders.clear();
        bool all = true;
        for (size_t si = 0; si < p.stages.size(); ++si) {
            snprintf(buf, sizeof buf, "B\t%zu\t%zu\n", pi, si);
            say(fd, buf);
            js.job = Job::Compile;
            js.type = glStage(p.stages[si].kind);
            js.text = &p.stages[si].text;
            double cpu = 0;
            size_t used = runOnOwnStack(cpu);
            js.shaders.push_back(js.result);
            all = all && js.ok;
            snprintf(buf, sizeof buf, "R\t%zu\t%zu\t%d\t%zu\t%.4f\t", pi, si, js.ok, used, cpu);
            say(fd, buf + js.log + "\n");
        }
        if (p.stages.size() > 1 && all) {
            snprintf(buf, sizeof buf, "B\t%zu\t-1\n", pi);
            say(fd, buf);
            js.job = Job::Link;
            double cpu = 0;
            size_t used = runOnOwnStack(cpu);
            glDeleteProgram(js.result);
            snprintf(buf, sizeof buf, "R\t%zu\t-1\t%d\t%zu\t%.4f\t", pi, js.ok, used, cpu);
            say(fd, buf + js.log + "\n");
        }
        for (GLuint s : js.shaders)
            glDeleteShader(s);
    }
    // The child's context ends with it.
    _exit(0);
}

// ------------------------------------------------------------------ parent

struct Outcome
{
    bool done = false;
    std::string compiled; // 1, 0, crash, timeout, notrun
    size_t stackBytes = 0;
    double cpu = 0;
    std::string log;
};

struct ProgResult
{
    std::vector<Outcome> stages;
    Outcome link; // done == false: not attempted
};

struct Running
{
    pid_t pid;
    int fd;
    size_t next; // first program not yet finished
    size_t end;
    long curProg = -1, curStage = -2; // in progress (after B, before R)
    std::string pending;
    time_t lastWord;
    bool killedForWall = false;
    long peakRssMiB = 0;
};

std::string signalName(int sig)
{
    const char* s = strsignal(sig);
    return std::string("signal ") + std::to_string(sig) + " (" + (s ? s : "?") + ")";
}

void handleLine(const std::string& line, Running& r, std::vector<ProgResult>& res)
{
    std::vector<std::string> f;
    size_t a = 0;
    for (int k = 0; k < 6; ++k) {
        size_t b = line.find('\t', a);
        if (b == std::string::npos) {
            f.push_back(line.substr(a));
            a = line.size() + 1;
            break;
        }
        f.push_back(line.substr(a, b - a));
        a = b + 1;
    }
    if (a <= line.size())
        f.push_back(line.substr(a));
    if (f.size() < 3)
        return;
    long pi = std::stol(f[1]), si = std::stol(f[2]);
    if (f[0] == "B") {
        r.curProg = pi;
        r.curStage = si;
        return;
    }
    if (f[0] != "R" || f.size() < 7)
        return;
    Outcome& o = si < 0 ? res[size_t(pi)].link : res[size_t(pi)].stages[size_t(si)];
    o.done = true;
    o.compiled = f[3] == "1" ? "1" : "0";
    o.stackBytes = std::stoul(f[4]);
    o.cpu = std::stod(f[5]);
    o.log = f[6];
    r.curProg = -1;
    r.curStage = -2;
    // a program is finished once its last stage (or its link) is in
    const size_t nst = res[size_t(pi)].stages.size();
    bool willLink = nst > 1;
    for (auto& s : res[size_t(pi)].stages)
        willLink = willLink && s.done && s.compiled == "1";
    if (si < 0 || (size_t(si) + 1 == nst && !willLink))
        r.next = size_t(pi) + 1;
}

// The child died: charge the program in progress with it; the batch goes on in a new child.
void childDied(Running& r, int status, const std::vector<Program>& progs, std::vector<ProgResult>& res)
{
    std::string what, log;
    if (r.killedForWall) {
        what = "timeout";
        log = "no progress for " + std::to_string(opt.wallLimit) + " s (wall clock)";
    } else if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        what = sig == SIGXCPU ? "timeout" : "crash";
        log = signalName(sig);
        if (sig == SIGXCPU)
            log += ": over " + std::to_string(opt.cpuLimit) + " s of processor time";
        // a driver that runs out of address space mostly dies of a null pointer:
        // the child's peak memory tells that case apart
        log += "; child peak RSS " + std::to_string(r.peakRssMiB) + " MiB";
    } else {
        what = "crash";
        log = "exit status " + std::to_string(WEXITSTATUS(status));
    }
    if (r.curProg < 0) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.next >= r.end)
            return;
        // died between programs (or at start-up): nothing to charge
        if (r.next < r.end && !(WIFEXITED(status) && WEXITSTATUS(status) == 3)) {
            fprintf(stderr, "child for programs %zu.. died outside a compile: %s\n", r.next, log.c_str());
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
            fprintf(stderr, "mesa_compile: the driver could not be set up; stopping\n");
            exit(1);
        }
        return;
    }
    size_t pi = size_t(r.curProg);
    ProgResult& pr = res[pi];
    if (r.curStage < 0) {
        pr.link = Outcome{true, what, 0, 0, log};
    } else {
        size_t si = size_t(r.curStage);
        pr.stages[si] = Outcome{true, what, 0, 0, log};
        for (size_t k = si + 1; k < pr.stages.size(); ++k)
            pr.stages[k] = Outcome{true, "notrun", 0, 0, "an earlier stage " + what};
    }
    fprintf(stderr, "%s: %s %s\n", progs[pi].name.c_str(), what.c_str(), log.c_str());
    r.next = pi + 1;
}

std::string fmtStack(const Outcome& o)
{
    return o.compiled == "1" || o.compiled == "0" ? std::to_string((o.stackBytes + 1023) / 1024) : "-";
}
std::string fmtCpu(const Outcome& o)
{
    if (!(o.compiled == "1" || o.compiled == "0"))
        return "-";
    char b[32];
    snprintf(b, sizeof b, "%.4f", o.cpu);
    return b;
}

int run(const char* corpusPath, const char* outPath)
{
    std::vector<Program> progs;
    if (!readCorpus(corpusPath, opt.only, progs))
        return 1;
    fprintf(stderr, "%zu programs\n", progs.size());
    std::vector<ProgResult> res(progs.size());
    for (size_t i = 0; i < progs.size(); ++i)
        res[i].stages.resize(progs[i].stages.size());

    // The on-disk shader cache would make a second run measure cache hits.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    signal(SIGPIPE, SIG_IGN);

    std::vector<std::pair<size_t, size_t>> queue; // batches still to run
    for (size_t b = 0; b < progs.size(); b += opt.batch)
        queue.emplace_back(b, std::min(progs.size(), b + opt.batch));
    size_t qi = 0;
    std::vector<Running> running;
    size_t finishedProgs = 0;
    int failedStarts = 0;
    time_t lastReport = time(nullptr);

    auto start = [&](size_t begin, size_t end) {
        int p[2];
        if (pipe(p) != 0) {
            perror("pipe");
            exit(1);
        }
        fflush(nullptr);
        pid_t pid = fork();
        if (pid < 0) {
            perror("fork");
            exit(1);
        }
        if (pid == 0) {
            close(p[0]);
            child(progs, begin, end, p[1]);
        }
        close(p[1]);
        running.push_back(Running{pid, p[0], begin, end, -1, -2, {}, time(nullptr), false, 0});
    };

    while (qi < queue.size() || !running.empty()) {
        while (int(running.size()) < opt.jobs && qi < queue.size()) {
            start(queue[qi].first, queue[qi].second);
            ++qi;
        }
        std::vector<pollfd> fds;
        for (auto& r : running)
            fds.push_back(pollfd{r.fd, POLLIN, 0});
        poll(fds.data(), fds.size(), 1000);
        for (size_t k = 0; k < running.size(); ++k) {
            Running& r = running[k];
            if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[65536];
                ssize_t n = read(r.fd, buf, sizeof buf);
                if (n > 0) {
                    r.pending.append(buf, size_t(n));
                    r.lastWord = time(nullptr);
                    size_t nl;
                    while ((nl = r.pending.find('\n')) != std::string::npos) {
                        size_t before = r.next;
                        handleLine(r.pending.substr(0, nl), r, res);
                        finishedProgs += r.next - before;
                        r.pending.erase(0, nl + 1);
                    }
                    continue;
                }
                // end of file: the child is gone
                int status = 0;
                rusage ru{};
                wait4(r.pid, &status, 0, &ru);
                r.peakRssMiB = long(ru.ru_maxrss / 1024);
                close(r.fd);
                size_t before = r.next;
                childDied(r, status, progs, res);
                finishedProgs += r.next - before;
                size_t next = r.next, end = r.end;
                // a child that dies before finishing anything, again and again,
                // means the driver itself cannot be used
                failedStarts = next == before && r.curProg < 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                                   ? failedStarts + 1
                                   : 0;
                if (failedStarts >= 3) {
                    fprintf(stderr, "mesa_compile: children die before compiling anything; stopping\n");
                    return 1;
                }
                running.erase(running.begin() + long(k));
                --k;
                fds.erase(fds.begin() + long(k + 1));
                if (next < end)
                    queue.insert(queue.begin() + long(qi), {next, end});
                continue;
            }
            if (!r.killedForWall && time(nullptr) - r.lastWord > opt.wallLimit) {
                r.killedForWall = true;
                kill(r.pid, SIGKILL);
            }
        }
        if (time(nullptr) - lastReport >= 30) {
            lastReport = time(nullptr);
            fprintf(stderr, "%zu / %zu programs\n", finishedProgs, progs.size());
        }
    }

    std::ofstream out(outPath, std::ios::binary);
    out << "name\tstage\tcompiled\tlink\tstack_kib\tcpu_s\tlog\n";
    for (size_t i = 0; i < progs.size(); ++i) {
        const ProgResult& pr = res[i];
        std::string link = pr.link.done ? pr.link.compiled : "-";
        for (size_t s = 0; s < pr.stages.size(); ++s) {
            const Outcome& o = pr.stages[s];
            std::string compiled = o.done ? o.compiled : "notrun";
            out << progs[i].name << '\t' << progs[i].stages[s].kind << '\t' << compiled << '\t' << link << '\t'
                << fmtStack(o) << '\t' << fmtCpu(o) << '\t' << o.log << '\n';
        }
        if (pr.link.done) {
            out << progs[i].name << "\tlink\t" << pr.link.compiled << '\t' << link << '\t' << fmtStack(pr.link) << '\t'
                << fmtCpu(pr.link) << '\t' << pr.link.log << '\n';
        }
    }
    fprintf(stderr, "wrote %s\n", outPath);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> pos;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto val = [&]() -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "%s needs a value\n", a.c_str());
                exit(2);
            }
            return argv[++i];
        };
        if (a == "--jobs")
            opt.jobs = std::max(1, atoi(val()));
        else if (a == "--batch")
            opt.batch = size_t(std::max(1, atoi(val())));
        else if (a == "--only")
            opt.only = val();
        else if (a == "--cpu-limit")
            opt.cpuLimit = std::max(1L, atol(val()));
        else if (a == "--wall-limit")
            opt.wallLimit = std::max(1L, atol(val()));
        else if (a == "--as-gib")
            opt.asGiB = size_t(std::max(1L, atol(val())));
        else if (a == "--stack-gib")
            opt.stackGiB = size_t(std::max(1L, atol(val())));
        else if (a.size() > 1 && a[0] == '-') {
            fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        } else
            pos.push_back(argv[i]);
    }
    if (pos.size() != 2) {
        fprintf(stderr,
                "usage: %s [--jobs N] [--batch N] [--only SUBSTRING] [--cpu-limit S] [--wall-limit S] "
                "[--as-gib N] [--stack-gib N] corpus.jsonl results.tsv\n",
                argv[0]);
        return 2;
    }
    return run(pos[0], pos[1]);
}
