// The OpenGL state the separate-blend chunk sets, read back with glGet: factors, the two
// equations, the constant colour and the alpha test, on activation, on a change from
// another chunk and on deactivation; entry points reached through the core version, and
// never called when the context lacks them.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGBlendSeparateChunk.h"
#include "OSGEntryPointlessWindow.h"
#include "OSGMaterialChunk.h"

#include <cstdio>
#include <string>

using namespace OSG;
using namespace OSGTest;

namespace
{

// A snapshot of the GL blend state in raw GL enum values. GLint matches what glGet returns, so the
// values compare directly with the GL constants and can be streamed in hex when a check fails.
struct BlendState
{
    GLint srcRGB, dstRGB, srcAlpha, dstAlpha, equationRGB, equationAlpha;
    bool  blend;
};

// The braces fill BlendState in the order its members are declared. Reordering the members without
// reordering this list would swap values without a compile error, because six of them share one
// type.
BlendState readBlendState()
{
    return BlendState{glInt(GL_BLEND_SRC_RGB),         glInt(GL_BLEND_DST_RGB),      glInt(GL_BLEND_SRC_ALPHA),
                      glInt(GL_BLEND_DST_ALPHA),       glInt(GL_BLEND_EQUATION_RGB), glInt(GL_BLEND_EQUATION_ALPHA),
                      glIsEnabled(GL_BLEND) == GL_TRUE};
}

// Colour added with factors (1, 1), alpha combined by the maximum: the splatting set-up.
::testing::AssertionResult addsColourAndTakesMaximumAlpha()
{
    const BlendState s = readBlendState();
    // The alpha factors are left out on purpose of this predicate: with GL_MAX as the alpha
    // equation OpenGL ignores the factors, so their values do not affect the picture.
    if(s.blend && s.srcRGB == GL_ONE && s.dstRGB == GL_ONE && s.equationRGB == GL_FUNC_ADD && s.equationAlpha == GL_MAX)
        return ::testing::AssertionSuccess();
    // std::hex stays in force for everything streamed after it, so the flag is printed first and
    // the enums follow in the notation of the GL headers.
    return ::testing::AssertionFailure() << "blend " << s.blend << std::hex << ", factors 0x" << s.srcRGB << " 0x"
                                         << s.dstRGB << ", equations 0x" << s.equationRGB << " 0x" << s.equationAlpha;
}

// Builds the chunk under test. With the defaults, GL_NONE leaves the GL equation as it is and
// OSG_GL_UNUSED means no separate alpha equation. Alpha factors, blend colour and alpha test stay
// at the class defaults, so a test that needs them sets them itself. The caller keeps the result
// in a RecPtr, which takes over the reference.
BlendSeparateChunkTransitPtr chunk(GLenum src, GLenum dst, GLenum equation = GL_NONE,
                                   GLenum alphaEquation = OSG_GL_UNUSED)
{
    BlendSeparateChunkTransitPtr c = BlendSeparateChunk::createLocal();
    c->setSrcFactor(src);
    c->setDestFactor(dst);
    c->setEquation(equation);
    c->setAlphaEquation(alphaEquation);
    return c;
}

class BlendSeparateChunkGLTest : public DrawEnvTest
{
  protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the GL calls below need a current context.
        DrawEnvTest::SetUp();
        // A known starting point: no blending, additive equations, default factors.
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glBlendFunc(GL_ONE, GL_ZERO);
        // The non-separate calls set colour and alpha together, so both equations and both pairs
        // of factors start out equal.
        glBlendEquation(GL_FUNC_ADD);
        glBlendColor(0.f, 0.f, 0.f, 0.f);
    }
};

TEST_F(BlendSeparateChunkGLTest, AdditiveColourWithMaximumAlphaAndBackOnDeactivation)
{
    BlendSeparateChunkRecPtr c = chunk(GL_ONE, GL_ONE, GL_FUNC_ADD, GL_MAX);
    c->activate(&env);
    EXPECT_TRUE(addsColourAndTakesMaximumAlpha());

    // Deactivation has to put back the alpha equation as well as the colour one. A GL_MAX left
    // behind would affect whatever blends next without setting an equation.
    c->deactivate(&env);
    const BlendState s = readBlendState();
    EXPECT_FALSE(s.blend);
    EXPECT_EQ(s.equationRGB, GL_FUNC_ADD);
    EXPECT_EQ(s.equationAlpha, GL_FUNC_ADD);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BlendSeparateChunkGLTest, TheEquationReachesAContextThatHasItThroughItsCoreVersion)
{
    // Mesa does not advertise GL_ARB_imaging, so the registry has no glBlendEquation for
    // the extension; the context has it as OpenGL 1.4 core.
    if(!window->hasExtension(BlendSeparateChunk::_extImaging))
    {
        // Checked only where the extension is missing: a driver that advertises it may well supply
        // the function under this id, and the rest of the test holds in both cases.
        EXPECT_EQ(window->getFunctionNoCheck(BlendSeparateChunk::_funcBlendEquation), nullptr);
    }
    // The version is packed as major in the high byte and minor in the low one, so 0x0104 is
    // OpenGL 1.4.
    ASSERT_TRUE(window->hasExtOrVersion(BlendSeparateChunk::_extImaging, 0x0104));

    // Only the colour equation is given, so the single equation applies to colour and alpha alike,
    // as the two checks after activation show.
    BlendSeparateChunkRecPtr c = chunk(GL_ONE, GL_ONE, GL_MAX);
    c->activate(&env);
    EXPECT_EQ(glInt(GL_BLEND_EQUATION_RGB), GL_MAX);
    EXPECT_EQ(glInt(GL_BLEND_EQUATION_ALPHA), GL_MAX);
    c->deactivate(&env);
    EXPECT_EQ(glInt(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);

    // A picture: red at half alpha added onto blue with the maximum equation keeps both.
    BlendSeparateChunkRecPtr add = chunk(GL_ONE, GL_ONE, GL_FUNC_ADD, GL_MAX);
    MaterialChunkRecPtr      red = MaterialChunk::create();
    // Unlit, so that the diffuse colour reaches the blender as it is.
    red->setLit(false);
    red->setDiffuse(Color4f(1.f, 0.f, 0.f, 0.5f));
    StateRecPtr state = State::create();
    state->addChunk(red);
    state->addChunk(add);
    draw(state);
    // The source factor is GL_ONE, so the alpha of 0.5 does not scale the red: (1, 0, 0) + (0, 0,
    // 1) = (1, 0, 1), read back as 255, 0, 255.
    EXPECT_TRUE(pixelIs(32, 32, 255, 0, 255));
}

TEST_F(BlendSeparateChunkGLTest, AContextWithoutTheEquationExtensionsKeepsItsEquation)
{
    // The list is separated by blanks. Ignoring these extensions also rules out the route through
    // the core version that the previous test relies on.
    Window::ignoreExtensions("GL_ARB_imaging GL_EXT_blend_subtract GL_EXT_blend_minmax GL_EXT_blend_logic_op");
    // GL_MIN differs from the chunk's GL_MAX and from the GL_FUNC_ADD that a deactivation puts
    // back, so either call would show up in the checks below.
    glBlendEquation(GL_MIN);
    BlendSeparateChunkRecPtr c = chunk(GL_ONE, GL_ONE, GL_MAX);
    c->activate(&env);
    EXPECT_EQ(glInt(GL_BLEND_EQUATION_RGB), GL_MIN);
    // Only the equation is skipped; the rest of the activation still takes effect.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    c->deactivate(&env);
    EXPECT_EQ(glInt(GL_BLEND_EQUATION_RGB), GL_MIN);
}

TEST_F(BlendSeparateChunkGLTest, EntryPointsTheContextLacksAreNeverCalled)
{
    EntryPointlessWindowRecPtr other = EntryPointlessWindow::create();
    other->resize(Size, Size);
    other->init();
    ASSERT_TRUE(other->isValid());
    // From here on the second window's context is current, so the glGet calls below read its state
    // and not that of the fixture's window.
    other->activate();
    DrawEnv otherEnv;
    otherEnv.setWindow(other);

    // This chunk asks for several optional functions at once: two different equations, separate
    // alpha factors and, through GL_ONE_MINUS_CONSTANT_ALPHA, the blend colour.
    BlendSeparateChunkRecPtr c = chunk(GL_SRC_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_MAX, GL_MIN);
    c->setAlphaSrcFactor(GL_ONE);
    c->setAlphaDestFactor(GL_ONE);
    c->setColor(Color4f(0.5f, 0.5f, 0.5f, 0.5f));
    // With one equation for both channels this chunk takes the glBlendEquation path instead of the
    // separate one.
    BlendSeparateChunkRecPtr single = chunk(GL_ONE, GL_ONE, GL_MAX);
    {
        SceneGraphLogCapture log(LOG_WARNING);
        c->activate(&otherEnv);
        single->changeFrom(&otherEnv, c);
        single->deactivate(&otherEnv);
        // The second activation of the same chunk meets the same missing functions again, which is
        // what gives the count of one below its meaning.
        c->activate(&otherEnv);
        // Messages may still be buffered in the log, so they are flushed before they are counted.
        osgLog().flushMessage();
        // Each missing entry point is told about once.
        EXPECT_EQ(log.count("glBlendEquationSeparateEXT is not available"), 1u);
        EXPECT_LE(log.count("glBlendEquation is not available"), 1u);
    }
    // What could be set without them is set: blending with the colour factors.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(glInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_CONSTANT_ALPHA);
    // The new context's default equation is still in place, although both chunks asked for others.
    EXPECT_EQ(glInt(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    c->deactivate(&otherEnv);
    other->deactivate();
    // This test switched contexts, so the fixture's own window is made current again before the
    // test ends.
    window->activate();
}

TEST_F(BlendSeparateChunkGLTest, SeparateAlphaFactorsNeedBothAlphaFactors)
{
    // Colour and alpha get different source factors, so a chunk that used the colour factors for
    // both would fail the srcAlpha check.
    BlendSeparateChunkRecPtr both = chunk(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    both->setAlphaSrcFactor(GL_ONE);
    both->setAlphaDestFactor(GL_ONE_MINUS_SRC_ALPHA);
    both->activate(&env);
    BlendState s = readBlendState();
    EXPECT_EQ(s.srcRGB, GL_SRC_ALPHA);
    EXPECT_EQ(s.dstRGB, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(s.srcAlpha, GL_ONE);
    EXPECT_EQ(s.dstAlpha, GL_ONE_MINUS_SRC_ALPHA);
    both->deactivate(&env);

    BlendSeparateChunkRecPtr one = chunk(GL_SRC_ALPHA, GL_ONE);
    // The alpha destination factor stays unset. Half a pair cannot be passed to GL, so the chunk
    // warns and lets alpha use the colour factors, here GL_SRC_ALPHA and GL_ONE.
    one->setAlphaSrcFactor(GL_ZERO);
    SceneGraphLogCapture log(LOG_WARNING);
    one->activate(&env);
    osgLog().flushMessage();
    EXPECT_EQ(log.count("BlendChunk::activate: only one of alpha src and alpha dest is set. Ignored."), 1u);
    s = readBlendState();
    EXPECT_EQ(s.srcAlpha, GL_SRC_ALPHA);
    EXPECT_EQ(s.dstAlpha, GL_ONE);
}

// Alpha factors that cannot be used: a warning that names the operation (and, for a context
// without separate factors, the window), told once per chunk and operation however often the
// chunk is drawn, and blending with the colour factors alone.
TEST_F(BlendSeparateChunkGLTest, UnusableAlphaFactorsAreWarnedAboutOncePerOperation)
{
    // The warning contains the window's address, so the expected text is made with the same %p
    // formatting. 32 characters hold a 64-bit pointer: "0x", 16 digits and the terminator make 19.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(env.getWindow()));
    const std::string noSeparate =
        std::string(": Window ") + address + " doesn't support EXT_blend_func_separate, ignored.";
    const std::string onlyOne = ": only one of alpha src and alpha dest is set. Ignored.";
    struct Case
    {
        GLenum      alphaSrc, alphaDest;
        bool        separateFactors;
        // The text after the operation's name. The checks put "BlendChunk::activate" or
        // "BlendChunk::changeFrom" in front of it.
        std::string tail;
    };
    // In turn: only the source factor set, only the destination factor set, and both set on a
    // context without separate factors.
    const Case cases[] = {{GL_ZERO, OSG_GL_UNUSED, true, onlyOne},
                          {OSG_GL_UNUSED, GL_ONE, true, onlyOne},
                          {GL_ZERO, GL_ONE, false, noSeparate}};
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.tail);
        if(!c.separateFactors)
            Window::ignoreExtensions("GL_EXT_blend_func_separate");
        // A new chunk for each case, because the warnings are given once per chunk; a shared one
        // would stay silent after its first case.
        BlendSeparateChunkRecPtr blend = chunk(GL_SRC_ALPHA, GL_ONE);
        blend->setAlphaSrcFactor(c.alphaSrc);
        blend->setAlphaDestFactor(c.alphaDest);
        // This chunk has no alpha factors and so adds no warning of its own. Its colour factors
        // differ from those of the chunk under test, so changeFrom has something to change.
        BlendSeparateChunkRecPtr before = chunk(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        SceneGraphLogCapture     log(LOG_WARNING);
        for(int frame = 0; frame < 3; ++frame)
        {
            blend->activate(&env);
            const BlendState s = readBlendState();
            EXPECT_EQ(s.srcAlpha, GL_SRC_ALPHA);
            EXPECT_EQ(s.dstAlpha, GL_ONE);
            blend->deactivate(&env);
            before->activate(&env);
            // The change takes over from the active chunk, which is therefore not deactivated
            // itself. Each frame thus runs both operations once, and three frames give each of
            // them three chances to warn.
            blend->changeFrom(&env, before);
            blend->deactivate(&env);
        }
        osgLog().flushMessage();
        EXPECT_EQ(log.count("BlendChunk::activate" + c.tail), 1u);
        EXPECT_TRUE(log.warned("BlendChunk::activate" + c.tail));
        EXPECT_EQ(log.count("BlendChunk::changeFrom" + c.tail), 1u);
        // Counting by the bare prefix shows that there is nothing beyond the two expected
        // messages: one for activate and one for changeFrom.
        EXPECT_EQ(log.count("BlendChunk::"), 2u);
        // The ignored extension would otherwise carry over into later cases.
        Window::resetIgnoredExtensions();
    }
}

TEST_F(BlendSeparateChunkGLTest, TheBlendColourIsSentOnlyForConstantFactors)
{
    struct Case
    {
        GLenum src, dst;
        bool   sent;
    };
    // A constant factor on either side is enough for the colour to be sent. The last two rows use
    // factors that depend on the source alpha, not on the constant colour.
    const Case cases[] = {{GL_ONE, GL_ONE_MINUS_CONSTANT_ALPHA, true},
                          {GL_CONSTANT_COLOR, GL_ZERO, true},
                          {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},
                          {GL_ONE, GL_SRC_ALPHA_SATURATE, false}};
    for(const Case& c : cases)
    {
        // Cleared for each case, since a colour sent by an earlier one would look as if this chunk
        // had sent it.
        glBlendColor(0.f, 0.f, 0.f, 0.f);
        BlendSeparateChunkRecPtr blend = chunk(c.src, c.dst);
        blend->setColor(Color4f(0.25f, 0.5f, 0.75f, 1.f));
        blend->activate(&env);
        GLfloat colour[4] = {0.f, 0.f, 0.f, 0.f};
        glGetFloatv(GL_BLEND_COLOR, colour);
        // Green stands for the whole colour, as glBlendColor sets all four components in one call:
        // 0.5 if it was sent, 0 if not.
        EXPECT_FLOAT_EQ(colour[1], c.sent ? 0.5f : 0.f) << std::hex << c.src << " " << c.dst;
        blend->deactivate(&env);
    }
}

TEST_F(BlendSeparateChunkGLTest, ANeutralChunkBlendsNothingYetResetsTheEquation)
{
    glBlendEquation(GL_MIN);
    // Values the chunk does not have, so that any write during activation would be noticed.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // Factors (1, 0) give source * 1 + destination * 0, which is the source unchanged, so the
    // chunk leaves blending off and does not touch the factors.
    BlendSeparateChunkRecPtr neutral = chunk(GL_ONE, GL_ZERO);
    neutral->activate(&env);
    BlendState s = readBlendState();
    EXPECT_FALSE(s.blend);
    EXPECT_EQ(s.srcRGB, GL_SRC_ALPHA);
    EXPECT_EQ(s.equationRGB, GL_MIN);
    neutral->deactivate(&env);
    // Deactivation resets the equation even though this chunk never set one: GL_MIN came from the
    // test itself.
    EXPECT_EQ(glInt(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);

    // An alpha equation without a colour equation is not used.
    glBlendEquation(GL_MIN);
    BlendSeparateChunkRecPtr alphaOnly = chunk(GL_ONE, GL_ONE, GL_NONE, GL_MAX);
    alphaOnly->activate(&env);
    EXPECT_EQ(glInt(GL_BLEND_EQUATION_ALPHA), GL_MIN);
    EXPECT_EQ(glInt(GL_BLEND_EQUATION_RGB), GL_MIN);
}

TEST_F(BlendSeparateChunkGLTest, AChangeDropsTheAlphaFactorsOfTheOldChunk)
{
    BlendSeparateChunkRecPtr separate = chunk(GL_ONE, GL_ONE);
    separate->setAlphaSrcFactor(GL_ZERO);
    separate->setAlphaDestFactor(GL_ONE_MINUS_SRC_ALPHA);
    separate->activate(&env);
    // An assertion, because the change below proves nothing unless the old chunk's alpha factor
    // really was in force.
    ASSERT_EQ(glInt(GL_BLEND_SRC_ALPHA), GL_ZERO);

    // Same colour factors, no alpha factors: alpha blends with the colour factors now.
    BlendSeparateChunkRecPtr plain = chunk(GL_ONE, GL_ONE);
    // The colour factors of both chunks are equal. A comparison of those alone would find nothing
    // to do and leave alpha at GL_ZERO and GL_ONE_MINUS_SRC_ALPHA.
    plain->changeFrom(&env, separate);
    BlendState s = readBlendState();
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.srcAlpha, GL_ONE);
    EXPECT_EQ(s.dstAlpha, GL_ONE);
}

TEST_F(BlendSeparateChunkGLTest, AChangeFromAnotherChunkClassActivatesInFull)
{
    BlendChunkRecPtr other = BlendChunk::create();
    other->setSrcFactor(GL_SRC_ALPHA);
    other->setDestFactor(GL_ONE_MINUS_SRC_ALPHA);
    // The equation and the alpha test are both things the new chunk does not share, so the change
    // has to replace the one and switch off the other.
    other->setEquation(GL_MIN);
    other->setAlphaFunc(GL_GREATER);
    other->activate(&env);
    ASSERT_TRUE(glIsEnabled(GL_ALPHA_TEST));

    BlendSeparateChunkRecPtr c = chunk(GL_ONE, GL_ONE, GL_FUNC_ADD, GL_MAX);
    c->changeFrom(&env, other);
    EXPECT_TRUE(addsColourAndTakesMaximumAlpha());
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));

    // A null old chunk is a plain activation.
    c->deactivate(&env);
    c->changeFrom(&env, nullptr);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(BlendSeparateChunkGLTest, ChangesBetweenSeparateBlendChunks)
{
    // Three chunks that differ in what they leave alone: one sets an equation, one has none, and
    // one does not blend at all.
    BlendSeparateChunkRecPtr maximum = chunk(GL_ONE, GL_ONE, GL_MAX);
    BlendSeparateChunkRecPtr none    = chunk(GL_ONE, GL_ONE, GL_NONE);
    BlendSeparateChunkRecPtr neutral = chunk(GL_ONE, GL_ZERO);
    maximum->activate(&env);
    // A chunk that leaves the equation alone keeps the old chunk's maximum.
    none->changeFrom(&env, maximum);
    EXPECT_EQ(glInt(GL_BLEND_EQUATION_RGB), GL_MAX);
    // To the neutral setting: blending off; and back on from it.
    neutral->changeFrom(&env, none);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Blending was switched off by the neutral chunk, so this change has to enable it again and
    // not only set factors.
    maximum->changeFrom(&env, neutral);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    // The alpha test follows the chunks.
    BlendSeparateChunkRecPtr tested = chunk(GL_ONE, GL_ONE, GL_MAX);
    tested->setAlphaFunc(GL_GREATER);
    tested->setAlphaValue(0.5f);
    tested->changeFrom(&env, maximum);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(glInt(GL_ALPHA_TEST_FUNC), GL_GREATER);
    GLfloat ref = 0.f;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_FLOAT_EQ(ref, 0.5f);
    // The way back: the new chunk has no alpha test, so the one still enabled must be switched
    // off.
    maximum->changeFrom(&env, tested);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
