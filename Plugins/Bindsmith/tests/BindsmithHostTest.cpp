// The input-configuration plug-in as the host loads it: its registration and the one page it
// contributes, created after every other plug-in.

#include "IPlugin.h"
#include "IQtInteraction.h"
#include "KernelAPI.h"
#include "LogCapture.h"
#include "PluginFactory.h"
#include "PluginInstanceInfo.h"
#include "PluginRegistry.h"
#include "RegistrationChecks.h"
#include "TempDir.h"
#include "Uuid.h"

#include <QToolBox>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Spelled out instead of taken from Bindsmith::classId(), so a changed id makes the lookup in
// ContributesOnePage fail.
const boost::uuids::uuid bindsmithId = Util::uuidFromString("f48eee99-669b-4cb8-ba41-19176941c275", false);

class BindsmithHost : public ::testing::Test
{
protected:
    // The fresh folder holds just this link to the built library, and start() hands the folder to
    // the kernel.
    BindsmithHost() { std::filesystem::create_symlink(BINDSMITH_LIBRARY, folder.path() / "Bindsmith.so"); }
    std::unique_ptr<KernelAPI> start()
    {
        return std::make_unique<KernelAPI>("/app", (folder.path() / "data").string(), folder.str(), false,
                                           std::vector<std::string>{}, std::vector<std::string>{});
    }

    // The fixture's members outlive the kernel, which is a local of each test, so the link stays
    // in place and the log keeps capturing until the kernel is gone.
    VyrTest::TempDir folder;
    VyrTest::LogCapture log;
};

TEST_F(BindsmithHost, RegistersTheConfigurationPage)
{
    auto kernel = start();
    expectOnlyRegistration(*kernel->getPluginRegistry(), "Bindsmith", bindsmithId,
                           "A plugin to manage the UI of all registered InputMappers", 2147483647);
}

TEST_F(BindsmithHost, ContributesOnePage)
{
    auto kernel = start();
    kernel->getPluginFactory()->createOneInstanceOfAll();
    EXPECT_TRUE(log.contains("Instantiate Bindsmith (UNDEF +0)"));
    IPlugin* plugin = kernel->getPluginFactory()->findInstance(bindsmithId);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getInstanceInfo()->getName(), "Bindsmith_Default");
    // The class id does not serve as an interface id; the contributions are reached by the cast
    // below.
    EXPECT_EQ(plugin->queryInterface(bindsmithId), nullptr);
    auto* contributions = dynamic_cast<IQtInteraction*>(plugin);
    ASSERT_NE(contributions, nullptr);
    // Asserted, not just expected, because front() on an empty list would be undefined.
    ASSERT_EQ(contributions->getWidgets().size(), 1u);
    QWidget* page = contributions->getWidgets().front();
    EXPECT_EQ(contributions->getWidgetPlacements(), std::vector<std::uint8_t>{0});
    EXPECT_EQ(page->windowTitle(), "HI Configuration");
    EXPECT_TRUE(contributions->getToolBars().empty());
    EXPECT_TRUE(contributions->getMenus().empty());
    // Destroys the plug-in along with the kernel, so plugin, contributions and page dangle from
    // here on.
    kernel.reset();
    EXPECT_TRUE(log.contains("Destroy Bindsmith...\n"));
}

} // namespace
