/*
 * Tests what a plug-in library gets from the shared base code: self-registering records, instance
 * naming, interface queries and logging. The test program plays the part of a library by defining
 * two static records of its own, which join its registry before main() runs. The logging test uses
 * a real library instead, because it has to show the switch from the library's own logger to the
 * host's.
 */
#include "ITestProbe.h"
#include "LogCapture.h"
#include "Plugin.h"
#include "PluginEntryPoints.h"
#include "PluginFolder.h"
#include "PluginInstanceInfo.h"
#include "PluginRegistration.h"
#include "TestKernel.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <regex>

namespace {

// A plug-in class of the test program itself.
IPlugin* createLocal(IKernel*, PluginInstanceInfo*)
{
    // Only gives the records a factory to point to; the tests construct their Plugin objects
    // directly and do not call it.
    return nullptr;
}
// Statics of one source file are initialised from top to bottom, which fixes the order of the two
// records in the registry. They share this id on purpose or not, both are listed, as duplicates
// are judged by record and not by class.
const boost::uuids::uuid localId = VYR_TEST_UUID(0xe1);
PluginRegistration localRecord("Local", &localId, &createLocal, "local", "tests", 1, true, 1, nullptr);
PluginRegistration secondRecord("Second", &localId, &createLocal, "second", "tests", 1, true, 1, nullptr);

TEST(PluginBase, RecordsJoinTheLibraryRegistryInConstructionOrder)
{
    const PluginRegistry& registry = *getRegistry_3436544362436345();
    ASSERT_EQ(registry.size(), 2u);
    EXPECT_EQ(registry.getRegistrations()[0], &localRecord);
    EXPECT_EQ(registry.getRegistrations()[1], &secondRecord);
    // The loader accepts a library only if this value is 1.
    EXPECT_EQ(getRuntimeInfo_3436544362436345(), 1);
    // The origin fields are filled in when a host merges the library, which does not happen to the
    // test program's own records.
    EXPECT_EQ(localRecord.moduleHandle, nullptr);
    EXPECT_TRUE(localRecord.filePath.empty());
}

TEST(PluginBase, InstanceNames)
{
    TestKernel kernel("");
    PluginInstanceInfo named("given");
    Plugin withName(&localRecord, &kernel, &named);
    EXPECT_EQ(withName.getInstanceInfo()->getName(), "given");

    // With an empty name the plug-in makes up its own from the registration name, an underscore
    // and the object's address, such as "Local_0x" followed by hexadecimal digits. This tells
    // unnamed instances of one class apart.
    PluginInstanceInfo unnamed;
    Plugin withoutName(&localRecord, &kernel, &unnamed);
    const std::string name = withoutName.getInstanceInfo()->getName();
    EXPECT_TRUE(std::regex_match(name, std::regex("Local_0x[0-9a-f]+"))) << name;
    std::ostringstream address;
    address << static_cast<const void*>(static_cast<Plugin*>(&withoutName));
    EXPECT_EQ(name, "Local_" + address.str());
    EXPECT_EQ(withoutName.getModuleTag(), "[Local]");
    EXPECT_EQ(withoutName.getRegistration(), &localRecord);
    EXPECT_EQ(withoutName.getKernel(), &kernel);
}

TEST(PluginBase, QueryInterfaceOfTheBaseIsNull)
{
    TestKernel kernel("");
    PluginInstanceInfo info("x");
    Plugin plugin(&localRecord, &kernel, &info);
    // The base class offers no interface, not even for the id of its own registration.
    EXPECT_EQ(plugin.queryInterface(localId), nullptr);
    EXPECT_EQ(plugin.queryInterface(boost::uuids::uuid{}), nullptr);
    // Destroying null must simply return.
    destroyPlugin(nullptr);
}

TEST(PluginBase, PluginLibraryLogsIntoTheHostOnceItHasAnInstance)
{
    PluginFolder folder{"TestPluginAlpha"};
    TestKernel kernel(folder.str());
    PluginFactory& factory = kernel.createFactory();
    // Installed in the host's logger only; a message that the library sends to its own logger does
    // not show up here.
    VyrTest::LogCapture hostLog;

    // Before any plug-in object: the library's own logger, tag "[]", not the host's sinks.
    auto logWithoutInstance = reinterpret_cast<Logger::Kit::MultiplexLogger* (*)(const char*)>(
        dlsym(kernel.getPluginRegistry()->getRegistrations().front()->moduleHandle, "alphaLogWithoutInstance"));
    ASSERT_NE(logWithoutInstance, nullptr);
    Logger::Kit::MultiplexLogger* libraryOwn = logWithoutInstance("before instance");
    EXPECT_NE(libraryOwn, kernel.getLogger());
    EXPECT_FALSE(hostLog.contains("before instance"));

    // Creating the first plug-in object is what connects the library's logging to the host's
    // logger.
    PluginInstanceInfo info("probe");
    ITestProbe* probe = dynamic_cast<ITestProbe*>(factory.createInstance(VYR_TEST_UUID(0xa1), &info));
    ASSERT_NE(probe, nullptr);
    PluginInstanceInfo second("second");
    // A second class from the same library: the module tag checked below must stay that of the
    // first instance, "[AlphaProbe]".
    factory.createInstance(VYR_TEST_UUID(0xa2), &second);

    EXPECT_EQ(probe->libraryLogger(), kernel.getLogger());
    EXPECT_EQ(probe->libraryModuleTag(), "[AlphaProbe]");
    probe->logFromPlugin("from the plug-in");
    // The line carries the plug-in's source file and tag, although it comes out through the host's
    // logger.
    EXPECT_TRUE(hostLog.contains("TestPluginAlpha.cpp("));
    EXPECT_TRUE(hostLog.contains(") [AlphaProbe] from the plug-in\n"));
    // The host keeps its own tag.
    EXPECT_EQ(Logger::PrivateUtil::getModuleName(nullptr), "[]");
}

} // namespace
