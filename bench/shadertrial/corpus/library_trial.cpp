// Draws every program of a shader corpus through the library's own path, its trial in the shader
// trial helper first, and records what the trial said of it and what the program cost: the two
// checks the trial must pass against the plain figures of mesa_trial.cpp (README.md, "Through the
// library").
//
// Each program is drawn in a process of its own, started afresh (this program again, with
// --child), as a viewer's first run would draw it:
// - the driver's shader cache is on, in a new empty folder of the child's own (as a user's first
//   run finds it; --no-cache turns it off), so the trial's draw fills it for the window's compile;
// - a headless window (HeadlessWindow, EGL) draws, in a first frame, a small program with a
//   geometry stage and a sampler (as mesa_trial's children do before they measure): the helper is
//   then started, has made its context and set up its compiler and LLVM, and so has this process.
//   The helper's start is thereby kept out of the program's figures, as in a viewer, which starts
//   one helper a run; it is recorded apart (start_ms);
// - then ShaderTrial::setBoundsForTests(seconds, room, 0) (30 s and --room-mib; it forgets the
//   first frame's trial) and a second frame draws the program: a SimpleSHLChunk where the record
//   has at most one text a stage, else a ShaderProgramChunk with a ShaderProgram per text, on one
//   primitive (a triangle, or what a geometry stage takes in). The program's sampler uniforms get a
//   texture unit per sampler type, as mesa_trial's do (a scene sets them; two types left on unit 0
//   would fail the draw's validation and no code would be made). Which uniforms and primitive
//   these are is read beforehand in a process of its own, the shader cache off (`inspect`), so
//   that this process and the cache know nothing of the program before the measured frame.
// The scene graph's log tells whether the trial refused the program ("... is not compiled: why"),
// the window's compile or link failed, or it drew.
//
// Figures of the second frame, per program:
// - trial_ms: the trial's processor time, ShaderTrial::spentSeconds() (the helper's, as the calling
//   side reads it at the trial's start and end, in the kernel's ticks of 10 ms);
// - own_ms: this process's processor time over the frame, all threads (getrusage): the window's
//   compile, link and first draw, with what the frame does beside (the traversal, the clear, the
//   calls that wait for the trial); frame3_ms is a third frame's, that overhead alone;
// - cost_ms = trial_ms + own_ms, set against mesa_trial's cpu_ms;
// - helper_ms: the helper's processor time over the frame from its clock (to the nanosecond),
//   helper_after_ms what it took once the frame was over (the cache's writes end on a thread of
//   their own), read when it has been idle for 40 ms.
//
// Results (TSV with a header line), one line per program:
//   name stages chunk outcome why trial_ms own_ms cost_ms frame3_ms helper_ms helper_after_ms
//   start_ms warm_trial_ms wall_ms cache_files cache_kib sampler_types gs_input log
// outcome: drawn; refused (the trial refused it: why); compile, link (the window's driver refused
//   it: log); crash, timeout (of the child: log). start_ms: the helper's processor time from its
//   start to the end of the first frame, less the first frame's trial (warm_trial_ms).
//
// Built as bench/ShaderCorpusLibraryTrial.
// usage: ShaderCorpusLibraryTrial [--jobs 3] [--only SUBSTRING] [--every N] [--room-mib 1024]
//                                 [--seconds 30] [--no-cache] [--vec4-only | --grid] [--cpu-limit 120]
//                                 [--wall-limit 600] corpus.jsonl results.tsv
// --only takes the programs whose names hold SUBSTRING, --every each Nth of them. --vec4-only
// draws vertices of 4 floats at attribute 0, nothing else, not as a model's geometry has them (3
// floats of position and a normal), to tell what the vertex layout costs. --grid draws a model's
// mesh instead of one primitive: a grid of 32 x 32 corners (1,024) with Pnt3f positions and Vec3f
// normals, drawn by index as triangles (or as the geometry stage's primitive). A geometry of fewer
// than some 170 corners has its arrays read by the driver as parts of one binding, which no trial
// draws as; a model's, as this grid's, as bindings of their own.
#include "corpus_runs.h"

#include "../../support/CellView.h"
#include "../../support/DriverContext.h"
#include "../../support/FolderContent.h"
#include "../../support/HeadlessBenchWindow.h"
#include "../../support/Timing.h"
#include "../../support/TriangleScenes.h"

#include "OSGChunkMaterial.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGL.h"
#include "OSGGroup.h"
#include "OSGHeadlessWindow.h"
#include "OSGInit.h"
#include "OSGLog.h"
#include "OSGMaterialChunk.h"
#include "OSGNode.h"
#include "OSGRenderAction.h"
#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunk.h"
#include "OSGShaderTrial.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGThread.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct Options : CorpusRuns::RunOptions
{
    long roomMiB = 1024;   // the trial's memory room
    double seconds = 30;   // the trial's processor time
    bool cache = true;     // the driver's shader cache, in a new folder per program
    bool vec4Only = false; // the geometry's vertices 4 floats at attribute 0 alone
    bool grid = false;     // a model-sized mesh, drawn by index, instead of one primitive
};
Options opt;

using namespace CorpusRuns;

// One line of at most `most` characters, tabs and line ends as spaces.
std::string oneLine(const std::string& text, size_t most = 300)
{
    std::string out;
    for (char c : text) {
        if (out.size() >= most)
            break;
        out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string ms(double seconds)
{
    char b[32];
    snprintf(b, sizeof b, "%.2f", seconds * 1e3);
    return b;
}

GLenum glStage(const std::string& kind)
{
    return kind == "vertex" ? GL_VERTEX_SHADER : kind == "geometry" ? GL_GEOMETRY_SHADER : GL_FRAGMENT_SHADER;
}

// ------------------------------------------------------------------ inspection

// What the draw of a program needs: a unit for each sampler uniform (by name, arrays element by
// element) and the primitive its geometry stage takes in.
struct Inspection
{
    std::vector<std::pair<std::string, int>> units;
    int samplerTypes = 0;
    GLenum primitive = GL_TRIANGLES;
};

// Only a program that may have samplers or a geometry stage needs a look.
bool needsInspection(const Program& program)
{
    for (const Stage& stage : program.stages)
        if (stage.kind == "geometry" || stage.text.find("ampler") != std::string::npos)
            return true;
    return false;
}

// In the inspecting process: compiles and links the program and writes what its draw needs as
// lines "U name unit", "T types", "P primitive".
[[noreturn]] void inspectHere(const Program& program, int out)
{
    if (!Bench::makeDriverContext())
        _exit(3);
    const GLuint linked = glCreateProgram();
    bool geometry = false;
    for (const Stage& stage : program.stages) {
        const GLuint shader = glCreateShader(glStage(stage.kind));
        const char* text = stage.text.data();
        const GLint length = GLint(stage.text.size());
        glShaderSource(shader, 1, &text, &length);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok)
            _exit(0);
        glAttachShader(linked, shader);
        geometry = geometry || stage.kind == "geometry";
    }
    glLinkProgram(linked);
    GLint ok = 0;
    glGetProgramiv(linked, GL_LINK_STATUS, &ok);
    if (!ok)
        _exit(0);
    std::string lines;
    GLint count = 0, units = 0;
    glGetProgramiv(linked, GL_ACTIVE_UNIFORMS, &count);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    std::map<GLenum, int> unitOf;
    for (GLint i = 0; i < count; ++i) {
        char name[512];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(linked, GLuint(i), sizeof name, &length, &size, &type, name);
        if (!isSampler(type) || glGetUniformLocation(linked, name) < 0)
            continue;
        auto found = unitOf.find(type);
        if (found == unitOf.end())
            found = unitOf.emplace(type, std::min(int(unitOf.size()), units - 1)).first;
        std::string base(name, size_t(std::max<GLsizei>(length, 0)));
        if (size > 1 && base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0) {
            base.resize(base.size() - 3);
            for (GLint k = 0; k < size; ++k)
                lines += "U\t" + base + "[" + std::to_string(k) + "]\t" + std::to_string(found->second) + "\n";
        } else {
            lines += "U\t" + base + "\t" + std::to_string(found->second) + "\n";
        }
    }
    lines += "T\t" + std::to_string(unitOf.size()) + "\n";
    if (geometry) {
        GLint input = GL_TRIANGLES;
        glGetProgramiv(linked, GL_GEOMETRY_INPUT_TYPE, &input);
        lines += "P\t" + std::to_string(input) + "\n";
    }
    sayAll(out, lines);
    _exit(0);
}

// What the program's draw needs, read in a process of its own with the shader cache off: this
// process's driver and the cache see the program first in the measured frame. A program the
// inspection cannot read (it does not compile, or the inspecting process fails) is drawn with its
// uniforms as they are.
Inspection inspect(const Program& program)
{
    Inspection found;
    if (!needsInspection(program))
        return found;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return found;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        rlimit cpu{60, 60};
        setrlimit(RLIMIT_CPU, &cpu);
        rlimit as{rlim_t(4) << 30, rlim_t(4) << 30};
        setrlimit(RLIMIT_AS, &as);
        inspectHere(program, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return found;
    }
    const std::string lines = readAllFrom(pipeEnds[0]);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t'), last = line.rfind('\t');
        if (line.compare(0, 2, "U\t") == 0 && last > tab)
            found.units.emplace_back(line.substr(2, last - 2), std::atoi(line.c_str() + last + 1));
        else if (line.compare(0, 2, "T\t") == 0)
            found.samplerTypes = std::atoi(line.c_str() + 2);
        else if (line.compare(0, 2, "P\t") == 0)
            found.primitive = GLenum(std::atoi(line.c_str() + 2));
    }
    return found;
}

// ------------------------------------------------------------------ child

// The scene graph's log, every piece of it while this lives (as TestSupport's
// SceneGraphLogCapture takes it).
class LogCatch
{
public:
    LogCatch()
    {
        OSG::osgLog().getLogBuf().setCallback(&LogCatch::collect, this, false);
        OSG::osgLog().setLogType(OSG::LOG_BUFFER);
        OSG::osgLog().setLogLevel(OSG::LOG_WARNING);
    }
    ~LogCatch() { OSG::osgLog().getLogBuf().removeCallback(); }
    LogCatch(const LogCatch&) = delete;
    LogCatch& operator=(const LogCatch&) = delete;

    std::string text()
    {
        OSG::osgLog().flushMessage();
        return _text;
    }
    void clear()
    {
        OSG::osgLog().flushMessage();
        _text.clear();
    }

private:
    static void collect(const OSG::Char8* data, OSG::Int32 size, void* self)
    {
        static_cast<LogCatch*>(self)->_text.append(data, size_t(std::max(size, 0)));
    }

    std::string _text;
};

// The helper this process started: its pid, 0 when none runs.
pid_t helperPid()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file("/proc/" + name + "/stat");
        std::string stat;
        if (!std::getline(file, stat))
            continue;
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        if (pid_t(parent) == getpid() && state != "Z")
            return pid_t(std::atol(name.c_str()));
    }
    return 0;
}

// A process's processor time to the nanosecond, -1 when it is gone.
double cpuOf(pid_t pid)
{
    clockid_t clock{};
    timespec now{};
    if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return -1;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One primitive of `mode` over the view: a triangle's corners (the adjacency primitives repeat
// them).
OSG::GeometryTransitPtr primitive(GLenum mode)
{
    using namespace OSG;
    const int corners = mode == GL_POINTS                ? 1
                        : mode == GL_LINES               ? 2
                        : mode == GL_LINES_ADJACENCY     ? 4
                        : mode == GL_TRIANGLES_ADJACENCY ? 6
                                                         : 3;
    const Pnt3f at[3] = {Pnt3f(-1.f, -1.f, 0.f), Pnt3f(3.f, -1.f, 0.f), Pnt3f(-1.f, 3.f, 0.f)};
    GeoPnt3fPropertyRecPtr positions = GeoPnt3fProperty::create();
    GeoVec4fPropertyRecPtr positions4 = GeoVec4fProperty::create();
    GeoVec3fPropertyRecPtr normals = GeoVec3fProperty::create();
    for (int i = 0; i < corners; ++i) {
        positions->push_back(at[i % 3]);
        positions4->push_back(Vec4f(at[i % 3][0], at[i % 3][1], 0.f, 1.f));
        normals->push_back(Vec3f(0.f, 0.f, 1.f));
    }
    GeoUInt8PropertyRecPtr types = GeoUInt8Property::create();
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    types->push_back(UInt8(mode));
    lengths->push_back(UInt32(corners));
    GeometryTransitPtr geo = Geometry::create();
    geo->setTypes(types);
    geo->setLengths(lengths);
    if (opt.vec4Only) {
        geo->setPositions(positions4);
    } else {
        geo->setPositions(positions);
        geo->setNormals(normals);
    }
    return geo;
}

// A model's mesh over the view: the grid's corners with positions and normals, as an imported
// mesh has them, drawn by index as primitives of `mode` (gridIndices).
OSG::GeometryTransitPtr grid(GLenum mode)
{
    using namespace OSG;
    GeoPnt3fPropertyRecPtr positions = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr normals = GeoVec3fProperty::create();
    for (int row = 0; row < GridSide; ++row)
        for (int column = 0; column < GridSide; ++column) {
            positions->push_back(Pnt3f(gridCoordinate(column), gridCoordinate(row), 0.f));
            normals->push_back(Vec3f(0.f, 0.f, 1.f));
        }
    GeoUInt32PropertyRecPtr indices = GeoUInt32Property::create();
    indices->editField().getValues() = gridIndices(mode);
    const bool ownPrimitive =
        mode == GL_POINTS || mode == GL_LINES || mode == GL_LINES_ADJACENCY || mode == GL_TRIANGLES_ADJACENCY;
    return Bench::makeTriangles(positions, normals, indices, nullptr, ownPrimitive ? mode : GL_TRIANGLES);
}

// A node drawing one primitive of `mode` (or the grid's) with `program` over an unlit white
// material.
OSG::NodeTransitPtr nodeOf(OSG::StateChunk* program, GLenum mode)
{
    using namespace OSG;
    MaterialChunkRecPtr white = MaterialChunk::create();
    white->setLit(false);
    white->setDiffuse(Color4f(1.f, 1.f, 1.f, 1.f));
    ChunkMaterialRecPtr material = ChunkMaterial::create();
    material->addChunk(white);
    material->addChunk(program);
    GeometryRecPtr geo = opt.grid ? grid(mode) : primitive(mode);
    geo->setMaterial(material);
    NodeTransitPtr node = Node::create();
    node->setCore(geo);
    return node;
}

// The program as the library takes it: a SimpleSHLChunk where it has at most one text a stage,
// else a ShaderProgramChunk with a ShaderProgram per text; its samplers on their units.
OSG::StateChunkTransitPtr chunkOf(const Program& program, const Inspection& inspection, std::string& kind)
{
    using namespace OSG;
    std::map<std::string, int> perStage;
    for (const Stage& stage : program.stages)
        ++perStage[stage.kind];
    const bool simple = std::all_of(perStage.begin(), perStage.end(), [](const auto& s) { return s.second <= 1; });
    if (simple) {
        kind = "shl";
        SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
        for (const Stage& stage : program.stages) {
            if (stage.kind == "vertex")
                shl->setVertexProgram(stage.text);
            else if (stage.kind == "geometry")
                shl->setGeometryProgram(stage.text);
            else
                shl->setFragmentProgram(stage.text);
        }
        for (const auto& [name, unit] : inspection.units)
            shl->addUniformVariable(name.c_str(), Int32(unit));
        return StateChunkTransitPtr(shl);
    }
    kind = "spc";
    ShaderProgramChunkRecPtr chunk = ShaderProgramChunk::create();
    for (const Stage& stage : program.stages) {
        ShaderProgramRecPtr shader = stage.kind == "vertex"     ? ShaderProgram::createVertexShader()
                                     : stage.kind == "geometry" ? ShaderProgram::createGeometryShader()
                                                                : ShaderProgram::createFragmentShader();
        shader->setProgram(stage.text);
        chunk->addShader(shader);
    }
    // The uniforms of any of a program's shaders are the program's.
    ShaderProgram* first = !chunk->getMFVertexShader()->empty()     ? (*chunk->getMFVertexShader())[0]
                           : !chunk->getMFGeometryShader()->empty() ? (*chunk->getMFGeometryShader())[0]
                                                                    : (*chunk->getMFFragmentShader())[0];
    for (const auto& [name, unit] : inspection.units)
        first->addUniformVariable(name.c_str(), Int32(unit));
    return StateChunkTransitPtr(chunk);
}

// What the log says of the measured program: its outcome and why (the trial's reason, or the
// window's driver's message).
std::pair<std::string, std::string> outcomeOf(const std::string& log)
{
    const std::string refused = " is not compiled: ";
    if (const size_t at = log.find(refused); at != std::string::npos) {
        const size_t from = at + refused.size();
        size_t to = log.find("; drawing with fixed function", from);
        if (to == std::string::npos)
            to = log.find('\n', from);
        return {"refused", oneLine(log.substr(from, to == std::string::npos ? std::string::npos : to - from), 400)};
    }
    if (log.find("shader does not compile") != std::string::npos)
        return {"compile", "-"};
    if (log.find("program does not link") != std::string::npos)
        return {"link", "-"};
    return {"drawn", "-"};
}

[[noreturn]] void child()
{
    using namespace OSG;
    Program program;
    {
        const std::string line = readAllFrom(0);
        std::string error;
        if (!parseProgram(line, program, error)) {
            fprintf(stderr, "library_trial: %s\n", error.c_str());
            _exit(3);
        }
    }
    rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    const Inspection inspection = inspect(program);

    // The driver reads where its cache lies when its first context is made; the helper takes this
    // process's environment.
    std::string cache;
    if (opt.cache) {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp")
                              + "/ShaderCorpusLibraryTrial-cache-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) {
            perror("library_trial: a new shader cache folder");
            _exit(3);
        }
        cache = pattern;
        setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
        unsetenv("MESA_SHADER_CACHE_DISABLE");
        unsetenv("MESA_GLSL_CACHE_DISABLE");
    } else {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }
    const auto leave = [&cache](int code) {
        std::error_code error;
        if (!cache.empty())
            std::filesystem::remove_all(cache, error);
        _exit(code);
    };

    char name[] = "ShaderCorpusLibraryTrial";
    char* argv[] = {name, nullptr};
    osgInit(1, argv);
    LogCatch log;
    HeadlessWindowRecPtr window = Bench::openHeadlessWindow(32, 32);
    if (window == nullptr)
        leave(3);

    NodeRecPtr root = Node::create();
    root->setCore(Group::create());
    // The camera looks at the xy plane from z = 5; the beacon is kept alive with the view.
    const Bench::CellView view =
        Bench::addOrthographicView(window, root, Vec3f(0.f, 0.f, 5.f), 2.f, 10.f, Color3f(0.f, 0.f, 1.f));
    RenderActionRefPtr action = RenderAction::create();

    // The first frame: the helper starts and both sides set up their compilers and LLVM.
    SimpleSHLChunkRecPtr warm = SimpleSHLChunk::create();
    warm->setVertexProgram("#version 150 compatibility\nvoid main(){gl_Position=gl_Vertex;}\n");
    warm->setGeometryProgram("#version 150\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices=3) out;\n"
                             "void main(){for(int i=0;i<3;++i){gl_Position=gl_in[i].gl_Position;EmitVertex();}}\n");
    warm->setFragmentProgram(
        "#version 150\nuniform sampler2D t;\nout vec4 c;\nvoid main(){c=texture(t,vec2(0.5))+vec4(0.1);}\n");
    NodeRecPtr warmNode = nodeOf(warm, GL_TRIANGLES);
    root->addChild(warmNode);
    commitChanges();
    window->activate();
    window->render(action);
    glFinish();
    const std::string warmLog = log.text();
    if (outcomeOf(warmLog).first != "drawn") {
        fprintf(stderr, "library_trial: the first frame's program did not draw: %s\n", oneLine(warmLog).c_str());
        leave(3);
    }
    const double warmTrial = ShaderTrial::spentSeconds();
    const pid_t helper = helperPid();
    const double helperSetUp = cpuOf(helper);

    std::string kind;
    StateChunkRecPtr chunk = chunkOf(program, inspection, kind);
    const bool geometry =
        std::any_of(program.stages.begin(), program.stages.end(), [](const Stage& s) { return s.kind == "geometry"; });
    NodeRecPtr measured = nodeOf(chunk, geometry ? inspection.primitive : GLenum(GL_TRIANGLES));
    root->subChild(warmNode);
    root->addChild(measured);
    commitChanges();
    ShaderTrial::setBoundsForTests(opt.seconds, UInt64(opt.roomMiB) << 20, 0);
    log.clear();

    // The limit counts the whole process; what the set-up used is not the program's.
    rlimit cpuLimit;
    getrlimit(RLIMIT_CPU, &cpuLimit);
    cpuLimit.rlim_cur = rlim_t(std::ceil(processCpuSeconds())) + rlim_t(opt.cpuLimit);
    setrlimit(RLIMIT_CPU, &cpuLimit);

    sayAll(ReportFd, "B\tframe\n");
    const double helper0 = cpuOf(helper);
    const auto wall0 = std::chrono::steady_clock::now();
    const double own0 = processCpuSeconds();
    window->render(action);
    glFinish();
    const double own = processCpuSeconds() - own0;
    const double wall = Bench::msSince(wall0) * 1e-3;
    const double helper1 = cpuOf(helper);
    const double trial = ShaderTrial::spentSeconds();
    const auto outcome = outcomeOf(log.text());
    const std::string frameLog = log.text();

    sayAll(ReportFd, "B\tframe3\n");
    const double third0 = processCpuSeconds();
    window->render(action);
    glFinish();
    const double third = processCpuSeconds() - third0;

    // What the helper does once the frame is over, until it has been idle for 40 ms (at most 2 s).
    double helper2 = helper1;
    for (int i = 0, idle = 0; i < 100 && idle < 2 && helper1 >= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double now = cpuOf(helper);
        if (now < 0)
            break;
        idle = now - helper2 < 1e-4 ? idle + 1 : 0;
        helper2 = now;
    }
    const auto content = cache.empty() ? std::pair<long, double>(0, 0) : Bench::folderContent(cache);
    window->deactivate();

    const std::string none = "-";
    const bool helperSeen = helper > 0 && helper0 >= 0 && helper1 >= 0;
    std::string report =
        "R\t" + kind + "\t" + outcome.first + "\t" + outcome.second + "\t" + ms(trial) + "\t" + ms(own) + "\t"
        + ms(trial + own) + "\t" + ms(third) + "\t" + (helperSeen ? ms(helper1 - helper0) : none) + "\t"
        + (helperSeen ? ms(helper2 - helper1) : none) + "\t" + (helperSetUp >= 0 ? ms(helperSetUp - warmTrial) : none)
        + "\t" + ms(warmTrial) + "\t" + ms(wall) + "\t" + std::to_string(content.first) + "\t"
        + std::to_string(long(std::ceil(content.second / 1024))) + "\t" + std::to_string(inspection.samplerTypes) + "\t"
        + (geometry ? std::to_string(inspection.primitive) : none) + "\t"
        + (outcome.first == "drawn" ? none : oneLine(frameLog)) + "\n";
    sayAll(ReportFd, report);
    leave(0);
    _exit(0);
}

// ------------------------------------------------------------------ parent

// The result line (less the name and stages) of a child that is gone.
std::string resultOf(const Running& r, int status, const rusage& ru)
{
    if (!r.report.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return r.report;
    std::string outcome = "crash", log;
    if (r.killedForWall) {
        outcome = "timeout";
        log = "not done within " + std::to_string(opt.wallLimit) + " s (wall clock)";
    } else if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGXCPU || sig == SIGKILL)
            outcome = "timeout";
        log = signalName(sig);
    } else {
        log = "exit status " + std::to_string(WEXITSTATUS(status));
    }
    log += " in " + r.phase + "; the child used " + ms(cpuSecondsOf(ru)) + " ms of processor time and "
           + std::to_string(ru.ru_maxrss / 1024) + " MiB at its peak";
    std::string line = "-\t" + outcome + "\t-";
    for (int i = 0; i < 14; ++i)
        line += "\t-";
    return line + "\t" + log + "\n";
}

int run(const std::string& self, const char* corpusPath, const char* outPath)
{
    Corpus corpus;
    if (!readCorpus(corpusPath, opt.only, opt.every, corpus))
        return 1;
    fprintf(stderr, "%zu programs, trials of %g s and %ld MiB, shader cache %s, drawn on %s\n", corpus.lines.size(),
            opt.seconds, opt.roomMiB, opt.cache ? "on (a new folder each)" : "off",
            opt.grid       ? "a grid of 1,024 corners"
            : opt.vec4Only ? "one primitive of vec4 corners"
                           : "one primitive");

    std::vector<std::string> childArgs = {self,          "--child",
                                          "--room-mib",  std::to_string(opt.roomMiB),
                                          "--seconds",   std::to_string(opt.seconds),
                                          "--cpu-limit", std::to_string(opt.cpuLimit)};
    if (!opt.cache)
        childArgs.push_back("--no-cache");
    if (opt.vec4Only)
        childArgs.push_back("--vec4-only");
    if (opt.grid)
        childArgs.push_back("--grid");
    std::vector<std::string> results;
    if (!runChildren(childArgs, corpus, opt.jobs, opt.wallLimit, resultOf,
                     "library_trial: children cannot set up the window", results))
        return 1;

    return writeResults(outPath,
                        "name\tstages\tchunk\toutcome\twhy\ttrial_ms\town_ms\tcost_ms\tframe3_ms\thelper_ms\t"
                        "helper_after_ms\tstart_ms\twarm_trial_ms\twall_ms\tcache_files\tcache_kib\tsampler_types\t"
                        "gs_input\tlog\n",
                        corpus, results, true);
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
        else if (a == "--no-cache")
            opt.cache = false;
        else if (a == "--vec4-only")
            opt.vec4Only = true;
        else if (a == "--grid")
            opt.grid = true;
        else if (readRunOption(argc, argv, i, opt))
            continue;
        else if (a == "--room-mib")
            opt.roomMiB = std::max(1L, atol(val()));
        else if (a == "--seconds")
            opt.seconds = std::max(0.1, atof(val()));
        else if (a.size() > 1 && a[0] == '-') {
            fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        } else
            pos.push_back(argv[i]);
    }
    if (opt.vec4Only && opt.grid) {
        fprintf(stderr, "--vec4-only and --grid draw different geometry: one of them\n");
        return 2;
    }
    if (isChild)
        child();
    if (pos.size() != 2) {
        fprintf(stderr,
                "usage: %s [--jobs N] [--only SUBSTRING] [--every N] [--room-mib N] [--seconds S] [--no-cache] "
                "[--vec4-only | --grid] [--cpu-limit S] "
                "[--wall-limit S] corpus.jsonl results.tsv\n",
                argv[0]);
        return 2;
    }
    const std::string self = selfPath();
    return self.empty() ? 1 : run(self, pos[0], pos[1]);
}
