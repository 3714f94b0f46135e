/*
 * Runs the plug-in factory against real test libraries copied or linked into a plug-in folder, and
 * judges it by the names of the instances it holds and by the captured log. Each test goes through
 * start(), which builds a kernel on the folder and has it create the factory; a "pio.cfg" is
 * written before that call. The cases cover creation order, the hint file with its malformed
 * lines, default instances, ownership on destruction and interface lookup across libraries.
 */
#include "HostileFiles.h"
#include "ITestProbe.h"
#include "LogCapture.h"
#include "PluginFolder.h"
#include "PluginInstanceInfo.h"
#include "PluginRegistration.h"
#include "RegularFile.h"
#include "TestKernel.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Keeps the factory's creation order, so comparing the result with a list checks the order as well
// as the set of instances.
std::vector<std::string> instanceNames(const PluginFactory& factory)
{
    std::vector<std::string> names;
    for (IPlugin* plugin : factory.getInstances())
        names.push_back(plugin->getInstanceInfo()->getName());
    return names;
}

using Names = std::vector<std::string>;

class Factory : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order: the kernel goes first, while the log capture and the
    // folder its libraries came from still exist.
    PluginFolder folder{"TestPluginAlpha", "TestPluginBeta"};
    VyrTest::LogCapture log;
    std::unique_ptr<TestKernel> kernel;

    PluginFactory& start()
    {
        // The new kernel is built before the assignment destroys the old one; a test that starts
        // repeatedly resets the pointer first if the two must not overlap.
        kernel = std::make_unique<TestKernel>(folder.str());
        return kernel->createFactory();
    }
    void writePio(const std::string& content) { folder.write("pio.cfg", content); }
};

TEST_F(Factory, CreatesByHintThenRegistryOrder)
{
    // The log shows a hint as its distance from the band's limit. BASE ends at 100, as an override
    // of 1 is logged as "BASE -99" further down, so "BASE -95" stands for a hint of 5.
    // AlphaFailing is attempted, but its factory fails and it leaves no entry in the list;
    // AlphaManual is not auto-created and is only logged as skipped.
    PluginFactory& factory = start();
    factory.createOneInstanceOfAll();
    EXPECT_EQ(instanceNames(factory),
              (Names{"Beta_Default", "AlphaEarly_Default", "AlphaProbe_Default", "AlphaEqual_Default"}));
    EXPECT_TRUE(log.contains("[] Instantiate Beta (BASE -95)\n\n"));
    EXPECT_TRUE(log.contains("Instantiate AlphaEarly (SCENE -1)"));
    EXPECT_TRUE(log.contains("Instantiate AlphaProbe (SCENE +0)"));
    EXPECT_TRUE(log.contains("Instantiate AlphaFailing (UI -80000)"));
    EXPECT_TRUE(log.contains("Failed initializing plugin AlphaFailing\n"));
    EXPECT_TRUE(log.contains("Skip autocreation of AlphaManual, uuid: " + testUuidText(0xa4)));
}

// A named pipe would block the start for good: the file is reported and the hints stand.
TEST_F(Factory, AnInstantiationFileThatIsNoRegularFileOrTooLargeIsReportedAndIgnored)
{
    for (const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases()) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.str() + "/pio.cfg";
        // Each round reuses the same path, so what the previous case left there has to go first.
        std::filesystem::remove(path);
        // One byte above the limit is the smallest size that must be refused as too large.
        ASSERT_TRUE(VyrTest::makeHostileFile(path, c.kind, Util::RegularFile::MaxSettingsBytes + 1));
        log.clear();
        PluginFactory& factory = start();
        factory.createOneInstanceOfAll();
        EXPECT_EQ(instanceNames(factory),
                  (Names{"Beta_Default", "AlphaEarly_Default", "AlphaProbe_Default", "AlphaEqual_Default"}));
        const std::string line = log.find("PIO: '" + path + "'");
        EXPECT_NE(line.find("WARN"), std::string::npos) << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
        // Ends this round's kernel before the next one replaces the file and starts another.
        kernel.reset();
    }
}

TEST_F(Factory, InstantiationFileOverridesHints)
{
    // Both 0 and a negative hint disable a class. Erasing character 23 removes the last hyphen of
    // the id, which leaves 35 characters that still parse, whereas dropping the first digit gives
    // the same length but a broken id.
    writePio("# comment line\n"
             "\n"
             + testUuidText(0xa1) + " 0\n" +              // disabled
             testUuidText(0xa2) + "\t-5 extra words\n" +  // disabled
             testUuidText(0xa3).erase(23, 1) + " 50\n" +  // short form: before Beta
             testUuidText(0xa3) + " 7\n" +                // later line for the same class: ignored
             testUuidText(0xa4) + " 1\n" +                // not auto-created: no effect
             "  " + testUuidText(0xb1) + " 1\n" +         // leading blanks are fine
             testUuidText(0xb1).substr(1) + " 1\n" +      // 35 characters but broken: parse error
             testUuidText(0xb1) + "0 1\n" +               // 37 characters: ignored silently
             "5e570000-0000-4000-8000-0000000000zz 1\n" + // not hexadecimal
             testUuidText(0xa5) + " many\n" +             // no number
             testUuidText(0xa5) + "\n" +                  // no hint
             testUuidText(0xa5) + " 2147483647\n" +       // cannot be set
             testUuidText(0xa5) + " 99999999999\n");      // out of range
    PluginFactory& factory = start();
    factory.createOneInstanceOfAll();

    // Beta now has hint 1 and AlphaEqual 50, logged as 1 - 100 = -99 and 50 - 100 = -50.
    // AlphaProbe and AlphaEarly are disabled, and AlphaFailing again yields no instance.
    EXPECT_EQ(instanceNames(factory), (Names{"Beta_Default", "AlphaEqual_Default"}));
    EXPECT_TRUE(log.contains("Skip instantiation of AlphaProbe (DISABLED)"));
    EXPECT_TRUE(log.contains("Skip instantiation of AlphaEarly (DISABLED)"));
    EXPECT_TRUE(log.contains("Instantiate AlphaEqual (BASE -50)"));
    EXPECT_TRUE(log.contains("Instantiate Beta (BASE -99)"));
    EXPECT_TRUE(log.contains("PIO: " + testUuidText(0xa2) + " set instantiation hint -5\n"));
    // The two failures are the id without its first digit and the one ending in "zz"; the
    // 37-character id is not counted because it is dropped without a message.
    EXPECT_EQ(log.count("PIO: failed parsing uuid "), 2u);
    // One message for each of the four rejected hints: a word, nothing at all, 2147483647 and a
    // number too large for an int.
    EXPECT_EQ(log.count("PIO: cannot parse instantiation hint for " + testUuidText(0xa5) + "\n"), 4u);
    EXPECT_EQ(log.count("set instantiation hint 7"), 1u); // logged, but the first line won
}

TEST_F(Factory, OverlongLineIsCutReadAndEndsTheFile)
{
    // The id and its hint stand at the front of a line of more than 1100 characters, so they are
    // still read. The line after it is not, which is why AlphaEarly keeps its own hint instead of
    // being disabled.
    writePio(testUuidText(0xa1) + " 0 " + std::string(1100, 'x') + "\n" + testUuidText(0xa2) + " 0\n");
    PluginFactory& factory = start();
    factory.createOneInstanceOfAll();
    EXPECT_TRUE(log.contains("Skip instantiation of AlphaProbe (DISABLED)"));
    EXPECT_TRUE(log.contains("Instantiate AlphaEarly (SCENE -1)"));
}

TEST_F(Factory, SecondCreateAllWarnsAndCreatesAgain)
{
    PluginFactory& factory = start();
    factory.createOneInstanceOfAll();
    factory.createOneInstanceOfAll();
    EXPECT_TRUE(log.contains("WARN"));
    EXPECT_TRUE(log.contains("PluginFactory::createOneInstanceOfAll() invoked multiple times, intended?\n"));
    // Two rounds of four instances: the second call warns but does not hold back, and neither
    // round gains one from AlphaFailing or AlphaManual.
    EXPECT_EQ(factory.getInstances().size(), 8u);
}

TEST_F(Factory, DefaultInstances)
{
    PluginFactory& factory = start();
    // The first request creates the instance; the second request and findInstance() must return
    // that same object, so the list stays at one entry.
    IPlugin* first = factory.getDefaultInstance(VYR_TEST_UUID(0xa2));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getInstanceInfo()->getName(), "Default");
    EXPECT_EQ(factory.getDefaultInstance(VYR_TEST_UUID(0xa2)), first);
    EXPECT_EQ(factory.findInstance(VYR_TEST_UUID(0xa2)), first);
    EXPECT_EQ(factory.getInstances().size(), 1u);

    log.clear();
    // No class is registered under this id. That is an ordinary answer, not an error, so the log
    // has to stay empty.
    EXPECT_EQ(factory.getDefaultInstance(VYR_TEST_UUID(0x77)), nullptr);
    EXPECT_EQ(factory.findInstance(VYR_TEST_UUID(0x77)), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Factory, DestroysLastCreatedFirstAndRespectsOwners)
{
    PluginFactory& factory = start();
    // Three instances of one class, told apart by name: a belongs to the factory, b and c to an
    // external owner.
    PluginInstanceInfo a("a"), b("b"), c("c");
    IPlugin* owned = factory.createInstance(VYR_TEST_UUID(0xb1), &a);
    IPlugin* external = factory.createInstance(VYR_TEST_UUID(0xb1), &b, true);
    IPlugin* externalDestroyed = factory.createInstance(VYR_TEST_UUID(0xb1), &c, true);
    ASSERT_TRUE(owned && external && externalDestroyed);

    // The factory refuses to give up an instance it owns itself; a stays listed until
    // destroyAllInstances().
    EXPECT_FALSE(factory.destroyInstance(owned));
    EXPECT_TRUE(log.contains(" no external owner.\n"));
    int stranger = 0;
    // The address belongs to an int, not a plug-in, so the factory may compare it with its entries
    // but must not call through it.
    EXPECT_FALSE(factory.destroyInstance(reinterpret_cast<IPlugin*>(&stranger)));
    EXPECT_TRUE(log.contains(" not found.\n"));
    EXPECT_TRUE(factory.destroyInstance(externalDestroyed));
    EXPECT_TRUE(log.contains("Beta instance c destroyed"));

    log.clear();
    factory.destroyAllInstances();
    const std::vector<std::string> lines = log.lines();
    // c has already left the list, so two entries remain and are visited last first: b is skipped
    // with one line, then a is destroyed with two.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Skip destroy Beta, external owner.\n"), std::string::npos);
    EXPECT_NE(lines[1].find("Destroy Beta...\n"), std::string::npos);
    EXPECT_NE(lines[2].find("Beta instance a destroyed"), std::string::npos);
    // The skipped instance is dropped from the list too, although it is still alive; from here on
    // only its owner's pointer reaches it.
    EXPECT_TRUE(factory.getInstances().empty());
    external->destroy(); // its owner's duty
}

TEST_F(Factory, TypedInstancesAreFoundAcrossLibraries)
{
    PluginFactory& factory = start();
    factory.createOneInstanceOfAll();
    // The interface is implemented inside a plug-in library but cast to in the test program, so
    // this works only if both sides agree on its type information. Of the four instances, just
    // AlphaProbe implements it.
    const std::list<ITestProbe*> probes = factory.getInstances<ITestProbe>();
    ASSERT_EQ(probes.size(), 1u);
    IPlugin* plugin = dynamic_cast<IPlugin*>(probes.front());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getInstanceInfo()->getName(), "AlphaProbe_Default");
}

} // namespace
