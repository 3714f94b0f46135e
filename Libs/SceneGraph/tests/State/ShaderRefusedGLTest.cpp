// Whether a window draws a program chunk with fixed function for good (what a stage asks of its
// pass programs before it draws its passes): known once the program was built there of its present
// shaders and gave no program (it does not compile, or the window refused it for what its draws
// took), forgotten as soon as its shaders change, never said of a chunk without shaders, of one not
// built yet, or for another window.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"
#include "ShaderDrawTests.h"

#include "OSGShaderProgramChunk.h"
#include "OSGSimpleSHLChunk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace OSG;
using namespace OSGTest;

namespace
{

const char* const QueryGreen  = "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
const char* const QueryBroken = "#version 120\nvoid main() { gl_FragColor = undefinedThing; }\n";

// A program chunk of two kinds, and how its fragment text changes: a simple chunk's own text, or
// the text of a shader the chunk shares.
struct RefusalChunkKind
{
    const char*                                                       name;
    std::function<ShaderProgramChunkTransitPtr(const std::string&)>   make;
    std::function<void(ShaderProgramChunk*, const std::string& text)> setFragment;
};

const RefusalChunkKind RefusalKinds[] = {
    {"a simple chunk",
     [](const std::string& fragment) {
         SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
         shl->setVertexProgram(FixedTransformVertex);
         shl->setFragmentProgram(fragment);
         return ShaderProgramChunkTransitPtr(shl.get());
     },
     [](ShaderProgramChunk* chunk, const std::string& text) {
         dynamic_cast<SimpleSHLChunk*>(chunk)->setFragmentProgram(text);
     }},
    {"a chunk of shared shaders",
     [](const std::string& fragment) {
         ShaderProgramChunkTransitPtr chunk  = ShaderProgramChunk::create();
         ShaderProgramRecPtr          vertex = ShaderProgram::createVertexShader();
         vertex->setProgram(FixedTransformVertex);
         ShaderProgramRecPtr shader = ShaderProgram::createFragmentShader();
         shader->setProgram(fragment);
         chunk->addShader(vertex);
         chunk->addShader(shader);
         return chunk;
     },
     [](ShaderProgramChunk* chunk, const std::string& text) { chunk->getFragmentShader(0)->setProgram(text); }},
};

// A plane over the whole view drawn with an unlit white material and `program`: white where the
// window draws it with fixed function.
class ShaderRefusedGLTest : public RenderFixture
{
  protected:
    void show(ShaderProgramChunk* program) { root->addChild(NodeRecPtr(whitePlaneWith(program))); }
};

TEST_F(ShaderRefusedGLTest, AProgramThatDoesNotCompileIsRefusedUntilItsShadersChange)
{
    for(const RefusalChunkKind& kind : RefusalKinds)
    {
        SCOPED_TRACE(kind.name);
        root->clearChildren();
        ShaderProgramChunkRecPtr program = kind.make(QueryBroken);
        show(program);
        EXPECT_FALSE(program->isRefusedIn(window)) << "not built yet";
        {
            ExpectGLErrors       compileErrors;
            SceneGraphLogCapture log(LOG_WARNING);
            render();
            EXPECT_TRUE(program->isRefusedIn(window));
            render();
        }
        EXPECT_TRUE(program->isRefusedIn(window));
        EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
        HeadlessWindowRecPtr other = HeadlessWindow::create();
        EXPECT_FALSE(program->isRefusedIn(other)) << "never built there";

        // Mended: tried again at its next use.
        kind.setFragment(program, QueryGreen);
        commitChanges();
        EXPECT_FALSE(program->isRefusedIn(window));
        render();
        EXPECT_FALSE(program->isRefusedIn(window));
        EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    }

    // Without shaders there is no program to refuse: fixed function is what it asks for.
    root->clearChildren();
    ShaderProgramChunkRecPtr empty = ShaderProgramChunk::create();
    show(empty);
    render();
    EXPECT_FALSE(empty->isRefusedIn(window));
    EXPECT_FALSE(empty->isRefusedIn(nullptr));
}

// The window's bound of a frame's draws set so low that any draw passes it: the program is refused
// once its first frame ends.
TEST_F(ShaderRefusedGLTest, AProgramTheWindowRefusesForItsDrawsIsRefused)
{
    action->getFrameBudget().setProgramDrawSeconds(1e-9);
    // Texts of its own: the window's refusal is kept for the texts, for the rest of the run.
    ShaderProgramChunkRecPtr program =
        RefusalKinds[0].make("#version 120\n// refused by the window\n"
                             "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    show(program);
    SceneGraphLogCapture log(LOG_WARNING);
    render();
    EXPECT_TRUE(pixelIs(32, 32, 0, 255, 0));
    EXPECT_TRUE(program->isRefusedIn(window));
    render();
    EXPECT_TRUE(program->isRefusedIn(window));
    EXPECT_TRUE(pixelIs(32, 32, 255, 255, 255));
    EXPECT_EQ(log.count("is not compiled: its draws took "), 1u);
}

} // namespace
