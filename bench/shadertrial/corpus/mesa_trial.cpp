// Tries every program of a shader corpus with Mesa as the viewer would use it: compiles its
// stages, links it and draws with it once, and records what that took.
//
// Each program is tried in a process of its own, started afresh (this program again, with
// --child): the memory a program takes is then what it adds to a process that has the driver set
// up, and never memory an earlier program left in the allocator's free lists. The child sets up
// an OpenGL context on EGL, a framebuffer of 4x4 pixels and a vertex array of a triangle at
// attribute 0, and tries a small program once (the compiler's built-in functions and LLVM are set
// up then, as a helper that has started has done before it tries a program; --cold leaves that
// out, and the program bears it).
// Then, from a baseline:
// - processor time: the whole process's, all threads (llvmpipe rasterizes on threads of its own),
//   from before the first compile to after glFinish of the draw, so the code the driver generates
//   when it first draws is inside;
// - memory: the peak resident memory above the baseline. The kernel's peak (VmHWM) is set back to
//   the resident size at the baseline (/proc/self/clear_refs, 5) and read after the draw; it
//   keeps every page the process held at once, however short, which no sampling does. It counts
//   the compiler's stack too (the pages it touched);
// - stack: each compile, the link and the draw run on a stack of their own (a MAP_NORESERVE
//   mapping with a guard page), and the deepest any of them went is counted with mincore.
// The draw: the program's sampler uniforms each get a texture unit per sampler type (samplers of
// two types on one unit would make the draw an error, and then no code would be generated), and
// one primitive is drawn: a triangle, or for a program with a geometry stage the primitive its
// GL_GEOMETRY_INPUT_TYPE asks for. Programs of one stage are linked and drawn too (the
// compatibility profile gives the missing stage).
//
// A child that exceeds its processor time (RLIMIT_CPU above what its set-up used), crashes or
// does not finish within the wall-clock limit is recorded so and the run goes on. The on-disk
// shader cache is off (MESA_SHADER_CACHE_DISABLE), or a second run would measure cache hits.
//
// Corpus: JSON lines {"name":..., "stages":[{"stage":"vertex|fragment|geometry","text":...}], ...}
// Results (TSV with a header line), one line per program:
//   name stages outcome phase cpu_ms compile_ms link_ms draw_ms draw_main_ms wall_ms growth_kib
//   stack_compile_kib stack_link_kib stack_draw_kib base_kib setup_kib setup_cpu_ms log
// outcome: ok; compile, link (the driver refused the program; phase says where); drawerror (the
//   draw raised a GL error; the figures are still those of the attempt); crash, timeout (in phase).
// draw_main_ms: of draw_ms, the drawing thread's (llvmpipe generates the code there; the rest is
// its rasterizer threads'). base_kib: resident memory at the baseline; setup_kib and setup_cpu_ms:
// what the context and the warming program took before it.
//
// Built as bench/ShaderCorpusTrial.
// usage: ShaderCorpusTrial [--jobs 3] [--only SUBSTRING] [--every N] [--cpu-limit 120] [--wall-limit 600]
//                          [--as-gib 12] [--stack-gib 4] [--cold] corpus.jsonl results.tsv
#define GL_GLEXT_PROTOTYPES 1
#include "corpus_runs.h"

#include "../../support/DriverContext.h"
#include "../../support/JobStack.h"
#include "../../support/ProcessMemory.h"
#include "../../support/Timing.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct Options : CorpusRuns::RunOptions
{
    size_t asGiB = 12; // the stack mapping is inside this
    size_t stackGiB = 4;
    bool cold = false; // no warming program before the measured one
};
Options opt;

using namespace CorpusRuns;

// ------------------------------------------------------------------ child

Bench::JobStack jobStack;

// What the job on the own stack works on (swapcontext passes no arguments).
struct Trial
{
    const Program* program = nullptr;
    std::vector<GLuint> shaders;
    GLuint linked = 0;
    bool ok = false;
    std::string log;
    GLenum drawError = GL_NO_ERROR;
    size_t stageIndex = 0;
} trial;

GLenum glStage(const std::string& kind)
{
    return kind == "vertex" ? GL_VERTEX_SHADER : kind == "geometry" ? GL_GEOMETRY_SHADER : GL_FRAGMENT_SHADER;
}

void compileJob()
{
    const Stage& stage = trial.program->stages[trial.stageIndex];
    const GLuint shader = glCreateShader(glStage(stage.kind));
    const char* text = stage.text.data();
    const GLint length = GLint(stage.text.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    trial.shaders.push_back(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    trial.ok = ok != 0;
    if (!ok) {
        static char buf[4096];
        GLsizei n = 0;
        glGetShaderInfoLog(shader, sizeof buf, &n, buf);
        trial.log = oneLine(buf, size_t(n));
    }
}

void linkJob()
{
    trial.linked = glCreateProgram();
    for (GLuint s : trial.shaders)
        glAttachShader(trial.linked, s);
    glLinkProgram(trial.linked);
    GLint ok = 0;
    glGetProgramiv(trial.linked, GL_LINK_STATUS, &ok);
    trial.ok = ok != 0;
    if (!ok) {
        static char buf[4096];
        GLsizei n = 0;
        glGetProgramInfoLog(trial.linked, sizeof buf, &n, buf);
        trial.log = oneLine(buf, size_t(n));
    }
}

// Samplers all start on unit 0; two of different types on one unit fail the draw's validation.
void giveSamplersUnits(GLuint program)
{
    GLint count = 0, units = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    std::map<GLenum, GLint> unitOf;
    for (GLint i = 0; i < count; ++i) {
        char name[512];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof name, &length, &size, &type, name);
        if (!isSampler(type))
            continue;
        const GLint location = glGetUniformLocation(program, name);
        if (location < 0)
            continue;
        auto found = unitOf.find(type);
        if (found == unitOf.end())
            found = unitOf.emplace(type, std::min(GLint(unitOf.size()), units - 1)).first;
        const std::vector<GLint> values(size_t(std::max(size, 1)), found->second);
        glUniform1iv(location, GLsizei(values.size()), values.data());
    }
}

void drawJob()
{
    const GLuint program = trial.linked;
    glUseProgram(program);
    giveSamplersUnits(program);
    GLenum mode = GL_TRIANGLES;
    GLsizei vertices = 3;
    const bool geometry = std::any_of(trial.program->stages.begin(), trial.program->stages.end(),
                                      [](const Stage& s) { return s.kind == "geometry"; });
    if (geometry) {
        GLint input = GL_TRIANGLES;
        glGetProgramiv(program, GL_GEOMETRY_INPUT_TYPE, &input);
        mode = GLenum(input);
        vertices = mode == GL_POINTS                ? 1
                   : mode == GL_LINES               ? 2
                   : mode == GL_LINES_ADJACENCY     ? 4
                   : mode == GL_TRIANGLES_ADJACENCY ? 6
                                                    : 3;
    }
    glDrawArrays(mode, 0, vertices);
    glFinish();
    trial.drawError = glGetError();
    glUseProgram(0);
}

void runOnOwnStack(void (*job)(), size_t& deepest)
{
    jobStack.run(job);
    deepest = std::max(deepest, jobStack.touched());
    jobStack.drop();
}

// Draws into a framebuffer of 4x4 pixels from a vertex array whose attribute 0 holds a triangle
// that covers it (six vertices, for the adjacency primitives).
bool makeTarget()
{
    GLuint fbo = 0, colour = 0, vao = 0, buffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    glViewport(0, 0, 4, 4);
    const float corners[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1, -1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    return glGetError() == GL_NO_ERROR;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Figures
{
    double compileCpu = 0, linkCpu = 0, drawCpu = 0;
    double drawCpuHere = 0; // of drawCpu, this thread's: the code generation, not the rasterizer's threads
    size_t compileStack = 0, linkStack = 0, drawStack = 0;
};

// Compiles, links and draws trial.program; its outcome ("ok", "compile", "link", "drawerror")
// and where it stopped.
std::pair<std::string, std::string> tryProgram(Figures& f)
{
    trial.shaders.clear();
    trial.linked = 0;
    trial.log.clear();
    trial.drawError = GL_NO_ERROR;
    phase("compile");
    for (trial.stageIndex = 0; trial.stageIndex < trial.program->stages.size(); ++trial.stageIndex) {
        const double t0 = processCpuSeconds();
        runOnOwnStack(compileJob, f.compileStack);
        f.compileCpu += processCpuSeconds() - t0;
        if (!trial.ok)
            return {"compile", trial.program->stages[trial.stageIndex].kind};
    }
    phase("link");
    double t0 = processCpuSeconds();
    runOnOwnStack(linkJob, f.linkStack);
    f.linkCpu = processCpuSeconds() - t0;
    if (!trial.ok)
        return {"link", "link"};
    phase("draw");
    t0 = processCpuSeconds();
    const double here0 = threadCpuSeconds();
    runOnOwnStack(drawJob, f.drawStack);
    f.drawCpuHere = threadCpuSeconds() - here0;
    f.drawCpu = processCpuSeconds() - t0;
    if (trial.drawError != GL_NO_ERROR) {
        char b[64];
        snprintf(b, sizeof b, "GL error 0x%04x at the draw", trial.drawError);
        trial.log = b;
        return {"drawerror", "draw"};
    }
    return {"ok", "-"};
}

void releaseTrial()
{
    if (trial.linked)
        glDeleteProgram(trial.linked);
    for (GLuint s : trial.shaders)
        glDeleteShader(s);
    trial.shaders.clear();
    trial.linked = 0;
}

std::string kib(size_t bytes)
{
    return std::to_string((bytes + 1023) / 1024);
}

std::string ms(double seconds)
{
    char b[32];
    snprintf(b, sizeof b, "%.2f", seconds * 1e3);
    return b;
}

[[noreturn]] void child()
{
    std::string line;
    {
        char buf[65536];
        ssize_t n;
        while ((n = read(0, buf, sizeof buf)) != 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                _exit(3);
            line.append(buf, size_t(n));
        }
    }
    Program program;
    std::string error;
    if (!parseProgram(line, program, error)) {
        fprintf(stderr, "mesa_trial: %s\n", error.c_str());
        _exit(3);
    }
    line.clear();
    line.shrink_to_fit();

    rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    rlimit as{rlim_t(opt.asGiB) << 30, rlim_t(opt.asGiB) << 30};
    setrlimit(RLIMIT_AS, &as);

    const long startKib = Bench::statusKb("VmRSS:");
    if (!Bench::makeDriverContext() || !makeTarget()) {
        fprintf(stderr, "mesa_trial: no OpenGL 4.5 compatibility context on EGL\n");
        _exit(3);
    }
    if (!jobStack.map(opt.stackGiB << 30)) {
        fprintf(stderr, "mesa_trial: cannot map the stack: %s\n", strerror(errno));
        _exit(3);
    }

    // The compiler builds its built-in functions on first use, LLVM sets itself up on its first
    // program; a helper that has started has done that before it tries a program. --cold leaves it
    // to the program, as for the first one a helper tries.
    if (!opt.cold) {
        static const Program warm = {
            "warm",
            {{"vertex", "#version 150\nin vec4 p;\nvoid main(){gl_Position=p;}\n"},
             {"geometry", "#version 150\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices=3) out;\n"
                          "void main(){for(int i=0;i<3;++i){gl_Position=gl_in[i].gl_Position;EmitVertex();}}\n"},
             {"fragment", "#version 150\nuniform sampler2D t;\nout vec4 c;\nvoid main(){c=texture(t,vec2(0.5));}\n"}}};
        trial.program = &warm;
        Figures ignored;
        if (tryProgram(ignored).first != "ok") {
            fprintf(stderr, "mesa_trial: the warming program failed: %s\n", trial.log.c_str());
            _exit(3);
        }
        releaseTrial();
    }

    // The limit counts the whole process; what the set-up used is not the program's.
    const double setupCpu = processCpuSeconds();
    rlimit cpu;
    getrlimit(RLIMIT_CPU, &cpu);
    cpu.rlim_cur = rlim_t(std::ceil(setupCpu)) + rlim_t(opt.cpuLimit);
    setrlimit(RLIMIT_CPU, &cpu);

    trial.program = &program;
    telling = true;
    if (!Bench::resetPeak()) {
        fprintf(stderr, "mesa_trial: the kernel does not reset the peak resident size\n");
        _exit(3);
    }
    const long baseKib = Bench::statusKb("VmRSS:");
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = processCpuSeconds();
    Figures f;
    const auto outcome = tryProgram(f);
    const double cpuUsed = processCpuSeconds() - cpu0;
    const double wall = Bench::msSince(wall0) * 1e-3;
    const long peakKib = Bench::statusKb("VmHWM:");

    std::string report = "R\t" + outcome.first + "\t" + outcome.second + "\t" + ms(cpuUsed) + "\t" + ms(f.compileCpu)
                         + "\t" + ms(f.linkCpu) + "\t" + ms(f.drawCpu) + "\t" + ms(f.drawCpuHere) + "\t" + ms(wall)
                         + "\t" + std::to_string(std::max(0L, peakKib - baseKib)) + "\t" + kib(f.compileStack) + "\t"
                         + kib(f.linkStack) + "\t" + kib(f.drawStack) + "\t" + std::to_string(baseKib) + "\t"
                         + std::to_string(baseKib - startKib) + "\t" + ms(setupCpu) + "\t" + trial.log + "\n";
    if (!sayAll(ReportFd, report))
        _exit(4);
    // The context ends with the process.
    _exit(0);
}

// ------------------------------------------------------------------ parent

// The result line (less the name) of a child that is gone.
std::string resultOf(const Running& r, int status, const rusage& ru, const std::vector<std::string>& stageNames)
{
    const std::string& stages = stageNames[r.index];
    if (!r.report.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return stages + "\t" + r.report;
    const double cpu = cpuSecondsOf(ru);
    std::string outcome = "crash", log;
    if (r.killedForWall) {
        outcome = "timeout";
        log = "not done within " + std::to_string(opt.wallLimit) + " s (wall clock)";
    } else if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGXCPU || sig == SIGKILL)
            outcome = "timeout";
        log = signalName(sig);
        if (sig == SIGXCPU)
            log += ": over " + std::to_string(opt.cpuLimit) + " s of processor time";
    } else {
        log = "exit status " + std::to_string(WEXITSTATUS(status));
    }
    // A driver out of address space mostly dies of a null pointer: the peak tells that case apart.
    log += "; the whole child used " + ms(cpu) + " ms of processor time and " + std::to_string(ru.ru_maxrss / 1024)
           + " MiB at its peak";
    return stages + "\t" + outcome + "\t" + r.phase + "\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t" + log + "\n";
}

int run(const std::string& self, const char* corpusPath, const char* outPath)
{
    Corpus corpus;
    if (!readCorpus(corpusPath, opt.only, opt.every, corpus))
        return 1;
    fprintf(stderr, "%zu programs\n", corpus.lines.size());
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

    std::vector<std::string> childArgs = {self,          "--child",
                                          "--cpu-limit", std::to_string(opt.cpuLimit),
                                          "--as-gib",    std::to_string(opt.asGiB),
                                          "--stack-gib", std::to_string(opt.stackGiB)};
    if (opt.cold)
        childArgs.push_back("--cold");
    std::vector<std::string> results;
    const auto resultOfChild = [&](const Running& r, int status, const rusage& ru) {
        return resultOf(r, status, ru, corpus.stageNames);
    };
    if (!runChildren(childArgs, corpus, opt.jobs, opt.wallLimit, resultOfChild,
                     "mesa_trial: children cannot set up the driver", results))
        return 1;

    return writeResults(outPath,
                        "name\tstages\toutcome\tphase\tcpu_ms\tcompile_ms\tlink_ms\tdraw_ms\tdraw_main_ms\twall_ms\t"
                        "growth_kib\tstack_compile_kib\tstack_link_kib\tstack_draw_kib\tbase_kib\tsetup_kib\t"
                        "setup_cpu_ms\tlog\n",
                        corpus, results, false);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> pos;
    bool isChild = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto val = [&] { return optionValue(argc, argv, i); };
        if (a == "--child")
            isChild = true;
        else if (a == "--cold")
            opt.cold = true;
        else if (readRunOption(argc, argv, i, opt))
            continue;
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
    if (isChild)
        child();
    if (pos.size() != 2) {
        fprintf(stderr,
                "usage: %s [--jobs N] [--only SUBSTRING] [--every N] [--cpu-limit S] [--wall-limit S] [--as-gib N] "
                "[--stack-gib N] [--cold] corpus.jsonl results.tsv\n",
                argv[0]);
        return 2;
    }
    const std::string self = selfPath();
    return self.empty() ? 1 : run(self, pos[0], pos[1]);
}
