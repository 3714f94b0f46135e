// The scene-file handler: suffix lists, choosing the format by suffix, the failures it
// reports (no file name, unknown suffix, missing file, nothing to write, no write), and the
// size of scene files, tied to memory and kept by readers and writers alike.
#include "OSGGroup.h"
#include "OSGName.h"
#include "OSGRegularFile.h"
#include "OSGSceneFileHandler.h"

#include "FileSizeLimit.h"
#include "HostileFiles.h"
#include "SceneFileTestUtil.h"
#include "SceneGraphLogCapture.h"
#include "ScopedMeshImportBudget.h"
#include "TestNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace OSG;

namespace
{

// Checks the scene-file handler through the one instance that the() returns. Most tests write
// small named scenes into a temporary folder, read them back, and judge the outcome by the
// returned node or flag, by the files left on disk and by the log pieces captured in a scope. The
// handler's file size limit is state the tests share, so they change it inside scopes of
// ScopedMaxFileBytes. Failure cases use distinct message fragments, which shows that a call failed
// for the expected reason and not for another.
std::vector<std::string> suffixes(UInt32 flags)
{
    std::list<const Char8*> list;
    SceneFileHandler::the()->getSuffixList(list, flags);
    return std::vector<std::string>(list.begin(), list.end());
}

using OSGTest::makeNamedGroup;

// The temporary files ("<name>.<8 hex digits>.part") of writes in the folder.
std::vector<std::string> temporaryFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for(const auto& entry : std::filesystem::directory_iterator(folder))
    {
        // extension() is only the part from the last dot, so "scene.osb.0123abcd.part" counts. The
        // search does not enter subfolders, and directory order is unspecified, so callers compare
        // only with an empty list.
        if(entry.path().extension() == ".part")
            names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(SceneFileHandler, SuffixListsAreSortedLowerCaseAndFollowTheFlags)
{
    std::vector<std::string> readable = suffixes(SceneFileType::OSG_READ_SUPPORTED);
    std::vector<std::string> writable = suffixes(SceneFileType::OSG_WRITE_SUPPORTED);
    EXPECT_TRUE(std::is_sorted(readable.begin(), readable.end()));
    for(const std::string& suffix : readable)
    {
        // The dot in the set checks that suffixes are listed without their leading dot.
        EXPECT_EQ(suffix.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ."), std::string::npos) << suffix;
        EXPECT_NE(suffix, "ply"); // a plug-in reads those
    }
    EXPECT_EQ(writable, (std::vector<std::string>{"osb", "osg"}));
    // Flags combine as a demand for both: the result is the suffixes that can be read and also
    // written. The loop below confirms that each writable suffix is readable too.
    EXPECT_EQ(suffixes(SceneFileType::OSG_READ_SUPPORTED | SceneFileType::OSG_WRITE_SUPPORTED), writable);
    for(const std::string& suffix : writable)
        EXPECT_NE(std::find(readable.begin(), readable.end(), suffix), readable.end());

    std::list<const Char8*> list{"kept"};
    EXPECT_TRUE(SceneFileHandler::the()->getSuffixList(list, SceneFileType::OSG_WRITE_SUPPORTED));
    EXPECT_STREQ(list.front(), "kept"); // appended, not replaced
    // One entry that was there before plus the two writable suffixes.
    EXPECT_EQ(list.size(), 3u);
}

TEST(SceneFileHandler, SuffixesMatchInAnyCaseAndOnlyAfterTheLastDot)
{
    VyrTest::TempDir folder;
    NodeRecPtr       root = makeNamedGroup("FILE_ROOT");
    // "two.dots.osb" must be taken as "osb", not "dots.osb"; the mixed-case names must find both a
    // writer and a reader.
    for(const char* name : {"upper.OSB", "mixed.Osg", "two.dots.osb", "dir.osg"})
    {
        std::string path = folder.file(name);
        ASSERT_TRUE(SceneFileHandler::the()->write(root, path.c_str())) << name;
        NodeRecPtr copy = SceneFileHandler::the()->read(path.c_str());
        ASSERT_NE(copy, nullptr) << name;
        EXPECT_STREQ(getName(copy), "FILE_ROOT");
    }
    EXPECT_NE(SceneFileHandler::the()->getFileType("a.b/scene.OSB"), nullptr);
    // The last dot belongs to the folder's name here, so the file itself has no suffix and no type
    // is found.
    EXPECT_EQ(SceneFileHandler::the()->getFileType("a.osb/scene"), nullptr);
    EXPECT_EQ(SceneFileHandler::the()->getFileType("scene.osb.bak"), nullptr);
}

TEST(SceneFileHandler, FailuresGiveNullOrFalseAndAWarning)
{
    VyrTest::TempDir folder;
    NodeRecPtr       root = makeNamedGroup("root");
    OSGTest::writeText(folder.file("scene.xyz"), "whatever");

    struct Case
    {
        const char* what;
        std::string path;
        const char* message;
    } reads[] = {
        {"no file name", "", "no file name"},
        {"unknown suffix", folder.file("scene.xyz"), "\"xyz\""},
        {"no suffix", folder.file("scene"), "no reader"},
        {"missing file", folder.file("missing.osb"), "cannot find"},
        {"a folder", folder.str() + "/.osb", "not a regular file"},
    };
    ::mkdir((folder.str() + "/.osb").c_str(), 0700);
    // The table's folder entry exists by now, made by the mkdir above. "scene.xyz" exists as well,
    // so only its suffix can be the reason for refusal, while "scene" does not exist and still
    // must be reported for its lack of a reader.
    for(const Case& c : reads)
    {
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(c.path.c_str())), nullptr) << c.what;
        EXPECT_TRUE(log.warned(c.message)) << c.what;
    }
    {
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(nullptr)), nullptr);
        // The path is good here, so the null node alone makes the write fail.
        EXPECT_FALSE(SceneFileHandler::the()->write(nullptr, folder.file("a.osb").c_str()));
        EXPECT_TRUE(log.warned("no node"));
        EXPECT_FALSE(SceneFileHandler::the()->write(root, folder.file("a.xyz").c_str()));
        EXPECT_TRUE(log.warned("no writer for the suffix \"xyz\""));
        // The writer does not make missing parent folders; the suffix is known, so the failure
        // comes from creating the file.
        EXPECT_FALSE(SceneFileHandler::the()->write(root, folder.file("no/such/folder/a.osb").c_str()));
        EXPECT_TRUE(log.warned("cannot create"));
    }
}

// Opening a named pipe for reading waits for a writer, a device may never end: scene and
// model files are refused at once unless they are regular files within the size limit.
TEST(SceneFileHandler, PipesDevicesFoldersAndOverSizeFilesAreRefusedAtOnce)
{
    VyrTest::TempDir folder;
    for(const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases())
    {
        // The native formats and the mesh formats must refuse the same cases with the same
        // message.
        for(const char* suffix : {".osb", ".osg", ".gltf", ".glb", ".dae", ".obj", ".stl"})
        {
            const std::string path = folder.file(std::string(c.what) + suffix);
            SCOPED_TRACE(path);
            // The size handed over is one byte above the current limit, the smallest size that is
            // too large.
            ASSERT_TRUE(VyrTest::makeHostileFile(path, c.kind, SceneFileHandler::the()->getMaxFileBytes() + 1));
            OSGTest::SceneGraphLogCapture log(LOG_WARNING);
            EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(path.c_str())), nullptr);
            EXPECT_TRUE(log.warned(c.message)) << ::testing::PrintToString(log.pieces());
        }
    }
}

// A reader holds a whole scene file and the scene it describes: the size a file may have
// follows the machine's memory, not a number fixed for every machine.
TEST(SceneFileHandler, TheSizeOfSceneFilesIsHalfTheMemory)
{
    // Each factor is widened before the product, so it cannot overflow a narrower long. For
    // example, 4194304 pages of 4096 bytes are 16 GiB, which gives a limit of 8 GiB.
    const UInt64 memory = UInt64(::sysconf(_SC_PHYS_PAGES)) * UInt64(::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(SceneFileHandler::getMemoryTiedFileBytes(), memory / 2);
    EXPECT_EQ(SceneFileHandler::the()->getMaxFileBytes(), memory / 2);
    {
        OSGTest::ScopedMaxFileBytes smaller(1 << 20);
        EXPECT_EQ(SceneFileHandler::the()->getMaxFileBytes(), UInt64(1) << 20);
        // Zero means neither "no limit" nor "no files": it brings back the limit tied to memory,
        // even while a smaller one was set.
        SceneFileHandler::the()->setMaxFileBytes(0);
        EXPECT_EQ(SceneFileHandler::the()->getMaxFileBytes(), memory / 2);
    }
}

// What a writer writes, the reader reads back: a scene whose file would pass the size the
// readers take is not written (and an older file of the name stays), with the reason.
TEST(SceneFileHandler, TheWritersRefuseWhatTheReadersWouldRefuse)
{
    VyrTest::TempDir folder;
    NodeRecPtr       root = makeNamedGroup("root");
    // The children are added once, before the loop, so both formats save the same scene.
    for(int i = 0; i < 200; ++i)
        makeNamedGroup("child " + std::to_string(i), root);
    for(const char* suffix : {".osb", ".osg"})
    {
        SCOPED_TRACE(suffix);
        const std::string path = folder.file(std::string("scene") + suffix);
        ASSERT_TRUE(SceneFileHandler::the()->write(root, path.c_str()));
        const UInt64 size = std::filesystem::file_size(path);
        {
            // The limit is inclusive: a file of exactly this size is read, and writing the
            // unchanged scene again passes without a warning.
            OSGTest::ScopedMaxFileBytes   exact(size);
            OSGTest::SceneGraphLogCapture log(LOG_WARNING);
            EXPECT_NE(NodeRecPtr(SceneFileHandler::the()->read(path.c_str())), nullptr);
            EXPECT_TRUE(SceneFileHandler::the()->write(root, path.c_str()));
            EXPECT_TRUE(log.pieces().empty()) << ::testing::PrintToString(log.pieces());
        }
        // One byte below the size of the file already on disk, so that file is now too large to
        // read as well. The limit lasts to the end of the loop pass, after which the next format
        // is written without it.
        OSGTest::ScopedMaxFileBytes   smaller(size - 1);
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        // The scene now differs from the saved one, so an unchanged file size below speaks for the
        // older file still being there.
        makeNamedGroup("one more", root);
        EXPECT_FALSE(SceneFileHandler::the()->write(root, path.c_str()));
        EXPECT_TRUE(log.warned("the file would be larger than " + RegularFile::formatSize(size - 1) +
                               ", the most a scene file may have to be read back"))
            << ::testing::PrintToString(log.pieces());
        EXPECT_EQ(std::filesystem::file_size(path), size) << "the older file stays";
        EXPECT_EQ(temporaryFilesIn(folder.path()), std::vector<std::string>());
        EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(path.c_str())), nullptr);
        EXPECT_TRUE(log.warned("is too large"));
        // Takes the extra child off again, so the next format starts with the same 200 children.
        root->subChild(root->getNChildren() - 1);
    }
}

TEST(SceneFileHandler, AMissingFileIsAWarningOnlyWhenAskedFor)
{
    VyrTest::TempDir              folder;
    OSGTest::SceneGraphLogCapture log(LOG_DEBUG);
    std::string                   path = folder.file("missing.osg");
    // The last argument turns the warning off. The capture starts at LOG_DEBUG so that the message
    // can still be found at a lower level: contains() sees it, warned() does not.
    EXPECT_EQ(NodeRecPtr(SceneFileHandler::the()->read(path.c_str(), nullptr, {}, false)), nullptr);
    EXPECT_FALSE(log.warned("cannot find"));
    EXPECT_TRUE(log.contains("cannot find"));
}

TEST(SceneFileHandler, TheResolverNamesAnotherPathForAMissingFile)
{
    VyrTest::TempDir folder;
    NodeRecPtr       root = makeNamedGroup("resolved");
    ASSERT_TRUE(SceneFileHandler::the()->write(root, folder.file("real.osb").c_str()));
    std::string asked;
    // Keeps the name it was asked for, so the test can check that the resolver gets the path
    // exactly as the caller gave it, folder included.
    auto        resolver = [&](const Char8* name) {
        asked = name;
        return folder.file("real.osb");
    };
    NodeRecPtr copy = SceneFileHandler::the()->read("elsewhere/scene.osb", nullptr, resolver);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(asked, "elsewhere/scene.osb");
    EXPECT_STREQ(getName(copy), "resolved");
}

// A write that breaks off part-way (the disk full) keeps the older file whole and leaves no
// temporary file; one that a killed write left is removed by the next write of the file.
TEST(SceneFileHandler, AFailedWriteLeavesTheOldFileAsItWas)
{
    VyrTest::TempDir folder;
    NodeRecPtr       old         = makeNamedGroup("old");
    NodeRecPtr       replacement = makeNamedGroup("new");
    // Enough children to push the replacement past the 4096 bytes allowed below, while the old
    // scene is a single node.
    for(int i = 0; i < 200; ++i)
        makeNamedGroup("child " + std::to_string(i), replacement);
    for(const char* name : {"keep.osb", "keep.osg"})
    {
        SCOPED_TRACE(name);
        const std::string path = folder.file(name);
        ASSERT_TRUE(SceneFileHandler::the()->write(old, path.c_str()));
        const std::vector<UInt8> before = OSGTest::readBytes(path);
        // The limit must lie between the two scenes' sizes; an old file of 4096 bytes or more
        // would make the comparison meaningless.
        ASSERT_LT(before.size(), 4096u);
        {
            VyrTest::FileSizeLimit        limit(4096);
            OSGTest::SceneGraphLogCapture log(LOG_WARNING);
            EXPECT_FALSE(SceneFileHandler::the()->write(replacement, path.c_str()));
            // Exactly one message: a broken write must not be reported a second time by an outer
            // step.
            ASSERT_EQ(log.pieces().size(), 1u) << ::testing::PrintToString(log.pieces());
            const std::string& message = log.pieces().front();
            // name + 5 skips "keep.", leaving "osb" or "osg", the format that starts the message.
            EXPECT_NE(message.find(std::string(name + 5) + " writer: cannot write '" + path + "': "), std::string::npos)
                << message;
            // The system's text for EFBIG, so the message carries the cause of the failed write.
            EXPECT_NE(message.find("File too large"), std::string::npos) << message;
        }
        EXPECT_EQ(OSGTest::readBytes(path), before);
        EXPECT_EQ(temporaryFilesIn(folder.path()), std::vector<std::string>());

        // Eight hex digits before ".part", the pattern of the writer's own temporary names, so the
        // next write of this path takes it for a leftover.
        OSGTest::writeText(path + ".0123abcd.part", "left by a killed write");
        ASSERT_TRUE(SceneFileHandler::the()->write(replacement, path.c_str()));
        NodeRecPtr copy = SceneFileHandler::the()->read(path.c_str());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getNChildren(), 200u);
        // Neither the planted leftover nor the temporary file of this successful write may remain.
        EXPECT_EQ(temporaryFilesIn(folder.path()), std::vector<std::string>());
    }
}

} // namespace
