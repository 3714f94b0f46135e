// The colour-lens stage without drawing: naming targets, the target list and its formats,
// the define lines the G-buffer program gets, and the G-buffer that init() makes.
#include "SceneGraphLogCapture.h"

#include "OSGColorLensStage.h"
#include "OSGFrameBufferObject.h"
#include "OSGImage.h"
#include "OSGThread.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OSG;
using Target = ColorLensStage::RenderTarget;

namespace
{

// Copies a multi-value field into a vector, which the test macros can compare with a list and
// print when it differs.
std::vector<GLenum> values(const MFGLenum& field)
{
    return std::vector<GLenum>(field.begin(), field.end());
}

TEST(ColorLensStage, TargetNamesGiveFormatSlotAndDefine)
{
    // One call of Target::create and what it must give. Slot -1 with format 0 and an empty define
    // marks a name or index that was refused.
    struct Row
    {
        const char* name;
        const char* format;
        int         index;
        GLenum      expectedFormat;
        int         slot;
        const char* define;
    };
    // Standard names have a fixed slot from 0 to 3 and format 0x8814, whatever format or index is
    // passed: the depth row's index 7 has no effect. User-defined targets use the requested format
    // and slot 4 + index, so index 2 gives slot 6. Names must match exactly, including case and
    // blanks.
    const Row rows[] = {
        {"VIEW_SPACE_POSITION", "GL_RGB8", 0, 0x8814, 0, "VIEW_SPACE_POSITION_SLOT"},
        {"VIEW_SPACE_DEPTH", "", 7, 0x8814, 1, "VIEW_SPACE_DEPTH_SLOT"},
        {"VIEW_SPACE_NORMAL", "GL_RGBA8", 0, 0x8814, 2, "VIEW_SPACE_NORMAL_SLOT"},
        {"COLOR", "GL_RGBA16F_ARB", 0, 0x8814, 3, "COLOR_SLOT"},
        {"USER_DEFINED", "GL_RGBA16F_ARB", 2, 0x881A, 6, "USER_DEFINED_2_SLOT "},
        {"USER_DEFINED", "GL_RGBA8", 0, 0x8058, 4, "USER_DEFINED_0_SLOT "},
        {"color", "GL_RGBA8", 0, 0, -1, ""},
        {"COLOR ", "GL_RGBA8", 0, 0, -1, ""},
        // A negative index would take the slot of a standard target (-2: the normal's).
        {"USER_DEFINED", "GL_RGBA8", -2, 0, -1, ""},
    };
    for(const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "'" << row.name << "' " << row.index);
        const Target target = Target::create(row.name, row.format, row.index);
        EXPECT_EQ(target.format, row.expectedFormat);
        EXPECT_EQ(target.slot, row.slot);
        EXPECT_EQ(target.getDefine(), row.define);
        EXPECT_EQ(target.isValid(), row.slot != -1);
        // Creating a target only describes it; the texture comes when the G-buffer is built.
        EXPECT_EQ(target.texture, nullptr);
    }
    // A default-constructed target counts as invalid too.
    EXPECT_FALSE(Target().isValid());
}

TEST(ColorLensStage, TheTargetListAndItsFormatsChangeTogether)
{
    ColorLensStageRecPtr stage = ColorLensStage::create();
    EXPECT_TRUE(stage->addRenderTarget(Target::create("COLOR", "", 0)));
    // The slot decides what is a duplicate, so asking for another format does not help.
    EXPECT_FALSE(stage->addRenderTarget(Target::create("COLOR", "GL_RGBA8", 0))) << "the slot is listed";
    EXPECT_FALSE(stage->addRenderTarget(Target::create("color", "", 0))) << "the invalid target";
    EXPECT_FALSE(stage->addRenderTarget(Target::create("USER_DEFINED", "GL_RGBA8", -1))) << "a negative index";
    EXPECT_TRUE(stage->addRenderTarget(Target::create("USER_DEFINED", "GL_RGBA8", 1)));
    EXPECT_TRUE(stage->addRenderTarget(Target::create("VIEW_SPACE_DEPTH", "", 0)));
    // The formats stand in the order of adding, not of the slots, and the refused targets have
    // left no entry. Format i belongs to target i, so the two lists must stay the same length.
    EXPECT_EQ(values(*stage->getMFPixelFormats()), (std::vector<GLenum>{0x8814, 0x8058, 0x8814}));
    EXPECT_EQ(stage->getUserDefinedRenderTargetCount(), 1);

    EXPECT_FALSE(stage->removeRenderTargetByDefine("USER_DEFINED_1_SLOT")) << "the define has a trailing blank";
    EXPECT_FALSE(stage->removeRenderTargetByDefine("NORMAL_SLOT"));
    EXPECT_TRUE(stage->removeRenderTargetByDefine("USER_DEFINED_1_SLOT "));
    EXPECT_EQ(stage->getUserDefinedRenderTargetCount(), 0);
    // Removal takes out the format at the same position: the middle entry goes and the two
    // standard ones move together.
    EXPECT_EQ(values(*stage->getMFPixelFormats()), (std::vector<GLenum>{0x8814, 0x8814}));
    EXPECT_EQ(stage->getTextureByDefine("COLOR_SLOT"), nullptr) << "not built yet";
}

TEST(ColorLensStage, InitBuildsTheTargetsAndTheProgramGetsOneDefineLinePerTargetInListOrder)
{
    ColorLensStageRecPtr stage = ColorLensStage::create();
    stage->setDefaultShaderProgramPath(VYR_SHADER_DIR);
    // With no targets and no frame drawn yet, init still makes a complete G-buffer of 1 by 1
    // pixels that has a depth attachment but no colour.
    stage->init();
    ASSERT_NE(stage->getGBuffer(), nullptr);
    EXPECT_EQ(stage->getGBuffer()->getWidth(), 1);
    EXPECT_EQ(stage->getGBuffer()->getHeight(), 1);
    EXPECT_TRUE(stage->getGBuffer()->getMFColorAttachments()->empty());
    EXPECT_NE(stage->getGBuffer()->getDepthAttachment(), nullptr);

    stage->addRenderTarget(Target::create("VIEW_SPACE_DEPTH", "", 0));
    stage->addRenderTarget(Target::create("COLOR", "", 0));
    stage->setShaderProgram(nullptr); // reported as changed: the default program is put in
    // The stage reacts to the committed changes, so the new targets and the program request have
    // to be committed before init is called again.
    commitChanges();
    stage->init();
    ASSERT_NE(stage->getShaderProgram(), nullptr);
    ASSERT_EQ(stage->getShaderProgram()->getMFVertexShader()->size(), 1u);
    ASSERT_EQ(stage->getShaderProgram()->getMFFragmentShader()->size(), 1u);
    // The numbers are positions in the list, not the fixed slots: VIEW_SPACE_DEPTH has slot 1 and
    // COLOR slot 3, yet they become 0 and 1. They index gl_FragData, so they have to follow the
    // order of the attachments.
    const std::string lines = "#define VIEW_SPACE_DEPTH_SLOT 0\n#define COLOR_SLOT 1\n";
    EXPECT_EQ(stage->getShaderProgram()->getVertexShader(0)->getDefines(), lines);
    EXPECT_EQ(stage->getShaderProgram()->getFragmentShader(0)->getDefines(), lines);
    EXPECT_NE(stage->getShaderProgram()->getFragmentShader(0)->getProgram().find("COLOR_SLOT"), std::string::npos)
        << "the default fragment program's text";

    // A second init makes a new G-buffer; the listed targets are built into it again.
    for(int round = 0; round < 2; ++round)
    {
        // Fetched anew in each round, because init replaces the G-buffer and a pointer kept from
        // before would refer to the old one.
        FrameBufferObject* gBuffer = stage->getGBuffer();
        ASSERT_EQ(gBuffer->getMFColorAttachments()->size(), 2u) << round;
        EXPECT_EQ(values(*gBuffer->getMFDrawBuffers()),
                  (std::vector<GLenum>{GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}));
        ASSERT_NE(stage->getTextureByDefine("COLOR_SLOT"), nullptr);
        EXPECT_EQ(stage->getTextureByDefine("COLOR_SLOT")->getImage()->getPixelFormat(), GLenum(GL_RGBA));
        // At the end of the body, so the first round looks at the G-buffer from the init above and
        // the second at the one made here.
        stage->init();
    }
}

TEST(ColorLensStage, FormatsWithoutTargetsAndUnsupportedFormatsLeaveTheRestWorking)
{
    ColorLensStageRecPtr stage = ColorLensStage::create();
    // A format the stage cannot map to an image type. The target is still accepted here; the
    // warning comes only when init builds its texture.
    stage->addRenderTarget(Target::create("USER_DEFINED", "GL_RGB10", 0));
    // As a scene file may have it: more formats than targets.
    stage->editMFPixelFormats()->push_back(0x8814);
    // The field now holds three formats for one target. The build has to stop at the shorter list,
    // or it would reach past the last target.
    stage->editMFPixelFormats()->push_back(0x8814);
    commitChanges();
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    stage->init();
    osgLog().flushMessage();
    EXPECT_EQ(stage->getGBuffer()->getMFColorAttachments()->size(), 1u) << "only the pair is used";
    EXPECT_TRUE(log.warned("ColorLensStage::mapInternalFormatToFormatType: Pixel-Format for render target is not "
                           "supported."));
}

TEST(ColorLensStage, TheDefaultProgramWithUserDefinedTargetsIsReportedAsInsufficient)
{
    ColorLensStageRecPtr stage = ColorLensStage::create();
    stage->setDefaultShaderProgramPath(VYR_SHADER_DIR);
    stage->addRenderTarget(Target::create("USER_DEFINED", "GL_RGBA8", 0));
    // Asks for the default program, which writes only the standard targets and cannot fill a
    // user-defined one.
    stage->setShaderProgram(nullptr);
    commitChanges();
    // The capture starts after the set-up, so the single message counted below comes from init.
    OSGTest::SceneGraphLogCapture log(LOG_WARNING);
    stage->init();
    osgLog().flushMessage();
    EXPECT_EQ(log.count("ColorLensStage::updateGBufferShader: There are user defined render targets. You must "
                        "provide an own shader program."),
              1u);
}

} // namespace
