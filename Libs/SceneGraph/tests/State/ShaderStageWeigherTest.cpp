// A stage is weighed on the front end's trees as the driver's compiler will need it: each deep form
// weighs at least the stack the driver was measured to take for it and at most twice that; names
// resolve by scope and calls by overload, so real programs weigh what they are; a stage the front
// end cannot read gets a bound from its tokens that is never below its weight.
#include "OSGOwnStack.h"
#include "OSGShaderSourceWeight.h"
#include "OSGShaderStageWeigher.h"

#include "ShaderTexts.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace OSG;
using namespace ShaderTexts;

namespace
{

const char* const Head = "#version 130\nuniform float a; uniform float b; uniform float u; uniform float w;\n"
                         "uniform vec4 v;\n";

std::string inMain(const std::string& body, const std::string& result = "r")
{
    return std::string(Head) + "void main() {\n" + body + "gl_FragColor = vec4(" + result + ");\n}\n";
}

std::string chain(long count, const std::string& start)
{
    std::string text = "float b0 = " + start + ";\n";
    for(long i = 1; i <= count; ++i)
        text += "float b" + n(i) + " = b" + n(i - 1) + "*u+w;\n";
    return text;
}

std::string sum(long terms, const std::string& term = "a")
{
    return inMain("float r = " + term + repeat("+" + term, terms - 1) + ";\n");
}

std::string functionChain(long count)
{
    std::string text = std::string(Head) + "float f0(float x) { return x; }\n";
    for(long i = 1; i <= count; ++i)
        text += "float f" + n(i) + "(float x) { return f" + n(i - 1) + "(x)*u+w; }\n";
    return text + "void main() { gl_FragColor = vec4(f" + n(count) + "(a)); }\n";
}

std::string functionDoubling(long count)
{
    std::string text = std::string(Head) + "float g0(float x) { return x*u+w; }\n";
    for(long i = 1; i <= count; ++i)
        text += "float g" + n(i) + "(float x) { return g" + n(i - 1) + "(g" + n(i - 1) + "(x)); }\n";
    return text + "void main() { gl_FragColor = vec4(g" + n(count) + "(a)); }\n";
}

StageWeighing weigh(const std::vector<std::string>& texts, ShaderStage stage = ShaderStage::Fragment)
{
    StageWeighing weighing;
    // The front end recurses as deep as the trees: it runs on a stack of its own.
    EXPECT_TRUE(tryRunOnOwnStack(std::size_t(2) << 30, [&] { weighing = weighStage(stage, texts); }));
    return weighing;
}

StageWeighing weigh(const std::string& text)
{
    return weigh(std::vector<std::string>{text});
}

TEST(ShaderStageWeigher, EachDeepFormWeighsBetweenTheStackTheDriverTookAndTwiceThat)
{
    // Bytes of stack per level that Mesa's compiler (llvmpipe, Mesa 22.3) touched compiling and
    // linking each form, read from the pages of the stack it ran on; the levels grow linearly.
    const struct
    {
        const char*                      form;
        std::function<std::string(long)> program;
        long                             levels;
        double                           bytesPerLevel;
    } cases[] = {
        {"a+a+...+a", [](long k) { return sum(k); }, 2000, 434},
        {"1.0+1.0+...: constants the front end folds", [](long k) { return sum(k, "1.0"); }, 2000, 434},
        {"a*b+a*b+...", [](long k) { return inMain("float r = a*b" + repeat("+a*b", k - 1) + ";\n"); }, 2000, 706},
        {"a-a-...-a", [](long k) { return inMain("float r = a" + repeat("-a", k) + ";\n"); }, 2000, 706},
        {"!!...!(a > u)", [](long k) { return inMain("bool r = " + std::string(k, '!') + "(a > u);\n", "float(r)"); },
         2000, 706},
        {"v.wzyx.wzyx...", [](long k) { return inMain("vec4 r = v" + repeat(".wzyx", k) + ";\n"); }, 2000, 530},
        {"sin(sin(...a))",
         [](long k) { return inMain("float r = " + repeat("sin(", k) + "a" + std::string(k, ')') + ";\n"); }, 2000,
         706},
        {"atan(atan(...a, b), b)",
         [](long k) { return inMain("float r = " + repeat("atan(", k) + "a" + repeat(", b)", k) + ";\n"); }, 2000,
         1585},
        {"f(f(...f(a)))",
         [](long k) {
             return std::string(Head) + "float f(float x) { return x*u+w; }\n" +
                    inMain("float r = " + repeat("f(", k) + "a" + std::string(k, ')') + ";\n")
                        .substr(std::string(Head).size());
         },
         2000, 1411},
        {"chained statements", [](long k) { return inMain(chain(k, "gl_FragCoord.x") + "float r = b" + n(k) + ";\n"); },
         2000, 1411},
        {"statements chained through a temporary copied back",
         [](long k) { return inMain("float r = a;\n" + repeat("{ float t = r*u+w; r = t; }\n", k)); }, 2000, 1411},
        {"chained global initializers",
         [](long k) {
             return std::string(Head) + chain(k, "gl_FragCoord.x") + "void main() { gl_FragColor = vec4(b" + n(k) +
                    "); }\n";
         },
         2000, 1411},
        {"chained functions", functionChain, 2000, 1411},
        {"early returns in a row",
         [](long k) {
             return inMain("float r = a;\n" + repeat("if (r > u) { gl_FragColor = v; return; } r = r*u+w;\n", k));
         },
         2000, 670},
    };
    for(const auto& c : cases)
    {
        const StageWeighing weighing = weigh(c.program(c.levels));
        EXPECT_TRUE(weighing.parsed) << c.form << ": " << weighing.note;
        const double measured = c.levels * c.bytesPerLevel;
        EXPECT_GE(double(weighing.stackBytes), measured) << c.form;
        EXPECT_LE(double(weighing.stackBytes), 2.05 * measured + 65536) << c.form;
    }
    // Functions inlined 2^11 levels deep.
    const double doubling = double(weigh(functionDoubling(11)).stackBytes);
    EXPECT_GE(doubling, 2048 * 1411.0);
    EXPECT_LE(doubling, 2 * 2048 * 1411.0 + 65536);
}

// The room of the weighed stack in a child process whose address space is limited to `bytes`
// (the memory the weigher sizes its rooms from); 0 when the child could not tell.
std::size_t stackRoomUnder(UInt64 bytes)
{
    int ends[2];
    if(::pipe(ends) != 0)
        return 0;
    const pid_t pid = ::fork();
    if(pid == 0)
    {
        ::close(ends[0]);
        rlimit space{};
        ::getrlimit(RLIMIT_AS, &space);
        space.rlim_cur = bytes;
        if(::setrlimit(RLIMIT_AS, &space) != 0)
            ::_exit(2);
        const std::size_t room = compilerStackRoom();
        ::_exit(::write(ends[1], &room, sizeof(room)) == ssize_t(sizeof(room)) ? 0 : 3);
    }
    ::close(ends[1]);
    std::size_t room = 0;
    if(pid < 0 || ::read(ends[0], &room, sizeof(room)) != ssize_t(sizeof(room)))
        room = 0;
    ::close(ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return room;
}

// Each stage of a program is weighed in the helper, as on a machine of `memory` bytes (the
// process's address space limited to it; the sanitizers reserve terabytes of it, so under them the
// machine's own); 0 when every sum is weighed as `compiles` says, else bits of what failed.
int weighSumsAs(UInt64 memory, const std::vector<std::pair<std::string, bool>>& sums)
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    rlimit space{};
    ::getrlimit(RLIMIT_AS, &space);
    space.rlim_cur = std::min<rlim_t>(space.rlim_max, memory);
    if(::setrlimit(RLIMIT_AS, &space) != 0)
        return 1;
#else
    (void)memory;
#endif
    int failed = 0;
    for(const auto& [text, compiles] : sums)
    {
        const StageNeed need = weighShaderStage(ShaderStageTexts{"fragment", ShaderStage::Fragment, {&text}});
        std::fprintf(stderr, "%zu bytes: %s\n", text.size(), need.refused.c_str());
        if(compiles && (!need.refused.empty() || need.stackBytes > compilerStackRoom()))
            failed |= 2;
        if(!compiles && need.refused.find("its expressions") == std::string::npos)
            failed |= 4;
    }
    return failed;
}

TEST(ShaderStageWeigher, OnAMachineOf16GiBASumOf600000TermsCompilesAndOneOf1000000IsRefused)
{
    // The whole stack may be an eighth of the memory, at most 1 GiB and at least 512 MiB, above the
    // 256 MiB every compile gets.
    const struct
    {
        UInt64      memory;
        std::size_t room;
    } machines[] = {{UInt64(2) << 30, 256},
                    {UInt64(4) << 30, 256},
                    {UInt64(6) << 30, 512},
                    {UInt64(8) << 30, 768},
                    {UInt64(32) << 30, 768}};
    for(const auto& m : machines)
    {
        if(UInt64(::sysconf(_SC_PHYS_PAGES)) * UInt64(::sysconf(_SC_PAGESIZE)) < m.memory)
            continue; // the limit lowers the memory the weigher counts on, never raises it
        EXPECT_EQ(stackRoomUnder(m.memory), m.room << 20) << (m.memory >> 30) << " GiB";
    }
    // The sums themselves, weighed as a program's stage is: the front end reads them in the helper
    // within the processor time it gives them, on a stack grown with them. 600,000 terms weigh
    // 497 MiB of stack and 2.4 million nodes, within the rooms from 16 GiB on (the driver took
    // 247 MiB and 1 GB of memory); 1,000,000 terms weigh 828 MiB (the driver took 412 MiB and
    // 1.7 GB, in 13 s).
    const UInt64 memory = UInt64(16) << 30;
    if(UInt64(::sysconf(_SC_PHYS_PAGES)) * UInt64(::sysconf(_SC_PAGESIZE)) < memory)
        GTEST_SKIP() << "a machine of less than 16 GiB";
    const std::vector<std::pair<std::string, bool>> sums = {{sum(600000), true}, {sum(1000000), false}};
    // In a process of its own, started afresh, whose address space is limited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(::_exit(weighSumsAs(memory, sums)), ::testing::ExitedWithCode(0), "");
}

TEST(ShaderStageWeigher, FormsTheDriverKeepsFlatWeighLittle)
{
    // A variable written again and again is not grafted into its uses; a loop's iterations do
    // not take one another's values in the driver's trees.
    EXPECT_LT(weigh(inMain("float r = a;\n" + repeat("r = r*u+w;\n", 3000))).stackBytes, std::size_t(1) << 20);
    EXPECT_LT(weigh(inMain("float r = a;\nfor (int i = 0; i < 100; i++) { float t = r*u+w; r = t; }\n")).stackBytes,
              std::size_t(1) << 20);
}

TEST(ShaderStageWeigher, NamesAndOverloadsResolveAsTheLanguageSays)
{
    // Twins of public programs: each weighs what it stands for once every name is read as the
    // front end reads it, however the weigher that went by names alone counted it.
    const struct
    {
        const char* what;
        std::string program;
    } cases[] = {
        {"overloads of one name that call one another (as a lens distortion library's does)",
         "float d(float x) { return x*u+w; }\n"
         "vec2 d(vec2 p) { return vec2(d(p.x), d(p.y)) * d(d(p.x + p.y)); }\n"
         "vec3 d(vec3 p) { return vec3(d(p.xy), d(p.z)) + vec3(d(p.xz), d(d(p.y))); }\n"
         "vec4 d(vec4 p) { return vec4(d(p.xyz), d(p.w)) * vec4(d(p.zyx), d(d(p.x))); }\n"
         "void main() { gl_FragColor = d(d(d(v))) + d(vec4(d(d(d(v.xyz))), a)); }\n"},
        {"a parameter named like a function", "float edge(float x) { return x*u+w; }\n"
                                              "float soft(float edge, float x) { return edge*x + edge; }\n"
                                              "void main() { gl_FragColor = vec4(soft(edge(a), b)); }\n"},
        {"tokens pasted into names", "#define CAT(x, y) x##y\nfloat CAT(sq, r)(float x) { return x*x; }\n"
                                     "void main() { gl_FragColor = vec4(CAT(sq, r)(a)); }\n"},
        {"a macro that defines a function",
         "#define DECLARE_SAT(T) T sat(T x) { return clamp(x, T(0), T(1)); }\nDECLARE_SAT(float)\nDECLARE_SAT(vec4)\n"
         "void main() { gl_FragColor = sat(v) * sat(a); }\n"},
        {"a block opened in one macro and closed in another",
         "#define BEGIN_MAIN void main() {\n#define END_MAIN }\nBEGIN_MAIN\n  gl_FragColor = v;\nEND_MAIN\n"},
    };
    for(const auto& c : cases)
    {
        const StageWeighing weighing = weigh(std::string(Head) + c.program);
        EXPECT_TRUE(weighing.parsed) << c.what << ": " << weighing.note;
        EXPECT_LT(weighing.stackBytes, std::size_t(1) << 20) << c.what;
        EXPECT_LT(weighing.nodes, 10000u) << c.what;
    }
}

TEST(ShaderStageWeigher, TheTextsOfAStageCallOneAnother)
{
    // The callee in one shader object, the caller in another: the driver's linker inlines across.
    const std::string library = functionDoubling(12);
    const std::string callee  = library.substr(0, library.find("void main"));
    const std::string caller =
        std::string(Head) + "float g12(float x);\nvoid main() { gl_FragColor = vec4(g12(a)); }\n";
    EXPECT_GE(double(weigh(std::vector<std::string>{caller, callee}).stackBytes), 4096 * 1411.0);
    // Global initializers of every text run at the start of the entry.
    const std::string globals = std::string(Head).substr(13) + chain(2000, "gl_FragCoord.x");
    const std::string entry   = std::string(Head) + "void main() { gl_FragColor = vec4(1.0); }\n";
    EXPECT_GE(double(weigh(std::vector<std::string>{entry, globals}).stackBytes), 2000 * 1411.0);
}

TEST(ShaderStageWeigher, InlinedCallsCountTheNodesTheDriverHolds)
{
    // Each function is compiled with its calls inlined: chained functions hold the square of
    // their count; a call tree 2^64 calls wide has no count.
    const UInt64 chained = weigh(functionChain(1000)).nodes;
    EXPECT_GE(chained, UInt64(1000) * 1000 / 2);
    EXPECT_LE(chained, UInt64(1000) * 1000 * 16);
    std::string explosion = std::string(Head) + "float e0(float x) { return x*u; }\n";
    for(long i = 1; i <= 64; ++i)
        explosion += "float e" + n(i) + "(float x) { return e" + n(i - 1) + "(x) + e" + n(i - 1) + "(x); }\n";
    explosion += "void main() { gl_FragColor = vec4(e64(a)); }\n";
    EXPECT_GE(weigh(explosion).nodes, UInt64(1) << 60);
}

TEST(ShaderStageWeigher, AStageTheFrontEndCannotReadIsBoundedByItsTokens)
{
    // The same programs, once with a directive the front end refuses (an extension it does not
    // know, which the driver may offer): the bound from the tokens is never below the weight of
    // the tree.
    const std::string unknown    = "#extension GL_VYR_unknown_extension : require\n";
    const std::string programs[] = {
        sum(3000),
        inMain(chain(1500, "gl_FragCoord.x") + "float r = b1500;\n"),
        functionChain(300),
        functionDoubling(8),
        std::string(Head) + "float d(float x) { return x*u+w; }\nvec2 d(vec2 p) { return vec2(d(p.x), d(d(p.y))); }\n"
                            "void main() { gl_FragColor = vec4(d(d(v.xy)), d(a), 1.0); }\n",
    };
    for(const std::string& program : programs)
    {
        const StageWeighing tree = weigh(program);
        ASSERT_TRUE(tree.parsed) << tree.note;
        const std::string   withUnknown = "#version 130\n" + unknown + program.substr(13);
        const StageWeighing bound       = weigh(withUnknown);
        EXPECT_FALSE(bound.parsed);
        EXPECT_NE(bound.note.find("GL_VYR_unknown_extension"), std::string::npos) << bound.note;
        EXPECT_GE(bound.stackBytes, tree.stackBytes) << program.substr(0, 200);
        EXPECT_GE(bound.nodes, tree.nodes / 4) << program.substr(0, 200);
    }
}

} // namespace
