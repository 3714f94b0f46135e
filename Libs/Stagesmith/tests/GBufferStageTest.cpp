// The G-buffer stage and its render targets without drawing: the target a name makes,
// which targets the stage admits, removal by define, and what init() builds: a texture
// and a define line per target, for a 1 x 1 viewport.
#include "SceneGraphLogCapture.h"

#include "OSGFieldContainerFactory.h"
#include "OSGGBufferStage.h"
#include "OSGImage.h"
#include "OSGIntersectAction.h"
#include "OSGShaderProgramChunk.h"
#include "OSGThread.h"

#include <gtest/gtest.h>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

// Runs one table through create(). The standard names give the kinds 0 to 4, and USER_DEFINED
// gives 5 plus its index, so index 3 is kind 8. A name or index that fits no target still yields
// an object, with kind -1, no define and isValid() false.
TEST(GBufferStageRenderTarget, CreateMapsTheNameToKindFormatAndDefine)
{
    // The first three members are the arguments of create(), the last three what the target must
    // report.
    struct Case
    {
        const char* name;
        const char* format;
        Int32       index;
        Int32       kind;
        GLenum      pixelformat;
        const char* define;
    };
    const GLenum none    = 0xFFFFFFFFu;
    // A standard target ignores format and index: VERTEX_COLOR asked for as GL_RGB8 with index 9
    // is still kind 4 in GL_RGBA32F. Names must match exactly, so lower case or a trailing blank
    // makes the target invalid.
    const Case   cases[] = {
          {"VIEW_SPACE_POSITION", "", 0, 0, GL_RGBA32F, "VIEW_SPACE_POSITION_SLOT"},
          {"VIEW_SPACE_DEPTH", "", 0, 1, GL_RGBA32F, "VIEW_SPACE_DEPTH_SLOT"},
          {"VIEW_SPACE_NORMAL", "", 0, 2, GL_RGBA32F, "VIEW_SPACE_NORMAL_SLOT"},
          {"LOCAL_SPACE_POSITION", "", 0, 3, GL_RGBA32F, "LOCAL_SPACE_POSITION_SLOT"},
          {"VERTEX_COLOR", "GL_RGB8", 9, 4, GL_RGBA32F, "VERTEX_COLOR_SLOT"},
          {"USER_DEFINED", "GL_RGBA16F_ARB", 3, 8, 0x881A, "USER_DEFINED_3_SLOT "},
          {"vertex_color", "", 0, -1, none, ""},
          {"VERTEX_COLOR ", "", 0, -1, none, ""},
          // A negative index would give the kind of a standard target (-3: VIEW_SPACE_NORMAL).
          {"USER_DEFINED", "GL_RGBA8", -3, -1, none, ""},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        GBufferStageRenderTargetRecPtr target = GBufferStageRenderTarget::create(c.name, c.format, c.index);
        EXPECT_EQ(target->getRenderTargetType(), c.kind);
        EXPECT_EQ(target->isValid(), c.kind >= 0);
        EXPECT_EQ(target->getPixelformat(), c.pixelformat);
        EXPECT_EQ(target->getDefine(), c.define);
        EXPECT_FALSE(target->getReadBack());
        EXPECT_EQ(target->getTexture(), nullptr);
    }
}

// Comparison goes by kind alone: `a` and `b` differ in format but are both kind 6, while `c` is
// kind 7.
TEST(GBufferStageRenderTarget, EqualKindsCompareEqualAndCopiesHaveNoTexture)
{
    GBufferStageRenderTargetRecPtr a     = GBufferStageRenderTarget::create("USER_DEFINED", "GL_RGBA8", 1);
    GBufferStageRenderTargetRecPtr b     = GBufferStageRenderTarget::create("USER_DEFINED", "GL_RGB32F", 1);
    GBufferStageRenderTargetRecPtr c     = GBufferStageRenderTarget::create("USER_DEFINED", "GL_RGBA8", 2);
    GBufferStageRenderTargetRecPtr depth = GBufferStageRenderTarget::create("VIEW_SPACE_DEPTH", "", 0);
    // Adding -4 to 5 would give 1, the kind of VIEW_SPACE_DEPTH; as the index is refused, this
    // target does not compare equal to `depth`.
    GBufferStageRenderTargetRecPtr minus = GBufferStageRenderTarget::create("USER_DEFINED", "GL_RGBA8", -4);
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a == *c);
    EXPECT_FALSE(*depth == *minus);

    TextureObjChunkRecPtr texture  = TextureObjChunk::create();
    ChunkMaterialRecPtr   material = ChunkMaterial::create();
    a->setTexture(texture);
    a->setChunkMaterial(material);
    EXPECT_EQ(a->getTexture(), texture.get());
    // A copy takes over what describes the target, its define and pixel format, but not the
    // texture and material, so two targets never share them through copying.
    GBufferStageRenderTargetRecPtr copy = dynamic_pointer_cast<GBufferStageRenderTarget>(a->shallowCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDefine(), "USER_DEFINED_1_SLOT ");
    EXPECT_EQ(copy->getPixelformat(), GLenum(GL_RGBA8));
    EXPECT_EQ(copy->getTexture(), nullptr);
    EXPECT_EQ(copy->getChunkMaterial(), nullptr);
    // The target holds what it was given.
    const Int32 refs = texture->getRefCount();
    a->setTexture(nullptr);
    EXPECT_EQ(texture->getRefCount(), refs - 1);
}

// The stage keeps two parallel lists, where pixel format i belongs to render target i. Adding and
// removing must change both together, which is why their sizes and entries are checked after each
// step. A refused target leaves both lists as they were.
TEST(GBufferStage, AddingTargetsRefusesRepeatedKindsAndNamesWithoutTarget)
{
    GBufferStageRecPtr stage = GBufferStage::create();
    EXPECT_TRUE(stage->addRenderTarget("VIEW_SPACE_NORMAL", "", 0));
    EXPECT_FALSE(stage->addRenderTarget("VIEW_SPACE_NORMAL", "", 0));
    EXPECT_TRUE(stage->addRenderTarget("USER_DEFINED", "GL_RGBA16F", 0));
    EXPECT_TRUE(stage->addRenderTarget("USER_DEFINED", "GL_RGB8", 1));
    EXPECT_EQ(stage->getUserDefinedRenderTargetCount(), 2);
    {
        // The log covers just the two names that make no valid target, one warning for each. The
        // repeated VIEW_SPACE_NORMAL above is refused outside its scope.
        SceneGraphLogCapture log(LOG_WARNING);
        EXPECT_FALSE(stage->addRenderTarget("NORMALS", "", 0));
        EXPECT_FALSE(stage->addRenderTarget("USER_DEFINED", "GL_RGBA8", -3));
        EXPECT_EQ(log.count("GBufferStage::addRenderTarget"), 2u);
    }
    ASSERT_EQ(stage->getRenderTargets().size(), 3u);
    ASSERT_EQ(stage->getMFPixelFormats()->size(), 3u);
    EXPECT_EQ(stage->getPixelFormats(0), GLenum(GL_RGBA32F));
    EXPECT_EQ(stage->getPixelFormats(1), GLenum(GL_RGBA16F));
    EXPECT_EQ(stage->getPixelFormats(2), GLenum(GL_RGB8));

    // The define of a user-defined target ends in a blank.
    EXPECT_FALSE(stage->removeRenderTargetByDefine("USER_DEFINED_0_SLOT"));
    EXPECT_TRUE(stage->removeRenderTargetByDefine("USER_DEFINED_0_SLOT "));
    EXPECT_FALSE(stage->removeRenderTargetByDefine("VIEW_SPACE_DEPTH_SLOT"));
    EXPECT_EQ(stage->getUserDefinedRenderTargetCount(), 1);
    ASSERT_EQ(stage->getRenderTargets().size(), 2u);
    // With the middle entry gone, the third target moves to index 1 and its format GL_RGB8 has to
    // move with it. The define keeps the number 1 it was created with, as it does not depend on
    // the position in the list.
    EXPECT_EQ(stage->getRenderTargets(1)->getDefine(), "USER_DEFINED_1_SLOT ");
    ASSERT_EQ(stage->getMFPixelFormats()->size(), 2u);
    EXPECT_EQ(stage->getPixelFormats(1), GLenum(GL_RGB8));
    EXPECT_EQ(stage->getTextureByDefine("VIEW_SPACE_NORMAL_SLOT"), nullptr) << "not rendered yet";
}

// Calls init() without any viewport or GL context, which is why the textures come out as 1 x 1.
// The images carry only size and data type; no pixels are allocated for them.
TEST(GBufferStage, InitBuildsATexturePerTargetForOnePixelAndPutsTheDefinesIntoTheProgram)
{
    GBufferStageRecPtr       stage    = GBufferStage::create();
    ShaderProgramChunkRecPtr program  = ShaderProgramChunk::create();
    ShaderProgramRecPtr      vertex   = ShaderProgram::createVertexShader();
    ShaderProgramRecPtr      fragment = ShaderProgram::createFragmentShader();
    vertex->setProgram("#version 120\nvoid main() { gl_Position = ftransform(); }\n");
    fragment->setProgram("#version 120\nvoid main() {}\n");
    program->addShader(vertex);
    program->addShader(fragment);
    stage->setShaderProgram(program);
    stage->addRenderTarget("VIEW_SPACE_NORMAL", "", 0);
    stage->addRenderTarget("VIEW_SPACE_POSITION", "", 0);
    stage->addRenderTarget("USER_DEFINED", "GL_RGBA8", 0);
    // Field edits reach the containers' change handling only with the commit, so it comes before
    // init().
    commitChanges();

    stage->init();
    for(const char* define : {"VIEW_SPACE_NORMAL_SLOT", "VIEW_SPACE_POSITION_SLOT", "USER_DEFINED_0_SLOT "})
    {
        SCOPED_TRACE(define);
        TextureObjChunk* texture = stage->getTextureByDefine(define);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->getImage(), nullptr);
        EXPECT_EQ(texture->getImage()->getWidth(), 1);
        EXPECT_EQ(texture->getImage()->getHeight(), 1);
        // Rectangle textures are addressed in texels, not in 0..1, which matters to a shader that
        // samples these targets.
        EXPECT_EQ(texture->getTarget(), GLenum(GL_TEXTURE_RECTANGLE));
        EXPECT_FALSE(texture->getImage()->hasData());
    }
    // The image's data type follows the target's pixel format: GL_RGBA32F gives floats, GL_RGBA8
    // gives bytes.
    EXPECT_EQ(stage->getTextureByDefine("VIEW_SPACE_POSITION_SLOT")->getImage()->getDataType(), GL_FLOAT);
    EXPECT_EQ(stage->getTextureByDefine("USER_DEFINED_0_SLOT ")->getImage()->getDataType(), GL_UNSIGNED_BYTE);
    // The number is the target's position in the list, not its kind: VIEW_SPACE_POSITION is kind 0
    // but was added second and gets slot 1. The last line has two blanks, one ending the define
    // itself and one before the number. Both shaders get the same text.
    const std::string defines = "#define VIEW_SPACE_NORMAL_SLOT 0\n"
                                "#define VIEW_SPACE_POSITION_SLOT 1\n"
                                "#define USER_DEFINED_0_SLOT  2\n";
    ASSERT_EQ(program->getMFVertexShader()->size(), 1u);
    ASSERT_EQ(program->getMFFragmentShader()->size(), 1u);
    EXPECT_EQ(program->getVertexShader(0)->getDefines(), defines);
    EXPECT_EQ(program->getFragmentShader(0)->getDefines(), defines);
}

// Tries both ways the lists can differ: first more formats than targets, then more targets than
// formats. init() pairs the entries by index as far as both lists reach.
TEST(GBufferStage, ListsOfUnequalLengthAndAnEmptyDefaultProgramAreNoProblem)
{
    GBufferStageRecPtr stage = GBufferStage::create();
    stage->addRenderTarget("VIEW_SPACE_NORMAL", "", 0);
    stage->addRenderTarget("VIEW_SPACE_DEPTH", "", 0);
    // A scene file or a direct edit can leave the two lists apart.
    stage->editMFPixelFormats()->push_back(GL_RGBA8);
    commitChanges();
    SceneGraphLogCapture log(LOG_WARNING);
    stage->init();
    EXPECT_TRUE(log.warned("2 render targets but 3 pixel formats"));
    // Index 1 exists in both lists, so this target gets its texture in spite of the surplus
    // format.
    EXPECT_NE(stage->getTextureByDefine("VIEW_SPACE_DEPTH_SLOT"), nullptr);
    // No program was set: the default one, empty until a path is given, is in use.
    EXPECT_EQ(stage->getShaderProgram(), stage->getDefaultShaderProgram());
    EXPECT_EQ(stage->getShaderProgram()->getMFFragmentShader()->size(), 0u);

    // More targets than formats: the extra target gets no texture.
    stage->removeRenderTargetByDefine("VIEW_SPACE_NORMAL_SLOT");
    stage->editMFPixelFormats()->clear();
    stage->editMFPixelFormats()->push_back(GL_RGBA32F);
    GBufferStageRenderTargetRecPtr extra = GBufferStageRenderTarget::create("VIEW_SPACE_NORMAL", "", 0);
    // Pushing straight into the field bypasses addRenderTarget(), so no format is added: two
    // targets now face one format, and index 1 has no partner.
    stage->pushToRenderTargets(extra);
    commitChanges();
    stage->init();
    EXPECT_NE(stage->getTextureByDefine("VIEW_SPACE_DEPTH_SLOT"), nullptr);
    EXPECT_EQ(stage->getTextureByDefine("VIEW_SPACE_NORMAL_SLOT"), nullptr);
}

// The warning comes with every change of the program that leaves the default one in use while
// user-defined targets are declared; an own program is not warned about, nor an update that
// changes no program.
TEST(GBufferStage, TheDefaultProgramWithUserDefinedTargetsIsWarnedAboutAtEachChange)
{
    const std::string  text  = "GBufferStage::updateGBufferShader: There are user defined render targets. You must "
                               "provide an own shader program.";
    GBufferStageRecPtr stage = GBufferStage::create();
    stage->addRenderTarget("USER_DEFINED", "GL_RGBA8", 0);
    // The warning depends on this declared number, not on the targets in the list; the end of the
    // test sets it to 0 with the target still there, and no warning comes.
    stage->setNumUserDefined(1);
    commitChanges();
    SceneGraphLogCapture log(LOG_WARNING);
    stage->init();
    EXPECT_TRUE(log.warned(text));
    // Setting the default program reports one more change, so the next update sees it again.
    stage->init();
    // By now the change that the default program itself caused has been used up. The number of
    // warnings so far is only bounded from below; the checks that follow compare against it.
    stage->init();
    std::size_t told = log.count(text);
    EXPECT_GE(told, 1u);

    // An own program without any shaders is enough to stop the warning; its content plays no part.
    ShaderProgramChunkRecPtr own = ShaderProgramChunk::create();
    stage->setShaderProgram(own);
    commitChanges();
    stage->init();
    EXPECT_EQ(log.count(text), told);

    // Two rounds show that the warning is not given just once per stage: each return to the
    // default program brings it again.
    for(int change = 0; change < 2; ++change)
    {
        // Null makes the next init() fall back to the default program, which is a change and adds
        // exactly one warning.
        stage->setShaderProgram(nullptr);
        commitChanges();
        stage->init();
        EXPECT_EQ(log.count(text), told + 1) << change;
        // These updates take in the further change that setting the default program reports.
        // `told` is read again only afterwards, so that a late warning is not blamed on the switch
        // to the own program.
        stage->init();
        stage->init();
        told = log.count(text);
        stage->setShaderProgram(own);
        commitChanges();
        stage->init();
        EXPECT_EQ(log.count(text), told) << change;
    }

    // Without declared user-defined targets the default program is not warned about.
    stage->setNumUserDefined(0);
    // The loop left the own program in use, so this is a real change back to the default one and
    // would be warned about if user-defined targets were still declared. The second init() covers
    // the follow-up change too.
    stage->setShaderProgram(nullptr);
    commitChanges();
    stage->init();
    stage->init();
    EXPECT_EQ(log.count(text), told);
}

TEST(GBufferStage, ActionsOtherThanRenderingAreLeftAlone)
{
    GBufferStageRecPtr    stage  = GBufferStage::create();
    IntersectActionRefPtr action = IntersectAction::create();
    EXPECT_EQ(stage->renderEnter(action), Action::Continue);
    EXPECT_EQ(stage->renderLeave(action), Action::Continue);
    // No target was added, and looking up a define that no target carries gives null.
    EXPECT_EQ(stage->getTextureByDefine("VIEW_SPACE_NORMAL_SLOT"), nullptr);
}

} // namespace
