// The weight of a shader source bounds the stack the driver's compiler takes: each deep form
// weighs at least what Mesa's compiler was measured to take for it, hostile programs are refused
// before they reach the driver, what no count can bound is told, and real programs weigh far
// below the room.
#include "OSGShaderSourceWeight.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace OSG;

namespace
{

const char* const Head = "#version 130\nuniform float a; uniform float b; uniform float u; uniform float w;\n"
                         "uniform vec4 v;\n";

std::string inMain(const std::string& body, const std::string& result = "r")
{
    return std::string(Head) + "void main() {\n" + body + "gl_FragColor = vec4(" + result + ");\n}\n";
}

std::string repeat(const std::string& text, long times)
{
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for(long i = 0; i < times; ++i)
        out += text;
    return out;
}

std::string n(long i)
{
    return std::to_string(i);
}

// Statements "float b<i> = b<i-1>*u+w;" from 1 to `count`, each taking the one before.
std::string chain(long count, const std::string& start)
{
    std::string text = "float b0 = " + start + ";\n";
    for(long i = 1; i <= count; ++i)
        text += "float b" + n(i) + " = b" + n(i - 1) + "*u+w;\n";
    return text;
}

std::string sum(long terms)
{
    return inMain("float r = a" + repeat("+a", terms - 1) + ";\n");
}

std::string chainedStatements(long count)
{
    return inMain(chain(count, "gl_FragCoord.x") + "float r = b" + n(count) + ";\n");
}

// Functions f<k>(x) = f<k-1>(x)*u+w: inlined one into the next.
std::string functionChain(long count)
{
    std::string text = std::string(Head) + "float f0(float x) { return x; }\n";
    for(long i = 1; i <= count; ++i)
        text += "float f" + n(i) + "(float x) { return f" + n(i - 1) + "(x)*u+w; }\n";
    return text + "void main() { gl_FragColor = vec4(f" + n(count) + "(a)); }\n";
}

// Functions g<k>(x) = g<k-1>(g<k-1>(x)): inlined 2^count levels deep.
std::string functionDoubling(long count)
{
    std::string text = std::string(Head) + "float g0(float x) { return x*u+w; }\n";
    for(long i = 1; i <= count; ++i)
        text += "float g" + n(i) + "(float x) { return g" + n(i - 1) + "(g" + n(i - 1) + "(x)); }\n";
    return text + "void main() { gl_FragColor = vec4(g" + n(count) + "(a)); }\n";
}

// Macros A<k> = A<k-1>+A<k-1>: 2^(count+1) terms.
std::string macroDoubling(long count)
{
    std::string text = std::string(Head) + "#define A0 a+a\n";
    for(long i = 1; i <= count; ++i)
        text += "#define A" + n(i) + " A" + n(i - 1) + "+A" + n(i - 1) + "\n";
    return text + inMain("float r = A" + n(count) + ";\n").substr(std::string(Head).size());
}

// F(F(...F(a))) with F(x) = x+x: 2^count terms.
std::string macroCallDoubling(long count)
{
    return std::string(Head) + "#define F(x) x+x\n" +
           inMain("float r = " + repeat("F(", count) + "a" + std::string(count, ')') + ";\n")
               .substr(std::string(Head).size());
}

UInt64 weightOf(const std::string& text)
{
    const ShaderSourceWeight weight = weighShaderStage({&text});
    EXPECT_EQ(weight.unweighable, "");
    return weight.tokens;
}

TEST(ShaderSourceWeight, EachDeepFormWeighsAtLeastTheStackTheCompilerWasMeasuredToTake)
{
    // Bytes of stack per level that Mesa's compiler (llvmpipe, Mesa 22.3) touched compiling and
    // linking each form, read from the pages of the stack it ran on; the levels grow linearly.
    struct Case
    {
        const char*                      form;
        std::function<std::string(long)> program;
        long                             size;
        double                           levels; // levels of the compiler's trees for `size`
        double                           bytesPerLevel;
    } cases[] = {
        {"a+a+...+a", sum, 2000, 2000, 432},
        {"a*b+a*b+...", [](long k) { return inMain("float r = a*b" + repeat("+a*b", k - 1) + ";\n"); }, 2000, 2000,
         705},
        {"a-a-...-a", [](long k) { return inMain("float r = a" + repeat("-a", k) + ";\n"); }, 2000, 2000, 706},
        {"!!...!(a > u)", [](long k) { return inMain("bool r = " + std::string(k, '!') + "(a > u);\n", "float(r)"); },
         2000, 2000, 706},
        {"v.wzyx.wzyx...", [](long k) { return inMain("vec4 r = v" + repeat(".wzyx", k) + ";\n"); }, 2000, 2000, 530},
        {"-(-(...(a)))",
         [](long k) { return inMain("float r = " + repeat("-(", k) + "a" + std::string(k, ')') + ";\n"); }, 2000, 2000,
         433},
        {"f(f(...f(a)))",
         [](long k) {
             return std::string(Head) + "float f(float x) { return x*u+w; }\n" +
                    inMain("float r = " + repeat("f(", k) + "a" + std::string(k, ')') + ";\n")
                        .substr(std::string(Head).size());
         },
         2000, 2000, 1410},
        {"chained statements", chainedStatements, 2000, 2000, 1411},
        {"chained global initializers",
         [](long k) {
             return std::string(Head) + chain(k, "gl_FragCoord.x") + "void main() { gl_FragColor = vec4(b" + n(k) +
                    "); }\n";
         },
         2000, 2000, 1411},
        {"chained functions", functionChain, 2000, 2000, 1413},
        {"functions doubling", functionDoubling, 11, 2048, 1410},
        {"macros doubling", macroDoubling, 11, 4096, 432},
        {"a function-like macro doubling", macroCallDoubling, 12, 4096, 432},
        {"the heavier of two definitions",
         [](long k) {
             // The compiler takes the first branch; the scan counts every definition.
             return std::string(Head) + "#ifndef LIGHT\n#define M a" + repeat("+a", k - 1) +
                    "\n#else\n#define M a\n#endif\n" + inMain("float r = M;\n").substr(std::string(Head).size());
         },
         2000, 2000, 432},
    };
    for(const Case& c : cases)
    {
        const UInt64 weight = weightOf(c.program(c.size));
        EXPECT_GE(double(weight) * CompilerStackBytesPerToken, c.levels * c.bytesPerLevel) << c.form;
    }
}

TEST(ShaderSourceWeight, HostileProgramsAreRefusedBeforeTheyReachTheDriver)
{
    // Each needs more than 256 MiB of the compiler's stack (some only after hours of compiling).
    struct Case
    {
        const char* form;
        std::string text;
    } cases[] = {
        {"an expression of 1,000,000 terms", sum(1000000)},
        {"200,000 chained statements", chainedStatements(200000)},
        {"functions inlined 2^20 deep", functionDoubling(20)},
        {"macros doubled 20 times", macroDoubling(20)},
        {"a function-like macro nested 20 deep", macroCallDoubling(20)},
    };
    for(const Case& c : cases)
    {
        const ShaderSourceWeight weight = weighShaderStage({&c.text});
        EXPECT_EQ(weight.unweighable, "") << c.form;
        EXPECT_EQ(compilerStackBytes(weight.tokens), 0u) << c.form << ": " << weight.tokens << " tokens";
    }
    // The texts of one stage call one another's functions.
    const std::string library = functionDoubling(20);
    const std::string caller  = "float g20(float x);\nvoid main() { gl_FragColor = vec4(g20(1.0)); }\n";
    const std::string callee  = library.substr(0, library.find("void main"));
    EXPECT_EQ(compilerStackBytes(weighShaderStage({&caller, &callee}).tokens), 0u);
    // Global initializers of every text go into main.
    const std::string chained = chain(200000, "1.0");
    EXPECT_EQ(compilerStackBytes(weighShaderStage({&caller, &chained}).tokens), 0u);
}

TEST(ShaderSourceWeight, WhatNoCountCanBoundIsTold)
{
    struct Case
    {
        const char* text;
        const char* reason;
    } cases[] = {
        {"#define CAT(x, y) x##y\nvoid main() { float r = CAT(a, 1); }\n", "the macro \"CAT\" pastes tokens"},
        {"#define P (float x)\nfloat g P { return x+x; }\nvoid main() { float r = g(g(1.0)); }\n",
         "the macro \"P\" may end the header of a function"},
        {"#define H(n) float n(float x)\nH(g) { return x+x; }\nvoid main() { float r = g(g(1.0)); }\n",
         "a function is named by the macro \"H\""},
        {"#define DEF float g(float x) { return x+x; }\nDEF\nvoid main() { float r = g(g(1.0)); }\n",
         "the macro \"DEF\" defines a function"},
        {"#define OPEN (\nfloat g OPEN float x) { return x+x; }\nvoid main() { float r = g(g(1.0)); }\n",
         "the macro \"OPEN\" opens or closes brackets"},
        {"#define F(x) x+x\n#define G F\nvoid main() { float r = G(G(a)); }\n",
         "the macro \"F\" is named without its arguments inside another"},
        {"#define F(x) x+x\n#define APPLY(m, y) m(y)\nvoid main() { float r = APPLY(F, a); }\n",
         "the macro \"F\" is named without its arguments inside another"},
    };
    for(const Case& c : cases)
    {
        const std::string text = c.text;
        EXPECT_NE(weighShaderStage({&text}).unweighable.find(c.reason), std::string::npos) << c.text;
    }
    // A loop of more names than rounds can weigh: 40 macros each naming the next, the last the
    // first.
    std::string ring;
    for(long i = 0; i < 40; ++i)
        ring += "#define R" + n(i) + " R" + n((i + 1) % 40) + "+R" + n((i + 1) % 40) + "\n";
    ring += "void main() { float r = R0; }\n";
    EXPECT_NE(weighShaderStage({&ring}).unweighable.find(
                  "\"R0\" is in a loop of 40 definitions that expand into or call one another"),
              std::string::npos);
    // The same constructs unused are no reason: every program defines macros it may not use. Nor
    // is a variable that hides its function's name.
    const std::string unused = "#define CAT(x, y) x##y\n#define A B\n#define B A\n#define P (float x)\n"
                               "float f(float x) { float f = x; return f; }\n"
                               "void main() { gl_FragColor = vec4(f(1.0)); }\n";
    EXPECT_EQ(weighShaderStage({&unused}).unweighable, "");
}

// Names that refer to one another in a loop, and functions that share their name with a macro, as
// real programs have them, are weighed: no less than what they stand for once the preprocessor has
// expanded them (a macro is not expanded inside its own expansion) and the compiler has inlined
// every call.
TEST(ShaderSourceWeight, LoopsAndRenamedFunctionsWeighAtLeastWhatTheyStandFor)
{
    struct Case
    {
        const char* what;
        std::string program;
        std::string written; // the same program with the loop written out; empty: none to compare
    } cases[] = {
        {"a version's names, both branches",
         "#if __VERSION__ >= 130\n#define texture2D texture\n#else\n#define texture texture2D\n#endif\n"
         "uniform sampler2D s;\nvoid main() { gl_FragColor = texture(s, vec2(0.5)) + texture2D(s, vec2(0.5)); }\n",
         ""},
        {"macros that expand into each other",
         "#define A B+B\n#define B A+A\nvoid main() { float r = A; float q = B; }\n",
         "void main() { float r = A+A+A+A; float q = B+B+B+B; }\n"},
        {"overloads that call one another",
         "float g(float x) { return x*u+w; }\nvec2 g(vec2 v) { return vec2(g(g(v.x)), g(g(v.y))); }\n"
         "vec4 g(vec4 v) { return vec4(g(g(v.xy)), g(g(v.zw))); }\nvoid main() { gl_FragColor = g(vec4(a)); }\n",
         "float g(float x) { return x*u+w; }\nvec2 g2(vec2 v) { return vec2(g(g(v.x)), g(g(v.y))); }\n"
         "vec4 g4(vec4 v) { return vec4(g2(g2(v.xy)), g2(g2(v.zw))); }\nvoid main() { gl_FragColor = g4(vec4(a)); }\n"},
        {"overloads that call across two names",
         "float f(float x) { return x*u; }\nfloat h(vec2 v) { return f(v.x) + f(v.y); }\n"
         "float f(vec2 v) { return h(v) * h(v); }\nvoid main() { gl_FragColor = vec4(f(vec2(a))); }\n",
         "float f(float x) { return x*u; }\nfloat h(vec2 v) { return f(v.x) + f(v.y); }\n"
         "float f2(vec2 v) { return h(v) * h(v); }\nvoid main() { gl_FragColor = vec4(f2(vec2(a))); }\n"},
        {"a macro in one branch, a function in the other",
         "#ifdef FAST\n#define saturate(x) clamp(x, 0.0, 1.0)\n#else\n"
         "float saturate(float x) { return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x; }\n#endif\n"
         "void main() { gl_FragColor = vec4(saturate(a), saturate(b), 0.0, 1.0); }\n",
         "float saturate(float x) { return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x; }\n"
         "void main() { gl_FragColor = vec4(saturate(a), saturate(b), 0.0, 1.0); }\n"},
        {"a function a macro renames",
         "#define g h\nfloat g(float x) { return x+x; }\nvoid main() { float r = h(h(1.0)); }\n",
         "float h(float x) { return x+x; }\nvoid main() { float r = h(h(1.0)); }\n"},
        // The compiler refuses it before it inlines anything.
        {"a function that calls itself", "float f(float x) { return f(x) + f(x); }\nvoid main() {}\n", ""},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const UInt64 weight = weightOf(std::string(Head) + c.program);
        if(!c.written.empty())
        {
            EXPECT_GE(weight, weightOf(std::string(Head) + c.written));
        }
        EXPECT_LE(weight, UInt64(1000));
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream     in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fragment program of some 4,000 lines as an application writes them: helpers that call one
// another and are called several times each, macros, a loop over the lights, structures,
// prototypes and branches.
std::string largeShallowProgram()
{
    std::string text    = "#version 150\n#define saturate(x) clamp(x, 0.0, 1.0)\n#define LIGHTS 8\n"
                          "#define FOR_EACH_LIGHT for (int i = 0; i < LIGHTS; ++i)\n"
                          "#ifdef GL_ES\n#define texture2D texture\n#endif\n"
                          "struct Light { vec3 position; vec3 colour; float range; };\n"
                          "uniform Light lights[LIGHTS];\nuniform sampler2D albedo;\nin vec2 uv;\nin vec3 normal;\n"
                          "in vec3 position;\nout vec4 colour;\nfloat helper0(float x);\n";
    const int   helpers = 60;
    for(int h = 0; h < helpers; ++h)
    {
        text += "float helper" + n(h) + "(float x) {\n  float y = x;\n";
        for(int line = 0; line < 60; ++line)
            text += "  y = saturate(y * " + n(line + 1) + ".0 + sin(x * 0." + n(line) + ")) - 0.5 * y;\n";
        if(h % 10 != 0)
            text += "  y += helper" + n(h - 1) + "(x) * 0.5;\n";
        text += "  return y;\n}\n";
    }
    text += "vec3 shade(Light l, vec3 n) {\n  vec3 d = l.position - position;\n"
            "  float f = saturate(1.0 - length(d) / l.range);\n";
    for(int h = 0; h < helpers; h += 6)
        text += "  f *= helper" + n(h) + "(f);\n";
    text +=
        "  if (f > 0.0) {\n    return l.colour * f * max(dot(n, normalize(d)), 0.0);\n  }\n  return vec3(0.0);\n}\n"
        "void main() {\n  vec3 total = vec3(0.0);\n  FOR_EACH_LIGHT {\n    total += shade(lights[i], normal);\n  }\n"
        "  colour = vec4(total * texture(albedo, uv).rgb, 1.0);\n}\n";
    return text;
}

TEST(ShaderSourceWeight, RealProgramsWeighFarBelowTheRoom)
{
    std::vector<std::string> files;
    for(const std::string& folder : {std::string(VYR_SHADER_DIR), std::string(VYR_SHADER_DIR) + "ortho/"})
    {
        DIR* dir = opendir(folder.c_str());
        ASSERT_NE(dir, nullptr) << folder;
        while(dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if(name.size() > 5 && name.compare(name.size() - 5, 5, ".glsl") == 0)
                files.push_back(folder + name);
        }
        closedir(dir);
    }
    ASSERT_GE(files.size(), 40u);
    const UInt64 room = compilerStackRoom() / CompilerStackBytesPerToken;
    for(const std::string& file : files)
    {
        const std::string        text   = readFile(file);
        const ShaderSourceWeight weight = weighShaderStage({&text});
        EXPECT_EQ(weight.unweighable, "") << file;
        EXPECT_LT(weight.tokens, room / 100) << file;
    }
    const std::string        large  = largeShallowProgram();
    const ShaderSourceWeight weight = weighShaderStage({&large});
    EXPECT_GT(std::count(large.begin(), large.end(), '\n'), 3000);
    EXPECT_EQ(weight.unweighable, "");
    // Within the room of any machine.
    EXPECT_LE(weight.tokens, CompilerStackBytes / CompilerStackBytesPerToken);
}

TEST(ShaderSourceWeight, TheStackGrowsWithTheWeightUpToTheRoom)
{
    EXPECT_EQ(compilerStackBytes(0), CompilerStackBytes);
    EXPECT_EQ(compilerStackBytes(1000), CompilerStackBytes + 1000 * CompilerStackBytesPerToken);
    const UInt64 most = compilerStackRoom() / CompilerStackBytesPerToken;
    EXPECT_EQ(compilerStackBytes(most), CompilerStackBytes + most * CompilerStackBytesPerToken);
    EXPECT_EQ(compilerStackBytes(most + 1), 0u);
    EXPECT_GE(compilerStackRoom(), CompilerStackBytes);
    EXPECT_LE(compilerStackRoom(), std::size_t(1) << 30);
}

} // namespace
