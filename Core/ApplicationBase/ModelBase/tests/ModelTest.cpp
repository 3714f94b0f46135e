/*
 * Tests the model base classes together: identifiers, the event record and the registry. The
 * registry cases build on each other's rules: one live model per identifier, listeners called once
 * per successful add, and weak storage that frees an identifier when its model is destroyed. Each
 * test makes its own registry, so no state passes between them.
 */
#include "ModelEvent.h"
#include "ModelRegistry.h"
#include "Uuid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(VyrModel, NilIdentifierBecomesRandomVersion4)
{
    VyrModel a{boost::uuids::uuid{}};
    VyrModel b{boost::uuids::uuid{}};
    EXPECT_FALSE(a.getId().is_nil());
    // The version is the high half of byte 6: a byte of 0x4A shifted right by 4 gives 4.
    EXPECT_EQ(a.getId().data[6] >> 4, 4);
    // The variant is the top two bits of byte 8, binary 10: bytes 0x80 to 0xBF shifted right by 6
    // give 2.
    EXPECT_EQ(a.getId().data[8] >> 6, 2);
    EXPECT_NE(a.getId(), b.getId());

    // One set bit is enough to make an identifier non-nil, so this one must be kept unchanged.
    boost::uuids::uuid single{};
    single.data[15] = 1;
    EXPECT_EQ(VyrModel(single).getId(), single);
}

TEST(ModelEvent, KindsAndLayout)
{
    ModelEvent event = ModelEvent::initKind0(0);
    EXPECT_EQ(event.type, 16u);
    EXPECT_EQ(event.kind, 0u);
    EXPECT_EQ(*event.getValue(), 0u);
    EXPECT_EQ(ModelEvent::initKind2().kind, 2u);
    EXPECT_EQ(ModelEvent::initKind5().kind, 5u);
    EXPECT_EQ(ModelEvent::initKind6().kind, 6u);

    const boost::uuids::uuid id = Util::nameUuid("x");
    event.setModelId(id);
    EXPECT_EQ(std::memcmp(event.getModelId(), id.data, 16), 0);
    EXPECT_TRUE(event.concerns(id));
    EXPECT_FALSE(event.concerns(Util::nameUuid("y")));

    // Receivers in other libraries read the record by layout.
    const char* base = reinterpret_cast<const char*>(&event);
    // The offsets add up without padding: 4 bytes of type, then 16 of identifier up to 20, then 4
    // of kind up to 24.
    EXPECT_EQ(reinterpret_cast<const char*>(&event.type) - base, 0);
    EXPECT_EQ(reinterpret_cast<const char*>(event.getModelId()) - base, 4);
    EXPECT_EQ(reinterpret_cast<const char*>(&event.kind) - base, 20);
    EXPECT_EQ(reinterpret_cast<const char*>(event.getValue()) - base, 24);
}

TEST(ModelRegistry, DefaultModelIdentifier)
{
    EXPECT_EQ(Util::uuidToString(ModelRegistry::defaultModelId()), "c383e082-c957-5d44-8307-64f667cb0347");
}

TEST(ModelRegistry, AddFindAndListeners)
{
    ModelRegistry registry;
    std::vector<std::shared_ptr<VyrModel>> heard;
    registry.addListener([&](std::shared_ptr<VyrModel> m) { heard.push_back(m); });

    auto model = std::make_shared<VyrModel>(ModelRegistry::defaultModelId());
    EXPECT_TRUE(registry.addModel(model));
    EXPECT_FALSE(registry.addModel(model));
    // A different object under the same identifier is refused as well: the identifier counts, not
    // the pointer.
    EXPECT_FALSE(registry.addModel(std::make_shared<VyrModel>(ModelRegistry::defaultModelId())));
    EXPECT_FALSE(registry.addModel(nullptr));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(registry.findModel(ModelRegistry::defaultModelId()), model);
    EXPECT_EQ(registry.findModel(Util::nameUuid("other")), nullptr);

    // A listener added later does not hear of earlier models.
    int late = 0;
    const ModelRegistry::ListenerHandle handle = registry.addListener([&](std::shared_ptr<VyrModel>) { ++late; });
    EXPECT_EQ(late, 0);
    registry.addModel(std::make_shared<VyrModel>(Util::nameUuid("second")));
    EXPECT_EQ(late, 1);
    registry.removeListener(handle);
    registry.addModel(std::make_shared<VyrModel>(Util::nameUuid("third")));
    EXPECT_EQ(late, 1);
    // Heard are the default, second and third models; the refused adds never reached the listener.
    EXPECT_EQ(heard.size(), 3u);
}

TEST(ModelRegistry, DestroyedModelIsForgotten)
{
    ModelRegistry registry;
    auto model = std::make_shared<VyrModel>(ModelRegistry::defaultModelId());
    ASSERT_TRUE(registry.addModel(model));
    std::weak_ptr<VyrModel> watch = model;
    model.reset();
    EXPECT_TRUE(watch.expired()); // the registry kept nothing alive
    EXPECT_EQ(registry.findModel(ModelRegistry::defaultModelId()), nullptr);
    auto replacement = std::make_shared<VyrModel>(ModelRegistry::defaultModelId());
    // The expired entry no longer blocks the identifier, so the replacement is accepted.
    EXPECT_TRUE(registry.addModel(replacement));
}

TEST(ModelRegistry, ListenerAddingListenersIsSafe)
{
    ModelRegistry registry;
    int calls = 0;
    registry.addListener([&](std::shared_ptr<VyrModel>) {
        ++calls;
        for (int i = 0; i < 8; ++i)
            registry.addListener([](std::shared_ptr<VyrModel>) {});
    });
    EXPECT_TRUE(registry.addModel(std::make_shared<VyrModel>(Util::nameUuid("m"))));
    // The count was 1 when the round began, so the eight listeners added during it are not called.
    EXPECT_EQ(calls, 1);
}

} // namespace
