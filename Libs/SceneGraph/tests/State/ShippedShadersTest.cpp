// The project's own programs are trusted by their text: the files of Media/shader as built into the
// library and the texts its code compiles in or makes, with only the defines our stages write. The
// trust holds only while no shipped text loops but over constants: a loop bound a value or a
// define could set would let a file make an own program as long as it likes.
#include "OSGFilterPrograms.h"
#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunk.h"
#include "OSGShaderShadowMapEngine.h"
#include "OSGShippedShaders.h"
#include "OSGSimpleSHLChunk.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

using namespace OSG;

namespace
{

std::string fileText(const std::string& name)
{
    for(const ShippedShaders::ShippedFile& file : ShippedShaders::files())
    {
        if(name == file.name)
            return std::string(file.text, file.size);
    }
    return std::string();
}

// `text` without its comments.
std::string withoutComments(const std::string& text)
{
    std::string out;
    for(std::size_t i = 0; i < text.size(); ++i)
    {
        if(text.compare(i, 2, "//") == 0)
            i = std::min(text.find('\n', i), text.size()) - 1;
        else if(text.compare(i, 2, "/*") == 0)
            i = std::min(text.find("*/", i + 2), text.size() - 2) + 1;
        else
            out += text[i];
    }
    return out;
}

// What in `text` loops but over a constant: a while or do loop, or a for loop whose condition does
// not compare its variable with an integer written out; empty when nothing.
std::string loopsOverNonConstants(const std::string& text)
{
    const std::string code = withoutComments(text);
    std::smatch       found;
    if(std::regex_search(code, found, std::regex(R"(\b(while|do)\b)")))
        return found.str();
    const std::regex loop(R"(\bfor\s*\(([^;]*);([^;]*);)");
    const std::regex constant(R"(^\s*[A-Za-z_]\w*\s*(<|<=|>|>=|!=)\s*-?\d+\s*$)");
    for(auto it = std::sregex_iterator(code.begin(), code.end(), loop); it != std::sregex_iterator(); ++it)
    {
        if(!std::regex_match((*it)[2].str(), constant))
            return it->str();
    }
    return std::string();
}

// Every file of Media/shader is built in byte for byte, and a text of one byte more is no longer
// the project's.
TEST(ShippedShaders, TheFilesOfMediaShaderAreKnownByTheirTextAlone)
{
    const std::vector<ShippedShaders::ShippedFile> files = ShippedShaders::files();
    EXPECT_GE(files.size(), 40u);
    // Each file of the source tree's folder, below it as deep as it lies.
    const std::filesystem::path folder = std::filesystem::path(VYR_SHADER_DIR).parent_path();
    std::size_t                 onDisk = 0;
    for(const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if(!entry.is_regular_file())
            continue;
        ++onDisk;
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        std::ifstream     in(entry.path(), std::ios::binary);
        std::string       text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(fileText(name), text) << name;
        EXPECT_TRUE(ShippedShaders::isShippedText(text)) << name;
    }
    EXPECT_EQ(files.size(), onDisk);
    for(const char* name : {"hdrStageFP.glsl", "DeferredMappingStage_LightFS.glsl", "AutoSplats_NeighborSplat.gs.glsl",
                            "ortho/AutoSplats_Visibility.fs.glsl"})
    {
        const std::string text = fileText(name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_TRUE(ShippedShaders::isShippedText(text)) << name;
        EXPECT_FALSE(ShippedShaders::isShippedText(text + " ")) << name;
        EXPECT_FALSE(ShippedShaders::isShippedText(text.substr(1))) << name;
    }
    EXPECT_TRUE(ShippedShaders::isShippedText(ShaderShadowMapEngine::ShadowFragmentSource));
}

// No shipped text loops but over constants (hdrStageFP.glsl loops over 4 rings of 8 taps), so that
// neither a value nor a define a file sets makes a shipped program long. A blur the library makes
// at its widest is among them.
TEST(ShippedShaders, NoShippedTextLoopsButOverConstants)
{
    generate1DConvolutionFilterFPString(1000.f, true, false, 1920, 1080);
    generate2DShrinkHalfFilterFP(0);
    const std::vector<std::string> texts = ShippedShaders::texts();
    EXPECT_GT(texts.size(), ShippedShaders::files().size());
    for(const std::string& text : texts)
        EXPECT_EQ(loopsOverNonConstants(text), "") << text.substr(0, 200);
    // The check itself: what it must find.
    EXPECT_EQ(loopsOverNonConstants("for(int i = 0; i < 8; ++i) {}"), "");
    EXPECT_NE(loopsOverNonConstants("uniform int n; void f() { for(int i = 0; i < n; ++i) {} }"), "");
    EXPECT_NE(loopsOverNonConstants("void f() { for(int i = 0; i < COUNT; ++i) {} }"), "");
    EXPECT_NE(loopsOverNonConstants("void f() { while(true) {} }"), "");
    EXPECT_EQ(loopsOverNonConstants("// while\nvoid f() {}"), "");
}

// The defines a stage inserts keep a text shipped only in the forms our stages write.
TEST(ShippedShaders, OnlyTheDefinesOurStagesWriteKeepATextShipped)
{
    const struct
    {
        const char* defines;
        bool        shipped;
    } cases[] = {
        {"", true},
        {"#version 120\n#define ssao\n#define absColor\n", true},
        {"#version 150 compatibility\n", true},
        {"#version 120\n#define COLOR_MAPPED_ATTRIBUTE pos\n#define COLOR_MAPPED_COMPONENT z\n", true},
        {"#define VIEW_SPACE_NORMAL 2\n#define COLOR 255\n", true},
        {"#define SHADOWED", true},
        {"#define COUNT 256\n", false},
        {"#define COUNT 65535\n", false},
        {"#define COUNT 255 *255\n", false},
        {"#define STEP float pad = 1.0;\n", false},
        {"#define LOOP for(int i = 0; i < 9; ++i)\n", false},
        {"#define F(x) x\n", false},
        {"#undef COLOR\n", false},
        {"#version 120 core extra\n", false},
        {"float burn = 1.0;\n", false},
        {"#define 2 pos\n", false},
    };
    for(const auto& c : cases)
        EXPECT_EQ(ShippedShaders::areShippedDefines(c.defines), c.shipped) << c.defines;
}

// The texts the library makes of bounded values (a blur's taps for the view's size, a shrink's
// texture unit) are its own, the oldest of the latest 256 still: a view resized through 128 sizes
// (each size a blur of two texts) keeps its first blur trusted.
TEST(ShippedShaders, TheFilterTextsTheLibraryMakesAreShipped)
{
    SimpleSHLChunkRecPtr shrink = generate2DShrinkHalfFilterFP(1);
    EXPECT_TRUE(ShippedShaders::isShippedProgram(shrink));
    SimpleSHLChunkRecPtr blur = generate1DConvolutionFilterFP(3.f, false, false, 640, 480);
    EXPECT_TRUE(ShippedShaders::isShippedProgram(blur));
    std::vector<std::string> first;
    for(int size = 1201; size < 1201 + 128; ++size)
    {
        for(const bool vertical : {false, true})
        {
            const std::string text = generate1DConvolutionFilterFPString(7.5f, vertical, true, size, size);
            if(size == 1201)
                first.push_back(text);
        }
    }
    for(const std::string& text : first)
        EXPECT_TRUE(ShippedShaders::isShippedText(text)) << text.substr(0, 200);
}

// A program is one of the project's own when every shader object holds a shipped text with shipped
// defines: a file's copy of a shipped text is one too (trust is by text), one changed text or
// define makes the whole program a file's.
TEST(ShippedShaders, AProgramIsShippedWhenEveryShaderIs)
{
    const std::string light  = fileText("DeferredMappingStage_LightFS.glsl");
    const std::string vertex = fileText("GBufferStage_DefaultVS.glsl");
    ASSERT_FALSE(light.empty());
    ASSERT_FALSE(vertex.empty());
    auto chunkOf = [](const std::string& vertexText, const std::string& fragmentText, const std::string& defines) {
        ShaderProgramChunkRecPtr chunk    = ShaderProgramChunk::create();
        ShaderProgramRecPtr      fragment = ShaderProgram::createFragmentShader();
        fragment->setProgram(fragmentText);
        fragment->setDefines(defines);
        chunk->addShader(fragment);
        if(!vertexText.empty())
        {
            ShaderProgramRecPtr shader = ShaderProgram::createVertexShader();
            shader->setProgram(vertexText);
            chunk->addShader(shader);
        }
        return chunk;
    };
    EXPECT_TRUE(ShippedShaders::isShippedProgram(chunkOf("", light, "#define SHADOWED\n")));
    EXPECT_TRUE(ShippedShaders::isShippedProgram(chunkOf(vertex, light, "")));
    EXPECT_FALSE(ShippedShaders::isShippedProgram(chunkOf(vertex, light, "#define PAD float pad = 1.0;\n")));
    EXPECT_FALSE(ShippedShaders::isShippedProgram(chunkOf(vertex + "\n", light, "")));
    EXPECT_FALSE(ShippedShaders::isShippedProgram(chunkOf("", light + "void more() {}\n", "")));

    SimpleSHLChunkRecPtr simple = SimpleSHLChunk::create();
    EXPECT_FALSE(ShippedShaders::isShippedProgram(simple));
    simple->setVertexProgram(ShaderShadowMapEngine::DepthOnlyVertexSource);
    simple->setFragmentProgram(ShaderShadowMapEngine::DepthOnlyFragmentSource);
    EXPECT_TRUE(ShippedShaders::isShippedProgram(simple));
    simple->setFragmentProgram("#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    EXPECT_FALSE(ShippedShaders::isShippedProgram(simple));
}

} // namespace
