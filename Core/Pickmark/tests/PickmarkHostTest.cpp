// The selection plug-in as the host loads it from its library: the registration, the instance with
// its tool bar, the interface query by class identifier, and the host's missing services.

#include "HIManager.h"
#include "IPickmark.h"
#include "IPlugin.h"
#include "IQtInteraction.h"
#include "KernelAPI.h"
#include "LogCapture.h"
#include "Pickmark.h"
#include "PluginFactory.h"
#include "PluginInstanceInfo.h"
#include "PluginRegistry.h"
#include "RegistrationChecks.h"
#include "TempDir.h"
#include "Uuid.h"

#include <QAction>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

const boost::uuids::uuid pickmarkId = Util::uuidFromString("915dbdfb-f01a-48a8-9ccb-d34db2557e39", false);

class PickmarkHost : public ::testing::Test
{
protected:
    // The members below are built before this body runs, so the temporary folder exists by now.
    // Linking the one library into it gives the kernel a plug-in folder with nothing else to
    // register.
    PickmarkHost() { std::filesystem::create_symlink(PICKMARK_LIBRARY, folder.path() / "Pickmark.so"); }
    std::unique_ptr<KernelAPI> start()
    {
        // The tests hold the kernel in a local, so it goes at the end of the test body, while the
        // fixture's folder and log still stand.
        return std::make_unique<KernelAPI>("/app", (folder.path() / "data").string(), folder.str(), false,
                                           std::vector<std::string>{}, std::vector<std::string>{});
    }

    VyrTest::TempDir folder;
    VyrTest::LogCapture log;
};

TEST_F(PickmarkHost, RegistersTheSelectionPlugin)
{
    auto kernel = start();
    EXPECT_EQ(Pickmark::classId(), pickmarkId);
    expectOnlyRegistration(*kernel->getPluginRegistry(), "Pickmark", pickmarkId,
                           "Provides selection by mouse picking in RenderViews.", 1000000);
}

TEST_F(PickmarkHost, AnswersTheQueryForItsOwnIdentifierOnly)
{
    auto kernel = start();
    // Creation names the instance after its registration with "_Default" appended, which gives the
    // name checked below, and leaves the factory as owner, so the test does not delete the
    // plug-in.
    kernel->getPluginFactory()->createOneInstanceOfAll();
    IPlugin* plugin = kernel->getPluginFactory()->findInstance(pickmarkId);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getInstanceInfo()->getName(), "Pickmark_Default");
    auto* pickmark = dynamic_cast<IPickmark*>(plugin);
    ASSERT_NE(pickmark, nullptr);
    // The query returns an untyped pointer, so it must be the address of the IPickmark part; the
    // address of the IPlugin part may differ in an object with several bases.
    EXPECT_EQ(plugin->queryInterface(pickmarkId), static_cast<void*>(pickmark));
    for (std::size_t byte = 0; byte < pickmarkId.size(); ++byte) {
        boost::uuids::uuid other = pickmarkId;
        // Flips the lowest bit of one byte, in the last one 0x39 to 0x38, so a comparison that
        // skipped even one of the 16 bytes would show up here.
        other.data[byte] ^= 0x01;
        EXPECT_EQ(plugin->queryInterface(other), nullptr) << byte;
    }

    auto* contributions = dynamic_cast<IQtInteraction*>(plugin);
    ASSERT_NE(contributions, nullptr);
    EXPECT_TRUE(contributions->getWidgets().empty());
    EXPECT_TRUE(contributions->getMenus().empty());
    EXPECT_EQ(contributions->getStatusBar(), nullptr);
    ASSERT_EQ(contributions->getToolBars().size(), 1u);
    const QList<QAction*> actions = contributions->getToolBars().front()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), "Toggle Selection Mode On/Off");
    EXPECT_EQ(actions[0]->statusTip(), "Toggle Selection Mode");
    EXPECT_TRUE(actions[0]->isCheckable());
    EXPECT_FALSE(actions[0]->icon().isNull()); // compiled into the library
    actions[0]->trigger();                     // has no effect
    EXPECT_TRUE(actions[0]->isChecked());
}

TEST_F(PickmarkHost, FailsWithoutAnInputMapperRegistry)
{
    class NoRegistry : public KernelAPI
    {
    public:
        using KernelAPI::KernelAPI;
        HIManager* getInputMapperRegistry() override { return nullptr; }
    };
    NoRegistry kernel("/app", (folder.path() / "data").string(), (folder.path() / "none").string(), false, {}, {});
    PluginInstanceInfo info("Pickmark_Test");
    {
        Pickmark pickmark(nullptr, &kernel, &info);
        EXPECT_EQ(pickmark.createInputMapper(nullptr, nullptr, nullptr, ConfigFileLocation()), nullptr);
        EXPECT_TRUE(log.contains("Pickmark::createInputMapper: Invalid HIManager."));
        // The handler is kept and deleted with the plug-in.
        EXPECT_EQ(pickmark.getActionHandlers().size(), 1u);
    }
    // The qualified call passes by the override and reaches the base's own registry, which must
    // hold no mapper. The plug-in has ended with the inner scope by now, while the kernel it was
    // given still lives.
    EXPECT_TRUE(kernel.KernelAPI::getInputMapperRegistry()->getInputMappers().empty());
}

} // namespace
