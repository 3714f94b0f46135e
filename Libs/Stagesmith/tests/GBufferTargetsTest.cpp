// What the G-buffer stages share about their targets and tiles, without drawing: target
// names, formats, define lines, the defines put into a program, the grid and the frame
// colours.
#include "SceneGraphLogCapture.h"

#include "OSGGBufferTargets.h"
#include "OSGGBufferTiles.h"
#include "OSGShaderProgramChunk.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

// Each pair gives a target name and its kind. The kinds here are 0 to 2, well below the 10 that
// the test below passes as the base for user-defined kinds, so the two ranges can't collide for an
// index of zero or more.
const std::vector<GBufferStandardTarget> standardTargets = {
    {"VIEW_SPACE_POSITION", 0}, {"VIEW_SPACE_DEPTH", 1}, {"VIEW_SPACE_NORMAL", 2}};

TEST(GBufferTargets, NamesGiveKindFormatAndDefine)
{
    struct Case
    {
        const char* name;
        const char* format;
        // The index counts only for USER_DEFINED, where it selects both the kind and the number in
        // the define.
        Int32       index;
        Int32       kind;
        GLenum      internalFormat;
        // A user define ends with a blank and a standard one does not. The comparison is exact, so
        // the blank is part of the expected text.
        const char* define;
    };
    const Case cases[] = {
        {"VIEW_SPACE_POSITION", "", 0, 0, GL_RGBA32F, "VIEW_SPACE_POSITION_SLOT"},
        // The format and index of a standard target are not read.
        {"VIEW_SPACE_NORMAL", "GL_RGB8", 7, 2, GL_RGBA32F, "VIEW_SPACE_NORMAL_SLOT"},
        {"USER_DEFINED", "GL_RGBA16F_ARB", 3, 13, 0x881A, "USER_DEFINED_3_SLOT "},
        {"USER_DEFINED", "GL_RGB8", 0, 10, GL_RGB8, "USER_DEFINED_0_SLOT "},
        // No target: other names, other case, a trailing blank, and a negative index
        // (its kind would be that of VIEW_SPACE_NORMAL here).
        {"view_space_normal", "", 0, -1, GL_NONE, ""},
        {"VIEW_SPACE_NORMAL ", "", 0, -1, GL_NONE, ""},
        {"COLOR", "", 0, -1, GL_NONE, ""},
        {"", "", 0, -1, GL_NONE, ""},
        {"USER_DEFINED", "GL_RGBA8", -8, -1, GL_NONE, ""},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        // The 10 is the kind of user target 0, so index 3 gives kind 10 + 3 = 13. A standard name
        // takes its kind from the table instead, which is why VIEW_SPACE_NORMAL with index 7 still
        // gives 2.
        const GBufferTargetDescription d = describeGBufferTarget(standardTargets, 10, c.name, c.format, c.index);
        EXPECT_EQ(d.kind, c.kind);
        // Kind 0 is a real target, so validity has to mean "not negative" rather than "not zero".
        EXPECT_EQ(d.isValid(), c.kind >= 0);
        EXPECT_EQ(d.internalFormat, c.internalFormat);
        EXPECT_EQ(d.define, c.define);
    }
}

TEST(GBufferTargets, SevenInternalFormatsMapToImageFormatsAndOthersAreRefusedWithAWarning)
{
    struct Case
    {
        GLenum internal, pixelFormat, dataType;
    };
    const Case cases[] = {
        {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_RGB32F, GL_RGB, GL_FLOAT},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
        {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    };
    // One capture spans the whole loop, so a warning for any of the seven accepted formats fails
    // the check after it.
    SceneGraphLogCapture log(LOG_WARNING);
    for(const Case& c : cases)
    {
        GLenum format = 1, type = 1;
        EXPECT_TRUE(mapGBufferInternalFormat(Int32(c.internal), format, type, "Stage")) << std::hex << c.internal;
        EXPECT_EQ(format, c.pixelFormat);
        EXPECT_EQ(type, c.dataType);
    }
    EXPECT_TRUE(log.pieces().empty());

    // GL_RGBA is refused although GL_RGBA8 is accepted: the mapping wants one of the listed sized
    // formats, not a general one. The depth format, -1 and 0 cover a real format of another sort
    // and plain invalid numbers.
    for(Int32 unsupported : {Int32(GL_RGBA), Int32(GL_DEPTH_COMPONENT24), -1, 0})
    {
        // A fresh capture for each value makes every refusal prove its own warning; a shared one
        // would still hold the warning of the value before.
        SceneGraphLogCapture refused(LOG_WARNING);
        // Both start at 1 so that the zeros expected below show that a refusal overwrites the
        // outputs and doesn't merely leave them alone.
        GLenum               format = 1, type = 1;
        EXPECT_FALSE(mapGBufferInternalFormat(unsupported, format, type, "GBufferStage"));
        EXPECT_EQ(format, 0u);
        EXPECT_EQ(type, 0u);
        // The name passed as last argument becomes the prefix of the message, so a log tells which
        // stage asked.
        EXPECT_TRUE(refused.warned("GBufferStage::mapInternalFormatToFormatType: Pixel-Format for render target "
                                   "is not supported."));
    }
}

TEST(GBufferTargets, DefineLinesNumberTheTargetsInOrderAndLeaveOutTargetsWithoutDefine)
{
    std::string text;
    appendGBufferDefine(text, "VIEW_SPACE_NORMAL_SLOT", 0);
    appendGBufferDefine(text, "VIEW_SPACE_POSITION_SLOT", 1);
    // The define already ends in a blank and the helper puts another before the number, hence the
    // two spaces in the expected line.
    appendGBufferDefine(text, gBufferUserDefine(0), 2);
    // An empty define adds no text at all, not even a line with a bare number. The number comes
    // from the caller, so the helper keeps no count.
    appendGBufferDefine(text, "", 3);
    EXPECT_EQ(text, "#define VIEW_SPACE_NORMAL_SLOT 0\n"
                    "#define VIEW_SPACE_POSITION_SLOT 1\n"
                    "#define USER_DEFINED_0_SLOT  2\n");
}

TEST(GBufferTargets, ProgramDefinesReplaceTheFirstVertexAndFragmentShaderAndKeepOtherKinds)
{
    ShaderProgramChunkRecPtr program  = ShaderProgramChunk::create();
    ShaderProgramRecPtr      vertex   = ShaderProgram::createVertexShader();
    ShaderProgramRecPtr      second   = ShaderProgram::createVertexShader();
    ShaderProgramRecPtr      geometry = ShaderProgram::createGeometryShader();
    ShaderProgramRecPtr      fragment = ShaderProgram::createFragmentShader();
    vertex->setProgram("#version 120\nvoid main() { gl_Position = gl_Vertex; }\n");
    // This second vertex shader is there to be dropped: after the call the list holds one entry,
    // made from the first shader's source.
    second->setProgram("void other() {}\n");
    geometry->setProgram("geometry source\n");
    fragment->setProgram("#version 120\nvoid main() { gl_FragData[0] = vec4(1.0); }\n");
    program->addShader(vertex);
    program->addShader(second);
    program->addShader(geometry);
    program->addShader(fragment);

    setGBufferProgramDefines(program, "#define A_SLOT 0\n");
    ASSERT_EQ(program->getMFVertexShader()->size(), 1u);
    ASSERT_EQ(program->getMFFragmentShader()->size(), 1u);
    ASSERT_EQ(program->getMFGeometryShader()->size(), 1u);
    // The entry must be a new object with the same source, since the defines are set on it and not
    // on the shader that was handed in.
    EXPECT_NE(program->getVertexShader(0), vertex.get());
    EXPECT_EQ(program->getVertexShader(0)->getShaderType(), GLenum(GL_VERTEX_SHADER));
    EXPECT_EQ(program->getVertexShader(0)->getProgram(), vertex->getProgram());
    EXPECT_EQ(program->getVertexShader(0)->getDefines(), "#define A_SLOT 0\n");
    EXPECT_EQ(program->getFragmentShader(0)->getShaderType(), GLenum(GL_FRAGMENT_SHADER));
    EXPECT_EQ(program->getFragmentShader(0)->getProgram(), fragment->getProgram());
    EXPECT_EQ(program->getFragmentShader(0)->getDefines(), "#define A_SLOT 0\n");
    // Geometry shaders get no defines, so the very same object stays in place.
    EXPECT_EQ(program->getGeometryShader(0), geometry.get());
    // The shaders given away are not edited (another program may share them).
    EXPECT_EQ(vertex->getDefines(), "");

    // Programs lacking a kind keep what they have.
    ShaderProgramChunkRecPtr empty = ShaderProgramChunk::create();
    setGBufferProgramDefines(empty, "#define A_SLOT 0\n");
    EXPECT_EQ(empty->getMFVertexShader()->size(), 0u);
    EXPECT_EQ(empty->getMFFragmentShader()->size(), 0u);
    ShaderProgramChunkRecPtr fragmentOnly = ShaderProgramChunk::create();
    // The fragment shader from above is used in a second program, which works because the first
    // call left it unedited.
    fragmentOnly->addShader(fragment);
    setGBufferProgramDefines(fragmentOnly, "#define B_SLOT 1\n");
    EXPECT_EQ(fragmentOnly->getMFVertexShader()->size(), 0u);
    ASSERT_EQ(fragmentOnly->getMFFragmentShader()->size(), 1u);
    EXPECT_EQ(fragmentOnly->getFragmentShader(0)->getDefines(), "#define B_SLOT 1\n");
    // A null program is accepted; the call only has to return.
    setGBufferProgramDefines(nullptr, "");
}

TEST(GBufferTiles, GridHasAtMostFourColumnsAndTilesRoundedToPixels)
{
    struct Case
    {
        UInt32 targets;
        Int32  width, height;
        bool   tiled;
        Int32  columns, rows, tileWidth, tileHeight;
    };
    // Columns are the target count up to 4, and rows are the count divided by 4, rounded up: 9
    // targets give 4 x 3. A tile is the view divided by the grid, so 800 / 3 gives 267, and a view
    // one pixel wide with 4 columns still gives 1, not 0. Untiled, the grid is the same but each
    // tile has the size of the whole view.
    const Case cases[] = {
        {1, 640, 480, true, 1, 1, 640, 480},
        {2, 640, 480, true, 2, 1, 320, 480},
        {3, 800, 600, true, 3, 1, 267, 600},
        {5, 800, 600, true, 4, 2, 200, 300},
        {9, 1000, 600, true, 4, 3, 250, 200},
        {5, 800, 600, false, 4, 2, 800, 600},
        {5, 1000, 600, true, 4, 2, 250, 300},
        {4, 1, 1, true, 4, 1, 1, 1},
        // Without targets nothing is shown; the tile size stays finite.
        {0, 800, 600, true, 0, 0, 800, 600},
        {0, 800, 600, false, 0, 0, 800, 600},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.targets) + " targets in " + std::to_string(c.width) + " x " +
                     std::to_string(c.height) + (c.tiled ? " tiled" : ""));
        const GBufferGrid grid = computeGBufferGrid(c.targets, c.width, c.height, c.tiled);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.tileWidth, c.tileWidth);
        EXPECT_EQ(grid.tileHeight, c.tileHeight);
    }
}

// The expected hues fit (index + 0.5) / targets of a full turn. For 2 targets that is 0.25 and
// 0.75, or 90 and 270 degrees: (0.5, 1, 0) and (0.5, 0, 1).
TEST(GBufferTiles, FramesTakeTheHueOfTheirTargetAndCellsPastTheCircleTheColourBefore)
{
    auto expectColour = [](const Color3f& got, Real32 r, Real32 g, Real32 b) {
        EXPECT_NEAR(got[0], r, 1e-5f);
        EXPECT_NEAR(got[1], g, 1e-5f);
        EXPECT_NEAR(got[2], b, 1e-5f);
    };
    // Black can't be mistaken for a hue, because each hue expected here has a channel at 1. A
    // result that wrongly kept the earlier colour would show.
    const Color3f none(0.f, 0.f, 0.f);
    expectColour(gBufferTileFrameColour(0, 1, none), 0.f, 1.f, 1.f);
    expectColour(gBufferTileFrameColour(0, 2, none), 0.5f, 1.f, 0.f);
    expectColour(gBufferTileFrameColour(1, 2, none), 0.5f, 0.f, 1.f);
    // Five targets in a 4 x 2 grid, drawn column by column from the bottom.
    expectColour(gBufferTileFrameColour(2, 5, none), 0.f, 1.f, 1.f);
    expectColour(gBufferTileFrameColour(3, 5, none), 0.2f, 0.f, 1.f);
    expectColour(gBufferTileFrameColour(4, 5, none), 1.f, 0.f, 0.6f);
    // Cell 5 lies at 5.5 / 5 = 1.1 turns, just past the circle, and still gets a hue of its own:
    // 36 degrees, an orange.
    expectColour(gBufferTileFrameColour(5, 5, none), 1.f, 0.6f, 0.f);
    const Color3f tile2 = gBufferTileFrameColour(2, 5, none);
    // Cell 6 lies at 1.3 turns and cell 7 at 1.5. Both return the colour passed in, so the caller
    // has to hand over the one used before.
    expectColour(gBufferTileFrameColour(6, 5, tile2), 0.f, 1.f, 1.f);
    expectColour(gBufferTileFrameColour(7, 5, Color3f(0.2f, 0.f, 1.f)), 0.2f, 0.f, 1.f);
    // No targets: no hue to take.
    expectColour(gBufferTileFrameColour(0, 0, Color3f(0.1f, 0.2f, 0.3f)), 0.1f, 0.2f, 0.3f);
}

} // namespace
