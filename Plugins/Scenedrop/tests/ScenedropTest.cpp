// The scene-file writer plug-in as the host loads it: registration, the filter over the scene-file
// handler's writable suffixes, and writing with its log lines.

#include "LogCapture.h"
#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "OSGSceneFileHandler.h"
#include "PluginHost.h"
#include "PluginInstanceInfo.h"
#include "PluginRegistration.h"
#include "PluginRegistry.h"
#include "Uuid.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <list>

namespace {

// Loads the reader library beside the writer so that saved files can be read back. The scene under
// test is a chain of three groups: FILE_ROOT, then SCENE, then body.
class ScenedropTest : public ::testing::Test
{
protected:
    ScenedropTest()
    {
        // The member initialiser of root has already run when this body starts, so it can serve as
        // the parent here.
        OSG::NodeRecPtr scene = makeNamedGroup("SCENE", root);
        makeNamedGroup("body", scene);
    }
    // Whether the last log line says it at that level.
    bool lastLine(const std::string& level, const std::string& text) const
    {
        const std::vector<std::string> lines = log.lines();
        // Searching backwards from position 0 can match only at the start, so the first test means
        // "begins with the level". The empty check must come first, as back() on an empty vector
        // is undefined.
        return !lines.empty() && lines.back().rfind(level, 0) == 0 && lines.back().find(text) != std::string::npos;
    }

    // Declared before the host, so it is constructed first and outlives it.
    VyrTest::LogCapture log;
    PluginHost host{SCENEDROP_LIBRARY, SCENESIP_LIBRARY};
    VyrTest::TempDir files;
    OSG::NodeRecPtr root = makeNamedGroup("FILE_ROOT");
};

TEST_F(ScenedropTest, RegistersAsTheSceneFileWriter)
{
    const PluginRegistration* registration = nullptr;
    // The reader library registers here too, so the writer's entry is looked up by name instead of
    // taking the first one.
    for (const PluginRegistration* r : host.kernel->getPluginRegistry()->getRegistrations())
        if (r->name == "OSGWriterPlugin")
            registration = r;
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(*registration->classId, Util::uuidFromString("d4411f94-a40a-41af-a2c5-3994a60e11f1", false));
    EXPECT_EQ(registration->description, "OSGWriter");
    EXPECT_FALSE(registration->author.empty());
    EXPECT_EQ(registration->version, 1);
    EXPECT_TRUE(registration->autoCreate);
    EXPECT_EQ(registration->instantiationHint, 10000);
    EXPECT_EQ(registration->optionGroup, nullptr);

    ASSERT_EQ(host.writers().size(), 1u);
    // A cross-cast from the writer interface to the plug-in interface of the same object; it needs
    // the dynamic type and gives null if the object lacks that base.
    auto* plugin = dynamic_cast<IPlugin*>(host.writer());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getInstanceInfo()->getName(), "OSGWriterPlugin_Default");
}

TEST_F(ScenedropTest, FilterHasOneEntryPerWritableSuffix)
{
    std::list<const OSG::Char8*> suffixes;
    OSG::SceneFileHandler::the()->getSuffixList(suffixes, OSG::SceneFileType::OSG_WRITE_SUPPORTED);
    std::string expected;
    // Builds the text independently of the plug-in: suffixes osb and osg would give "osb
    // (*.osb);;osg (*.osg)".
    for (const std::string s : suffixes)
        expected += (expected.empty() ? "" : ";;") + s + " (*." + s + ")";
    EXPECT_EQ(host.writer()->getFilter(), expected);
    EXPECT_NE(expected.find("osb (*.osb)"), std::string::npos);
    EXPECT_NE(expected.find("osg (*.osg)"), std::string::npos);

    const std::string dialog = IFileIO::createWriterFilter(host.kernel.get(), true, true);
    // The bracket is left open because more suffixes may follow, but osb has to be the first one
    // listed.
    EXPECT_NE(dialog.find("All Supported Files (*.osb"), std::string::npos) << dialog;
}

TEST_F(ScenedropTest, WritesEveryWritableFormatAndTheReaderReadsItBack)
{
    std::list<const OSG::Char8*> suffixes;
    OSG::SceneFileHandler::the()->getSuffixList(suffixes, OSG::SceneFileType::OSG_WRITE_SUPPORTED);
    for (const std::string suffix : suffixes) {
        SCOPED_TRACE(suffix);
        const std::string path = (files.path() / ("saved." + suffix)).string();
        // Without this, the success line of the previous format could satisfy the check below.
        log.clear();
        ASSERT_TRUE(host.writer()->write(root, path));
        EXPECT_TRUE(lastLine("INFO", "Model saved sucessfully"));
        OSG::NodeRecPtr back = host.reader()->read(path);
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(OSG::getName(back), "FILE_ROOT");
        ASSERT_EQ(back->getNChildren(), 1u);
        // The first child is SCENE and its first child is body, so both levels below the root
        // survived the round trip.
        EXPECT_STREQ(OSG::getName(back->getChild(0)->getChild(0)), "body");
    }
}

TEST_F(ScenedropTest, FailedWritesReturnFalseAndLogTheError)
{
    // No case below names this file; its contents are compared at the end to show that failing
    // writes left it alone.
    const std::string existing = files.write("kept.osb", "old contents");
    struct Case
    {
        const char* what;
        std::string path;
        OSG::NodeRecPtr node;
    };
    const Case cases[] = {
        {"missing folder", (files.path() / "no" / "such" / "folder" / "a.osb").string(), root},
        {"unknown suffix", (files.path() / "a.xyz").string(), root},
        {"no suffix", (files.path() / "a").string(), root},
        {"folder as file", files.str(), root},
        {"null node", (files.path() / "b.osb").string(), nullptr},
        {"empty path", "", root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        EXPECT_FALSE(host.writer()->write(c.node, c.path));
        // The general failure line has to come last, after whatever more specific reason was
        // logged before it.
        EXPECT_TRUE(lastLine("ERROR", "Saving of Model failed."));
        EXPECT_FALSE(log.contains("Model saved sucessfully"));
    }
    // The null node was given this path, so a refused write must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(files.path() / "b.osb"));
    EXPECT_EQ(VyrTest::readFile(existing), "old contents");
}

TEST_F(ScenedropTest, FolderWithoutWritePermissionFails)
{
    // Root may write regardless of the mode bits, so the write would succeed and the test would
    // fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    const std::filesystem::path locked = files.path() / "locked";
    std::filesystem::create_directories(locked);
    // Read and execute allow listing and entering the folder, but without write permission no file
    // can be created in it.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(host.writer()->write(root, (locked / "a.osb").string()));
    EXPECT_TRUE(lastLine("ERROR", "Saving of Model failed."));
    // The checks above are EXPECTs, which carry on after a failure, so the permissions are
    // restored in that case too.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

} // namespace
