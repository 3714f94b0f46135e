/*
 * Exercises the loading of plug-in libraries from real folders into a kernel's host registry. Each
 * test prepares a folder, lets createFactory() trigger the scan and then inspects the registered
 * names, the stamps on the records and the log. Besides the normal case it covers files that are
 * no usable plug-ins, missing and alternative folders, and loading a library again.
 */
#include "ITestProbe.h"
#include "LogCapture.h"
#include "PluginFolder.h"
#include "PluginInstanceInfo.h"
#include "PluginRegistration.h"
#include "TestKernel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Lists the names in registry order, so that tests can compare the merge order directly.
std::vector<std::string> registered(const TestKernel& kernel)
{
    std::vector<std::string> names;
    for (const PluginRegistration* r : *kernel.getPluginRegistry())
        names.push_back(r->name);
    return names;
}

bool has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(Loader, MergesRecordsInLibraryOrderAndStampsThem)
{
    VyrTest::LogCapture log;
    PluginFolder folder{"TestPluginAlpha"};
    TestKernel kernel(folder.str());
    kernel.createFactory();

    // This is the order of the records in the library, not of their hints: AlphaEarly comes second
    // here although the factory creates it before AlphaProbe.
    EXPECT_EQ(registered(kernel),
              (std::vector<std::string>{"AlphaProbe", "AlphaEarly", "AlphaEqual", "AlphaManual", "AlphaFailing"}));
    const PluginRegistration* first = kernel.getPluginRegistry()->getRegistrations().front();
    EXPECT_EQ(first->filePath, folder.str() + "/TestPluginAlpha.so");
    EXPECT_EQ(first->folder, folder.str());
    EXPECT_NE(first->moduleHandle, nullptr);
    // Long paths are logged by their last 30 characters.
    const std::string path = first->filePath;
    // The shortened form checked next appears only for a path that is long enough, so the length
    // is asserted first.
    ASSERT_GT(path.size(), 37u);
    EXPECT_TRUE(log.contains("[] Loaded [...]" + path.substr(path.size() - 30) + "\n\n"));
}

TEST(Loader, BadLibrariesAreReportedAndTheScanGoesOn)
{
    VyrTest::LogCapture log;
    PluginFolder folder{"TestPluginAlpha", "TestNotAPlugin", "TestMismatchPlugin"};
    folder.write("broken.so", "this is no library");
    folder.write("ignored.txt", "x");
    folder.link("TestPluginBeta", "Capital.SO");
    // A folder with a library's extension: the scan must pass over it without trying to open it.
    std::filesystem::create_directory(folder.path() / "folder.so");

    TestKernel kernel(folder.str());
    kernel.createFactory();
    const std::vector<std::string> names = registered(kernel);
    EXPECT_TRUE(has(names, "AlphaProbe"));
    EXPECT_FALSE(has(names, "Mismatch"));
    // Beta is present only as "Capital.SO"; the extension is matched by case, so the file is never
    // tried and leaves no trace in the log.
    EXPECT_FALSE(has(names, "Beta"));

    EXPECT_EQ(log.count("TestNotAPlugin.so is not a plugin."), 1u);
    EXPECT_EQ(log.count("TestMismatchPlugin.so runtime mismatch."), 1u);
    // One error each for the library without entry points, the one with another runtime version
    // and the text file named "broken.so". The loader's own explanation is logged at info level
    // and does not count.
    EXPECT_EQ(log.count("ERROR"), 3u);
    const std::string failed = log.find("Failed loading ");
    EXPECT_NE(failed.find("broken.so"), std::string::npos);
    EXPECT_TRUE(log.contains("Loader: "));
    EXPECT_FALSE(log.contains("Capital"));
    EXPECT_FALSE(log.contains("folder.so"));
}

TEST(Loader, MissingFolderLoadsNothing)
{
    VyrTest::LogCapture log;
    // The folder check fails and the scan is left out; a missing default folder counts as having
    // no plug-ins, not as an error.
    TestKernel kernel("/nonexistent/Plugins/");
    kernel.createFactory();
    EXPECT_TRUE(kernel.getPluginRegistry()->empty());
    EXPECT_FALSE(log.contains("ERROR"));
}

TEST(Loader, AlternativePathsReplaceThePluginFolder)
{
    PluginFolder main{"TestPluginAlpha"};
    PluginFolder alternative{"TestPluginBeta"};
    VyrTest::LogCapture log;
    // Once alternatives are given, the main folder is not scanned, so none of the Alpha classes
    // appear. The second path does not exist and costs a warning only.
    TestKernel kernel(main.str(), {alternative.str(), "/nonexistent/alternative"});
    kernel.createFactory();
    EXPECT_EQ(registered(kernel), (std::vector<std::string>{"Beta"}));
    EXPECT_TRUE(log.contains("WARN"));
}

TEST(Loader, MergeAddsARecordOnceAndRestampsIt)
{
    PluginFolder folder{"TestPluginAlpha"};
    TestKernel kernel(folder.str());
    kernel.createFactory();
    const std::size_t before = kernel.getPluginRegistry()->size();
    const std::string otherPath = folder.str() + "/again.so";
    // Opening a library that is already loaded yields the same static records, and add()
    // recognises them by address, so the size stays as it was.
    ASSERT_TRUE(PluginRegistry::loadLibrary(kernel, folder.str() + "/TestPluginAlpha.so"));
    EXPECT_EQ(kernel.getPluginRegistry()->size(), before);

    PluginRegistry library;
    // A hand-made library registry that shares the host's first record: merging it must overwrite
    // the record's origin without listing it twice.
    library.add(kernel.getPluginRegistry()->getRegistrations().front());
    kernel.getPluginRegistry()->merge(library, otherPath, "/elsewhere", nullptr);
    EXPECT_EQ(kernel.getPluginRegistry()->size(), before);
    EXPECT_EQ(kernel.getPluginRegistry()->getRegistrations().front()->filePath, otherPath);
    EXPECT_EQ(kernel.getPluginRegistry()->getRegistrations().front()->folder, "/elsewhere");
}

TEST(Loader, LibraryRegistryHoldsItsRecordsInConstructionOrder)
{
    PluginFolder folder{"TestPluginAlpha"};
    TestKernel kernel(folder.str());
    PluginFactory& factory = kernel.createFactory();
    PluginInstanceInfo info("probe");
    IPlugin* plugin = factory.createInstance(VYR_TEST_UUID(0xa1), &info);
    ITestProbe* probe = dynamic_cast<ITestProbe*>(plugin);
    ASSERT_NE(probe, nullptr);
    // Asked from inside the library, its own registry shows the same order that the host received,
    // since merging copies the pointers and leaves the library's list intact.
    EXPECT_EQ(probe->libraryRegistrations(),
              (std::vector<std::string>{"AlphaProbe", "AlphaEarly", "AlphaEqual", "AlphaManual", "AlphaFailing"}));
}

} // namespace
