// A stage is weighed on the front end's trees as the driver's compiler will need it: each deep form
// weighs at least the stack the driver was measured to take for it and at most twice that; names
// resolve by scope and calls by overload, so real programs weigh what they are; a stage the front
// end cannot read gets a bound from its tokens that is never below its weight.
#include "OSGOwnStack.h"
#include "OSGShaderDriverRates.h"
#include "OSGShaderSourceWeight.h"
#include "OSGShaderStageWeigher.h"
#include "OSGShaderTokenWeight.h"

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
    // A form whose levels are one operation each weighs twice that, the rate doubled; chains and
    // calls, whose levels the weigher builds of several operations, at least that.
    const struct
    {
        const char*                      form;
        std::function<std::string(long)> program;
        long                             levels;
        double                           bytesPerLevel;
        double                           least;
    } cases[] = {
        {"a+a+...+a", [](long k) { return sum(k); }, 2000, 431, 2},
        {"1.0+1.0+...: constants the front end folds", [](long k) { return sum(k, "1.0"); }, 2000, 431, 2},
        {"a*b+a*b+...", [](long k) { return inMain("float r = a*b" + repeat("+a*b", k - 1) + ";\n"); }, 2000, 705, 2},
        {"a-a-...-a", [](long k) { return inMain("float r = a" + repeat("-a", k) + ";\n"); }, 2000, 705, 2},
        {"!!...!(a > u)", [](long k) { return inMain("bool r = " + std::string(k, '!') + "(a > u);\n", "float(r)"); },
         2000, 705, 2},
        {"v.wzyx.wzyx...", [](long k) { return inMain("vec4 r = v" + repeat(".wzyx", k) + ";\n"); }, 2000, 530, 2},
        {"sin(sin(...a))",
         [](long k) { return inMain("float r = " + repeat("sin(", k) + "a" + std::string(k, ')') + ";\n"); }, 2000, 705,
         2},
        {"sin(sin(...1.0)): calls the front end folds",
         [](long k) { return inMain("float r = " + repeat("sin(", k) + "1.0" + std::string(k, ')') + ";\n"); }, 2000,
         530, 2},
        {"atan(atan(...a, b), b)",
         [](long k) { return inMain("float r = " + repeat("atan(", k) + "a" + repeat(", b)", k) + ";\n"); }, 2000, 1585,
         2},
        {"f(f(...f(a)))",
         [](long k) {
             return std::string(Head) + "float f(float x) { return x*u+w; }\n" +
                    inMain("float r = " + repeat("f(", k) + "a" + std::string(k, ')') + ";\n")
                        .substr(std::string(Head).size());
         },
         2000, 1408, 1},
        {"chained statements", [](long k) { return inMain(chain(k, "gl_FragCoord.x") + "float r = b" + n(k) + ";\n"); },
         2000, 1408, 1},
        {"statements chained through a temporary copied back",
         [](long k) { return inMain("float r = a;\n" + repeat("{ float t = r*u+w; r = t; }\n", k)); }, 2000, 1408, 1},
        {"chained global initializers",
         [](long k) {
             return std::string(Head) + chain(k, "gl_FragCoord.x") + "void main() { gl_FragColor = vec4(b" + n(k) +
                    "); }\n";
         },
         2000, 1408, 1},
        {"chained functions", functionChain, 2000, 1409, 1},
        {"early returns in a row",
         [](long k) {
             return inMain("float r = a;\n" + repeat("if (r > u) { gl_FragColor = v; return; } r = r*u+w;\n", k));
         },
         2000, 689, 2},
    };
    for(const auto& c : cases)
    {
        const StageWeighing weighing = weigh(c.program(c.levels));
        EXPECT_TRUE(weighing.parsed) << c.form << ": " << weighing.note;
        const double measured = c.levels * c.bytesPerLevel;
        EXPECT_GE(double(weighing.stackBytes), c.least * measured) << c.form;
        EXPECT_LE(double(weighing.stackBytes), 2.05 * measured + 65536) << c.form;
    }
    // Functions inlined 2^11 levels deep.
    const double doubling = double(weigh(functionDoubling(11)).stackBytes);
    EXPECT_GE(doubling, 2048 * 1411.0);
    EXPECT_LE(doubling, 2 * 2048 * 1411.0 + 65536);
}

TEST(ShaderStageWeigher, ChainsWhoseTermsAreExpressionsWeighTwiceTheStackTheDriverTook)
{
    // A sum or product whose other operand is itself an expression took Mesa 705 bytes a level,
    // not the 431 of a bare name's: whatever the operation, the type, the side the chain runs
    // on, and whether the term is written in place or grafted from a variable written once.
    const std::string uniforms = "uniform float farr[4]; uniform int ia; uniform int ib; uniform vec4 v2; "
                                 "uniform vec4 v3; uniform bool bc; uniform bool bd;\n";
    const struct
    {
        const char* form;
        const char* type;
        const char* start;
        const char* level; // X is the level before
    } cases[] = {
        {"X+a*b", "float", "a", "X+a*b"},
        {"a*b+(X)", "float", "a", "a*b+(X)"},
        {"X+sin(a)", "float", "a", "X+sin(a)"},
        {"X+farr[ia]", "float", "a", "X+farr[ia]"},
        {"X*(a+b)", "float", "a", "X*(a+b)"},
        {"X*sin(a)", "float", "a", "X*sin(a)"},
        {"X+v2*v3", "vec4", "v", "X+v2*v3"},
        {"X*(a+b) of a vector", "vec4", "v", "X*(a+b)"},
        {"X+ia*ib", "int", "ia", "X+ia*ib"},
        {"X-a*b", "float", "a", "X-a*b"},
        {"X&&(bc||bd)", "bool", "bc", "X&&(bc||bd)"},
    };
    const long levels = 2000;
    for(const auto& c : cases)
    {
        std::string expression = c.start;
        for(long i = 0; i < levels; ++i)
        {
            const std::string level = c.level;
            const std::size_t x     = level.find('X');
            expression              = level.substr(0, x) + expression + level.substr(x + 1);
        }
        const std::string program = std::string(Head) + uniforms + "void main() {\n" + c.type + " r = " + expression +
                                    ";\ngl_FragColor = vec4(float(r));\n}\n";
        const double measured = levels * 705.0;
        const double weight   = double(weigh(program).stackBytes);
        EXPECT_GE(weight, 2 * measured) << c.form;
        EXPECT_LE(weight, 2.05 * measured + 65536) << c.form;
    }
    // Terms grafted from variables written once.
    std::string grafted = "float h0 = a;\n";
    for(long i = 1; i <= levels; ++i)
        grafted += "float t" + n(i) + " = a*b; float h" + n(i) + " = h" + n(i - 1) + "+t" + n(i) + ";\n";
    const double weight = double(weigh(inMain(grafted, "h" + n(levels))).stackBytes);
    EXPECT_GE(weight, 2 * levels * 705.0);
    EXPECT_LE(weight, 2.05 * levels * 705.0 + 65536);
}

TEST(ShaderStageWeigher, EveryOperationWeighsTwiceItsRowOfTheTableOfRates)
{
    using namespace ShaderDriverRates;
    // The trees: statements each taking the one before through one step, so that the expressions
    // as written stay flat and the tree grows by the step's operations per statement.
    const struct
    {
        const char*          what;
        const char*          type;
        const char*          start;
        const char*          step; // X is the statement before
        std::vector<FormKey> forms;
    } trees[] = {
        {"a sum", "float", "a", "X + u", {Form::BareTerms}},
        {"a product of a vector by a scalar", "vec4", "v", "X * u", {Form::BareTerms}},
        {"a sum of two expressions", "float", "a", "X + u * w", {Form::ExpressionTerms}},
        {"a difference", "float", "a", "X - u", {glslang::EOpSub}},
        {"a quotient", "float", "a", "X / u", {glslang::EOpDiv}},
        {"a choice", "float", "a", "u > w ? X : u", {Form::Selection}},
        {"a swizzle", "vec4", "v", "X.wzyx", {glslang::EOpVectorSwizzle}},
        {"a built-in function", "float", "a", "sin(X)", {glslang::EOpSin}},
        {"the heaviest built-in function", "float", "a", "atan(X, u)", {glslang::EOpAtan}},
        {"a constructor and a constant index",
         "float",
         "a",
         "float[2](X, u)[0]",
         {glslang::EOpConstructFloat, Form::BareTerms}},
        {"a constructor without a row",
         "float",
         "a",
         "mat2x3(X)[0][0]",
         {Form::AnyConstructor, Form::BareTerms, Form::BareTerms}},
        {"operations without a row", "float", "a", "float(uint(X))", {Form::AnyOperation, Form::AnyOperation}},
    };
    for(const auto& c : trees)
    {
        const auto chained = [&](long statements) {
            std::string body = std::string(c.type) + " b0 = " + c.start + ";\n";
            for(long i = 1; i <= statements; ++i)
            {
                const std::string step = c.step;
                const std::size_t x    = step.find('X');
                body += std::string(c.type) + " b" + n(i) + " = " + step.substr(0, x) + "b" + n(i - 1) +
                        step.substr(x + 1) + ";\n";
            }
            const StageWeighing weighing = weigh(inMain(body, "b" + n(statements)));
            EXPECT_TRUE(weighing.parsed) << c.what << ": " << weighing.note;
            return double(weighing.stackBytes);
        };
        UInt64 level = 0;
        for(FormKey form : c.forms)
            level += weightOf(form);
        EXPECT_EQ(chained(200) - chained(100), 100.0 * double(level)) << c.what;
    }
    // The expressions as written: each operator's token nested k levels deep, on names.
    const struct
    {
        const char*                      what;
        std::function<std::string(long)> expression;
        FormKey                          form;
    } written[] = {
        {"+", [](long k) { return "a" + repeat("+a", k); }, Form::BareTerms},
        {"*", [](long k) { return "a" + repeat("*a", k); }, Form::BareTerms},
        {"+ of two expressions", [](long k) { return "a*a" + repeat("+a*a", k); }, Form::ExpressionTerms},
        {"-", [](long k) { return "a" + repeat("-a", k); }, glslang::EOpSub},
        {"/", [](long k) { return "a" + repeat("/a", k); }, glslang::EOpDiv},
        {"%", [](long k) { return "a" + repeat("%a", k); }, glslang::EOpMod},
        {"<<", [](long k) { return "a" + repeat("<<a", k); }, glslang::EOpLeftShift},
        {">>", [](long k) { return "a" + repeat(">>a", k); }, glslang::EOpRightShift},
        {"<", [](long k) { return "a" + repeat("<a", k); }, glslang::EOpLessThan},
        {">", [](long k) { return "a" + repeat(">a", k); }, glslang::EOpGreaterThan},
        {"<=", [](long k) { return "a" + repeat("<=a", k); }, glslang::EOpLessThanEqual},
        {">=", [](long k) { return "a" + repeat(">=a", k); }, glslang::EOpGreaterThanEqual},
        {"==", [](long k) { return "a" + repeat("==a", k); }, glslang::EOpEqual},
        {"!=", [](long k) { return "a" + repeat("!=a", k); }, glslang::EOpNotEqual},
        {"&", [](long k) { return "a" + repeat("&a", k); }, glslang::EOpAnd},
        {"^", [](long k) { return "a" + repeat("^a", k); }, glslang::EOpExclusiveOr},
        {"|", [](long k) { return "a" + repeat("|a", k); }, glslang::EOpInclusiveOr},
        {"&&", [](long k) { return "a" + repeat("&&a", k); }, glslang::EOpLogicalAnd},
        {"^^", [](long k) { return "a" + repeat("^^a", k); }, glslang::EOpLogicalXor},
        {"||", [](long k) { return "a" + repeat("||a", k); }, glslang::EOpLogicalOr},
        {"?:", [](long k) { return repeat("a ? a : ", k) + "a"; }, Form::Selection},
        {"=", [](long k) { return repeat("a = ", k) + "a"; }, glslang::EOpAssign},
        {"+=", [](long k) { return repeat("a += ", k) + "a"; }, glslang::EOpAddAssign},
        {"<<=", [](long k) { return repeat("a <<= ", k) + "a"; }, glslang::EOpLeftShiftAssign},
        {",", [](long k) { return "(a" + repeat(", a", k) + ")"; }, glslang::EOpComma},
        {"prefix -", [](long k) { return repeat("- ", k) + "a"; }, glslang::EOpNegative},
        {"prefix +", [](long k) { return repeat("+ ", k) + "a"; }, Form::UnaryPlus},
        {"!", [](long k) { return repeat("!", k) + "a"; }, glslang::EOpLogicalNot},
        {"~", [](long k) { return repeat("~", k) + "a"; }, glslang::EOpBitwiseNot},
        {"prefix ++", [](long k) { return repeat("++ ", k) + "a"; }, glslang::EOpPreIncrement},
        {"postfix --", [](long k) { return "a" + repeat(" --", k); }, glslang::EOpPostDecrement},
        {"a call", [](long k) { return repeat("f(", k) + "a" + std::string(k, ')'); }, Form::FoldedCall},
    };
    for(const auto& c : written)
    {
        const auto depth = [&](long k) {
            return double(writtenExpressionStack("void main() { float r = " + c.expression(k) + "; }\n"));
        };
        EXPECT_EQ(depth(200) - depth(100), 100.0 * double(weightOf(c.form))) << c.what;
    }
    // An index and a field take the heavier of their forms.
    const double index =
        double(writtenExpressionStack("float r = " + repeat("a[", 200) + "0" + repeat("]", 200) + ";")) -
        double(writtenExpressionStack("float r = " + repeat("a[", 100) + "0" + repeat("]", 100) + ";"));
    EXPECT_EQ(index, 100.0 * double(std::max(weightOf(glslang::EOpIndexIndirect), weightOf(Form::BareTerms))));
    const double field = double(writtenExpressionStack("float r = a" + repeat(".x", 200) + ";")) -
                         double(writtenExpressionStack("float r = a" + repeat(".x", 100) + ";"));
    EXPECT_EQ(field, 100.0 * double(std::max(weightOf(glslang::EOpVectorSwizzle), weightOf(Form::BareTerms))));
}

TEST(ShaderStageWeigher, ArraysWeighTheComponentsTheyHold)
{
    // Each case once as the front end reads it and once with a directive it refuses, bounded from
    // the tokens; declarations without arrays hold nothing the driver lowers.
    const std::string head = "#version 430 compatibility\nuniform float u; uniform int k;\n";
    const struct
    {
        const char* what;
        const char* declarations;
        const char* body;
        UInt64      temporary, other;
        UInt64      tokensTemporary, tokensOther; // the bound from the tokens
    } cases[] = {
        {"a local array", "", "float c[2147483647]; c[int(u)] = 1.0; gl_FragColor = vec4(c[0]);", 2147483647, 0,
         2147483647, 0},
        {"a uniform array", "uniform float ua[2147483647];\n", "gl_FragColor = vec4(ua[k]);", 0, 2147483647, 0,
         2147483647},
        {"a local struct of an array", "struct B { float f[1000000000]; };\n",
         "B b; b.f[k] = 1.0; gl_FragColor = vec4(b.f[0]);", 1000000000, 0, 1000000000, 0},
        {"arrays of arrays", "", "float c[4][8][16]; c[k][k][k] = u; gl_FragColor = vec4(c[0][0][0]);", 512, 0, 512, 0},
        {"an array of structs with matrices", "struct P { vec4 a; mat4 m[2]; };\n",
         "P p[100]; p[k].a = vec4(u); gl_FragColor = p[0].a;", 3600, 0, 3600, 0},
        // Blocks and buffers cost the driver nothing by their size.
        {"an array of blocks", "uniform U { mat3 m[10]; } blocks[4];\n", "gl_FragColor = vec4(blocks[0].m[k][0], 1.0);",
         0, 0, 0, 0},
        {"a buffer of 64 MiB", "layout(std430) buffer P { vec4 p[4194304]; };\n", "gl_FragColor = p[k];", 0, 0, 0, 0},
        {"a parameter", "float f(float x[300]) { return x[k]; }\n",
         "float c[300]; c[0] = u; gl_FragColor = vec4(f(c));", 600, 0, 600, 0},
        // The driver keeps a copy of a function's arrays for each call it inlines; the tokens tell
        // the declaration only.
        {"a function's local at each call inlined",
         "float f0(int i) { float c[1000]; c[i] = u; return c[0]; }\nfloat f1(int i) { return f0(i) + f0(i + 1); }\n",
         "gl_FragColor = vec4(f1(k) + f1(k + 2));", 4000, 0, 1000, 0},
        {"a constant array", "const float c5[5] = float[5](1.0, 2.0, 3.0, 4.0, 5.0);\n", "gl_FragColor = vec4(c5[k]);",
         5, 0, 5, 0},
        {"a global array", "float g[1000];\n", "g[k] = u; gl_FragColor = vec4(g[0]);", 1000, 0, 1000, 0},
        {"a size of constants", "const int N = 16;\n",
         "float c[N * N + (N << 2)]; c[k] = u; gl_FragColor = vec4(c[0]);", 320, 0, 320, 0},
        {"a local of a case", "",
         "switch(k) { case 1: float c[1000]; c[k] = u; gl_FragColor = vec4(c[0]); break; default: "
         "gl_FragColor = vec4(u); }",
         1000, 0, 1000, 0},
        {"a constant named again in a function",
         "const int N = 1000;\nfloat f() { const int N = 1; return float(N); }\n",
         "float c[N]; c[k] = u; gl_FragColor = vec4(c[0] + f());", 1000, 0, 1000, 0},
        {"a size its initializer tells", "", "float c[] = float[](1.0, 2.0, u); gl_FragColor = vec4(c[k]);", 3, 0, 11,
         0},
        {"no arrays", "struct Q { vec4 a; mat4 b; };\n",
         "float s = u; vec4 q = vec4(s); mat4 m = mat4(s); Q r = Q(q, m); gl_FragColor = q + m[0] + r.a;", 0, 0, 0, 0},
    };
    for(const auto& c : cases)
    {
        const std::string   program = head + c.declarations + "void main() { " + c.body + " }\n";
        const StageWeighing tree    = weigh(program);
        ASSERT_TRUE(tree.parsed) << c.what << ": " << tree.note;
        EXPECT_EQ(tree.temporaryComponents, c.temporary) << c.what;
        EXPECT_EQ(tree.otherComponents, c.other) << c.what;
        const StageWeighing tokens =
            weigh("#version 430 compatibility\n#extension GL_VYR_unknown_extension : require\n" +
                  program.substr(program.find('\n') + 1));
        ASSERT_FALSE(tokens.parsed) << c.what;
        EXPECT_EQ(tokens.temporaryComponents, c.tokensTemporary) << c.what;
        EXPECT_EQ(tokens.otherComponents, c.tokensOther) << c.what;
    }
    // A uniform array in two texts of a stage is one array.
    const std::string shared = "#version 430 compatibility\nuniform vec4 bones[100];\n";
    const std::string first  = shared + "vec4 bone(int i) { return bones[i]; }\n";
    const std::string second = shared + "vec4 bone(int i);\nvoid main() { gl_FragColor = bone(1) + bones[2]; }\n";
    EXPECT_EQ(weigh(std::vector<std::string>{first, second}).otherComponents, 400u);
}

TEST(ShaderStageWeigher, ArraysTheDriverCouldNotLowerAreRefusedAndThoseOfPublicProgramsAreNot)
{
    // The driver lowers an array indexed by a uniform at the first draw in some 2.4 ms and 34 KiB
    // a component (doubled: 4.7 ms and 68 KiB): 8,192 floats weigh 39 s, more than the 30 s a
    // stage's arrays may take it (and on a machine of 2 GiB more than its memory room), 4,096
    // weigh 19 s and 272 MiB. The largest arrays of the public programs: piglit's global of 2,048
    // integers, its uniform of 1,024 vectors.
    const auto local = [](long elements) {
        return "#version 120\nuniform float u;\nvoid main() { float c[" + n(elements) +
               "]; c[int(u)] = 1.0; gl_FragColor = vec4(c[0]); }\n";
    };
    const struct
    {
        std::string program;
        bool        refused;
    } cases[] = {
        {local(UInt64(1) << 20), true},
        {local(8192), true},
        {local(4096), false},
        {"#version 120\nint map[2048];\nuniform int indexInArray;\nvoid main() {\n"
         "  for (int i = 0; i < map.length(); i++) { map[i] = 0; }\n"
         "  int i = min(indexInArray, map.length() - 1);\n"
         "  do { if (map[i] == 1) { break; } else { map[i] = 1; } } while (true);\n"
         "  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n}\n",
         false},
        {"#version 120\nuniform vec4 arg[1024];\nuniform int i;\nvoid main() { gl_FragColor = arg[800] + arg[i]; }\n",
         false},
    };
    for(const auto& c : cases)
    {
        const ShaderStageTexts stage{"fragment", ShaderStage::Fragment, {&c.program}};
        const StageNeed        need = weighShaderStage(stage);
        EXPECT_EQ(!need.refused.empty(), c.refused) << c.program.substr(0, 120) << ": " << need.refused;
        if(c.refused)
        {
            EXPECT_NE(need.refused.find("its arrays hold"), std::string::npos) << need.refused;
        }
    }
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
