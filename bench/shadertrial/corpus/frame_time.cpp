// Draws every program of a shader corpus over a whole view of a given size (by default full HD,
// 1920 x 1080) and records, on the wall clock, what its draws take in a frame: the first frame,
// which holds the code llvmpipe generates at the first draw, and steady frames after it. These are
// the figures a bound on what one program's draws may take in a window's frame is sized from.
//
// Each program is drawn in a process of its own, started afresh (this program again, with
// --child), as mesa_trial.cpp tries them: an OpenGL 4.5 compatibility context on EGL
// (surfaceless), the driver's shader cache off (the parent sets MESA_SHADER_CACHE_DISABLE), so
// that the first frame makes the program's code as a window's draw does that finds nothing in
// the cache. The program is compiled and linked
// first (one the driver refuses needs no target); then the target below is made and a small
// program with a geometry stage and a sampler drawn once over it (LLVM and the rasterizer's
// threads are then set up, as in a window that has drawn before). Then:
// - the target: a framebuffer of RGBA8 colour and 24-bit depth of the view's size, the depth test
//   on (GL_LESS), cleared before each frame;
// - the mesh: a grid of 32 x 32 corners (1,024) over the view, drawn by index as triangles, two a
//   cell (for a geometry stage, as the primitive its GL_GEOMETRY_INPUT_TYPE takes: points at each
//   corner, lines along the rows, the adjacency primitives with neighbouring corners). Every float
//   input the program reads (and attribute 0, gl_Vertex) is fed the corner's position (x, y, 0,
//   1), so a vertex stage that passes its position on lays the grid over the view whatever it
//   names its input;
// - uniforms: at 0, as the driver leaves them, but each sampler on a texture unit of its own
//   (two types on one unit would fail the draw's validation); the units of 2D samplers hold
//   textures of the view's size (RGBA8, linear filtering, a pattern), alternately two of them, so
//   that their fetches read memory as a full-view pass does. --identity-matrices sets every float
//   matrix uniform to the identity instead of 0, so that a vertex stage that multiplies its
//   position by matrices of its own still covers the view; --cover makes the vertex stage end
//   with its position at the grid's corner (coverTheView), for programs that cover nothing even
//   so (inputs such as three.js's morph and skinning weights at 0 collapse the mesh): their
//   fragment stage is then drawn over the whole view, as it is what a full-view frame costs.
//   A record's "uniforms" object ({"name": [values]}) sets those floats (1 to 4 a uniform);
// - a frame: the clear, glFinish, then on the wall clock the draw and glFinish. The first frame
//   (the program compiled and linked before, outside it), then --steady more (3); the steady
//   figure is their median. After a first frame of more than 5 s, one steady frame only.
//   The process's processor time over each frame (getrusage, all threads) and the samples that
//   passed (an occlusion query around the draw) are recorded too: the share of the view a program
//   covered tells a program that drew over the whole view from one whose vertex stage collapsed
//   the grid (uniform matrices at 0).
//
// A child that exceeds its processor time (RLIMIT_CPU above what its set-up used: llvmpipe
// rasterizes on a thread per core, so a frame burns several times its wall time), crashes or does
// not finish within the wall-clock limit is recorded so, with the phase it was in, and the run goes
// on.
//
// Corpus: JSON lines as mesa_trial.cpp reads them, with an optional "uniforms" object.
// Results (TSV with a header line), one line per program:
//   name stages outcome phase compile_link_ms first_ms steady_ms frames_ms first_cpu_ms steady_cpu_ms
//   covered setup_cpu_ms log
// outcome: ok; compile, link (the driver refused the program); drawerror (the draw raised a GL
//   error); crash, timeout (in phase: compile, link, setup, first, steady). frames_ms: the steady frames'
//   wall times, comma-separated. covered: the samples that passed in the first frame / the view's
//   pixels (a mesh over the view gives 1.00; overlapping primitives, points or lines other shares).
//   setup_cpu_ms: the processor time of the target, the textures and the warming program.
//
// Built as bench/ShaderCorpusFrameTime.
// usage: ShaderCorpusFrameTime [--jobs 3] [--only SUBSTRING] [--every N] [--size 1920x1080]
//                              [--steady 3] [--identity-matrices] [--cover] [--cpu-limit 120]
//                              [--wall-limit 600] [--as-gib 12] corpus.jsonl results.tsv
#define GL_GLEXT_PROTOTYPES 1
#include "corpus_runs.h"

#include "../../support/DriverContext.h"
#include "../../support/Timing.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Options : CorpusRuns::RunOptions
{
    int width = 1920, height = 1080;
    int steady = 3;                // steady frames after the first
    bool identityMatrices = false; // float matrix uniforms at the identity, not 0
    bool cover = false;            // the vertex stage's position replaced by the grid's corner
    size_t asGiB = 12;
};
Options opt;

using namespace CorpusRuns;

constexpr double OneSteadyAfterMs = 5000; // a first frame longer than this: one steady frame

std::string ms(double milliseconds)
{
    char b[32];
    snprintf(b, sizeof b, "%.2f", milliseconds);
    return b;
}

// ------------------------------------------------------------------ child

GLenum glStage(const std::string& kind)
{
    return kind == "vertex" ? GL_VERTEX_SHADER : kind == "geometry" ? GL_GEOMETRY_SHADER : GL_FRAGMENT_SHADER;
}

// Compiles and links `program`; 0, with `log` and `where` set, when the driver refuses it.
GLuint build(const Program& program, std::string& log, std::string& where)
{
    std::vector<GLuint> shaders;
    const auto release = [&] {
        for (GLuint s : shaders)
            glDeleteShader(s);
    };
    phase("compile");
    for (const Stage& stage : program.stages) {
        const GLuint shader = glCreateShader(glStage(stage.kind));
        const char* text = stage.text.data();
        const GLint length = GLint(stage.text.size());
        glShaderSource(shader, 1, &text, &length);
        glCompileShader(shader);
        shaders.push_back(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char buf[4096];
            GLsizei n = 0;
            glGetShaderInfoLog(shader, sizeof buf, &n, buf);
            log = oneLine(buf, size_t(n));
            where = stage.kind;
            release();
            return 0;
        }
    }
    phase("link");
    const GLuint linked = glCreateProgram();
    for (GLuint s : shaders)
        glAttachShader(linked, s);
    glLinkProgram(linked);
    release();
    GLint ok = 0;
    glGetProgramiv(linked, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[4096];
        GLsizei n = 0;
        glGetProgramInfoLog(linked, sizeof buf, &n, buf);
        log = oneLine(buf, size_t(n));
        where = "link";
        glDeleteProgram(linked);
        return 0;
    }
    return linked;
}

// The target, the textures, the grid's corners and the vertex array they are read through.
struct Scene
{
    GLuint fbo = 0, vao = 0, corners = 0, indices = 0, query = 0;
    GLuint textures[2] = {0, 0};
};
Scene scene;

bool makeScene()
{
    GLuint colour = 0, depth = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, opt.width, opt.height);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, opt.width, opt.height);
    glGenFramebuffers(1, &scene.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    glViewport(0, 0, opt.width, opt.height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearColor(0.f, 0.f, 0.f, 1.f);

    // Two textures of the view's size with a pattern of their own, as a pass reads rendered images.
    std::vector<unsigned char> texels(size_t(opt.width) * size_t(opt.height) * 4);
    glGenTextures(2, scene.textures);
    for (int t = 0; t < 2; ++t) {
        for (int y = 0; y < opt.height; ++y)
            for (int x = 0; x < opt.width; ++x) {
                unsigned char* p = &texels[(size_t(y) * size_t(opt.width) + size_t(x)) * 4];
                p[0] = (unsigned char)((x * (t + 1)) & 255);
                p[1] = (unsigned char)((y * (t + 2)) & 255);
                p[2] = (unsigned char)(((x ^ y) + 97 * t) & 255);
                p[3] = 255;
            }
        glBindTexture(GL_TEXTURE_2D, scene.textures[t]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, opt.width, opt.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    std::vector<float> at;
    for (int row = 0; row < GridSide; ++row)
        for (int column = 0; column < GridSide; ++column)
            at.insert(at.end(), {gridCoordinate(column), gridCoordinate(row), 0.f, 1.f});
    glGenVertexArrays(1, &scene.vao);
    glBindVertexArray(scene.vao);
    glGenBuffers(1, &scene.corners);
    glBindBuffer(GL_ARRAY_BUFFER, scene.corners);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(at.size() * sizeof(float)), at.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &scene.indices);
    glGenQueries(1, &scene.query);
    return glGetError() == GL_NO_ERROR;
}

// The grid's corners as primitives of `mode`, into the element buffer; their count.
GLsizei layGrid(GLenum mode)
{
    const std::vector<GLuint> index = gridIndices(mode);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(index.size() * sizeof(GLuint)), index.data(), GL_STATIC_DRAW);
    return GLsizei(index.size());
}

bool isFloatInput(GLenum type)
{
    return type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 || type == GL_FLOAT_VEC4;
}

// Attribute 0 and every float input the program reads take the corners' positions.
void feedInputs(GLuint program)
{
    glBindBuffer(GL_ARRAY_BUFFER, scene.corners);
    const auto feed = [](GLuint location) {
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(location);
    };
    feed(0);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[512];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, GLuint(i), sizeof name, &length, &size, &type, name);
        const GLint location = glGetAttribLocation(program, name);
        if (location > 0 && isFloatInput(type))
            feed(GLuint(location));
    }
}

// The float matrix types, their columns and rows, and how each is set.
struct MatrixType
{
    GLenum type;
    GLint columns, rows;
    void (*set)(GLint, GLsizei, GLboolean, const GLfloat*);
};
const MatrixType matrixTypes[] = {
    {GL_FLOAT_MAT2, 2, 2, glUniformMatrix2fv},     {GL_FLOAT_MAT3, 3, 3, glUniformMatrix3fv},
    {GL_FLOAT_MAT4, 4, 4, glUniformMatrix4fv},     {GL_FLOAT_MAT2x3, 2, 3, glUniformMatrix2x3fv},
    {GL_FLOAT_MAT2x4, 2, 4, glUniformMatrix2x4fv}, {GL_FLOAT_MAT3x2, 3, 2, glUniformMatrix3x2fv},
    {GL_FLOAT_MAT3x4, 3, 4, glUniformMatrix3x4fv}, {GL_FLOAT_MAT4x2, 4, 2, glUniformMatrix4x2fv},
    {GL_FLOAT_MAT4x3, 4, 3, glUniformMatrix4x3fv}};

// Sets the `count` matrices of `type` at `location` to the identity; false for a type that is no
// float matrix.
bool setIdentity(GLenum type, GLint location, GLint count)
{
    for (const MatrixType& m : matrixTypes) {
        if (m.type != type)
            continue;
        const size_t each = size_t(m.columns * m.rows);
        std::vector<float> values(each * size_t(count), 0.f);
        for (size_t k = 0; k < size_t(count); ++k)
            for (GLint d = 0; d < std::min(m.columns, m.rows); ++d)
                values[k * each + size_t(d * m.rows + d)] = 1.f;
        m.set(location, count, GL_FALSE, values.data());
        return true;
    }
    return false;
}

// Each sampler on a texture unit of its own (2D ones on the view-sized textures), float matrices
// at the identity where asked, and the record's own uniforms.
void setUniforms(GLuint program, const QJsonObject& given)
{
    GLint count = 0, units = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    GLint nextUnit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[512];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof name, &length, &size, &type, name);
        const GLint location = glGetUniformLocation(program, name);
        if (location < 0)
            continue;
        if (isSampler(type)) {
            std::vector<GLint> values;
            for (GLint k = 0; k < std::max(size, 1); ++k) {
                const GLint unit = std::min(nextUnit++, units - 1);
                values.push_back(unit);
                if (type == GL_SAMPLER_2D) {
                    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
                    glBindTexture(GL_TEXTURE_2D, scene.textures[unit % 2]);
                }
            }
            glUniform1iv(location, GLsizei(values.size()), values.data());
            continue;
        }
        if (opt.identityMatrices)
            setIdentity(type, location, std::max(size, 1));
    }
    glActiveTexture(GL_TEXTURE0);
    for (auto it = given.begin(); it != given.end(); ++it) {
        const GLint location = glGetUniformLocation(program, it.key().toStdString().c_str());
        std::vector<float> v;
        for (const QJsonValue& x : it.value().toArray())
            v.push_back(float(x.toDouble()));
        if (location < 0 || v.empty() || v.size() > 4)
            continue;
        const float* p = v.data();
        switch (v.size()) {
        case 1:
            glUniform1fv(location, 1, p);
            break;
        case 2:
            glUniform2fv(location, 1, p);
            break;
        case 3:
            glUniform3fv(location, 1, p);
            break;
        default:
            glUniform4fv(location, 1, p);
            break;
        }
    }
}

struct Frame
{
    double wallMs = 0, cpuMs = 0;
    GLuint samples = 0;
    GLenum error = GL_NO_ERROR;
};

// One frame: the clear (not timed), then the draw and glFinish on the clock.
Frame drawFrame(GLenum mode, GLsizei count)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    Frame f;
    const double cpu0 = processCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    glBeginQuery(GL_SAMPLES_PASSED, scene.query);
    glDrawElements(mode, count, GL_UNSIGNED_INT, nullptr);
    glEndQuery(GL_SAMPLES_PASSED);
    glFinish();
    f.wallMs = Bench::msSince(t0);
    f.cpuMs = (processCpuSeconds() - cpu0) * 1e3;
    f.error = glGetError();
    glGetQueryObjectuiv(scene.query, GL_QUERY_RESULT, &f.samples);
    return f;
}

GLenum modeOf(GLuint program, const Program& p)
{
    const bool geometry =
        std::any_of(p.stages.begin(), p.stages.end(), [](const Stage& s) { return s.kind == "geometry"; });
    GLint input = GL_TRIANGLES;
    if (geometry)
        glGetProgramiv(program, GL_GEOMETRY_INPUT_TYPE, &input);
    return GLenum(input);
}

// The vertex stage's main made to end with gl_Position at the grid's corner, an input of its own
// (fed as every float input is): the stage's main is renamed by a #define after the #version line
// and called from a main appended at the end. Programs with a geometry stage are left as they are.
void coverTheView(Program& program)
{
    if (std::any_of(program.stages.begin(), program.stages.end(), [](const Stage& s) { return s.kind == "geometry"; }))
        return;
    for (Stage& stage : program.stages) {
        if (stage.kind != "vertex" || stage.text.find("main") == std::string::npos)
            continue;
        std::string& text = stage.text;
        size_t at = 0, version = 110;
        const size_t v = text.find("#version");
        if (v != std::string::npos) {
            version = size_t(atoi(text.c_str() + v + 8));
            at = text.find('\n', v);
            at = at == std::string::npos ? text.size() : at + 1;
        }
        const size_t profile = v == std::string::npos ? v : text.find_first_not_of(" 0123456789", v + 8);
        const bool es = profile != std::string::npos && text.compare(profile, 2, "es") == 0;
        const bool in = es ? version >= 300 : version >= 130;
        text.insert(at, "#define main coveringOriginalMain\n");
        text += std::string("\n#undef main\n") + (in ? "in" : "attribute")
                + " vec4 coveringCorner;\nvoid main()\n{\n    coveringOriginalMain();\n    gl_Position = "
                  "coveringCorner;\n}\n";
    }
}

// The compiler's built-in functions and LLVM set up on a small program with a geometry stage and a
// sampler, drawn once over the view, as in a window that has drawn before.
void warmUp()
{
    static const Program warm = {
        "warm",
        {{"vertex", "#version 150\nin vec4 p;\nvoid main(){gl_Position=p;}\n"},
         {"geometry", "#version 150\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices=3) out;\n"
                      "void main(){for(int i=0;i<3;++i){gl_Position=gl_in[i].gl_Position;EmitVertex();}}\n"},
         {"fragment", "#version 150\nuniform sampler2D t;\nout vec4 c;\nvoid main(){c=texture(t,vec2(0.5));}\n"}}};
    std::string log, where;
    telling = false; // its phases are not the program's
    const GLuint p = build(warm, log, where);
    telling = true;
    if (!p) {
        fprintf(stderr, "frame_time: the warming program failed: %s\n", log.c_str());
        _exit(3);
    }
    glUseProgram(p);
    feedInputs(p);
    setUniforms(p, QJsonObject());
    if (drawFrame(GL_TRIANGLES, layGrid(GL_TRIANGLES)).error != GL_NO_ERROR) {
        fprintf(stderr, "frame_time: the warming program's draw failed\n");
        _exit(3);
    }
    glUseProgram(0);
    glDeleteProgram(p);
    for (GLuint a = 0; a < 16; ++a)
        glDisableVertexAttribArray(a);
}

[[noreturn]] void child()
{
    const std::string line = readAllFrom(0);
    Program program;
    std::string error;
    if (!parseProgram(line, program, error)) {
        fprintf(stderr, "frame_time: %s\n", error.c_str());
        _exit(3);
    }
    if (opt.cover)
        coverTheView(program);
    const QJsonObject given =
        QJsonDocument::fromJson(QByteArray::fromStdString(line)).object().value("uniforms").toObject();

    rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    rlimit as{rlim_t(opt.asGiB) << 30, rlim_t(opt.asGiB) << 30};
    setrlimit(RLIMIT_AS, &as);

    if (!Bench::makeDriverContext()) {
        fprintf(stderr, "frame_time: no OpenGL 4.5 compatibility context on EGL\n");
        _exit(3);
    }
    // The limit counts the whole process; what its set-up used is not the program's.
    const auto guard = [] {
        rlimit cpu;
        getrlimit(RLIMIT_CPU, &cpu);
        cpu.rlim_cur = rlim_t(std::ceil(processCpuSeconds())) + rlim_t(opt.cpuLimit);
        setrlimit(RLIMIT_CPU, &cpu);
    };
    guard();
    telling = true;

    // The program first: one the driver refuses needs no target.
    std::string log, where = "-", outcome = "ok";
    const auto built0 = std::chrono::steady_clock::now();
    const GLuint linked = build(program, log, where);
    const double buildMs = Bench::msSince(built0);
    double setupCpu = 0;
    Frame first;
    std::vector<Frame> steady;
    if (!linked) {
        outcome = where == "link" ? "link" : "compile";
    } else {
        phase("setup");
        const double setup0 = processCpuSeconds();
        if (!makeScene()) {
            fprintf(stderr, "frame_time: no %dx%d target\n", opt.width, opt.height);
            _exit(3);
        }
        warmUp();
        setupCpu = processCpuSeconds() - setup0;
        guard();
        glUseProgram(linked);
        feedInputs(linked);
        setUniforms(linked, given);
        const GLenum mode = modeOf(linked, program);
        const GLsizei count = layGrid(mode);
        glFinish();
        if (glGetError() != GL_NO_ERROR)
            log = "a GL error before the draw";
        phase("first");
        first = drawFrame(mode, count);
        if (first.error != GL_NO_ERROR) {
            char b[64];
            snprintf(b, sizeof b, "GL error 0x%04x at the draw", first.error);
            log = b;
            outcome = "drawerror";
            where = "first";
        } else {
            phase("steady");
            const int frames = first.wallMs > OneSteadyAfterMs ? 1 : opt.steady;
            for (int i = 0; i < frames; ++i)
                steady.push_back(drawFrame(mode, count));
        }
    }
    std::vector<double> wall, cpuMs;
    std::string framesMs;
    for (const Frame& f : steady) {
        wall.push_back(f.wallMs);
        cpuMs.push_back(f.cpuMs);
        framesMs += (framesMs.empty() ? "" : ",") + ms(f.wallMs);
    }
    const bool drew = linked && outcome == "ok";
    char covered[32];
    snprintf(covered, sizeof covered, "%.3f", double(first.samples) / (double(opt.width) * double(opt.height)));
    const std::string report =
        "R\t" + outcome + "\t" + where + "\t" + ms(buildMs) + "\t" + (drew ? ms(first.wallMs) : "-") + "\t"
        + (drew && !wall.empty() ? ms(Bench::median(wall)) : "-") + "\t" + (framesMs.empty() ? "-" : framesMs) + "\t"
        + (drew ? ms(first.cpuMs) : "-") + "\t" + (drew && !cpuMs.empty() ? ms(Bench::median(cpuMs)) : "-") + "\t"
        + (drew ? covered : "-") + "\t" + ms(setupCpu * 1e3) + "\t" + log + "\n";
    if (!sayAll(ReportFd, report))
        _exit(4);
    _exit(0);
}

// ------------------------------------------------------------------ parent

std::string resultOf(const Running& r, int status, const rusage& ru, const std::vector<std::string>& stageNames)
{
    const std::string& stages = stageNames[r.index];
    if (!r.report.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return stages + "\t" + r.report;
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
    log += "; the whole child used " + ms(cpuSecondsOf(ru) * 1e3) + " ms of processor time and "
           + ms(Bench::msSince(r.started)) + " ms of wall clock";
    return stages + "\t" + outcome + "\t" + r.phase + "\t-\t-\t-\t-\t-\t-\t-\t-\t" + log + "\n";
}

int run(const std::string& self, const char* corpusPath, const char* outPath)
{
    Corpus corpus;
    if (!readCorpus(corpusPath, opt.only, opt.every, corpus))
        return 1;
    fprintf(stderr, "%zu programs at %dx%d\n", corpus.lines.size(), opt.width, opt.height);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

    std::vector<std::string> childArgs = {self,          "--child",
                                          "--size",      std::to_string(opt.width) + "x" + std::to_string(opt.height),
                                          "--steady",    std::to_string(opt.steady),
                                          "--cpu-limit", std::to_string(opt.cpuLimit),
                                          "--as-gib",    std::to_string(opt.asGiB)};
    if (opt.identityMatrices)
        childArgs.push_back("--identity-matrices");
    if (opt.cover)
        childArgs.push_back("--cover");
    std::vector<std::string> results;
    const auto resultOfChild = [&](const Running& r, int status, const rusage& ru) {
        return resultOf(r, status, ru, corpus.stageNames);
    };
    if (!runChildren(childArgs, corpus, opt.jobs, opt.wallLimit, resultOfChild,
                     "frame_time: children cannot set up the driver", results))
        return 1;

    return writeResults(outPath,
                        "name\tstages\toutcome\tphase\tcompile_link_ms\tfirst_ms\tsteady_ms\tframes_ms\t"
                        "first_cpu_ms\tsteady_cpu_ms\tcovered\tsetup_cpu_ms\tlog\n",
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
        else if (a == "--identity-matrices")
            opt.identityMatrices = true;
        else if (a == "--cover")
            opt.cover = true;
        else if (readRunOption(argc, argv, i, opt))
            continue;
        else if (a == "--steady")
            opt.steady = std::max(1, atoi(val()));
        else if (a == "--size") {
            const char* v = val();
            if (sscanf(v, "%dx%d", &opt.width, &opt.height) != 2 || opt.width < 1 || opt.height < 1) {
                fprintf(stderr, "--size takes WIDTHxHEIGHT, not %s\n", v);
                return 2;
            }
        } else if (a == "--as-gib")
            opt.asGiB = size_t(std::max(1L, atol(val())));
        else if (a.size() > 1 && a[0] == '-') {
            fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        } else
            pos.push_back(argv[i]);
    }
    if (isChild)
        child();
    if (pos.size() != 2) {
        fprintf(
            stderr,
            "usage: %s [--jobs N] [--only SUBSTRING] [--every N] [--size WxH] [--steady N] "
            "[--identity-matrices] [--cover] [--cpu-limit S] [--wall-limit S] [--as-gib N] corpus.jsonl results.tsv\n",
            argv[0]);
        return 2;
    }
    const std::string self = selfPath();
    return self.empty() ? 1 : run(self, pos[0], pos[1]);
}
