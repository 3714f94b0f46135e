// A settings file its reader refused is kept beside itself before a write replaces it; files that
// were missing or read without fault are replaced as before.
#include "RefusedFiles.h"

#include "AtomicFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

using Util::RefusedFiles;

namespace {

// Earlier kept files are never overwritten: the user's file takes the first free name.
TEST(RefusedFiles, ARefusedFileIsKeptUnderAFreeNameBeforeItIsReplaced)
{
    const struct
    {
        std::vector<std::string> taken;
        std::string kept;
    } cases[] = {
        {{}, "binding.xml.refused"},
        {{"binding.xml.refused"}, "binding.xml.refused.2"},
        {{"binding.xml.refused", "binding.xml.refused.2"}, "binding.xml.refused.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        VyrTest::TempDir folder;
        for (const std::string& name : c.taken)
            folder.write(name, "earlier " + name);
        const std::string path = folder.write("binding.xml", "<map><count>x</count>");
        RefusedFiles refused;
        refused.add(path);
        EXPECT_TRUE(refused.contains(path));

        std::string warning;
        std::string error;
        ASSERT_TRUE(refused.write(path, "written anew", warning, error)) << error;
        EXPECT_EQ(VyrTest::readFile(path), "written anew");
        EXPECT_EQ(VyrTest::readFile(folder.file(c.kept)), "<map><count>x</count>");
        for (const std::string& name : c.taken)
            EXPECT_EQ(VyrTest::readFile(folder.file(name)), "earlier " + name);
        EXPECT_NE(warning.find("'" + path + "' was refused when it was read"), std::string::npos) << warning;
        EXPECT_NE(warning.find("'" + folder.file(c.kept) + "'"), std::string::npos) << warning;

        // The file written is the program's own: the next write just replaces it.
        const std::size_t entries = VyrTest::entriesIn(folder.path());
        EXPECT_FALSE(refused.contains(path));
        ASSERT_TRUE(refused.write(path, "and again", warning, error)) << error;
        EXPECT_EQ(warning, "");
        EXPECT_EQ(VyrTest::entriesIn(folder.path()), entries);
    }
}

TEST(RefusedFiles, FilesMissingReadWithoutFaultOrChangedSinceAreReplacedAsBefore)
{
    const struct
    {
        const char* what;
        void (*before)(RefusedFiles& refused, const std::string& path);
    } cases[] = {
        {"missing", [](RefusedFiles& refused, const std::string& path) { refused.add(path); }},
        {"read without fault",
         [](RefusedFiles& refused, const std::string& path) {
             std::ofstream(path) << "good";
             refused.add(path);
             refused.remove(path);
         }},
        {"changed since it was refused",
         [](RefusedFiles& refused, const std::string& path) {
             std::ofstream(path) << "bad";
             refused.add(path);
             std::ofstream(path, std::ios::app) << " and mended";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VyrTest::TempDir folder;
        const std::string path = folder.file("config.ini");
        RefusedFiles refused;
        c.before(refused, path);
        EXPECT_FALSE(refused.contains(path));
        std::string warning;
        std::string error;
        ASSERT_TRUE(refused.write(path, "a=1\n", warning, error)) << error;
        EXPECT_EQ(warning, "");
        EXPECT_EQ(VyrTest::readFile(path), "a=1\n");
        EXPECT_EQ(VyrTest::entriesIn(folder.path()), 1u);
    }
}

// A file refused because it could not be read would otherwise come back with the same permissions,
// and be refused again at every start.
TEST(RefusedFiles, AFileRefusedForItsPermissionsIsWrittenReadable)
{
    VyrTest::TempDir folder;
    const std::string path = folder.write("config.ini", "title=mine\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    RefusedFiles refused;
    refused.add(path);
    std::string warning;
    std::string error;
    ASSERT_TRUE(refused.write(path, "title=written\n", warning, error)) << error;
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.file("config.ini.refused").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0u);
    ASSERT_EQ(::chmod(folder.file("config.ini.refused").c_str(), 0600), 0);
    EXPECT_EQ(VyrTest::readFile(folder.file("config.ini.refused")), "title=mine\n");
}

// A link's target is what is replaced, so it is what is kept, beside itself; the link stays.
TEST(RefusedFiles, ThroughALinkItsTargetIsKept)
{
    VyrTest::TempDir folder;
    const std::string target = folder.write("dotfiles/binding.xml", "mine");
    const std::string link = folder.file("binding.xml");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    RefusedFiles refused;
    refused.add(link);
    std::string warning;
    std::string error;
    ASSERT_TRUE(refused.write(link, "written", warning, error)) << error;
    EXPECT_EQ(VyrTest::readFile(target + ".refused"), "mine");
    EXPECT_EQ(VyrTest::readFile(target), "written");
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
    EXPECT_NE(warning.find(target + ".refused"), std::string::npos) << warning;
}

// A write that failed after the refused file was kept beside it leaves that copy: the next write
// finds the file kept already and keeps no second copy of the same refusal.
TEST(RefusedFiles, AFileKeptByAWriteThatThenFailedIsNotKeptASecondTime)
{
    VyrTest::TempDir folder;
    const std::string path = folder.write("binding.xml", "mine");
    const std::string kept = folder.file("binding.xml.refused");
    RefusedFiles refused;
    refused.add(path);
    std::string warning;
    std::string error;
    {
        Util::AtomicFile file;
        ASSERT_TRUE(file.open(path, error)) << error;
        ASSERT_TRUE(file.write("lost", 4, error)) << error;
        // The rename over the file fails: its temporary file is gone.
        ASSERT_EQ(::unlink(file.getTemporaryPath().c_str()), 0);
        EXPECT_FALSE(refused.commit(file, warning, error));
    }
    EXPECT_EQ(VyrTest::readFile(path), "mine");
    EXPECT_EQ(VyrTest::readFile(kept), "mine");

    ASSERT_TRUE(refused.write(path, "written", warning, error)) << error;
    EXPECT_EQ(VyrTest::readFile(path), "written");
    EXPECT_EQ(VyrTest::readFile(kept), "mine");
    EXPECT_EQ(VyrTest::namesIn(folder.path()), (std::set<std::string>{"binding.xml", "binding.xml.refused"}));
    EXPECT_NE(warning.find("'" + kept + "'"), std::string::npos) << warning;
}

// Lose nothing: without a free name the refused file is not replaced.
TEST(RefusedFiles, WithoutAFreeNameTheRefusedFileIsLeftAsItIs)
{
    VyrTest::TempDir folder;
    const std::string path = folder.write("binding.xml", "mine");
    folder.write("binding.xml.refused", "");
    for (int number = 2; number <= 1000; ++number)
        folder.write("binding.xml.refused." + std::to_string(number), "");
    RefusedFiles refused;
    refused.add(path);
    std::string warning;
    std::string error;
    EXPECT_FALSE(refused.write(path, "written", warning, error));
    EXPECT_NE(error.find("cannot be kept"), std::string::npos) << error;
    EXPECT_NE(error.find("it is left as it is"), std::string::npos) << error;
    EXPECT_EQ(VyrTest::readFile(path), "mine");
    EXPECT_EQ(VyrTest::entriesIn(folder.path()), 1001u);
}

} // namespace
