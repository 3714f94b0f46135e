// A stage whose pass program of a file does not compile (the cheapest way to have the window refuse
// it for good) shows what the README says a user sees. Deferred shading (its G-buffer, ambient or
// light program), the HDR stage (its tone mapping) and the colour-mapping stage (its colour mapping)
// draw their children as a plain group from the frame after the refusal on, and the log says so
// once; the frame of the refusal shows the scene around the stage as it is, not covered. Mended,
// the program draws the stage's picture again. A program the window refuses later for what its
// draws took is seen the same way, by the splatting stage too. The G-buffer stage's targets hold
// the objects' colours, and a post-processing pass that does not compile passes its input on.
#include "DeferredMappingPrograms.h"
#include "SceneGraphLogCapture.h"
#include "StageGLTestSupport.h"
#include "StageScenes.h"
#include "TempDir.h"

#include "OSGColorMappingStage.h"
#include "OSGDeferredMappingStage.h"
#include "OSGGBufferStage.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGPostprocessingStage.h"
#include "OSGStagesmithMedia.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

using namespace OSG;
using namespace OSGTest;
using namespace StagesmithTest;

namespace
{

constexpr int Width = 96, Height = 72;

const std::string NotGLSL = "\nthis is not GLSL\n";

// A line that leaves a program as it draws, but makes its text a file's, not one the library ships:
// the window's bounds apply to it.
const std::string AFilesLine = "\n// a file's copy\n";

// A copy of the shader folder the library ships, in `dir`, whose file `edited` ends in `appended`.
std::string folderEditing(const VyrTest::TempDir& dir, const std::string& edited, const std::string& appended)
{
    const std::string path = dir.str() + "/";
    std::system(("cp '" + stagesmithShaderFolder() + "'*.glsl '" + path + "'").c_str());
    std::ofstream(path + edited, std::ios::app) << appended;
    return path;
}

// White on the left, red on the right, in the middle of the view.
NodeTransitPtr twoQuads()
{
    GroupRecPtr group = Group::create();
    NodeRecPtr  node  = makeNodeWith(group.get());
    node->addChild(makeUnlitQuad(Color3f(1.f, 1.f, 1.f), -1.5f, -1.f, 0.f, 1.f));
    node->addChild(makeUnlitQuad(Color3f(1.f, 0.f, 0.f), 0.f, -1.f, 1.5f, 1.f));
    return NodeTransitPtr(node.get());
}

void appendToFragment(ShaderProgramChunk* program, const std::string& appended)
{
    ShaderProgram* fragment = program->getFragmentShader(0);
    fragment->setProgram(fragment->getProgram() + appended);
}

// A colour-mapping stage reading its programs from `shaderPath`, with a map of two texels, over two
// quads.
NodeTransitPtr colourMappingNode(const std::string& shaderPath)
{
    ColorMappingStageRecPtr stage = ColorMappingStage::create();
    stage->setShaderPath(shaderPath);
    const UInt8 texels[] = {0, 0, 255, 255, 0, 0};
    ImageRecPtr image    = Image::create();
    image->set(Image::OSG_RGB_PF, 2, 1, 1, 1, 1, 0.0, texels);
    TextureObjChunkRecPtr map = TextureObjChunk::create();
    map->setImage(image);
    stage->setColorMapTexture(map);
    NodeRecPtr node = makeNodeWith(stage.get());
    node->addChild(twoQuads());
    return NodeTransitPtr(node.get());
}

std::string refusalLines(const SceneGraphLogCapture& log)
{
    std::string text;
    for(const std::string& piece : log.pieces())
        text += piece + "\n";
    return text;
}

class StagePassRefusalGLTest : public StageFixture
{
  protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        window->resize(Width, Height);
    }

    // The window's picture after a frame (RGB, bottom row first).
    std::vector<RGB> frame()
    {
        render();
        const std::vector<UInt8> bgra = readBGRA(Width, Height);
        std::vector<RGB>         pixels;
        for(int y = 0; y < Height; ++y)
            for(int x = 0; x < Width; ++x)
                pixels.push_back(bgraPixel(bgra.data(), Width, x, y));
        return pixels;
    }

    // The picture of the stage's children drawn as a plain group: the stage swapped for a group
    // for two frames.
    std::vector<RGB> plainPicture(Node* stageNode)
    {
        NodeCoreRecPtr stage = stageNode->getCore();
        GroupRecPtr    group = Group::create();
        stageNode->setCore(group);
        frame();
        const std::vector<RGB> plain = frame();
        stageNode->setCore(stage);
        return plain;
    }

    static std::size_t differing(const std::vector<RGB>& a, const std::vector<RGB>& b)
    {
        std::size_t count = 0;
        for(std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += a[i] != b[i] ? 1 : 0;
        return count + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    }

    VyrTest::TempDir folder;
};

// How a row sets its stage up with a program whose fragment text ends in what the test appends
// (NotGLSL breaks it): the stage's node (already in the scene), the log's words for the pass, and
// the test's own mending of the program (none for a file's folder), whose edited file then names
// the program.
struct Refused
{
    NodeRecPtr            stageNode;
    std::string           pass;
    std::function<void()> mend;
    std::string           file;
};

struct Row
{
    const char*                                                                       id;
    const char*                                                                       name;
    std::function<Refused(StagePassRefusalGLTest& test, const std::string& appended)> make;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class StagePassRefusalRows : public StagePassRefusalGLTest, public ::testing::WithParamInterface<Row>
{
  public:
    // For the rows, which set the scene up.
    Node*             sceneRoot() const { return root.get(); }
    Node*             cameraBeacon() const { return beacon.get(); }
    const std::string path(const std::string& edited, const std::string& appended)
    {
        return folderEditing(folder, edited, appended);
    }
};

// The deferred scene before a camera at the origin, `appended` to the fragment text of `program`.
Refused deferredRow(StagePassRefusalGLTest& test, const std::string& appended, const std::string& pass,
                    ShaderProgramChunk* (*program)(DeferredMappingStage*))
{
    auto& rows = static_cast<StagePassRefusalRows&>(test);
    dynamic_cast<Transform*>(rows.cameraBeacon()->getCore())->setMatrix(Matrix());
    NodeRecPtr scene = deferredLightsScene(VYR_SHADER_DIR);
    rows.sceneRoot()->addChild(scene);
    auto*               stage  = dynamic_cast<DeferredMappingStage*>(scene->getChild(0)->getCore());
    ShaderProgramChunk* edited = program(stage);
    const std::string   text   = edited->getFragmentShader(0)->getProgram();
    appendToFragment(edited, appended);
    return Refused{scene->getChild(0), pass, [edited, text] { edited->getFragmentShader(0)->setProgram(text); },
                   std::string()};
}

const Row Rows[] = {
    {"DeferredGBuffer", "deferred shading, G-buffer program",
     [](StagePassRefusalGLTest& t, const std::string& appended) {
         return deferredRow(t, appended, "G-buffer pass of the DeferredMappingStage",
                            [](DeferredMappingStage* s) { return s->getGBufferProgram(); });
     }},
    {"DeferredAmbient", "deferred shading, ambient program",
     [](StagePassRefusalGLTest& t, const std::string& appended) {
         return deferredRow(t, appended, "ambient pass of the DeferredMappingStage",
                            [](DeferredMappingStage* s) { return s->getAmbientProgram(); });
     }},
    {"DeferredLight", "deferred shading, light program",
     [](StagePassRefusalGLTest& t, const std::string& appended) {
         return deferredRow(t, appended, "pass of light 0 of the DeferredMappingStage",
                            [](DeferredMappingStage* s) { return s->getLightPrograms(0); });
     }},
    {"HDRToneMapping", "HDR stage, tone mapping",
     [](StagePassRefusalGLTest& t, const std::string& appended) {
         auto&                            rows  = static_cast<StagePassRefusalRows&>(t);
         HDRWithPostprocessingStageRecPtr stage = HDRWithPostprocessingStage::create();
         const std::string                dir   = rows.path("hdrStageFP.glsl", appended);
         stage->setShaderPath(dir);
         NodeRecPtr node = makeNodeWith(stage.get());
         node->addChild(twoQuads());
         rows.sceneRoot()->addChild(node);
         return Refused{node, "tone-mapping pass of the HDRWithPostprocessingStage", nullptr, dir + "hdrStageFP.glsl"};
     }},
    {"ColourMapping", "colour-mapping stage, colour mapping",
     [](StagePassRefusalGLTest& t, const std::string& appended) {
         auto&             rows = static_cast<StagePassRefusalRows&>(t);
         const std::string dir  = rows.path("colorMappingFP.glsl", appended);
         NodeRecPtr        node = colourMappingNode(dir);
         rows.sceneRoot()->addChild(node);
         return Refused{node, "colour-mapping pass of the ColorMappingStage", nullptr, dir + "colorMappingFP.glsl"};
     }},
};

TEST_P(StagePassRefusalRows, TheStagesChildrenAreDrawnPlainlyAndTheLogSaysSoOnce)
{
    Refused              refused = GetParam().make(*this, NotGLSL);
    SceneGraphLogCapture log(LOG_WARNING);
    std::vector<RGB>     refusedPicture;
    {
        // The driver reports the broken program's compile errors.
        ExpectGLErrors         compileErrors;
        const std::vector<RGB> first = frame();
        // The frame that finds the program broken leaves the view's background as it is where
        // the stage's objects are not (no pass covers it).
        EXPECT_EQ(first[(Height - 2) * Width + 1], (RGB{51, 51, 51}));
        EXPECT_EQ(first[(Height - 2) * Width + Width - 2], (RGB{51, 51, 51}));
        frame();
        refusedPicture = frame();
    }
    const std::vector<RGB> plain = plainPicture(refused.stageNode);
    EXPECT_EQ(differing(refusedPicture, plain), 0u);
    osgLog().flushMessage();
    EXPECT_EQ(log.count("Stage: the program of the " + refused.pass), 1u);
    EXPECT_EQ(log.count("its children are drawn as a plain group"), 1u);
    // The line of the program that does not compile, which that one refers to, names it as a
    // refused program is named: its container, what it draws for (the stage's pass, or each object
    // for a G-buffer program) and its file (the lights' programs share the broken shader, and each
    // has its line).
    EXPECT_NE(log.count("shader does not compile; drawing with fixed function. It is the program of "), 0u)
        << refusalLines(log);
    EXPECT_NE(log.count(", drawn for the "), 0u) << refusalLines(log);
    if(!refused.file.empty())
    {
        EXPECT_EQ(log.count(", of the file '" + refused.file + "'. The driver says:"), 1u) << refusalLines(log);
    }

    if(!refused.mend)
        return;
    // Mended, the program is built again and draws the stage's own picture.
    refused.mend();
    frame();
    const std::vector<RGB> mended = frame();
    EXPECT_GT(differing(mended, plain), std::size_t(Width * Height / 4));
}

INSTANTIATE_TEST_SUITE_P(Stages, StagePassRefusalRows, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.id); });

// A pass program that compiles and draws, refused by the window at the end of its first frame for
// what its draws took (a bound no draw keeps to; the stages' other programs are the library's own,
// which the bound leaves), is seen by its stage as one that does not compile: from then on the
// stage's children draw as a plain group, said once, not its passes with fixed function. The
// splatting stage, which checks its programs as it builds them, looks again each frame.
class StagePassBoundRows : public StagePassRefusalRows
{};

const Row SplattingRow = {"Splatting", "splatting stage, compositing",
                          [](StagePassRefusalGLTest& t, const std::string& appended) {
                              auto&      rows = static_cast<StagePassRefusalRows&>(t);
                              NodeRecPtr node = autoSplatsScene(rows.path("AutoSplats_Compositing.fs.glsl", appended));
                              rows.sceneRoot()->addChild(node);
                              return Refused{node, "Compositing pass of the AutoSplatsStage", nullptr, std::string()};
                          }};

std::vector<Row> rowsTheWindowRefuses()
{
    std::vector<Row> rows(std::begin(Rows), std::end(Rows));
    rows.push_back(SplattingRow);
    return rows;
}

TEST_P(StagePassBoundRows, AProgramTheWindowRefusesForItsDrawsLeavesTheChildrenPlain)
{
    action->getFrameBudget().setProgramDrawSeconds(1e-9);
    Refused              refused = GetParam().make(*this, AFilesLine);
    SceneGraphLogCapture log(LOG_WARNING);
    frame();
    frame();
    const std::vector<RGB> refusedPicture = frame();
    osgLog().flushMessage();
    // Refused once for each state it draws in (a light's pass has its own).
    EXPECT_GE(log.count("is not compiled: its draws took "), 1u);
    EXPECT_EQ(log.count("Stage: the program of the " + refused.pass), 1u);
    const std::vector<RGB> plain = plainPicture(refused.stageNode);
    EXPECT_EQ(differing(refusedPicture, plain), 0u);
}

INSTANTIATE_TEST_SUITE_P(Stages, StagePassBoundRows, ::testing::ValuesIn(rowsTheWindowRefuses()),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.id); });

// The colour-mapping stage's G-buffer program shares nothing with its vertex file but the stage: the
// line of its fragment file that does not compile names that file, not the vertex file.
TEST_F(StagePassRefusalGLTest, TheColourMappingGBufferProgramIsNamedByItsOwnFile)
{
    const std::string dir = folderEditing(folder, "gBufferColorMappingFP.glsl", NotGLSL);
    root->addChild(colourMappingNode(dir));
    SceneGraphLogCapture log(LOG_WARNING);
    {
        ExpectGLErrors compileErrors;
        frame();
        frame();
    }
    osgLog().flushMessage();
    EXPECT_EQ(log.count("the fragment shader does not compile; drawing with fixed function. It is the program of "), 1u)
        << refusalLines(log);
    EXPECT_EQ(log.count(", of the file '" + dir + "gBufferColorMappingFP.glsl'. The driver says:"), 1u)
        << refusalLines(log);
    EXPECT_EQ(log.count("gBufferColorMappingVP.glsl"), 0u);
}

// Its G-buffer drawn with fixed function, every target holds the objects' colours: the tile of the
// normals shows the plane red, as the tile of the colours does.
TEST_F(StagePassRefusalGLTest, TheGBufferStagesTargetsHoldTheObjectsColours)
{
    GBufferStageRecPtr stage = GBufferStage::create();
    stage->initDefaultShaderProgramWithPath(VYR_SHADER_DIR);
    ASSERT_TRUE(stage->addRenderTarget("VIEW_SPACE_NORMAL", "", 0));
    ASSERT_TRUE(stage->addRenderTarget("VERTEX_COLOR", "", 0));
    stage->setUseOwnPostProcessingStage(false);
    NodeRecPtr node = makeNodeWith(stage.get());
    node->addChild(makeUnlitQuad(Color3f(1.f, 0.f, 0.f), -5.f, -5.f, 5.f, 5.f));
    root->addChild(node);
    frame();
    EXPECT_TRUE(pixelIs(Width / 4, Height / 2, 0, 0, 255)) << "the normals";
    EXPECT_TRUE(pixelIs(3 * Width / 4, Height / 2, 255, 0, 0)) << "the colours";

    ShaderProgramChunkRecPtr program = ShaderProgramChunk::create();
    ShaderProgramRecPtr      vertex  = ShaderProgram::createVertexShader();
    vertex->setProgram("#version 120\nvoid main() { gl_Position = ftransform(); }\n");
    ShaderProgramRecPtr fragment = ShaderProgram::createFragmentShader();
    fragment->setProgram("#version 120\nvoid main() { gl_FragData[0] = vec4(0.0); }\n" + NotGLSL);
    program->addShader(vertex);
    program->addShader(fragment);
    stage->setShaderProgram(program);
    SceneGraphLogCapture log(LOG_WARNING);
    {
        ExpectGLErrors compileErrors;
        frame();
        frame();
    }
    EXPECT_TRUE(pixelIs(Width / 4, Height / 2, 255, 0, 0)) << "the normals";
    EXPECT_TRUE(pixelIs(3 * Width / 4, Height / 2, 255, 0, 0)) << "the colours";
    osgLog().flushMessage();
    EXPECT_EQ(log.count("Stage:"), 0u);
}

// The pass that does not compile draws its input as it is; the pass after it works on that.
TEST_F(StagePassRefusalGLTest, APostProcessingPassThatDoesNotCompilePassesItsInputOn)
{
    const std::string         vertex     = "#version 120\n"
                                           "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
    const std::string         invert     = "#version 120\nuniform sampler2D PostSceneColorTex;\n"
                                           "void main() { gl_FragColor = vec4(1.0 - texture2D(PostSceneColorTex, "
                                           "gl_TexCoord[0].st).rgb, 1.0); }\n";
    const std::string         halveGreen = "#version 120\nuniform sampler2D PostPass0ColorTex;\n"
                                           "void main() { gl_FragColor = texture2D(PostPass0ColorTex, gl_TexCoord[0].st) "
                                           "* vec4(1.0, 0.5, 1.0, 1.0); }\n";
    PostprocessingStageRecPtr stage      = PostprocessingStage::create();
    stage->addPass(vertex, invert + NotGLSL, Vec2f(1.f, 1.f));
    stage->addPass(vertex, halveGreen, Vec2f(1.f, 1.f));
    NodeRecPtr node = makeNodeWith(stage.get());
    node->addChild(twoQuads());
    root->addChild(node);
    {
        ExpectGLErrors compileErrors;
        frame();
        frame();
    }
    // Not inverted, green halved: white shows magenta, red stays red.
    EXPECT_TRUE(pixelIs(Width / 2 - 8, Height / 2, 255, 128, 255, 3));
    EXPECT_TRUE(pixelIs(Width / 2 + 8, Height / 2, 255, 0, 0, 3));
}

} // namespace
