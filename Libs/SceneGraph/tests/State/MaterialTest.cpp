// Chunk materials and their slot rules, the simple materials' own chunks, multi-pass
// materials, the default material, and names and copies of materials.
#include "OSGBlendChunk.h"
#include "OSGChunkMaterial.h"
#include "OSGDeepClone.h"
#include "OSGImage.h"
#include "OSGMaterialChunk.h"
#include "OSGMultiPassMaterial.h"
#include "OSGName.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGTextureBaseChunk.h"
#include "OSGTextureEnvChunk.h"
#include "OSGTextureObjChunk.h"

#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

using namespace OSG;

namespace
{

// Holds an empty material and chunks that compete for slots: two of the blend class and three
// textures. Each test gets a fresh fixture, so entries and reference counts start from the same
// point.
class ChunkMaterialSlots : public ::testing::Test
{
  protected:
    ChunkMaterialRecPtr   material = ChunkMaterial::create();
    BlendChunkRecPtr      blendA   = BlendChunk::create();
    BlendChunkRecPtr      blendB   = BlendChunk::create();
    TextureObjChunkRecPtr tex0     = TextureObjChunk::create();
    TextureObjChunkRecPtr tex1     = TextureObjChunk::create();
    TextureObjChunkRecPtr tex1b    = TextureObjChunk::create();
    // Texture object chunks are looked up in a state under the id of their base class, not one of
    // their own.
    const UInt32          texId    = TextureBaseChunk::getStaticClassId();
};

TEST_F(ChunkMaterialSlots, DefaultSlotReplacesAChunkOfTheSameClass)
{
    EXPECT_TRUE(material->addChunk(blendA));
    // A chunk of another class takes an entry of its own, so the replacement below has a neighbour
    // it must leave alone.
    EXPECT_TRUE(material->addChunk(MaterialChunk::create().get()));
    EXPECT_TRUE(material->addChunk(blendB)); // slot -2: replaces blendA in place
    ASSERT_EQ(material->getNChunks(), 2u);
    EXPECT_EQ(material->getChunk(0), blendB.get());
    EXPECT_EQ(material->getSlot(0), State::AutoSlotReplace);
    // Only the fixture's pointer is left: the material let go of its reference when blendB took
    // the place.
    EXPECT_EQ(blendA->getRefCount(), 1);
    EXPECT_EQ(material->find(*BlendChunk::getStaticClass()), blendB.get());
    EXPECT_EQ(material->find(BlendChunk::getClassType()), blendB.get());
    // Looked up by chunk, find gives the index in the list, or -1 when the chunk is not there;
    // looked up by class, it gives the chunk itself.
    EXPECT_EQ(material->find(blendA), -1);
    EXPECT_EQ(material->find(blendB), 0);
}

TEST_F(ChunkMaterialSlots, ExplicitSlotsReplaceOnlyTheirOwnSlot)
{
    EXPECT_TRUE(material->addChunk(tex0, 0));
    EXPECT_TRUE(material->addChunk(tex1, 1));
    // Same class and same slot as tex1, so tex1 goes and tex0 in slot 0 stays: two entries, not
    // three.
    EXPECT_TRUE(material->addChunk(tex1b, 1));
    ASSERT_EQ(material->getNChunks(), 2u);
    EXPECT_EQ(material->find(*TextureBaseChunk::getStaticClass(), 1), tex1b.get());
    EXPECT_EQ(material->find(*TextureBaseChunk::getStaticClass(), 0), tex0.get());

    // Slot -2 is slot 0 of the class.
    EXPECT_TRUE(material->addChunk(tex1, State::AutoSlotReplace));
    EXPECT_EQ(material->getNChunks(), 2u);
    // tex1 took over entry 0, which tex0 had been given with an explicit slot 0.
    EXPECT_EQ(material->getChunk(0), tex1.get());

    State* state = material->getState();
    ASSERT_NE(state, nullptr);
    // The state shows the same layout as the list: slot 0 changed hands, slot 1 did not.
    EXPECT_EQ(state->getChunk(texId, 0), tex1.get());
    EXPECT_EQ(state->getChunk(texId, 1), tex1b.get());
}

TEST_F(ChunkMaterialSlots, AutoSlotAppendsAndTheStatePicksFreeSlots)
{
    EXPECT_TRUE(material->addChunk(tex0, State::AutoSlot));
    // AutoSlot does not replace: where the default slot would have swapped tex0 out, both stay,
    // and the state puts them in slots 0 and 1 in the order they were added.
    EXPECT_TRUE(material->addChunk(tex1, State::AutoSlot));
    EXPECT_EQ(material->getNChunks(), 2u);
    State* state = material->getState(0);
    EXPECT_EQ(state->getChunk(texId, 0), tex0.get());
    EXPECT_EQ(state->getChunk(texId, 1), tex1.get());
    // A chunk material has a single pass, so an index past 0 gives null.
    EXPECT_EQ(material->getState(1), nullptr);
    EXPECT_EQ(material->getNPasses(), 1u);
}

TEST_F(ChunkMaterialSlots, RemovingAndClearingKeepSlotsBesideChunks)
{
    OSGTest::SceneGraphLogCapture log;
    material->addChunk(tex0, 0);
    material->addChunk(blendA);
    material->addChunk(tex1, 1);
    // Chunk and slot must both match: tex1 sits in slot 1, so asking for slot 0 removes nothing.
    // Once it is gone, a removal with the default slot fails too.
    EXPECT_FALSE(material->subChunk(tex1, 0));
    EXPECT_TRUE(material->subChunk(tex1, 1));
    EXPECT_FALSE(material->subChunk(tex1));
    ASSERT_EQ(material->getNChunks(), 2u);
    // Chunks and slots are two lists kept in step by index. After the removal, index 1 must still
    // pair blendA with its default slot.
    EXPECT_EQ(material->getMFSlots()->size(), 2u);
    EXPECT_EQ(material->getSlot(1), State::AutoSlotReplace);
    EXPECT_TRUE(material->subChunk(blendA));
    EXPECT_EQ(material->getChunk(0), tex0.get());
    // Removing entry 1 must not disturb entry 0, which keeps tex0 and the explicit slot 0.
    EXPECT_EQ(material->getSlot(0), 0);

    // A blend chunk is refused in slot 3, and so is a null chunk; both calls report it by
    // returning false.
    EXPECT_FALSE(material->addChunk(blendA, 3));
    EXPECT_FALSE(material->addChunk(nullptr));
    material->clearChunks();
    EXPECT_EQ(material->getNChunks(), 0u);
    EXPECT_TRUE(material->addChunk(blendA, State::AutoSlot));
    // One slot for one chunk shows that clearing emptied the slot list as well. A slot left over
    // from tex0 would make this 2 and show 0 as the first slot.
    EXPECT_EQ(material->getMFSlots()->size(), 1u);
    EXPECT_EQ(material->getSlot(0), State::AutoSlot);
}

TEST_F(ChunkMaterialSlots, TheStateFollowsTheChunkList)
{
    material->addChunk(blendA);
    State* state = material->getState();
    EXPECT_EQ(state->getChunk(BlendChunk::getStaticClassId()), blendA.get());
    // A blend chunk alone does not make a material transparent; its factors decide, as the change
    // to blendB below shows.
    EXPECT_FALSE(material->isTransparent());

    material->addChunk(blendB);
    blendB->setDestFactor(GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(material->getState(), state); // the same state object, refilled
    EXPECT_EQ(state->getChunk(BlendChunk::getStaticClassId()), blendB.get());
    EXPECT_TRUE(material->isTransparent());

    // A forced mode overrules the chunks: the blend factor still says transparent here.
    material->setTransparencyMode(Material::TransparencyForceOpaque);
    EXPECT_FALSE(material->isTransparent());
    material->setTransparencyMode(Material::TransparencyForceTransparent);
    // The reverse case: the factor no longer asks for blending with what is behind, yet the forced
    // mode holds.
    blendB->setDestFactor(GL_ZERO);
    EXPECT_TRUE(material->isTransparent());
}

TEST(SimpleMaterial, BuildsItsMaterialChunkFromItsColours)
{
    SimpleMaterialRecPtr material = SimpleMaterial::create();
    material->setDiffuse(Color3f(1.f, 0.5f, 0.25f));
    material->setEmission(Color3f(0.1f, 0.2f, 0.3f));
    material->setShininess(42.f);
    material->setLit(false);

    State* state = material->getState();
    auto*  chunk = dynamic_cast<MaterialChunk*>(state->getChunk(MaterialChunk::getStaticClassId()));
    ASSERT_NE(chunk, nullptr);
    // The colour has three components; the alpha is 1 minus the transparency, here 1 - 0.
    EXPECT_EQ(chunk->getDiffuse(), Color4f(1.f, 0.5f, 0.25f, 1.f));
    EXPECT_EQ(chunk->getEmission(), Color4f(0.1f, 0.2f, 0.3f, 1.f));
    EXPECT_EQ(chunk->getShininess(), 42.f);
    EXPECT_FALSE(chunk->getLit());
    EXPECT_EQ(chunk->getColorMaterial(), GLenum(GL_DIFFUSE));
    // An opaque material adds no blend chunk; one appears only after the transparency is set
    // below.
    EXPECT_EQ(state->getChunk(BlendChunk::getStaticClassId()), nullptr);
    EXPECT_FALSE(material->isTransparent());
    // The own chunks are not in the chunk list (so copies and files do not hold them).
    EXPECT_EQ(material->getNChunks(), 0u);

    material->setTransparency(0.25f);
    EXPECT_TRUE(material->isTransparent());
    state = material->getState();
    // `chunk` is still the pointer from the first lookup, so the material updates its own chunk
    // and does not make a new one. The alpha is 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(chunk->getDiffuse()[3], 0.75f);
    auto* blend = dynamic_cast<BlendChunk*>(state->getChunk(BlendChunk::getStaticClassId()));
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->getSrcFactor(), GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(blend->getDestFactor(), GLenum(GL_ONE_MINUS_SRC_ALPHA));
}

TEST(SimpleMaterial, AddedChunksWinTheirClassSlot)
{
    SimpleMaterialRecPtr material = SimpleMaterial::create();
    MaterialChunkRecPtr  own      = MaterialChunk::create();
    material->addChunk(own);
    // The material would otherwise supply a material chunk of its own, as in the test above; the
    // added one takes the slot instead.
    EXPECT_EQ(material->getState()->getChunk(MaterialChunk::getStaticClassId()), own.get());
}

TEST(SimpleMaterial, TheDefaultMaterialIsOneLitSimpleMaterial)
{
    SimpleMaterial* material = getDefaultMaterial();
    ASSERT_NE(material, nullptr);
    // Asking again gives the same object, so a change to the default material is seen by all who
    // use it.
    EXPECT_EQ(getDefaultMaterial(), material);
    EXPECT_TRUE(material->getLit());
    EXPECT_EQ(material->getTransparency(), 0.f);
    EXPECT_NE(material->getDiffuse(), Color3f(0.f, 0.f, 0.f));
    EXPECT_NE(material->getState(), nullptr);
}

TEST(SimpleTexturedMaterial, PutsItsImageOnUnitZero)
{
    SimpleTexturedMaterialRecPtr material = SimpleTexturedMaterial::create();
    // Without an image there is no texture chunk, so unit 0 stays empty.
    EXPECT_EQ(material->getState()->getChunk(TextureBaseChunk::getStaticClassId(), 0), nullptr);

    ImageRecPtr image = Image::create();
    // An RGB image has no alpha, which is why the material counts as opaque until the format
    // changes at the end.
    image->set(Image::OSG_RGB_PF, 4, 4);
    material->setImage(image);
    material->setMinFilter(GL_NEAREST_MIPMAP_NEAREST);
    material->setMagFilter(GL_NEAREST);
    material->setEnvMode(GL_MODULATE);

    State* state   = material->getState();
    // The cast gives null both for an empty slot and for a chunk of another class, so the null
    // checks below cover both.
    auto*  texture = dynamic_cast<TextureObjChunk*>(state->getChunk(TextureBaseChunk::getStaticClassId(), 0));
    auto*  env     = dynamic_cast<TextureEnvChunk*>(state->getChunk(TextureEnvChunk::getStaticClassId(), 0));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(texture->getImage(), image.get());
    EXPECT_EQ(texture->getMinFilter(), GLenum(GL_NEAREST_MIPMAP_NEAREST));
    EXPECT_EQ(texture->getMagFilter(), GLenum(GL_NEAREST));
    EXPECT_EQ(env->getEnvMode(), GLenum(GL_MODULATE));
    EXPECT_NE(state->getChunk(MaterialChunk::getStaticClassId()), nullptr);
    EXPECT_FALSE(material->isTransparent());

    // The image changes in place, without another setImage: the transparency has to be worked out
    // from its present format.
    image->set(Image::OSG_RGBA_PF, 4, 4);
    EXPECT_TRUE(material->isTransparent());
}

TEST(MultiPassMaterial, OnePassPerMaterialInOrder)
{
    MultiPassMaterialRecPtr multi  = MultiPassMaterial::create();
    ChunkMaterialRecPtr     first  = ChunkMaterial::create();
    SimpleMaterialRecPtr    second = SimpleMaterial::create();
    multi->addMaterial(first);
    // A null material is skipped and takes no pass, so `second` becomes pass 1, not 2.
    multi->addMaterial(nullptr);
    multi->addMaterial(second);
    ASSERT_EQ(multi->getNPasses(), 2u);
    // Each pass hands out the state object of its material itself, not a copy.
    EXPECT_EQ(multi->getState(0), first->getState());
    EXPECT_EQ(multi->getState(1), second->getState());
    EXPECT_EQ(multi->getState(2), nullptr);
    EXPECT_FALSE(multi->isTransparent());

    second->setTransparency(0.5f);
    // One transparent material is enough to make the whole transparent, though `first` is still
    // opaque.
    EXPECT_TRUE(multi->isTransparent());
    EXPECT_TRUE(multi->subMaterial(second));
    EXPECT_FALSE(multi->subMaterial(second));
    EXPECT_EQ(multi->getNPasses(), 1u);
}

TEST(MaterialCopies, NamesAndChunksComeWithADeepCopy)
{
    SimpleMaterialRecPtr material = SimpleMaterial::create();
    setName(material, "HighlightMaterial");
    material->setDiffuse(Color3f(1.f, 0.f, 0.f));
    BlendChunkRecPtr blend = BlendChunk::create();
    // An explicit AutoSlot, not the default, so the slot check on the copy shows that the value
    // was copied and not just filled in afresh.
    material->addChunk(blend, State::AutoSlot);

    FieldContainerRecPtr copyFc = deepClone(material);
    auto*                copy   = dynamic_cast<SimpleMaterial*>(copyFc.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(getName(copy), nullptr);
    EXPECT_STREQ(getName(copy), "HighlightMaterial");
    EXPECT_EQ(copy->getDiffuse(), Color3f(1.f, 0.f, 0.f));
    // Only the added blend chunk is listed; the material's own chunk is not, so it does not come
    // through the list.
    ASSERT_EQ(copy->getNChunks(), 1u);
    // A different object of the same class: the deep copy cloned the chunk, so changing one
    // material's blending leaves the other alone.
    EXPECT_NE(copy->getChunk(0), blend.get());
    EXPECT_NE(dynamic_cast<BlendChunk*>(copy->getChunk(0)), nullptr);
    EXPECT_EQ(copy->getSlot(0), State::AutoSlot);
    // The state is not shared either; each material builds its own.
    EXPECT_NE(copy->getState(), material->getState());

    // A shallow copy shares the chunks.
    FieldContainerRecPtr shallow = material->shallowCopy();
    EXPECT_EQ(dynamic_cast<ChunkMaterial*>(shallow.get())->getChunk(0), blend.get());
}

} // namespace
