// A shader text is read as the GLSL preprocessor reads it: every line end the language allows, a
// backslash joining lines, every comment one space (in directives too), function-like macros
// only where "(" follows the name at once.
#include "OSGShaderSourceText.h"

#include <gtest/gtest.h>

using namespace OSG;
using namespace OSG::ShaderSource;

namespace
{

struct Read
{
    explicit Read(const std::string& source) : text(source, names) {}

    // The macro named `name`, or null.
    const Macro* macro(const std::string& name)
    {
        for(const Macro& m : text.macros)
        {
            if(names.text(m.name) == name)
                return &m;
        }
        return nullptr;
    }

    // A macro's body as text, tokens apart.
    std::string body(const Macro& m)
    {
        std::string out;
        for(std::size_t i = m.begin; i < m.end; ++i)
        {
            const Token t = text.tokens[i];
            out += (out.empty() ? "" : " ") + (isName(t)     ? names.text(t)
                                               : t == Number ? std::string("0")
                                               : t == Paste  ? std::string("##")
                                                             : std::string(1, char(t)));
        }
        return out;
    }

    Names            names;
    ShaderSourceText text;
};

TEST(ShaderSourceText, DirectivesAreReadWhateverTheirSpacingCommentsAndLineEnds)
{
    const struct
    {
        const char* form;
        std::string source;
    } cases[] = {
        {"plain", "#define M a+b\nM\n"},
        {"a space after #", "# define M a+b\nM\n"},
        {"a comment after #", "#/**/define M a+b\nM\n"},
        {"a comment after define", "#define/**/M a+b\nM\n"},
        {"a comment before #", "/* x */ #define M a+b\nM\n"},
        {"a block comment joining two lines", "#define M a /* one\ntwo */ +b\nM\n"},
        {"a backslash joining two lines", "#define M a\\\n+b\nM\n"},
        {"a backslash before CRLF", "#define M a\\\r\n+b\r\nM\r\n"},
        {"CR line ends", "// a comment\r#define M a+b\rM\r"},
        {"CRLF line ends", "// a comment\r\n#define M a+b\r\nM\r\n"},
        {"LFCR line ends", "// a comment\n\r#define M a+b\n\rM\n\r"},
        {"a tab and a form feed", "\t#\tdefine\fM a+b\nM\n"},
    };
    for(const auto& c : cases)
    {
        Read         r(c.source);
        const Macro* m = r.macro("M");
        ASSERT_NE(m, nullptr) << c.form;
        EXPECT_FALSE(m->functionLike) << c.form;
        EXPECT_EQ(r.body(*m), "a + b") << c.form;
        // The use of M is a line of the program.
        ASSERT_FALSE(r.text.lines.empty()) << c.form;
        EXPECT_EQ(r.text.lines.back().kind, Directive::None) << c.form;
        EXPECT_EQ(r.text.lines.back().end - r.text.lines.back().begin, 1u) << c.form;
    }
    // A line comment ends at a lone CR: what follows it is the program's.
    Read cr("// x\rb = a+a;\r");
    ASSERT_EQ(cr.text.lines.size(), 1u);
    EXPECT_EQ(cr.text.lines[0].end - cr.text.lines[0].begin, 6u);
    // A backslash before its line end continues a line comment.
    Read joined("// x\\\nb = a+a;\n");
    EXPECT_TRUE(joined.text.lines.empty());
}

TEST(ShaderSourceText, FunctionLikeMacrosAndTheirParametersAreReadAsThePreprocessorDoes)
{
    Read         r("#define F(x, y) x+y\n"
                           "#define G (x) x\n"
                           "#define H/**/(x) x\n"
                           "#define D(u /* ) (*/, v) v+v\n"
                           "#define E() 1\n"
                           "#define BAD(x 1) x\n"
                           "#define OPEN(x\n");
    const Macro* f = r.macro("F");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->functionLike);
    EXPECT_EQ(f->params.size(), 2u);
    EXPECT_EQ(r.body(*f), "x + y");
    // A space or a comment between the name and "(" makes an object-like macro.
    for(const char* name : {"G", "H"})
    {
        const Macro* m = r.macro(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_FALSE(m->functionLike) << name;
        EXPECT_EQ(r.body(*m), "( x ) x") << name;
    }
    // A comment in the parameter list hides nothing: D has the parameters u and v.
    const Macro* d = r.macro("D");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->params.size(), 2u);
    EXPECT_EQ(r.names.text(d->params[1]), "v");
    EXPECT_EQ(r.body(*d), "v + v");
    const Macro* e = r.macro("E");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->params.empty());
    // Parameters that are no names, or that do not close, define nothing.
    EXPECT_EQ(r.macro("BAD"), nullptr);
    EXPECT_EQ(r.macro("OPEN"), nullptr);
}

TEST(ShaderSourceText, ThePlainTextHoldsWhatWasRead)
{
    Read r("#version 120\r/* a\ncomment */ float a; // rest\rfloat b;\\\n float c;\n");
    EXPECT_EQ(r.text.plain, "#version 120\n  float a;  \nfloat b; float c;\n");
    // Directives that expand macros and those that do not.
    Read d("#if A\n#elif B\n#line C\n#ifdef D\n#undef E\n#pragma F\n#\n");
    ASSERT_EQ(d.text.lines.size(), 7u);
    const Directive kinds[] = {Directive::Expanded, Directive::Expanded, Directive::Expanded, Directive::Keep,
                               Directive::Keep,     Directive::Expanded, Directive::Keep};
    for(std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(d.text.lines[i].kind, kinds[i]) << i;
}

} // namespace
