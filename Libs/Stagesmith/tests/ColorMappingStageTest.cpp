// The colour-mapping stage without drawing: the defaults the colour-mapping pipeline
// relies on, and which defines the G-buffer program gets for an attribute and component
// choice (names compared exactly, anything else falls back).
#include "OSGColorMappingStage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OSG;

namespace
{

TEST(ColorMappingStage, ANewStageHasTheDocumentedDefaults)
{
    // Nothing is rendered in this test, so each value below is the one a stage holds before its
    // first traversal.
    ColorMappingStageRecPtr stage = ColorMappingStageBase::create();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getBufferFormat(), GLenum(0x881A));
    EXPECT_FALSE(stage->getCombineBlend());
    EXPECT_EQ(stage->getShaderPath(), "");
    EXPECT_FLOAT_EQ(stage->getColorMappingIgnoreValue(), 1e37f);
    EXPECT_FLOAT_EQ(stage->getColorMappingMin(), -1.f);
    EXPECT_FALSE(stage->getColorMappingBanding());
    EXPECT_EQ(stage->getColorMappingNumBands(), 10);
    // The inverse of the mapped range's length: 1 / 0.01 = 100, so with the minimum of -1 a new
    // stage maps values from -1 to 99.
    EXPECT_FLOAT_EQ(stage->getInvColorMappingSpan(), 0.01f);
    EXPECT_TRUE(stage->getUpdateGBuffer());
    EXPECT_TRUE(stage->getDoColorMappingPass());
    EXPECT_TRUE(stage->getDoFinalRenderPass());
    EXPECT_FALSE(stage->getEnableReadBack());
    EXPECT_EQ(stage->getColorMappedAttribute(), "Position");
    EXPECT_EQ(stage->getColorMappedComponent(), "z");
    EXPECT_TRUE(stage->getAlwaysUpdatedDefaultFramebuffer());
    // Only a stage that has not been traversed shows false here, because rendering sets this flag
    // and the one above to true.
    EXPECT_FALSE(stage->getUseExternalRenderTargetResolution());
    // Held as base class pointers so that one loop can check five textures and a render target of
    // different types.
    const std::vector<const FieldContainer*> pointers = {
        stage->getColorMapTexture(),       stage->getPositionsGBufferTexture(),
        stage->getNormalsGBufferTexture(), stage->getColorMappedAttributeGBufferTexture(),
        stage->getSceneTexture(),          stage->getSceneRenderTarget()};
    for(const FieldContainer* pointer : pointers)
        EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(stage->getGBufferProgram(), nullptr) << "programs are built with the first stage data";
}

TEST(ColorMappingStage, AttributeAndComponentNamesChooseTheDefinesOrFallBack)
{
    struct Row
    {
        const char* name;
        const char* define;
        // False when the define is a fallback; "Position" and "position" both give pos, so only
        // this flag tells them apart.
        bool        known;
    };
    // The last four rows miss by letter case, by an index past 7, by being empty and by a trailing
    // space.
    const Row attributes[] = {
        {"Position", "pos", true},
        {"TexCoord0", "gl_TexCoord[0]", true},
        {"TexCoord7", "gl_TexCoord[7]", true},
        {"VertexColor", "gl_Color", true},
        {"Normal", "vertNorm", true},
        {"position", "pos", false},
        {"TexCoord8", "pos", false},
        {"", "pos", false},
        {"Normal ", "pos", false},
    };
    for(const Row& row : attributes)
    {
        // Starts as the opposite of the expected result, so a call that leaves the flag unwritten
        // fails: for "TexCoord8" it starts true and must become false.
        bool known = !row.known;
        EXPECT_STREQ(ColorMappingStage::attributeDefine(row.name, known), row.define) << "'" << row.name << "'";
        EXPECT_EQ(known, row.known) << "'" << row.name << "'";
    }
    // Unknown components fall back to z, also when the name begins with a valid letter, as "xy"
    // does.
    const Row components[] = {
        {"x", "x", true},  {"y", "y", true},   {"z", "z", true}, {"w", "w", true},
        {"X", "z", false}, {"xy", "z", false}, {"", "z", false},
    };
    for(const Row& row : components)
    {
        bool known = !row.known;
        EXPECT_STREQ(ColorMappingStage::componentDefine(row.name, known), row.define) << "'" << row.name << "'";
        EXPECT_EQ(known, row.known) << "'" << row.name << "'";
    }
}

} // namespace
