// Files are replaced whole or not at all, and only regular files are replaced.
#include "AtomicFile.h"

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "UnreplaceableFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

using Util::AtomicFile;

namespace {

std::size_t entriesIn(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions)
{
    VyrTest::TempDir folder;
    const std::string path = folder.file("config.ini");
    std::string error;
    ASSERT_TRUE(AtomicFile::write(path, "a=1\n", error)) << error;
    EXPECT_EQ(VyrTest::readFile(path), "a=1\n");

    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(AtomicFile::write(path, "b=2\n", error)) << error;
    EXPECT_EQ(VyrTest::readFile(path), "b=2\n");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(AtomicFile, ALinkKeepsPointingAtTheReplacedFile)
{
    VyrTest::TempDir folder;
    const std::string target = folder.write("real/binding.xml", "old");
    const std::string link = folder.file("binding.xml");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    std::string error;
    ASSERT_TRUE(AtomicFile::write(link, "new", error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(VyrTest::readFile(target), "new");
}

// A write that breaks off, a program that ends before the rename and a writer that gives up all
// leave the old file whole.
TEST(AtomicFile, AnUnfinishedWriteKeepsTheOldFile)
{
    VyrTest::TempDir folder;
    const std::string path = folder.write("config.ini", "old content\n");
    const std::string longer(4096, 'x');
    std::string error;
    {
        VyrTest::FileSizeLimit limit(1024);
        EXPECT_FALSE(AtomicFile::write(path, longer, error));
    }
    EXPECT_NE(error.find("cannot write '" + path + "'"), std::string::npos) << error;
    EXPECT_EQ(VyrTest::readFile(path), "old content\n");
    EXPECT_EQ(entriesIn(folder.path()), 1u);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile file;
        std::string ignored;
        if (file.open(path, ignored))
            file.write(longer.data(), longer.size() / 2, ignored);
        ::_exit(0); // killed half-way: no destructor, no commit
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(VyrTest::readFile(path), "old content\n");

    {
        AtomicFile file;
        ASSERT_TRUE(file.open(path, error)) << error;
        ASSERT_TRUE(file.write(longer.data(), longer.size(), error)) << error;
        file.abort();
        EXPECT_FALSE(file.commit(error));
    }
    EXPECT_EQ(VyrTest::readFile(path), "old content\n");
}

// Each stand-in lies in the test's own folder: a writer that failed to refuse one replaces only it,
// never a device of the machine.
TEST(AtomicFile, OnlyRegularFilesAreReplaced)
{
    VyrTest::TempDir folder;
    for (const VyrTest::UnreplaceableCase& c : VyrTest::unreplaceableCases()) {
        SCOPED_TRACE(c.what);
        std::string path;
        const VyrTest::Made made = VyrTest::makeUnreplaceable(folder, c, path);
        if (made == VyrTest::Made::Skipped)
            continue;
        ASSERT_EQ(made, VyrTest::Made::Yes);
        ASSERT_TRUE(folder.holds(path));
        struct stat before;
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        const std::size_t entries = entriesIn(folder.path());

        std::string error;
        EXPECT_FALSE(AtomicFile::isReplaceable(path, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        error.clear();
        // A named pipe without a reader would block a plain write for good.
        EXPECT_FALSE(AtomicFile::write(path, "content", error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;

        struct stat after;
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(entriesIn(folder.path()), entries);
    }
}

TEST(AtomicFile, AFolderThatCannotTakeTheFileIsReported)
{
    VyrTest::TempDir folder;
    std::string error;
    EXPECT_FALSE(AtomicFile::write(folder.file("missing/config.ini"), "x", error));
    EXPECT_NE(error.find("cannot create '" + folder.file("missing/config.ini")), std::string::npos) << error;
    EXPECT_FALSE(AtomicFile::write("", "x", error));
    EXPECT_EQ(error, "no file name given");
}

} // namespace
