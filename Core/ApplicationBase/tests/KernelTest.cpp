/*
 * Builds kernels from made-up folders and checks which plug-ins they load, which services they
 * hand out and how they find plug-in and config folders. The constructor takes the application,
 * data and plug-in folders, a flag that decides whether plug-in instances are made, and lists of
 * alternative plug-in folders and config folders. Plug-ins are loaded during construction, so the
 * tests look at the result straight away. Tests of log lines keep a capture that is older than the
 * kernel.
 */
#include "EventSystem.h"
#include "HIManager.h"
#include "KernelAPI.h"
#include "LogCapture.h"
#include "ModelRegistry.h"
#include "PluginFactory.h"
#include "PluginFolder.h"
#include "PluginRegistry.h"
#include "RenderManager.h"

#include <gtest/gtest.h>

namespace {

TEST(Kernel, LoadsPluginsWhileBuiltAndHandsOutItsServices)
{
    PluginFolder folder{"TestPluginBeta"};
    // With false as the fourth argument the plug-in is registered but no instance is made; the
    // next test passes true and finds one.
    KernelAPI kernel("/app/bin", "/data", folder.str(), false, {}, {});
    EXPECT_EQ(kernel.getPluginRegistry()->size(), 1u);
    EXPECT_TRUE(kernel.getPluginFactory()->getInstances().empty());
    EXPECT_NE(kernel.getEventSystem(), nullptr);
    EXPECT_NE(kernel.getInputMapperRegistry(), nullptr);
    EXPECT_EQ(kernel.getInputMapperRegistry()->getEventSystem(), kernel.getEventSystem());
    EXPECT_NE(kernel.getModelRegistry(), nullptr);
    EXPECT_NE(kernel.getRenderManager(), nullptr);
    EXPECT_EQ(kernel.getLogger(), Logger::PrivateUtil::getLogger(nullptr));
    EXPECT_EQ(kernel.getApplicationDirectory(), "/app/bin");
    EXPECT_EQ(kernel.getApplicationDataDirectory(), "/data");
    EXPECT_TRUE(kernel.getVariablesMap().empty());
}

TEST(Kernel, InstancesGoBeforeTheEventSystem)
{
    // Lives outside the kernel's block, because the lines checked at the end are logged while the
    // kernel is destroyed.
    VyrTest::LogCapture log;
    PluginFolder folder{"TestPluginBeta"};
    {
        KernelAPI kernel("/app/bin", "/data", folder.str(), true, {}, {});
        ASSERT_EQ(kernel.getPluginFactory()->getInstances().size(), 1u);
        // The instance's handler is registered in the host's event system.
        EXPECT_NE(kernel.getEventSystem()->findHandler("BetaHandler"), nullptr);
    }
    EXPECT_GE(log.indexOf("Beta instance Beta_Default destroyed"), 0);
    EXPECT_LT(log.indexOf("Destroy Beta..."), log.indexOf("Beta instance Beta_Default destroyed"));
    // Without this complaint in the log, the event system still knew the handler when the instance
    // gave it up.
    EXPECT_FALSE(log.contains("not found and not deregistered"));
}

TEST(Kernel, PluginSubdirectory)
{
    VyrTest::LogCapture log;
    KernelAPI plain("/app", "/data", "/app/../Plugins/", false, {}, {});
    // The plug-in folder keeps its own trailing slash and gets another, which file systems treat
    // as one. The name is only put together: the folder does not exist, yet no error is logged.
    EXPECT_EQ(plain.getPluginSubdirectory("Nothing"), "/app/../Plugins//Nothing/");
    EXPECT_FALSE(log.contains("ERROR"));

    VyrTest::TempDir first, second;
    // An entry of the right name that is no folder must be passed over, so that the search goes on
    // to the second path.
    first.write("Viewer", "a file, not a folder");
    std::filesystem::create_directories(second.path() / "Viewer");
    std::filesystem::create_directories(second.path() / "Other");
    KernelAPI alternatives("/app", "/data", "", false, {first.str(), second.str()}, {});
    EXPECT_EQ(alternatives.getPluginSubdirectory("Viewer"), second.str() + "/Viewer/");
    // An empty string stands for "not found" here, together with the logged message.
    EXPECT_EQ(alternatives.getPluginSubdirectory("Missing"), "");
    EXPECT_TRUE(log.contains("Plugin subdirectory not found!"));
}

TEST(Kernel, AlternativePathsWithPluginFolderWarn)
{
    VyrTest::LogCapture log;
    VyrTest::TempDir alternative;
    KernelAPI kernel("/app", "/data", "/app/../Plugins/", false, {alternative.str()}, {});
    EXPECT_TRUE(log.contains("If you use alternative plugin paths the value of pluginDir will be ignored!"));
}

TEST(Kernel, FindConfigFile)
{
    KernelAPI plain("/app/bin", "/home/u/data", "", false, {}, {});
    // Without config folders both results are derived from the constructor's paths: the default
    // folder from the application folder, the user folder from the data folder. Neither has to
    // exist.
    const ConfigFileLocation location = plain.findConfigFile("Scenescope", "binding.xml");
    EXPECT_EQ(location.defaultFolder, "/app/bin/../config/default");
    EXPECT_EQ(location.userFolder, "/home/u/data/user");
    EXPECT_EQ(location.fileName, "binding.xml");
    EXPECT_EQ(location.pluginName, "Scenescope");
    EXPECT_EQ(location.suffix, "");

    VyrTest::TempDir empty, withPlugin;
    std::filesystem::create_directories(withPlugin.path() / "default" / "Scenescope");
    // The folders are tried for "default/Scenescope": the first does not exist, the second is
    // empty, the third has it. The plug-in's folder decides, since settings.txt itself exists
    // nowhere.
    KernelAPI configured("/app/bin", "/data", "", false, {}, {"/nonexistent", empty.str(), withPlugin.str()});
    const ConfigFileLocation found = configured.findConfigFile("Scenescope", "settings.txt");
    EXPECT_EQ(found.defaultFolder, withPlugin.str() + "/default/");
    EXPECT_EQ(found.userFolder, withPlugin.str() + "/user/");
    // The choice is made for each plug-in: no listed folder has "default/Other", so this one gets
    // the folder beside the application.
    const ConfigFileLocation fallback = configured.findConfigFile("Other", "x");
    EXPECT_EQ(fallback.defaultFolder, "/app/bin/../config/default");
}

} // namespace
