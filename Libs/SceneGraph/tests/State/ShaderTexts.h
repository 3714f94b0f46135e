// Pieces of the shader programs the tests of shader programs write, and the forms of programs that
// take the driver long or much (each a fragment program) and of public ones it draws at once.
#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace ShaderTexts
{

inline std::string repeat(const std::string& text, long times)
{
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for(long i = 0; i < times; ++i)
        out += text;
    return out;
}

inline std::string n(long i)
{
    return std::to_string(i);
}

// A fragment program of `count` macros M0, M1, ..., each naming the one before (M0 names the
// uniform "a"), whose main sums the last one `uses` times, fifty terms to a statement: the driver's
// preprocessor rescans the chain at each use.
inline std::string macroChain(long count, long uses)
{
    std::string text = "#version 120\nuniform float a;\n#define M0 a\n";
    for(long i = 1; i < count; ++i)
        text += "#define M" + n(i) + " M" + n(i - 1) + "\n";
    const std::string last = "M" + n(count - 1);
    text += "void main() {\nfloat r = 0.0;\n";
    for(long i = 0; i < uses; i += 50)
        text += "r += " + last + repeat("+" + last, std::min(50L, uses - i) - 1) + ";\n";
    return text + "gl_FragColor = vec4(0.0, r * 0.0 + 1.0, 0.0, 1.0);\n}\n";
}

// A fragment program without macros that names a variable of 20,000 characters twice among 10,000
// statements (80,000 tokens besides the name), green where it is drawn: what the preprocessors copy
// of it grows with its two long tokens, not with every token as long as they.
inline std::string longNameProgram()
{
    const std::string name(20000, 'g');
    return "#version 120\nuniform float u;\nvoid main() {\n  float " + name + " = 1.0;\n  float r = u;\n" +
           repeat("  r = r * 0.5 + 0.25;\n", 10000) + "  gl_FragColor = vec4(0.0, " + name +
           " + r * 0.0, 0.0, 1.0);\n}\n";
}

// A named fragment program; its vertex program, when it needs one of its own (an ES program).
struct Form
{
    std::string name;
    std::string fragment;
    std::string vertex;
};

inline void PrintTo(const Form& form, std::ostream* out)
{
    *out << form.name;
}

// Programs the driver works on for long or grows large on, or crashes on. A test that has the trial
// refuse them must see them pass its bounds in every build the suite runs in: a sanitized build
// grows the bounds (OSGShaderTrial.cpp: 3 times under AddressSanitizer, 5 times under
// ThreadSanitizer) while the driver, not instrumented, takes about as long or longer. In the helper
// (Mesa 22.3, llvmpipe, on a busy machine) none ended within 60 s of processor time in the plain
// build, nor within 45 s under AddressSanitizer or ThreadSanitizer: far past HostileShaderGLTest's
// 3 s, and its 9 s and 15 s there.
inline std::vector<Form> hostileForms()
{
    const std::string head = "#version 430 compatibility\n";
    // An extension the driver takes and the sizes of arrays as constant expressions.
    const std::string extension =
        head + "#extension GL_ARB_conservative_depth : enable\nuniform float u;\nconst int N = 1048576;\n";
    const std::string local   = "void main() { float c[";
    const std::string indexed = "]; c[int(u)] = 1.0; gl_FragColor = vec4(c[0]); }\n";
    // Writes at indices the driver cannot tell, each to any element: its work grows with their
    // count times the array's length. 1,024 of them into 1,024 floats ended within 8.4 s in one
    // run under ThreadSanitizer, inside that build's 15 s (14 to 30 s in the plain build and 52 s
    // under ThreadSanitizer on a busy machine); 2,048 took 4.7 times as long as 1,024 there
    // (246 s), and 3,072 and 4,096 passed 90 s in the plain build.
    const int   cells  = 4096;
    std::string writes = head + "uniform float u;\nuniform float w;\nvoid main() {\nfloat c[" + n(cells) + "];\n";
    for(int i = 0; i < cells; ++i)
        writes += "c[int(u) + " + n(i) + "] = " + n(i) + ".0;\n";
    writes += "gl_FragColor = vec4(c[int(w)]);\n}\n";
    std::string temporary = "vec4[2048](";
    for(int i = 0; i < 2048; ++i)
        temporary += (i > 0 ? ", vec4(" : "vec4(") + n(i % 7) + ".0)";
    temporary += ")";
    std::string sum;
    for(int i = 0; i < 4; ++i)
        sum += (i > 0 ? " + " : "") + temporary + "[int(u) + " + n(i) + "]";
    return {
        // The driver crashed on it after 39 s in a program: its stack ran out.
        {"BufferCompare",
         head + "layout(std430, binding = 0) buffer B { float v[1048576]; float v2[1048576]; };\n"
                "void main() { gl_FragColor = vec4(v == v2 ? 1.0 : 0.0); }\n",
         ""},
        {"BufferCopy",
         head + "layout(std430, binding = 0) buffer B { float v[4096]; float v2[4096]; };\n"
                "void main() { v2 = v; gl_FragColor = vec4(1.0); }\n",
         ""},
        {"BufferReturned",
         head + "layout(std430, binding = 0) buffer B { float v[1048576]; };\nfloat[1048576] f() { return v; }\n"
                "uniform int k;\nvoid main() { gl_FragColor = vec4(f()[k]); }\n",
         ""},
        {"UniformBlockLoop",
         head + "layout(std140) uniform B { vec4 v[2147483647]; };\nuniform int n;\nvoid main() {\n"
                "  vec4 s = vec4(0.0);\n  for (int i = 0; i < n; ++i)\n    s += v[i];\n  gl_FragColor = s;\n}\n",
         ""},
        {"UniformArraysSelected",
         head + "uniform float p[4096];\nuniform float p2[4096];\nuniform float u;\nuniform float w;\n"
                "void main() { gl_FragColor = vec4((u > 0.0 ? p : p2)[int(w)]); }\n",
         ""},
        // The driver crashes on it at once.
        {"SizeNegatedTwice", extension + local + "-(-2147483647)" + indexed, ""},
        {"SizeConverted", extension + local + "int(1048576.0)" + indexed, ""},
        {"SizeOfAFunction", extension + local + "max(N, 1)" + indexed, ""},
        {"SizeSelected", extension + local + "true ? N : 1" + indexed, ""},
        {"TemporaryArrays", head + "uniform float u;\nvoid main() { gl_FragColor = " + sum + "; }\n", ""},
        {"ManyWrites", writes, ""},
        // Samplers of two types start on one texture unit, which fails a draw's check: a trial that
        // left them so would make no code for the program.
        {"SamplersOfTwoTypes",
         head + "uniform sampler2D plane;\nuniform sampler3D volume;\n"
                "layout(std430, binding = 0) buffer B { float v[4096]; float v2[4096]; };\n"
                "void main() { v2 = v; gl_FragColor = texture2D(plane, vec2(0.5)) + texture3D(volume, vec3(0.5)); }\n",
         ""},
    };
}

// The hostile form of `name`.
inline std::string hostileForm(const std::string& name)
{
    for(const Form& form : hostileForms())
    {
        if(form.name == name)
            return form.fragment;
    }
    return std::string();
}

// Public programs' forms the driver draws within a second (colour tables and a blur kernel read
// at run-time indices, an unsized constant array beside a function named like a built-in one of
// an extension, a long condition of the preprocessor), each green where it is drawn.
inline std::vector<Form> publicForms()
{
    std::string tables = "#version 120\nuniform float u;\n";
    for(int k = 0; k < 9; ++k)
    {
        tables += "const vec3 lut" + n(k) + "[256] = vec3[256](";
        for(int i = 0; i < 256; ++i)
            tables += (i > 0 ? ", vec3(" : "vec3(") + n(i) + ".0 / 255.0, " + n((i * 3 + k) % 256) + ".0 / 255.0, " +
                      n(255 - i) + ".0 / 255.0)";
        tables += ");\n";
    }
    tables += "void main() {\nint i = int(u * 255.0);\nvec3 c = vec3(0.0);\n";
    for(int k = 0; k < 9; ++k)
        tables += "c += lut" + n(k) + "[i];\n";
    tables += "gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) + vec4(c, 0.0) * 0.0;\n}\n";
    std::string kernel = "#version 120\nuniform sampler2D tex;\nconst float k[2401] = float[2401](";
    for(int y = 0; y < 49; ++y)
    {
        for(int x = 0; x < 49; ++x)
            kernel += (x + y > 0 ? ", " : "") +
                      std::to_string(std::exp(-double((x - 24) * (x - 24) + (y - 24) * (y - 24)) / 200.0));
    }
    kernel += ");\nvoid main() {\nvec4 s = vec4(0.0);\nfor (int y = 0; y < 49; ++y)\n"
              "  for (int x = 0; x < 49; ++x)\n"
              "    s += k[y * 49 + x] * texture2D(tex, (gl_FragCoord.xy + vec2(x - 24, y - 24)) / 64.0);\n"
              "gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) + s * 0.0;\n}\n";
    std::string colours = "#version 300 es\nprecision highp float;\nuniform float u;\nout vec4 colour;\n"
                          "float average(vec3 c) { return dot(c, vec3(0.3333)); }\nconst vec4 colors[] = vec4[](";
    for(int i = 0; i < 256; ++i)
        colours += (i > 0 ? ", vec4(" : "vec4(") + n(i) + ".0, " + n(i + 1) + ".0, " + n(i + 2) + ".0, 1.0)";
    colours += ");\nvoid main() {\n  vec4 c = colors[int(u * 255.0)];\n"
               "  colour = vec4(0.0, 1.0, 0.0, 1.0) + vec4(average(c.rgb)) * 0.0;\n}\n";
    std::string defined = "#version 120\n#define c999 1\n#if defined(c999)";
    for(int i = 1; i < 3000; ++i)
        defined += " || defined(c999)";
    defined += "\n#define GREEN 1.0\n#endif\nvoid main() { gl_FragColor = vec4(0.0, GREEN, 0.0, 1.0); }\n";
    return {
        {"ColourTables", tables, ""},
        {"BlurKernel", kernel, ""},
        {"UnsizedConstantsBesideAverage", colours,
         "#version 300 es\nin vec4 position;\nvoid main() { gl_Position = position; }\n"},
        {"LongCondition", defined, ""},
    };
}

} // namespace ShaderTexts
