// Chunk classes and their slot ids, the slot rules of State, overrides and the
// comparison of chunks.
#include "OSGBlendChunk.h"
#include "OSGMaterialChunk.h"
#include "OSGState.h"
#include "OSGStateOverride.h"
#include "OSGTextureBaseChunk.h"
#include "OSGTextureEnvChunk.h"
#include "OSGTextureObjChunk.h"

#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace OSG;
using OSGTest::SceneGraphLogCapture;

namespace
{

// Pins down how chunk classes get their ids and how State and StateOverride use them to address
// chunks. A class owns a run of consecutive ids, one for each slot, so class id plus slot names
// one place in a State. The ids come from a count shared by the whole process, which is why the
// first test measures from the count it reads at its start. Reference counts show ownership: a
// chunk held only by its local or fixture pointer counts 1, and a slot or override holding it adds
// one.
TEST(StateChunkClass, EveryClassTakesOneIdPerSlot)
{
    const UInt32 before = StateChunkClass::getNumIds();
    auto         single = std::make_unique<StateChunkClass>("TestSingle", 1, 30);
    auto         multi  = std::make_unique<StateChunkClass>("TestMulti", 4, 40);

    EXPECT_EQ(single->getId(), before);
    EXPECT_EQ(multi->getId(), before + 1);
    // With N ids given out before, the single class takes N and the four-slot class N+1 to N+4, so
    // the next free id is N+5.
    EXPECT_EQ(StateChunkClass::getNumIds(), before + 5);
    EXPECT_EQ(multi->getNumSlots(), 4);
    EXPECT_EQ(multi->getPriority(), 40);
    EXPECT_EQ(multi->getName(), "TestMulti");

    for(UInt32 slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ(StateChunkClass::findClass(multi->getId() + slot), multi.get());
        EXPECT_EQ(StateChunkClass::getSlot(multi->getId() + slot), Int32(slot));
    }
    EXPECT_EQ(StateChunkClass::findClass("TestSingle"), single.get());
    // The id just past the last one given out belongs to no class yet, and looking it up gives
    // null.
    EXPECT_EQ(StateChunkClass::findClass(before + 5), nullptr);

    // A class that goes away (its library unloaded) keeps its ids from being reused.
    const UInt32 multiId = multi->getId();
    multi.reset();
    EXPECT_EQ(StateChunkClass::findClass(multiId), nullptr);
    EXPECT_EQ(StateChunkClass::findClass("TestMulti"), nullptr);
    StateChunkClass later("TestLater");
    EXPECT_EQ(later.getId(), before + 5);
}

TEST(StateChunkClass, ChunksReportTheirClass)
{
    MaterialChunkRecPtr   material = MaterialChunk::create();
    TextureObjChunkRecPtr texture  = TextureObjChunk::create();
    EXPECT_EQ(material->getClass(), MaterialChunk::getStaticClass());
    EXPECT_EQ(material->getClassId(), MaterialChunk::getStaticClassId());
    EXPECT_EQ(material->getClass()->getName(), "Material");
    // Texture objects share the texture base class, whose id removes the texture of a unit.
    EXPECT_EQ(texture->getClassId(), TextureBaseChunk::getStaticClassId());
    EXPECT_EQ(TextureBaseChunk::getStaticClass()->getNumSlots(), Int32(TextureBaseChunk::NumTextureUnits));
    EXPECT_NE(TextureEnvChunk::getStaticClassId(), TextureBaseChunk::getStaticClassId());
    // The chunk id is the object's own container id, unlike the class id that chunks of one class
    // share.
    EXPECT_EQ(material->getChunkId(), material->getId());
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty state and
// unshared chunks.
class StateSlots : public ::testing::Test
{
  protected:
    StateRecPtr           state = State::create();
    TextureObjChunkRecPtr tex0  = TextureObjChunk::create();
    TextureObjChunkRecPtr tex1  = TextureObjChunk::create();
    TextureObjChunkRecPtr tex2  = TextureObjChunk::create();
    const UInt32          texId = TextureBaseChunk::getStaticClassId();
};

TEST_F(StateSlots, ExplicitSlotsAndAutoSlotFillTheClassSlots)
{
    // Slot 1 is filled first to leave a gap: the automatic slot must find 0 and then step over 1
    // to 2.
    EXPECT_TRUE(state->addChunk(tex1, 1));
    EXPECT_TRUE(state->addChunk(tex0, State::AutoSlot)); // first free slot: 0
    EXPECT_TRUE(state->addChunk(tex2, State::AutoSlot)); // then 2
    EXPECT_EQ(state->getChunk(texId, 0), tex0.get());
    EXPECT_EQ(state->getChunk(texId, 1), tex1.get());
    EXPECT_EQ(state->getChunk(texId, 2), tex2.get());
    // The form with one argument takes the class id with the slot already added.
    EXPECT_EQ(state->getChunk(texId + 2), tex2.get());
    EXPECT_EQ(state->getNChunks(), 3u);
    // One reference is the fixture's, the other the state's.
    EXPECT_EQ(tex0->getRefCount(), 2);

    // An explicit slot replaces what it holds.
    EXPECT_TRUE(state->addChunk(tex0, 2));
    EXPECT_EQ(state->getChunk(texId, 2), tex0.get());
    EXPECT_EQ(tex2->getRefCount(), 1);

    EXPECT_TRUE(state->subChunk(texId, 1));
    // The slot is empty by now, so a second removal reports false.
    EXPECT_FALSE(state->subChunk(texId, 1));
    EXPECT_EQ(state->getChunk(texId, 1), nullptr);
    EXPECT_TRUE(state->subChunk(tex0)); // the first place it is held
    // tex0 sat in slots 0 and 2; removing it by chunk clears just one of them, so one of the three
    // chunks remains.
    EXPECT_EQ(state->getNChunks(), 1u);

    state->clearChunks();
    EXPECT_EQ(state->getNChunks(), 0u);
    EXPECT_EQ(tex0->getRefCount(), 1);
}

TEST_F(StateSlots, AutoSlotReplaceTakesSlotZero)
{
    EXPECT_TRUE(state->addChunk(tex0));
    // Slot 0 is replaced although higher texture slots are free, so the count stays at 1.
    EXPECT_TRUE(state->addChunk(tex1, State::AutoSlotReplace));
    EXPECT_EQ(state->getChunk(texId, 0), tex1.get());
    EXPECT_EQ(state->getNChunks(), 1u);
}

TEST_F(StateSlots, SlotsOutsideTheClassAreRefused)
{
    // The capture must exist before the refused calls for their messages to reach it.
    SceneGraphLogCapture log;
    BlendChunkRecPtr     blend  = BlendChunk::create();
    BlendChunkRecPtr     blend2 = BlendChunk::create();
    EXPECT_FALSE(state->addChunk(blend, 1));
    // Slots count from 0, so the number of units is itself the first slot out of range.
    EXPECT_FALSE(state->addChunk(tex0, Int32(TextureBaseChunk::NumTextureUnits)));
    EXPECT_FALSE(state->addChunk(tex0, -3));
    EXPECT_FALSE(state->addChunk(nullptr, 0));
    EXPECT_TRUE(state->addChunk(blend, State::AutoSlot));
    EXPECT_FALSE(state->addChunk(blend2, State::AutoSlot)); // the one slot is taken
    EXPECT_EQ(state->getNChunks(), 1u);
    EXPECT_GE(log.pieces().size(), 4u);
}

TEST(StateChunkCompare, SameTypeAndValuesAreEqual)
{
    BlendChunkRecPtr a = BlendChunk::create(), b = BlendChunk::create();
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a != *b);

    b->setAlphaValue(0.5f);
    EXPECT_FALSE(*a == *b);
    EXPECT_TRUE(*a != *b);
    a->setAlphaValue(0.5f);
    EXPECT_TRUE(*a == *b);

    b->setIgnore(true);
    EXPECT_FALSE(*a == *b);

    MaterialChunkRecPtr m = MaterialChunk::create();
    EXPECT_FALSE(*a == *m);
    EXPECT_TRUE(*a != *m);
    // Ordering goes by address, not by value, so it can differ between runs.
    EXPECT_EQ(*a < *b, a.get() < b.get());
}

TEST(StateOverride, OverridesAreKeptSortedAndReplaced)
{
    StateOverride       over;
    BlendChunkRecPtr    blend = BlendChunk::create(), blend2 = BlendChunk::create();
    MaterialChunkRecPtr material = MaterialChunk::create();

    // Two classes are added, one of them twice: the second blend chunk replaces the first under
    // the same class id, leaving two entries.
    over.addOverride(material->getClassId(), material);
    over.addOverride(blend->getClassId(), blend);
    over.addOverride(blend->getClassId(), blend2);
    ASSERT_EQ(over.getChunks().size(), 2u);
    EXPECT_LT(over.getChunks()[0].first, over.getChunks()[1].first);
    EXPECT_EQ(over.getOverride(blend->getClassId()), blend2.get());
    // The replaced chunk is released; only the local pointer still holds it.
    EXPECT_EQ(blend->getRefCount(), 1);
    EXPECT_EQ(blend2->getRefCount(), 2);
    EXPECT_FALSE(over.isTransparent());

    // Transparency follows the held chunk's present values: changing the chunk is enough, without
    // adding it again.
    blend2->setDestFactor(GL_ONE);
    EXPECT_TRUE(over.isTransparent());

    EXPECT_TRUE(over.subOverride(blend->getClassId()));
    EXPECT_FALSE(over.subOverride(blend->getClassId()));
    EXPECT_EQ(blend2->getRefCount(), 1);
    // Adding null for a class removes its override, here the last one left.
    over.addOverride(material->getClassId(), nullptr);
    EXPECT_TRUE(over.empty());
}

} // namespace
