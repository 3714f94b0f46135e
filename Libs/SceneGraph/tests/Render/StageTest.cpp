// Stage types as data: the field layout that stage-library types and their change
// filters rely on, data slots, destroyed and render functors, simple-stage regions,
// stage data and shadow settings.
#include "OSGBlendChunk.h"
#include "OSGFieldContainerFactory.h"
#include "OSGLightChunk.h"
#include "OSGNode.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGRenderCallbackStage.h"
#include "OSGShadowStage.h"
#include "OSGSimpleStage.h"
#include "OSGSolidBackground.h"
#include "OSGStageData.h"

#include "../Base/FixedFieldIds.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OSG;

namespace
{

// Pins numbers and behaviour of the stage classes without drawing anything. The table lists field
// ids per class, and the first test checks it together with the NextFieldId and mask constants, so
// a field added or moved in a base class shows up as a shift in the classes derived from it. The
// later tests create stages directly and look at data slots, callbacks, sizes and reference
// counts. The last one ties stages to render actions, where stage data is stored under the slot id
// of its stage.
const OSGTest::FieldIdRow kStageFields[] = {
    {"Stage", "updateMode", 4},
    {"Stage", "requestRun", 5},
    {"Stage", "destroyedFunctors", 6},
    {"Stage", "renderTarget", 7},
    {"Stage", "inheritedTarget", 8},
    {"RenderCallbackStage", "preRenderCallbacks", 9},
    {"RenderCallbackStage", "postRenderCallbacks", 10},
    {"SimpleStage", "left", 11},
    {"SimpleStage", "right", 12},
    {"SimpleStage", "bottom", 13},
    {"SimpleStage", "top", 14},
    {"SimpleStage", "camera", 15},
    {"SimpleStage", "background", 16},
    {"SimpleStage", "foregrounds", 17},
    {"StageData", "partitionRangeBegin", 2},
    {"StageData", "partitionRangeEnd", 3},
    {"StageData", "groupMode", 4},
};

TEST(StageFieldIds, LayoutOfStagesAndStageData)
{
    OSGTest::expectFieldIds(kStageFields);
    // A field's mask is one shifted left by its id: renderTarget has id 7, so 1 << 7 = 0x80, and
    // foregrounds has id 17, so 0x20000.
    EXPECT_EQ(Stage::RenderTargetFieldMask, 0x80u);
    // NextFieldId is where a derived class starts counting. Stage ends at 8, so
    // RenderCallbackStage begins at 9 and SimpleStage at 11; one more field in Stage would move
    // them all.
    EXPECT_EQ(Stage::NextFieldId, 9);
    EXPECT_EQ(RenderCallbackStage::NextFieldId, 11);
    EXPECT_EQ(SimpleStage::NextFieldId, 18);
    EXPECT_EQ(SimpleStage::NextFieldMask, 0x40000u);
    EXPECT_EQ(SimpleStage::ForegroundsFieldMask, 0x20000u);
    EXPECT_EQ(TraversalData::NextFieldId, 2);
    EXPECT_EQ(StageData::NextFieldId, 5);
    EXPECT_EQ(StageData::NextFieldMask, 0x20u);

    // The change filters of stages test the render target among their own bits.
    EXPECT_NE(0x3FE80u & Stage::RenderTargetFieldMask, 0u);
    // 0x3FE80 is bit 7 plus bits 9 to 17, the fields RenderCallbackStage and SimpleStage add.
    // 0xFC0080 is bit 7 plus bits 18 to 23, which begin at SimpleStage::NextFieldId. Both masks
    // are written as plain numbers, so they hold only while renderTarget keeps id 7.
    EXPECT_NE(0xFC0080u & Stage::RenderTargetFieldMask, 0u);
}

TEST(StageFieldIds, TypesAndPointerTypes)
{
    auto* factory = FieldContainerFactory::the();
    // Has to be an ASSERT, since the next line dereferences the result.
    ASSERT_NE(factory->findType("Stage"), nullptr);
    EXPECT_TRUE(factory->findType("Stage")->isAbstract());
    EXPECT_TRUE(factory->findType("TraversalData")->isAbstract());
    EXPECT_FALSE(factory->findType("StageData")->isAbstract());
    EXPECT_TRUE(Stage::getClassType().isDerivedFrom(Group::getClassType()));
    EXPECT_TRUE(SimpleStage::getClassType().isDerivedFrom(RenderCallbackStage::getClassType()));
    EXPECT_TRUE(ShadowStage::getClassType().isDerivedFrom(Stage::getClassType()));
    EXPECT_TRUE(Stage::getClassType().isNodeCore());

    // The field type of a container pointer is named after the class with "Ptr" appended. These
    // are names looked up as text, so a renamed type would compile and still break whoever asks
    // for it by name.
    EXPECT_EQ(FieldTraits<Stage*>::getType().getName(), "StagePtr");
    EXPECT_EQ(FieldTraits<SimpleStage*>::getType().getName(), "SimpleStagePtr");
    EXPECT_EQ(FieldTraits<StageData*>::getType().getName(), "StageDataPtr");
    EXPECT_EQ(FieldTraits<LightChunk*>::getType().getName(), "LightChunkPtr");
    EXPECT_EQ(FieldTraits<BlendChunk*>::getType().getName(), "BlendChunkPtr");
    EXPECT_EQ(FieldTraits<StateChunk*>::getType().getName(), "StateChunkPtr");
    EXPECT_EQ(SFUnrecStagePtr::getClassType().getName(), "SFUnrecStagePtr");
    EXPECT_EQ(MFWeakStageDataPtr::getClassType().getName(), "MFWeakStageDataPtr");
}

// Stage data is filed under the slot id, so two stages with one id would overwrite each other's
// data. That is why a shallow copy must get a new slot instead of taking over the original's along
// with its field values.
TEST(Stages, EveryStageHasADataSlotOfItsOwn)
{
    SimpleStageRecPtr a = SimpleStage::create(), b = SimpleStage::create();
    EXPECT_GE(a->getDataSlotId(), 0);
    EXPECT_NE(a->getDataSlotId(), b->getDataSlotId());
    FieldContainerRecPtr copy = a->shallowCopy();
    EXPECT_NE(dynamic_cast<SimpleStage*>(copy.get())->getDataSlotId(), a->getDataSlotId());
    EXPECT_EQ(a->getUpdateMode(), UInt32(Stage::PerTraversal));
    EXPECT_FALSE(a->getInheritedTarget());
    EXPECT_EQ(a->getRenderTarget(), nullptr);
}

TEST(Stages, DestroyedFunctorsAreCalledWithTheSlot)
{
    // Declared outside the inner block because the callback writes to it while the stage is being
    // destroyed. The slot and the address are noted beforehand for the same reason; the address is
    // only compared afterwards, not dereferenced.
    std::vector<std::pair<FieldContainer*, UInt32>> calls;
    Int32                                           slot = -1;
    FieldContainer*                                 self = nullptr;
    {
        SimpleStageRecPtr stage = SimpleStage::create();
        slot                    = stage->getDataSlotId();
        self                    = stage.get();
        DestroyedFunctorCallback callback;
        callback._func = [&calls](FieldContainer* fc, UInt32 s) { calls.emplace_back(fc, s); };
        stage->editMFDestroyedFunctors()->push_back(callback);
    }
    // Leaving the block drops the only pointer to the stage, which destroys it. Exactly one call
    // is expected, carrying the container and the slot it held.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, self);
    EXPECT_EQ(calls[0].second, UInt32(slot));
}

TEST(Stages, RenderFunctorsAndSimpleStageRegion)
{
    SimpleStageRecPtr stage = SimpleStage::create();
    int               ran   = 0;
    // The two functors add different amounts, so the sum tells which of them ran: 1 from the first
    // and 10 from the second give 11, while a functor run twice or left out gives another number.
    // They ignore their DrawEnv, which is why they can be called with null below.
    stage->addPreRenderFunctor([&ran](DrawEnv*) { ++ran; }, "pre");
    stage->addPostRenderFunctor([&ran](DrawEnv*) { ran += 10; });
    ASSERT_EQ(stage->getMFPreRenderCallbacks()->size(), 1u);
    (*stage->getMFPreRenderCallbacks())[0]._func(nullptr);
    (*stage->getMFPostRenderCallbacks())[0]._func(nullptr);
    EXPECT_EQ(ran, 11);
    stage->clearPreRenderFunctors();
    stage->clearPostRenderFunctors();
    EXPECT_TRUE(stage->getMFPreRenderCallbacks()->empty());
    // Functors have no stored form.
    EXPECT_EQ(stage->getBinSize(RenderCallbackStage::PreRenderCallbacksFieldMask), 0u);

    // The default region runs from 0 to 1, the whole width as a fraction.
    EXPECT_EQ(stage->getLeft(), 0.f);
    EXPECT_EQ(stage->getRight(), 1.f);
    stage->setSize(0.f, 0.f, 0.5f, 1.f);
    EXPECT_EQ(stage->getRight(), 0.5f);
    // The order is left, bottom, right, top. Four different values are used so that a swapped pair
    // would be noticed: the second argument must come back as the bottom, 20, and the fourth as
    // the top, 220.
    stage->setSize(10.f, 20.f, 110.f, 220.f); // pixels
    EXPECT_EQ(stage->getLeft(), 10.f);
    EXPECT_EQ(stage->getBottom(), 20.f);
    EXPECT_EQ(stage->getTop(), 220.f);

    PerspectiveCameraRecPtr camera     = PerspectiveCamera::create();
    SolidBackgroundRecPtr   background = SolidBackground::create();
    stage->setCamera(camera);
    stage->setBackground(background);
    EXPECT_EQ(stage->getCamera(), camera.get());
    EXPECT_EQ(stage->getBackground(), background.get());
    EXPECT_EQ(stage->getMFForegrounds()->size(), 0u);
}

TEST(Stages, StageDataAndShadowSettings)
{
    StageDataRecPtr data = StageData::create();
    // A range of -1 to -1 is what fresh data holds before anyone sets partitions; 0 would be hard
    // to tell from a real first index.
    EXPECT_EQ(data->getPartitionRangeBegin(), -1);
    EXPECT_EQ(data->getPartitionRangeEnd(), -1);
    EXPECT_EQ(data->getGroupMode(), 0);

    ShadowStageRecPtr shadow = ShadowStage::create();
    shadow->setMapSize(2048);
    shadow->setShadowMode(7);
    shadow->setShadowSmoothness(0.5f);
    shadow->setCombineBlend(false);
    shadow->setGlobalShadowIntensity(0.8f);
    shadow->setShadowOn(true);
    shadow->setAutoSearchForLights(false);
    shadow->setMapAutoUpdate(true);
    EXPECT_EQ(shadow->getShadowMode(), 7u);
    NodeRecPtr light = Node::create();
    shadow->pushToLightNodes(light);
    // The same node is pushed again on purpose: the list keeps duplicates, so the size is 2 and
    // not 1.
    shadow->pushToLightNodes(light);
    EXPECT_EQ(shadow->getMFLightNodes()->size(), 2u);
    shadow->clearLightNodes();
    EXPECT_EQ(shadow->getMFLightNodes()->size(), 0u);
    // Only the local pointer is left. Clearing must give back whatever references the two entries
    // took, or the node would outlive the stage's use of it.
    EXPECT_EQ(light->getRefCount(), 1);
}

} // namespace

// A stage that goes away takes its data out of every render action: the targets and programs
// of stages of earlier scenes are not kept by a viewer's action.
TEST(StageData, AStageThatGoesAwayLeavesEveryRenderAction)
{
    RenderActionRefPtr first = RenderAction::create(), second = RenderAction::create();
    SimpleStageRecPtr  stage = SimpleStage::create();
    StageDataRecPtr    data  = StageData::create();
    first->setData(data, stage->getDataSlotId());
    second->setData(data, stage->getDataSlotId());
    // Copied now, because the stage can no longer be asked for its slot once it is gone.
    const Int32 slot = stage->getDataSlotId();
    EXPECT_EQ(first->getData<StageData*>(slot), data);
    // Counted while both actions hold the data, so the final check of held - 2 means one reference
    // released by each action. The local pointer keeps the data itself alive, which makes the
    // count readable at the end.
    const Int32 held = data->getRefCount();

    // Drops the only pointer to the stage. Neither action is told anything by the test; the
    // stage's destruction alone has to empty the slot in both.
    stage = nullptr;
    EXPECT_EQ(first->getData<StageData*>(slot), nullptr);
    EXPECT_EQ(second->getData<StageData*>(slot), nullptr);
    EXPECT_EQ(data->getRefCount(), held - 2);
}
