// The two chunks without OpenGL: comparison, transparency, defaults and change records.
#include "OSGBlendSeparateChunk.h"
#include "OSGChangeList.h"
#include "OSGDMLightChunk.h"
#include "OSGNode.h"
#include "OSGThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace OSG;

namespace
{

// Runs a table of edits: two new lights start out equal, one is edited, and the comparison must
// give the expected result from both sides.
TEST(DMLightChunk, EqualityComparesTheLightAndItsBeaconButNotItsRange)
{
    struct Case
    {
        const char*                        what;
        std::function<void(DMLightChunk*)> edit;
        bool                               equal;
    };
    // Declared outside the table because the beacon case captures it by reference; it has to
    // outlive the loop that calls the edit.
    NodeRecPtr beacon  = Node::create();
    // Colours compare with a tolerance of 1e-6, so a step of 5e-7 still counts as equal and one of
    // 2e-6 does not. Attenuation has no such margin: 1e-9 is enough to make two lights differ.
    const Case cases[] = {
        {"nothing", [](DMLightChunk*) {}, true},
        {"effective range", [](DMLightChunk* c) { c->setEffectiveRange(7.f); }, true},
        {"diffuse within 1e-6", [](DMLightChunk* c) { c->editDiffuse()[0] += 5e-7f; }, true},
        {"diffuse beyond 1e-6", [](DMLightChunk* c) { c->editDiffuse()[0] -= 2e-6f; }, false},
        {"ambient", [](DMLightChunk* c) { c->editAmbient()[3] = 0.5f; }, false},
        {"specular", [](DMLightChunk* c) { c->editSpecular()[1] = 0.5f; }, false},
        {"position", [](DMLightChunk* c) { c->editPosition()[3] = 1.f; }, false},
        {"direction", [](DMLightChunk* c) { c->editDirection()[2] = 1.f; }, false},
        {"linear attenuation", [](DMLightChunk* c) { c->setLinearAttenuation(1e-9f); }, false},
        {"constant attenuation", [](DMLightChunk* c) { c->setConstantAttenuation(2.f); }, false},
        {"quadratic attenuation", [](DMLightChunk* c) { c->setQuadraticAttenuation(0.5f); }, false},
        {"cut-off", [](DMLightChunk* c) { c->setCutoff(45.f); }, false},
        {"exponent", [](DMLightChunk* c) { c->setExponent(2.f); }, false},
        {"NaN exponent", [](DMLightChunk* c) { c->setExponent(std::numeric_limits<Real32>::quiet_NaN()); }, false},
        // Lights at different places must not be merged by a state comparison.
        {"beacon", [&beacon](DMLightChunk* c) { c->setBeacon(beacon); }, false},
    };
    for(const Case& c : cases)
    {
        DMLightChunkRecPtr a = DMLightChunk::create();
        DMLightChunkRecPtr b = DMLightChunk::create();
        c.edit(b);
        EXPECT_EQ(*a == *b, c.equal) << c.what;
        EXPECT_EQ(*b == *a, c.equal) << c.what;
        EXPECT_EQ(*a != *b, !c.equal) << c.what;
    }
    DMLightChunkRecPtr a = DMLightChunk::create();
    // NaN is unequal even to itself, so comparing fields alone would make this light differ from
    // itself. The same object has to count as equal whatever it holds.
    a->setExponent(std::numeric_limits<Real32>::quiet_NaN());
    EXPECT_TRUE(*a == *a);

    LightChunkRecPtr plain = LightChunk::create();
    EXPECT_FALSE(*a == *plain);
    EXPECT_TRUE(*a != *plain);
    // A chunk of another class is unequal, yet switching to it is costed at 0.
    EXPECT_EQ(a->switchCost(plain), 0.f);
    // Between different classes the order falls back on the addresses. The cast brings both
    // pointers to the common base type before they are compared.
    EXPECT_EQ(*a < *plain, a.get() < static_cast<StateChunk*>(plain.get()));
}

TEST(DMLightChunk, TheRangeStartsAtZeroAndRecordsItsChanges)
{
    DMLightChunkRecPtr light = DMLightChunk::create();
    EXPECT_EQ(light->getEffectiveRange(), 0.f);
    EXPECT_EQ(light->getCutoff(), 180.f);
    EXPECT_EQ(light->getClass(), DMLightChunk::getStaticClass());
    // Commits the changes made by creating the light, so the mask below holds only what the next
    // setter records.
    commitChanges();
    light->setEffectiveRange(3.5f);
    EXPECT_EQ(light->getChangedMask(), DMLightChunk::EffectiveRangeFieldMask);
}

TEST(BlendSeparateChunk, EqualityNeedsTheSameTypeAndAlphaEquation)
{
    BlendSeparateChunkRecPtr a = BlendSeparateChunk::create();
    BlendSeparateChunkRecPtr b = BlendSeparateChunk::create();
    EXPECT_TRUE(*a == *b);
    EXPECT_TRUE(*a == *a);
    b->setAlphaEquation(GL_MAX);
    EXPECT_FALSE(*a == *b);
    EXPECT_TRUE(*a != *b);
    // The alpha equations match again at this point, so the inequality below can come only from
    // the source factor.
    a->setAlphaEquation(GL_MAX);
    a->setSrcFactor(GL_SRC_ALPHA);
    EXPECT_FALSE(*a == *b);

    BlendChunkRecPtr         plain = BlendChunk::create();
    BlendSeparateChunkRecPtr same  = BlendSeparateChunk::create();
    EXPECT_FALSE(*same == *plain);
    EXPECT_EQ(same->switchCost(plain), 0.f);
}

TEST(BlendSeparateChunk, TransparencyFollowsTheColourDestinationFactorOnly)
{
    BlendSeparateChunkRecPtr c = BlendSeparateChunk::createLocal(FCLocal::All);
    EXPECT_EQ(c->getAlphaEquation(), GLenum(OSG_GL_UNUSED));
    EXPECT_EQ(c->getClass(), BlendSeparateChunk::getStaticClass());
    EXPECT_FALSE(c->isTransparent());
    // Neither the alpha destination factor nor the alpha equation makes the chunk transparent.
    // Only the colour destination factor set further down, which lets the background show through,
    // does.
    c->setAlphaDestFactor(GL_ONE);
    c->setAlphaEquation(GL_MAX);
    EXPECT_FALSE(c->isTransparent());
    c->setDestFactor(GL_ONE);
    EXPECT_TRUE(c->isTransparent());

    commitChanges();
    c->setAlphaEquation(GL_MIN);
    EXPECT_EQ(c->getChangedMask(), BlendSeparateChunk::AlphaEquationFieldMask);
    // The copy comes back as a more general pointer type and has to be cast before the alpha
    // equation can be read.
    BlendSeparateChunkRecPtr copy = dynamic_pointer_cast<BlendSeparateChunk>(c->shallowCopy());
    EXPECT_EQ(copy->getAlphaEquation(), GLenum(GL_MIN));
    // Four bytes: the size of the one GLenum this mask selects.
    EXPECT_EQ(copy->getBinSize(BlendSeparateChunk::AlphaEquationFieldMask), 4u);
}

} // namespace
