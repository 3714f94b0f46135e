// Shader programs as data: sources, defines, files, the program chunk's shader lists,
// and uniform variables, where adding an existing name updates it.
#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunk.h"
#include "OSGShaderProgramVariableChunk.h"
#include "OSGShaderProgramVariables.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGThread.h"

#include "HostileFiles.h"
#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

// Each row gives the text before and the defines to insert, with the whole text expected back. The
// label in what is printed when a row fails.
struct DefinesCase
{
    const char* what;
    const char* source;
    const char* defines;
    const char* expected;
};

// GLSL lets nothing but white space and comments stand before #version, so defines can't simply go
// first. In the third row the blank line and the indented directive stay in place and the define
// lands between them and x. Where the defines or the version line lack a final newline, one is
// added, or the next text would run on into the directive.
const DefinesCase kDefines[] = {
    {"no version line", "void main(){}\n", "#define A\n", "#define A\nvoid main(){}\n"},
    {"after the version line", "#version 120\nvoid main(){}\n", "#define A\n#define B\n",
     "#version 120\n#define A\n#define B\nvoid main(){}\n"},
    {"version after blank lines", "\n  #version 330\nx\n", "#define A\n", "\n  #version 330\n#define A\nx\n"},
    {"defines without a final newline", "x\n", "#define A", "#define A\nx\n"},
    {"no defines", "#version 120\nx\n", "", "#version 120\nx\n"},
    {"version as the only line", "#version 120", "#define A\n", "#version 120\n#define A\n"},
    {"version later in the text stays", "x\n#version 120\n", "#define A\n", "#define A\nx\n#version 120\n"},
};

TEST(ShaderProgram, DefinesGoAfterALeadingVersionLine)
{
    for(const DefinesCase& c : kDefines)
        EXPECT_EQ(ShaderProgram::insertDefines(c.source, c.defines), c.expected) << c.what;

    // The same rule through a shader object: its program and defines are set apart from each
    // other, and getCompileSource joins them.
    ShaderProgramRecPtr shader = ShaderProgram::createFragmentShader();
    shader->setProgram("#version 120\nvoid main(){}\n");
    shader->setDefines("#define ssao\n");
    EXPECT_EQ(shader->getCompileSource(), "#version 120\n#define ssao\nvoid main(){}\n");
}

TEST(ShaderProgram, ShadersKnowTheirType)
{
    EXPECT_EQ(ShaderProgram::createVertexShader(false)->getShaderType(), GLenum(GL_VERTEX_SHADER));
    EXPECT_EQ(ShaderProgram::createGeometryShader()->getShaderType(), GLenum(GL_GEOMETRY_SHADER));
    EXPECT_EQ(ShaderProgram::createFragmentShader()->getShaderType(), GLenum(GL_FRAGMENT_SHADER));
}

TEST(ShaderProgram, ReadingFiles)
{
    const std::string path = ::testing::TempDir() + "osg_shader_test.glsl";
    {
        // The inner scope closes the stream, so the text is flushed to disk before it is read
        // back.
        std::ofstream out(path);
        out << "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    }
    ShaderProgramRecPtr shader = ShaderProgram::createFragmentShader();
    EXPECT_TRUE(shader->readProgram(path.c_str()));
    EXPECT_EQ(shader->getProgram(), "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");

    SimpleSHLChunkRecPtr chunk = SimpleSHLChunk::create();
    EXPECT_TRUE(chunk->readVertexProgram(path.c_str()));
    EXPECT_EQ(chunk->getVertexProgram(), shader->getProgram());
    // With the file gone, the same path now serves for the reads that must fail.
    std::remove(path.c_str());

    // Capture starts after the successful reads, so the three pieces counted below belong to the
    // three failed ones.
    SceneGraphLogCapture log;
    EXPECT_FALSE(shader->readProgram(path.c_str()));
    EXPECT_FALSE(chunk->readFragmentProgram(path.c_str()));
    EXPECT_FALSE(shader->readProgram(nullptr));
    EXPECT_EQ(shader->getProgram(), chunk->getVertexProgram()); // kept
    // Each failed read logs one piece, the null path included. This is an assertion because the
    // next line indexes the first piece.
    ASSERT_EQ(log.pieces().size(), 3u);
    EXPECT_NE(log.pieces()[0].find(path), std::string::npos);
}

// The limit of a shader source, written out: a file of exactly 16 MiB is read, one byte more
// is refused.
TEST(ShaderProgram, ASourceOfSixteenMebibytesIsReadAndOneByteMoreIsNot)
{
    VyrTest::TempDir    folder;
    ShaderProgramRecPtr shader = ShaderProgram::createFragmentShader();
    // The two sizes are 16 << 20 = 16777216 bytes and 16777217 bytes, the last that is read and
    // the first that is refused.
    for(UInt64 size : {UInt64(16) << 20, (UInt64(16) << 20) + 1})
    {
        SCOPED_TRACE(size);
        const std::string path = folder.file("source.glsl");
        {
            // Both rounds write to the same path, so the file is truncated first. Binary mode
            // keeps the size on disk equal to the size of the string.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << std::string(static_cast<std::size_t>(size), ' ');
        }
        // Set anew in each round, since the first one replaces it with 16 MiB of blanks. Its four
        // characters are the 4u expected below when the read is refused.
        shader->setProgram("kept");
        SceneGraphLogCapture log;
        const bool           read = shader->readProgram(path.c_str());
        EXPECT_EQ(read, size == (UInt64(16) << 20));
        EXPECT_EQ(shader->getProgram().size(), read ? size : 4u);
        EXPECT_EQ(log.count("is too large"), read ? 0u : 1u) << ::testing::PrintToString(log.pieces());
    }
}

// A stage's shader folder may hold anything under the names it expects.
TEST(ShaderProgram, SourcesThatAreNoRegularFilesAreRefusedAtOnce)
{
    VyrTest::TempDir     folder;
    ShaderProgramRecPtr  shader = ShaderProgram::createFragmentShader();
    SimpleSHLChunkRecPtr chunk  = SimpleSHLChunk::create();
    // Set once, before the loop: no read here may succeed, so the text has to outlast all the
    // cases.
    shader->setProgram("kept");
    for(const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases())
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file(std::string(c.what) + ".glsl");
        // A case that can't be set up ends the test here. Otherwise the reads would fail on a
        // missing file and say nothing about the kind of file under test.
        ASSERT_TRUE(VyrTest::makeHostileFile(path, c.kind, ShaderProgram::MaxSourceBytes + 1));
        SceneGraphLogCapture log;
        EXPECT_FALSE(shader->readProgram(path.c_str()));
        EXPECT_FALSE(chunk->readGeometryProgram(path.c_str()));
        EXPECT_EQ(shader->getProgram(), "kept");
        // Two messages, one from the shader and one from the chunk, as both readers have to refuse
        // the file for the same reason.
        EXPECT_EQ(log.count(c.message), 2u) << ::testing::PrintToString(log.pieces());
    }
}

TEST(ShaderProgramChunk, ShadersGoToTheListOfTheirTypeAndAreShared)
{
    ShaderProgramChunkRecPtr chunk  = ShaderProgramChunk::create();
    ShaderProgramRecPtr      vertex = ShaderProgram::createVertexShader();
    ShaderProgramRecPtr      frag   = ShaderProgram::createFragmentShader();
    ShaderProgramRecPtr      geom   = ShaderProgram::createGeometryShader();
    // Made without a stage, so there is no list it could go to and addShader has to refuse it.
    ShaderProgramRecPtr      none   = ShaderProgram::create();

    EXPECT_TRUE(chunk->addShader(vertex));
    EXPECT_TRUE(chunk->addShader(frag));
    EXPECT_TRUE(chunk->addShader(geom));
    {
        SceneGraphLogCapture log;
        EXPECT_FALSE(chunk->addShader(none));
        EXPECT_FALSE(chunk->addShader(nullptr));
        // Both calls are refused, but only one of them logs.
        EXPECT_EQ(log.pieces().size(), 1u);
    }
    // Comparing pointers shows that the lists hold the very objects that were added, not copies of
    // them.
    EXPECT_EQ(chunk->getVertexShader(0), vertex.get());
    EXPECT_EQ(chunk->getFragmentShader(0), frag.get());
    EXPECT_EQ(chunk->getGeometryShader(0), geom.get());
    EXPECT_EQ(chunk->getMFFragmentShader()->findIndex(frag), 0);
    EXPECT_EQ(chunk->getMFFragmentShader()->findIndex(vertex), -1);

    // A copy holds the same shader objects.
    FieldContainerRecPtr copyFc = chunk->shallowCopy();
    // This is a plain pointer into the object that copyFc holds, so copyFc has to live as long as
    // copy is used.
    auto*                copy   = dynamic_cast<ShaderProgramChunk*>(copyFc.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getVertexShader(0), vertex.get());
    // The three references are the local pointer, the chunk's list and the copy's list. Another
    // holder of the vertex shader added above this line would change the count.
    EXPECT_EQ(vertex->getRefCount(), 3);

    // The first call takes the shader out; the second finds nothing to remove and says so.
    EXPECT_TRUE(chunk->subShader(geom));
    EXPECT_FALSE(chunk->subShader(geom));
    // The shaders are shared but the lists are not: emptying the chunk's vertex list leaves the
    // one entry in the copy's.
    chunk->clearVertexShaders();
    chunk->clearFragmentShaders();
    EXPECT_EQ(chunk->getMFVertexShader()->size(), 0u);
    EXPECT_EQ(copy->getMFVertexShader()->size(), 1u);

    // Simple chunks are program chunks: one class, so either overrides the other.
    EXPECT_EQ(SimpleSHLChunk::create()->getClassId(), ShaderProgramChunk::getStaticClassId());
    EXPECT_NE(ShaderProgramVariableChunk::getStaticClassId(), ShaderProgramChunk::getStaticClassId());
}

TEST(ShaderVariables, AddingAnExistingNameUpdatesValueAndType)
{
    // The steps run in order on one container, and count is the number of variables after each.
    // The third step gives uNear a new value and the fourth turns uTex from an integer into a
    // bool, so the count stays at 2 through both.
    struct Step
    {
        const char*    name;
        ShaderVariable value;
        UInt32         count;
    } steps[] = {
        {"uNear", ShaderVariable(0.f), 1},
        {"uTex", ShaderVariable(Int32(0)), 2},
        {"uNear", ShaderVariable(0.25f), 2},
        {"uTex", ShaderVariable(true), 2},
        {"uColor", ShaderVariable(Vec3f(1.f, 2.f, 3.f)), 3},
        {"uColor", ShaderVariable(Vec4f(1.f, 2.f, 3.f, 4.f)), 3},
    };
    ShaderProgramVariablesRecPtr variables = ShaderProgramVariables::create();
    // Kept by the caller beside the variables, one entry for each. It has to grow with a new name
    // and keep its size when a name is only updated.
    MFInt32                      locations;
    for(const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(variables->addUniformVariable(step.name, step.value, &locations));
        EXPECT_EQ(variables->getNUniformVariables(), step.count);
        EXPECT_EQ(locations.size(), step.count);
        const ShaderVariable* stored = variables->getUniformVariable(step.name);
        ASSERT_NE(stored, nullptr);
        // The step's value was built without a name, so the values are compared apart from the
        // names.
        EXPECT_TRUE(stored->equalValue(step.value));
        EXPECT_EQ(stored->getName(), step.name);
    }
    Real32 nearValue = 0.f;
    EXPECT_TRUE(variables->getUniformVariable("uNear")->getValue(nearValue));
    EXPECT_EQ(nearValue, 0.25f);
    bool flag = false;
    EXPECT_TRUE(variables->getUniformVariable("uTex")->getValue(flag));
    EXPECT_TRUE(flag);
    // The fourth step left uTex a bool, so reading it as an integer has to fail and leave the
    // output alone. The 7 would show a stray write.
    Int32 asInt = 7;
    EXPECT_FALSE(variables->getUniformVariable("uTex")->getValue(asInt));
    EXPECT_EQ(asInt, 7);
}

TEST(ShaderVariables, UpdateAndRemove)
{
    ShaderProgramVariablesRecPtr variables = ShaderProgramVariables::create();
    MFInt32                      locations;
    // Updating doesn't create: a name that was never added is refused.
    EXPECT_FALSE(variables->updateUniformVariable("missing", 1.f));
    variables->addUniformVariable("a", 1.f, &locations);
    variables->addUniformVariable("b", Int32(2), &locations);
    // Marks the entry of b, so that it can be followed when a is removed from in front of it.
    locations[1] = 5; // a looked-up location

    // Clears the recorded changes of the adds above, so the masks below show only what the updates
    // record.
    commitChanges();
    EXPECT_TRUE(variables->updateUniformVariable("a", 1.f));
    EXPECT_EQ(variables->getChangedMask(), 0u); // the same value records nothing
    EXPECT_TRUE(variables->updateUniformVariable("a", 3.f));
    EXPECT_EQ(variables->getChangedMask(), ShaderProgramVariables::VariablesFieldMask);

    EXPECT_TRUE(variables->subUniformVariable("a", &locations));
    EXPECT_FALSE(variables->subUniformVariable("a", &locations));
    // The second removal found no a and must not have dropped an entry. What is left is b, moved
    // from index 1 to 0 together with its location 5; a list out of step would give b the location
    // of another variable.
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_EQ(locations[0], 5);
    EXPECT_EQ(variables->findUniformVariable("b"), 0);

    SceneGraphLogCapture log;
    // An empty name and a null one are both refused, with one message each.
    EXPECT_FALSE(variables->addUniformVariable("", 1.f));
    EXPECT_FALSE(variables->addUniformVariable(nullptr, 1.f));
    EXPECT_EQ(log.pieces().size(), 2u);
}

TEST(ShaderVariables, ChunksMakeTheirVariablesOnTheFirstAdd)
{
    SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
    // A failed update doesn't make the container either; only an add does.
    EXPECT_FALSE(shl->updateUniformVariable("uTex", Int32(0)));
    EXPECT_EQ(shl->getVariables(), nullptr);
    EXPECT_TRUE(shl->addUniformVariable("uTex", Int32(0)));
    EXPECT_TRUE(shl->addUniformVariable("uScale", Vec2f(0.5f, 2.f)));
    ASSERT_NE(shl->getVariables(), nullptr);
    EXPECT_EQ(shl->getMFVariableLocations()->size(), 2u);
    // The location of a new variable starts at -1, as none has been looked up yet.
    EXPECT_EQ(shl->getVariableLocations(0), -1);
    // Adding a variable that is there with its value, as stages do every frame, edits nothing.
    commitChanges();
    EXPECT_TRUE(shl->addUniformVariable("uScale", Vec2f(0.5f, 2.f)));
    // The chunk and its variables are separate containers with masks of their own, so both have to
    // stay clear.
    EXPECT_EQ(shl->getChangedMask(), 0u);
    EXPECT_EQ(shl->getVariables()->getChangedMask(), 0u);
    EXPECT_TRUE(shl->updateUniformVariable("uTex", Int32(3)));
    EXPECT_TRUE(shl->subUniformVariable("uTex"));
    EXPECT_EQ(shl->getMFVariableLocations()->size(), 1u);

    ShaderProgramVariableChunkRecPtr chunk = ShaderProgramVariableChunk::create();
    EXPECT_TRUE(chunk->addUniformVariable("uNear", 0.0)); // a double is stored as a float
    EXPECT_TRUE(chunk->addUniformVariable("uNearFarDiffInv", 0.f));
    // A plain 0 has to be stored as an integer, not as a float or a bool; the type is checked
    // below.
    EXPECT_TRUE(chunk->addUniformVariable("uTex0", 0));
    EXPECT_TRUE(chunk->updateUniformVariable("uNear", 0.5f));
    ASSERT_NE(chunk->getVariables(), nullptr);
    EXPECT_EQ(chunk->getVariables()->getNUniformVariables(), 3u);
    EXPECT_EQ(chunk->getVariables()->getUniformVariable("uNear")->getType(), ShaderVariable::TypeReal);
    EXPECT_EQ(chunk->getVariables()->getUniformVariable("uTex0")->getType(), ShaderVariable::TypeInt);

    // A shader takes uniform variables of its own too, without a chunk.
    ShaderProgramRecPtr shader = ShaderProgram::createFragmentShader();
    EXPECT_TRUE(shader->addUniformVariable("vpOffset", Vec2f(1.f, 2.f)));
    EXPECT_TRUE(shader->updateUniformVariable("vpOffset", Vec2f(3.f, 4.f)));
    Vec2f offset;
    EXPECT_TRUE(shader->getVariables()->getUniformVariable("vpOffset")->getValue(offset));
    EXPECT_EQ(offset, Vec2f(3.f, 4.f));
}

TEST(ShaderVariables, BinaryAndTextFormsRoundTrip)
{
    Matrix m;
    // A translation fills only one side of the matrix, so a form that swapped rows and columns
    // would not compare equal.
    m.setTranslate(1.f, 2.f, 3.f);
    const ShaderVariable                values[] = {ShaderVariable(true),
                                                    ShaderVariable(Int32(-7)),
                                                    ShaderVariable(1.5f),
                                                    ShaderVariable(Vec2f(1.f, 2.f)),
                                                    ShaderVariable(Vec3f(1.f, 2.f, 3.f)),
                                                    ShaderVariable(Vec4f(1.f, 2.f, 3.f, 4.f)),
                                                    ShaderVariable(m)};
    typedef FieldTraits<ShaderVariable> Traits;
    // Taken by value, because the loop names each variable and the array is const.
    for(ShaderVariable v : values)
    {
        // The blank and the quotes test the text form, where the name itself stands in quotes:
        // unescaped, it would end at the first inner quote.
        v.setName("u \"quoted\"");
        SCOPED_TRACE(ShaderVariable::getTypeName(v.getType()));

        MemoryBinaryDataHandler mem;
        Traits::copyToBin(mem, v);
        // The size told beforehand has to match the bytes written, for each type of value.
        EXPECT_EQ(mem.getData().size(), Traits::getBinSize(v));
        ShaderVariable back;
        Traits::copyFromBin(mem, back);
        EXPECT_EQ(back, v);

        std::string text;
        Traits::putToString(v, text);
        ShaderVariable parsed;
        const Char8*   in = text.c_str();
        ASSERT_TRUE(Traits::getFromCString(parsed, in)) << text;
        EXPECT_EQ(parsed, v) << text;
    }
    ShaderVariable bad;
    // The name is well formed, but the word after it is no type's name, so parsing has to fail in
    // spite of the numbers that follow.
    const Char8*   in = "\"x\" colour 1 2";
    EXPECT_FALSE(Traits::getFromCString(bad, in));
    EXPECT_EQ(MFShaderVariable::getClassType().getName(), "MFShaderVariable");
}

} // namespace
