// How the log names a shader program: by its fragment shader's file, else the first line of its
// fragment text that is not a #version, #define or #extension line, else by its vertex shader. Programs that
// share a pass-through vertex shader, and programs that begin with the same directives, are told
// apart.
#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunk.h"
#include "OSGShaderProgramNames.h"
#include "OSGSimpleSHLChunk.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace OSG;

namespace
{

const std::string SharedPassThrough = "void main(){gl_Position=ftransform();gl_TexCoord[0]=gl_MultiTexCoord0;}\n";

// A shader of a program: its text, and whether it was read from a file (named `file` in the test's
// folder).
struct NamedText
{
    std::string text;
    const char* file;
};

struct ProgramNamingCase
{
    const char* what;
    NamedText   vertex;
    NamedText   fragment;
    // The name, "<dir>" standing for the test's folder.
    std::string expected;
};

const ProgramNamingCase ProgramNamingCases[] = {
    {"the fragment file beside a vertex text",
     {SharedPassThrough, nullptr},
     {"void main(){}\n", "blur.frag"},
     "of the file '<dir>/blur.frag'"},
    {"the fragment file beside a vertex file",
     {SharedPassThrough, "pass.vert"},
     {"void main(){}\n", "blur.frag"},
     "of the file '<dir>/blur.frag'"},
    {"the fragment text beside a vertex file",
     {SharedPassThrough, "pass.vert"},
     {"#version 120\nuniform sampler2D tex;\nvoid main(){}\n", nullptr},
     "whose fragment shader begins 'uniform sampler2D tex;'"},
    {"#version, #define and #extension lines passed over",
     {SharedPassThrough, nullptr},
     {"#version 120\n#define TAPS 9\n#extension GL_ARB_texture_rectangle : require\n  # define SCALE 2.0\n\n"
      "#ifdef TAPS\nvoid main(){}\n#endif\n",
      nullptr},
     "whose fragment shader begins '#ifdef TAPS'"},
    {"a fragment text of directives alone: the vertex file",
     {SharedPassThrough, "pass.vert"},
     {"#version 120\n#define A\n", nullptr},
     "of the vertex shader file '<dir>/pass.vert'"},
    {"no fragment shader: the vertex text",
     {"#version 120\nvoid main(){gl_Position=ftransform();}\n", nullptr},
     {"", nullptr},
     "whose vertex shader begins 'void main(){gl_Position=ftransform();}'"},
};

std::string withFolder(std::string name, const std::string& dir)
{
    const std::string::size_type at = name.find("<dir>");
    return at == std::string::npos ? name : name.replace(at, 5, dir);
}

// `shader` as a shader object of `type`, or null for none.
ShaderProgramTransitPtr namedShaderObject(const NamedText& shader, GLenum type, const VyrTest::TempDir& folder)
{
    if(shader.text.empty())
        return ShaderProgramTransitPtr();
    ShaderProgramRecPtr object;
    if(type == GL_VERTEX_SHADER)
        object = ShaderProgram::createVertexShader(false);
    else
        object = ShaderProgram::createFragmentShader();
    if(shader.file != nullptr)
        EXPECT_TRUE(object->readProgram(folder.write(shader.file, shader.text).c_str()));
    else
        object->setProgram(shader.text);
    return ShaderProgramTransitPtr(object.get());
}

// The program of `c` as a ShaderProgramChunk of shader objects.
ShaderProgramChunkTransitPtr namedObjectsProgram(const ProgramNamingCase& c, const VyrTest::TempDir& folder)
{
    ShaderProgramChunkRecPtr chunk = ShaderProgramChunk::create();
    for(const auto& [shader, type] :
        {std::make_pair(&c.vertex, GLenum(GL_VERTEX_SHADER)), std::make_pair(&c.fragment, GLenum(GL_FRAGMENT_SHADER))})
    {
        ShaderProgramRecPtr object = namedShaderObject(*shader, type, folder);
        if(object != nullptr)
            chunk->addShader(object);
    }
    return ShaderProgramChunkTransitPtr(chunk.get());
}

// The program of `c` as a SimpleSHLChunk of texts.
SimpleSHLChunkTransitPtr namedSimpleProgram(const ProgramNamingCase& c, const VyrTest::TempDir& folder)
{
    SimpleSHLChunkRecPtr chunk = SimpleSHLChunk::create();
    if(c.vertex.file != nullptr)
        EXPECT_TRUE(chunk->readVertexProgram(folder.write(c.vertex.file, c.vertex.text).c_str()));
    else
        chunk->setVertexProgram(c.vertex.text);
    if(c.fragment.file != nullptr)
        EXPECT_TRUE(chunk->readFragmentProgram(folder.write(c.fragment.file, c.fragment.text).c_str()));
    else
        chunk->setFragmentProgram(c.fragment.text);
    return SimpleSHLChunkTransitPtr(chunk.get());
}

TEST(ShaderProgramNames, AProgramIsNamedByItsFragmentShaderFirst)
{
    for(const ProgramNamingCase& c : ProgramNamingCases)
    {
        SCOPED_TRACE(c.what);
        VyrTest::TempDir         folder;
        ShaderProgramChunkRecPtr objects = namedObjectsProgram(c, folder);
        SimpleSHLChunkRecPtr     texts   = namedSimpleProgram(c, folder);
        EXPECT_EQ(programSourceForLog(objects, nullptr), withFolder(c.expected, folder.str())) << "shader objects";
        EXPECT_EQ(programSourceForLog(texts, nullptr), withFolder(c.expected, folder.str())) << "a simple chunk";
    }
}

// Eighteen programs of one pass-through vertex shader, and fragment texts that begin with the same
// directives or were read from files, have eighteen names.
TEST(ShaderProgramNames, ProgramsThatShareAVertexShaderAreToldApart)
{
    VyrTest::TempDir    folder;
    ShaderProgramRecPtr vertex = ShaderProgram::createVertexShader(false);
    vertex->setProgram(SharedPassThrough);
    std::set<std::string>                 names;
    std::vector<ShaderProgramChunkRecPtr> programs;
    for(int i = 0; i < 18; ++i)
    {
        const std::string body = "#version 120\n#define SCALE " + std::to_string(i) + "\nuniform float u" +
                                 std::to_string(i) + ";\nvoid main(){gl_FragColor=vec4(SCALE);}\n";
        ShaderProgramRecPtr fragment = ShaderProgram::createFragmentShader();
        if(i % 2 == 0)
            ASSERT_TRUE(fragment->readProgram(folder.write("f" + std::to_string(i) + ".frag", body).c_str()));
        else
            fragment->setProgram(body);
        ShaderProgramChunkRecPtr chunk = ShaderProgramChunk::create();
        chunk->addShader(vertex);
        chunk->addShader(fragment);
        programs.push_back(chunk);
        names.insert(programSourceForLog(chunk, nullptr));
    }
    EXPECT_EQ(names.size(), 18u);
    EXPECT_EQ(names.count("whose fragment shader begins 'uniform float u1;'"), 1u);
}

} // namespace
