// Measures what compiling one GLSL program costs, in one of two modes:
//
//   measure mesa STAGE FILE [VERTEXFILE]
//       Compiles FILE (STAGE: vert, frag or geom) with the driver's GLSL compiler (Mesa through
//       EGL surfaceless, GL 4.5 compatibility context), links it with VERTEXFILE (or a trivial
//       vertex shader) and prints, as key=value pairs on one line:
//         compiled, linked      status of glCompileShader / glLinkProgram (-1: not tried)
//         stack_compile         bytes of stack touched by glCompileShader
//         stack_link            bytes of stack touched by glLinkProgram (pages dropped in between)
//         cpu_compile, cpu_link processor seconds (all threads of the process)
//         rss_before, maxrss    resident set before compiling and its peak, in KiB
//       With MEASURE_DRAW=1 it then draws one point with the program into a 1x1 framebuffer
//       (where llvmpipe generates the machine code) and adds stack_draw and cpu_draw.
//   measure ast STAGE FILE
//       Parses FILE with glslang and prints the tree depth of the AST, the operators along its
//       deepest path, the dataflow depth (see Flow below) with the operators along its deepest
//       chain, the node count, and glslang's own stack and time.
//
// Both run the work on a stack of their own (a MAP_NORESERVE mapping entered with swapcontext);
// the stack touched is found with mincore().
#define GL_GLEXT_PROTOTYPES 1
#include "../../support/DriverContext.h"
#include "../../support/JobStack.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

Bench::JobStack jobStack;

double cpuNow()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long rssKiB()
{
    std::ifstream s("/proc/self/statm");
    long size = 0, res = 0;
    s >> size >> res;
    return res * (sysconf(_SC_PAGESIZE) / 1024);
}

void runOnOwnStack(void (*job)())
{
    size_t bytes = size_t(1) << 30;
    if (const char* m = getenv("STACK_MIB"))
        bytes = size_t(atol(m)) << 20;
    if (!jobStack.map(bytes)) {
        perror("mmap");
        exit(3);
    }
    jobStack.run(job);
}

std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string oneLine(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\t')
            c = ' ';
    if (s.size() > 300)
        s.resize(300);
    return s;
}

// ---------------------------------------------------------------- Mesa
struct MesaJob
{
    GLenum stage = GL_FRAGMENT_SHADER;
    std::string text, vertexText;
    int compiled = -1, linked = -1;
    bool draw = false;
    size_t stackCompile = 0, stackLink = 0, stackDraw = 0;
    double cpuCompile = 0, cpuLink = 0, cpuDraw = 0;
    std::string log;
} mesa;

// A shader's or a program's info log (glGetShaderiv and glGetShaderInfoLog, or the program's).
std::string infoLog(GLuint object, void (*get)(GLuint, GLenum, GLint*),
                    void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*))
{
    GLint n = 0;
    get(object, GL_INFO_LOG_LENGTH, &n);
    std::string s(size_t(n > 0 ? n : 1), '\0');
    getLog(object, n, nullptr, &s[0]);
    return s.c_str();
}

void mesaJob()
{
    GLuint sh = glCreateShader(mesa.stage);
    const char* t = mesa.text.c_str();
    glShaderSource(sh, 1, &t, nullptr);
    double c0 = cpuNow();
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    mesa.cpuCompile = cpuNow() - c0;
    mesa.stackCompile = jobStack.touched();
    mesa.compiled = ok;
    if (!ok)
        mesa.log = infoLog(sh, glGetShaderiv, glGetShaderInfoLog);
    if (ok) {
        jobStack.dropBelowHere();
        GLuint p = glCreateProgram();
        glAttachShader(p, sh);
        if (mesa.stage != GL_VERTEX_SHADER || !mesa.vertexText.empty()) {
            GLuint v = glCreateShader(GL_VERTEX_SHADER);
            const char* vt = mesa.vertexText.empty() ? "#version 110\nvoid main() { gl_Position = gl_Vertex; }\n"
                                                     : mesa.vertexText.c_str();
            glShaderSource(v, 1, &vt, nullptr);
            glCompileShader(v);
            glAttachShader(p, v);
        }
        c0 = cpuNow();
        glLinkProgram(p);
        GLint l = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &l);
        mesa.cpuLink = cpuNow() - c0;
        mesa.stackLink = jobStack.touched();
        mesa.linked = l;
        if (!l)
            mesa.log = infoLog(p, glGetProgramiv, glGetProgramInfoLog);
        if (l && mesa.draw) {
            // The driver translates the linked program to machine code when it is first drawn with.
            jobStack.dropBelowHere();
            GLuint fb = 0, rb = 0;
            glGenFramebuffers(1, &fb);
            glBindFramebuffer(GL_FRAMEBUFFER, fb);
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
            glViewport(0, 0, 1, 1);
            glUseProgram(p);
            c0 = cpuNow();
            glDrawArrays(GL_POINTS, 0, 1);
            glFinish();
            mesa.cpuDraw = cpuNow() - c0;
            mesa.stackDraw = jobStack.touched();
        }
    }
}

int runMesa(const std::string& stage, const char* file, const char* vertexFile)
{
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1); // a cache hit would skip the compile
    setenv("MESA_GLSL_CACHE_DISABLE", "true", 1);
    mesa.stage = stage == "vert" ? GL_VERTEX_SHADER : stage == "geom" ? GL_GEOMETRY_SHADER : GL_FRAGMENT_SHADER;
    mesa.text = readFile(file);
    if (vertexFile)
        mesa.vertexText = readFile(vertexFile);
    mesa.draw = getenv("MEASURE_DRAW") && atoi(getenv("MEASURE_DRAW")) != 0;
    if (!Bench::makeDriverContext())
        return 4;
    long before = rssKiB();
    runOnOwnStack(mesaJob);
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    printf("compiled=%d linked=%d stack_compile=%zu stack_link=%zu cpu_compile=%.3f cpu_link=%.3f "
           "rss_before=%ld maxrss=%ld",
           mesa.compiled, mesa.linked, mesa.stackCompile, mesa.stackLink, mesa.cpuCompile, mesa.cpuLink, before,
           r.ru_maxrss);
    if (mesa.draw)
        printf(" stack_draw=%zu cpu_draw=%.3f", mesa.stackDraw, mesa.cpuDraw);
    printf("\n");
    if (!mesa.log.empty())
        printf("log=%s\n", oneLine(mesa.log).c_str());
    fflush(stdout);
    _exit(0); // tearing down a context of a huge program only costs time
}

// ---------------------------------------------------------------- glslang
using namespace glslang;

// A step of a path through the AST: the node's kind (a TOperator, or one of the negative kinds
// below), the depth reached there, the step it came from, and (for a call) the callee's path.
enum
{
    KSymbol = -1,
    KConstant = -2,
    KSelection = -3,
    KLoop = -4,
    KSwitch = -5,
    KMethod = -6,
    KParam = -7
};
struct Step
{
    long depth;
    int kind;
    const Step* prev;
    const Step* inner;
};

std::deque<Step> steps;
bool trackFlow = false;
const Step* deepestFlow = nullptr; // deepest step made while following the flow
const Step* step(long depth, int kind, const Step* prev, const Step* inner = nullptr)
{
    steps.push_back(Step{depth, kind, prev, inner});
    if (trackFlow && (!deepestFlow || depth > deepestFlow->depth))
        deepestFlow = &steps.back();
    return &steps.back();
}
const Step* deeper(const Step* a, const Step* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return b->depth > a->depth ? b : a;
}

int kindOf(TIntermNode* n)
{
    if (n->getAsSymbolNode())
        return KSymbol;
    if (n->getAsConstantUnion())
        return KConstant;
    if (n->getAsSelectionNode())
        return KSelection;
    if (n->getAsLoopNode())
        return KLoop;
    if (n->getAsSwitchNode())
        return KSwitch;
    if (n->getAsMethodNode())
        return KMethod;
    if (TIntermBranch* b = n->getAsBranchNode())
        return b->getFlowOp();
    if (TIntermOperator* o = n->getAsOperator())
        return o->getOp();
    return KMethod;
}

std::vector<TIntermNode*> children(TIntermNode* n)
{
    std::vector<TIntermNode*> c;
    auto add = [&](TIntermNode* x) {
        if (x)
            c.push_back(x);
    };
    if (TIntermBinary* b = n->getAsBinaryNode()) {
        add(b->getLeft());
        add(b->getRight());
    } else if (TIntermUnary* u = n->getAsUnaryNode()) {
        add(u->getOperand());
    } else if (TIntermAggregate* a = n->getAsAggregate()) {
        for (TIntermNode* x : a->getSequence())
            add(x);
    } else if (TIntermSelection* s = n->getAsSelectionNode()) {
        add(s->getCondition());
        add(s->getTrueBlock());
        add(s->getFalseBlock());
    } else if (TIntermLoop* l = n->getAsLoopNode()) {
        add(l->getTest());
        add(l->getBody());
        add(l->getTerminal());
    } else if (TIntermSwitch* w = n->getAsSwitchNode()) {
        add(w->getCondition());
        add(w->getBody());
    } else if (TIntermBranch* br = n->getAsBranchNode()) {
        add(br->getExpression());
    }
    return c;
}

long nodeCount = 0;

// Tree depth: nodes on the longest root-to-leaf path.
const Step* treeDepth(TIntermNode* n)
{
    ++nodeCount;
    const Step* best = nullptr;
    for (TIntermNode* c : children(n))
        best = deeper(best, treeDepth(c));
    return step((best ? best->depth : 0) + 1, kindOf(n), best);
}

// Flow depth: the depth an expression would have once every variable read is replaced by the
// expression last stored in it and every call by the callee's returned expression (what a
// compiler that inlines calls and grafts temporaries builds). A read of a variable with no stored
// value is a leaf (depth 1). A call's depth is that of the callee's result with its parameters as
// leaves, plus the deepest argument's depth less one, plus one for the call; an out argument gets
// the same from the value the callee left in the parameter. Control flow is
// ignored: statements are taken in order (the tree depth above covers nesting of statements).
struct Summary
{
    const Step* ret = nullptr;
    std::map<size_t, const Step*> outs;
    bool done = false;
};
std::unordered_map<std::string, TIntermAggregate*> functions;
std::unordered_map<std::string, Summary> summaries;
struct Flow;
Summary& summarize(const std::string& name);

TIntermSymbol* baseSymbol(TIntermNode* n)
{
    while (n) {
        if (TIntermSymbol* s = n->getAsSymbolNode())
            return s;
        TIntermBinary* b = n->getAsBinaryNode();
        if (!b)
            return nullptr;
        n = b->getLeft();
    }
    return nullptr;
}

bool isAssign(TOperator op)
{
    switch (op) {
    case EOpAssign:
    case EOpAddAssign:
    case EOpSubAssign:
    case EOpMulAssign:
    case EOpVectorTimesMatrixAssign:
    case EOpVectorTimesScalarAssign:
    case EOpMatrixTimesScalarAssign:
    case EOpMatrixTimesMatrixAssign:
    case EOpDivAssign:
    case EOpModAssign:
    case EOpAndAssign:
    case EOpInclusiveOrAssign:
    case EOpExclusiveOrAssign:
    case EOpLeftShiftAssign:
    case EOpRightShiftAssign:
        return true;
    default:
        return false;
    }
}

struct Flow
{
    std::unordered_map<long long, const Step*> vars;
    const Step* returned = nullptr;

    void write(TIntermNode* lvalue, const Step* v, bool whole)
    {
        TIntermSymbol* s = baseSymbol(lvalue);
        if (!s)
            return;
        const Step*& slot = vars[s->getId()];
        slot = whole ? v : deeper(slot, v);
    }

    const Step* eval(TIntermNode* n)
    {
        int kind = kindOf(n);
        if (TIntermSymbol* s = n->getAsSymbolNode()) {
            auto it = vars.find(s->getId());
            if (it != vars.end() && it->second)
                return it->second;
            return step(1, KSymbol, nullptr);
        }
        if (n->getAsConstantUnion())
            return step(1, KConstant, nullptr);
        if (TIntermBinary* b = n->getAsBinaryNode()) {
            TOperator op = b->getOp();
            if (isAssign(op)) {
                const Step* r = eval(b->getRight());
                const Step* from = r;
                bool whole = op == EOpAssign && b->getLeft()->getAsSymbolNode();
                if (op != EOpAssign || !b->getLeft()->getAsSymbolNode())
                    from = deeper(r, eval(b->getLeft()));
                const Step* v = step(from->depth + 1, op, from);
                write(b->getLeft(), v, whole);
                return v;
            }
            const Step* l = eval(b->getLeft());
            const Step* r = eval(b->getRight());
            const Step* m = deeper(l, r);
            return step(m->depth + 1, kind, m);
        }
        if (TIntermUnary* u = n->getAsUnaryNode()) {
            const Step* o = eval(u->getOperand());
            const Step* v = step(o->depth + 1, kind, o);
            TOperator op = u->getOp();
            if (op == EOpPreIncrement || op == EOpPreDecrement || op == EOpPostIncrement || op == EOpPostDecrement)
                write(u->getOperand(), v, false);
            return v;
        }
        if (TIntermAggregate* a = n->getAsAggregate()) {
            TOperator op = a->getOp();
            if (op == EOpFunction || op == EOpLinkerObjects)
                return step(1, kind, nullptr);
            if (op == EOpSequence || op == EOpScope || op == EOpParameters) {
                const Step* last = nullptr;
                for (TIntermNode* c : a->getSequence())
                    last = eval(c);
                return last ? last : step(1, kind, nullptr);
            }
            const Step* m = nullptr;
            for (TIntermNode* c : a->getSequence())
                m = deeper(m, eval(c));
            const TQualifierList& q = a->getQualifierList();
            if (op == EOpFunctionCall) {
                // The callee's depths count its parameters as leaves of depth 1: substituting the
                // deepest argument adds its depth less one; the call node adds one.
                Summary& s = summarize(a->getName().c_str());
                long base = m ? m->depth : 1;
                const Step* v = step(base + (s.ret ? s.ret->depth : 1), kind, m, s.ret);
                for (auto& o : s.outs)
                    if (o.first < a->getSequence().size() && o.second)
                        write(a->getSequence()[o.first], step(base + o.second->depth, kind, m, o.second), true);
                return v;
            }
            const Step* v = step((m ? m->depth : 0) + 1, kind, m);
            for (size_t i = 0; i < q.size() && i < a->getSequence().size(); ++i)
                if (q[i] == EvqOut || q[i] == EvqInOut)
                    write(a->getSequence()[i], v, true);
            return v;
        }
        if (TIntermSelection* s = n->getAsSelectionNode()) {
            const Step* m = eval(s->getCondition());
            if (s->getTrueBlock())
                m = deeper(m, eval(s->getTrueBlock()));
            if (s->getFalseBlock())
                m = deeper(m, eval(s->getFalseBlock()));
            return step(m->depth + 1, kind, m);
        }
        const Step* m = nullptr;
        for (TIntermNode* c : children(n))
            m = deeper(m, eval(c));
        if (TIntermBranch* br = n->getAsBranchNode())
            if (br->getFlowOp() == EOpReturn && m)
                returned = deeper(returned, m);
        return step((m ? m->depth : 0) + 1, kind, m);
    }
};

Flow globalFlow;

Summary& summarize(const std::string& name)
{
    Summary& s = summaries[name];
    if (s.done)
        return s;
    s.done = true;
    auto it = functions.find(name);
    if (it == functions.end())
        return s;
    TIntermAggregate* f = it->second;
    Flow flow;
    flow.vars = globalFlow.vars;
    std::vector<TIntermSymbol*> params;
    TIntermSequence& seq = f->getSequence();
    if (!seq.empty() && seq[0]->getAsAggregate())
        for (TIntermNode* p : seq[0]->getAsAggregate()->getSequence())
            if (TIntermSymbol* ps = p->getAsSymbolNode()) {
                params.push_back(ps);
                flow.vars[ps->getId()] = step(1, KParam, nullptr);
            }
    for (size_t i = 1; i < seq.size(); ++i)
        flow.eval(seq[i]);
    s.ret = flow.returned;
    for (size_t i = 0; i < params.size(); ++i) {
        TStorageQualifier q = params[i]->getType().getQualifier().storage;
        if (q == EvqOut || q == EvqInOut)
            s.outs[i] = flow.vars[params[i]->getId()];
    }
    return s;
}

void flowOfProgram(TIntermNode* root)
{
    TIntermAggregate* r = root->getAsAggregate();
    if (!r)
        return;
    trackFlow = true;
    for (TIntermNode* n : r->getSequence())
        if (TIntermAggregate* a = n->getAsAggregate())
            if (a->getOp() == EOpFunction)
                functions[a->getName().c_str()] = a;
    for (TIntermNode* n : r->getSequence()) {
        TIntermAggregate* a = n->getAsAggregate();
        if (a && (a->getOp() == EOpFunction || a->getOp() == EOpLinkerObjects))
            continue;
        globalFlow.eval(n);
    }
    for (auto& f : functions)
        if (f.first.rfind("main(", 0) == 0)
            summarize(f.first);
}

// Counts the kinds along a path, descending into callees' paths.
void histogram(const Step* s, std::map<int, long>& h)
{
    for (; s; s = s->prev) {
        ++h[s->kind];
        if (s->inner)
            histogram(s->inner, h);
    }
}

std::string histogramText(const Step* s)
{
    std::map<int, long> h;
    histogram(s, h);
    std::string t;
    for (auto& e : h)
        t += (t.empty() ? "" : ";") + std::to_string(e.first) + ":" + std::to_string(e.second);
    return t;
}

struct AstJob
{
    EShLanguage lang = EShLangFragment;
    std::string text;
    bool ok = false;
    std::string log;
    size_t stack = 0;
    double cpu = 0;
    const Step* tree = nullptr;
} ast;

void astJob()
{
    TShader sh(ast.lang);
    const char* t = ast.text.c_str();
    sh.setStrings(&t, 1);
    double c0 = cpuNow();
    ast.ok = sh.parse(GetDefaultResources(), 110, ENoProfile, false, false, EShMsgDefault);
    ast.cpu = cpuNow() - c0;
    ast.stack = jobStack.touched();
    ast.log = sh.getInfoLog();
    TIntermNode* root = sh.getIntermediate() ? sh.getIntermediate()->getTreeRoot() : nullptr;
    if (ast.ok && root) {
        ast.tree = treeDepth(root);
        flowOfProgram(root);
    }
}

int runAst(const std::string& stage, const char* file)
{
    ast.lang = stage == "vert" ? EShLangVertex : stage == "geom" ? EShLangGeometry : EShLangFragment;
    ast.text = readFile(file);
    InitializeProcess();
    runOnOwnStack(astJob);
    printf("ok=%d tree_depth=%ld flow_depth=%ld nodes=%ld glslang_stack=%zu glslang_cpu=%.3f tree_path=%s "
           "flow_path=%s\n",
           int(ast.ok), ast.tree ? ast.tree->depth : 0L, deepestFlow ? deepestFlow->depth : 0L, nodeCount, ast.stack,
           ast.cpu, histogramText(ast.tree).c_str(), histogramText(deepestFlow).c_str());
    if (!ast.ok)
        printf("log=%s\n", oneLine(ast.log).c_str());
    fflush(stdout);
    _exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s mesa|ast vert|frag|geom FILE [VERTEXFILE]\n", argv[0]);
        return 2;
    }
    std::string mode = argv[1];
    if (mode == "mesa")
        return runMesa(argv[2], argv[3], argc > 4 ? argv[4] : nullptr);
    if (mode == "ast")
        return runAst(argv[2], argv[3]);
    return 2;
}
