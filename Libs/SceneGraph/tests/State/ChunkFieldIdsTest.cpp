// The field layout of the state chunks that derived chunks of the stage library and
// stored scenes rely on, and the chunks' default values.
#include "OSGBlendChunk.h"
#include "OSGClipPlaneChunk.h"
#include "OSGLightChunk.h"
#include "OSGStateChunk.h"

#include "../Base/FixedFieldIds.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

// Fixes the field ids, masks and default values of the state chunks. BlendChunk and LightChunk
// both continue from StateChunk, whose last id is 5, so both start at 6 and the same number means
// a different field in each. The two default tests then check what a newly created chunk does
// before anything is set.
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
    {"LightChunk", "diffuse", 6},
    {"LightChunk", "ambient", 7},
    {"LightChunk", "specular", 8},
    {"LightChunk", "position", 9},
    {"LightChunk", "direction", 10},
    {"LightChunk", "exponent", 11},
    {"LightChunk", "cutoff", 12},
    {"LightChunk", "constantAttenuation", 13},
    {"LightChunk", "linearAttenuation", 14},
    {"LightChunk", "quadraticAttenuation", 15},
    {"LightChunk", "beacon", 16},
};

TEST(ChunkFieldIds, StateBlendAndLightChunkLayout)
{
    OSGTest::expectFieldIds(kChunkFields);
    EXPECT_EQ(StateChunk::NextFieldId, 6);
    // Masks are one shifted left by the id: ignore has id 5, giving 0x20, and beacon has id 16,
    // giving 0x10000.
    EXPECT_EQ(StateChunk::IgnoreFieldMask, 0x20u);
    EXPECT_EQ(BlendChunk::NextFieldId, 14);
    EXPECT_EQ(BlendChunk::NextFieldMask, 0x4000u);
    EXPECT_EQ(LightChunk::NextFieldId, 17);
    EXPECT_EQ(LightChunk::NextFieldMask, 0x20000u);
    EXPECT_EQ(LightChunk::BeaconFieldMask, 0x10000u);
}

TEST(ChunkFieldIds, LightChunkDefaultsAreAnUnrestrictedLight)
{
    LightChunkRecPtr light = LightChunk::create();
    // In OpenGL a cutoff of 180 means no cone, and a position with w = 0 means a directional
    // light.
    EXPECT_EQ(light->getCutoff(), 180.f);
    EXPECT_EQ(light->getPosition()[3], 0.f);
    EXPECT_EQ(light->getConstantAttenuation(), 1.f);
    EXPECT_EQ(light->getBeacon(), nullptr);
    // 8 lights and 6 clip planes are the minimum numbers OpenGL guarantees.
    EXPECT_EQ(light->getClass()->getNumSlots(), 8);
    EXPECT_EQ(ClipPlaneChunk::getStaticClass()->getNumSlots(), 6);
}

TEST(ChunkFieldIds, BlendChunkDefaultsDoNotBlend)
{
    BlendChunkRecPtr blend = BlendChunk::create();
    // One times the source plus zero times the frame is a plain overwrite.
    EXPECT_EQ(blend->getSrcFactor(), GLenum(GL_ONE));
    EXPECT_EQ(blend->getDestFactor(), GLenum(GL_ZERO));
    EXPECT_EQ(blend->getEquation(), GLenum(GL_NONE));
    EXPECT_EQ(blend->getAlphaFunc(), GLenum(GL_NONE));
    EXPECT_EQ(blend->getAlphaSrcFactor(), GLenum(OSG_GL_UNUSED));
    EXPECT_EQ(blend->getAlphaDestFactor(), GLenum(OSG_GL_UNUSED));
    EXPECT_EQ(blend->getColor(), Color4f(0.f, 0.f, 0.f, 0.f));
    EXPECT_FALSE(blend->getIgnore());
    EXPECT_FALSE(blend->isTransparent());

    // The source factor stays GL_ONE, so a destination factor that lets the frame through is
    // enough to make the chunk count as transparent.
    blend->setDestFactor(GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(blend->isTransparent());
}

} // namespace
