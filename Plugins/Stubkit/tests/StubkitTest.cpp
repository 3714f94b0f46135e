/*
 * Runs the skeleton plug-in in a real kernel whose plug-in folder holds that one library. Each
 * test starts the kernel itself, so it can first put further files into the folder. The checks
 * then follow the plug-in from registration through instantiation to destruction, mostly by the
 * captured log lines.
 */
#include "IQtInteraction.h"
#include "KernelAPI.h"
#include "LogCapture.h"
#include "PluginFactory.h"
#include "PluginInstanceInfo.h"
#include "PluginRegistration.h"
#include "PluginRegistry.h"
#include "RegistrationChecks.h"
#include "TempDir.h"
#include "Uuid.h"

#include <gtest/gtest.h>

namespace {

const boost::uuids::uuid stubkitId = Util::uuidFromString("21af4033-3c42-4224-8a53-a9f5df2cee79", false);

// A plug-in folder holding the skeleton only.
class StubkitHost : public ::testing::Test
{
protected:
    // Links the built library instead of copying it; the folder member already exists when this
    // body runs.
    StubkitHost() { std::filesystem::create_symlink(STUBKIT_LIBRARY, folder.path() / "Stubkit.so"); }
    // Returns a new kernel owned by the test, which can therefore decide when it is destroyed.
    std::unique_ptr<KernelAPI> start()
    {
        return std::make_unique<KernelAPI>("/app", "/data", folder.str(), false, std::vector<std::string>{},
                                           std::vector<std::string>{});
    }

    VyrTest::TempDir folder;
    VyrTest::LogCapture log;
};

TEST_F(StubkitHost, RegistersAsTheSkeleton)
{
    auto kernel = start();
    const PluginRegistration* r =
        expectOnlyRegistration(*kernel->getPluginRegistry(), "Stubkit", stubkitId, "TemplateDescription", 2147483647);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->author, "TemplateAuthor");
    EXPECT_TRUE(log.contains("Loaded "));
}

TEST_F(StubkitHost, InstantiatedAsDefaultAndContributesNothing)
{
    auto kernel = start();
    kernel->getPluginFactory()->createOneInstanceOfAll();
    EXPECT_TRUE(log.contains("Instantiate Stubkit (UNDEF +0)"));
    const std::list<IQtInteraction*> contributions = kernel->getPluginFactory()->getInstances<IQtInteraction>();
    // The size check comes first because front() on an empty list is undefined.
    ASSERT_EQ(contributions.size(), 1u);
    IQtInteraction* stubkit = contributions.front();
    EXPECT_TRUE(stubkit->getWidgets().empty());
    EXPECT_TRUE(stubkit->getWidgetPlacements().empty());
    EXPECT_TRUE(stubkit->getToolBars().empty());
    EXPECT_TRUE(stubkit->getMenus().empty());
    EXPECT_EQ(stubkit->getStatusBar(), nullptr);

    IPlugin* plugin = kernel->getPluginFactory()->findInstance(stubkitId);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getInstanceInfo()->getName(), "Stubkit_Default");
    // Both lookups must lead to the same object: the instance found by class id is the one listed
    // as a contribution.
    EXPECT_EQ(dynamic_cast<IQtInteraction*>(plugin), stubkit);
    EXPECT_EQ(plugin->queryInterface(stubkitId), nullptr);

    // Destroying the kernel here, not at the end of the test, lets the log be checked for the
    // destruction line.
    kernel.reset();
    EXPECT_TRUE(log.contains("Destroy Stubkit...\n"));
}

TEST_F(StubkitHost, InstantiationFileCanDisableIt)
{
    // The line pairs the class id with -1, which disables the class; it is written before the
    // kernel starts.
    folder.write("pio.cfg", "21af4033-3c42-4224-8a53-a9f5df2cee79 -1\n");
    auto kernel = start();
    kernel->getPluginFactory()->createOneInstanceOfAll();
    EXPECT_TRUE(log.contains("Skip instantiation of Stubkit (DISABLED)"));
    EXPECT_TRUE(kernel->getPluginFactory()->getInstances().empty());
}

} // namespace
