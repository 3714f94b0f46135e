// The field layout of the state chunks that derived chunks of the stage library and
// stored scenes rely on, and the chunks' default values.
#include "OSGBlendChunk.h"
#include "OSGStateChunk.h"

#include "../Base/FixedFieldIds.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

const OSGTest::FieldIdRow kChunkFields[] = {
    {"StateChunk", "ignore", 5},
    {"BlendChunk", "srcFactor", 6},
    {"BlendChunk", "destFactor", 7},
    {"BlendChunk", "equation", 8},
    {"BlendChunk", "color", 9},
    {"BlendChunk", "alphaFunc", 10},
    {"BlendChunk", "alphaValue", 11},
    {"BlendChunk", "alphaSrcFactor", 12},
    {"BlendChunk", "alphaDestFactor", 13},
};

TEST(ChunkFieldIds, StateAndBlendChunkLayout)
{
    OSGTest::expectFieldIds(kChunkFields);
    EXPECT_EQ(StateChunk::NextFieldId, 6);
    EXPECT_EQ(StateChunk::IgnoreFieldMask, 0x20u);
    EXPECT_EQ(BlendChunk::NextFieldId, 14);
    EXPECT_EQ(BlendChunk::NextFieldMask, 0x4000u);
}

TEST(ChunkFieldIds, BlendChunkDefaultsDoNotBlend)
{
    BlendChunkRecPtr blend = BlendChunk::create();
    EXPECT_EQ(blend->getSrcFactor(), GLenum(GL_ONE));
    EXPECT_EQ(blend->getDestFactor(), GLenum(GL_ZERO));
    EXPECT_EQ(blend->getEquation(), GLenum(GL_NONE));
    EXPECT_EQ(blend->getAlphaFunc(), GLenum(GL_NONE));
    EXPECT_EQ(blend->getAlphaSrcFactor(), GLenum(OSG_GL_UNUSED));
    EXPECT_EQ(blend->getAlphaDestFactor(), GLenum(OSG_GL_UNUSED));
    EXPECT_EQ(blend->getColor(), Color4f(0.f, 0.f, 0.f, 0.f));
    EXPECT_FALSE(blend->getIgnore());
    EXPECT_FALSE(blend->isTransparent());

    blend->setDestFactor(GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(blend->isTransparent());
}

} // namespace
