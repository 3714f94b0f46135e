// Files are replaced whole or not at all, and only regular files are replaced. The test program puts
// its own unlinkat in front of the C library's (the clean-up of left temporary files removes through
// it): while a test watches, it notes each name removed and whether its lock was free at that moment.
// Its own rename, before the C library's, runs what a test gives it once, just before a commit
// gives the temporary file its new name.
#include "AtomicFile.h"

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "UnreplaceableFiles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

using Util::AtomicFile;
using VyrTest::entriesIn;
using VyrTest::namesIn;

namespace {

// What the unlinkat below saw while watching: the names removed, and those whose lock another
// descriptor could take just before (no one held it).
struct Removals
{
    bool watching = false;
    std::set<std::string> removed;
    std::set<std::string> unlocked;
};

Removals& removals()
{
    static Removals seen;
    return seen;
}

// What the rename below runs before the next rename, once.
std::function<void()>& beforeRename()
{
    static std::function<void()> work;
    return work;
}

} // namespace

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto own = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    std::function<void()> work;
    work.swap(beforeRename());
    if (work)
        work();
    return own(from, to);
}

extern "C" int unlinkat(int folder, const char* name, int flags)
{
    static const auto own = reinterpret_cast<int (*)(int, const char*, int)>(dlsym(RTLD_NEXT, "unlinkat"));
    Removals& seen = removals();
    if (seen.watching) {
        seen.removed.insert(name);
        const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                seen.unlocked.insert(name);
            ::close(fd);
        }
    }
    return own(folder, name, flags);
}

namespace {

// A writer in a child process: it opens `path`, writes `content`, tells the parent through its
// pipe and waits for a word back: 'c' commits (exit status 0 when that succeeds), anything else
// (or the parent gone) gives up. The parent may kill it instead.
class ChildWriter
{
public:
    ChildWriter(const std::string& path, const std::string& content)
    {
        int toParent[2];
        int toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            AtomicFile file;
            std::string error;
            const bool written = file.open(path, error) && file.write(content.data(), content.size(), error);
            char word = written ? 'w' : 'f';
            if (::write(toParent[1], &word, 1) != 1 || ::read(toChild[0], &word, 1) != 1 || word != 'c')
                ::_exit(2);
            ::_exit(file.commit(error) ? 0 : 1);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        m_fromChild = toParent[0];
        m_toChild = toChild[1];
    }
    ~ChildWriter()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            finish();
        }
        ::close(m_fromChild);
        ::close(m_toChild);
    }

    // True once the child has written its content (and holds its temporary file).
    bool hasWritten()
    {
        char word = 0;
        return m_pid > 0 && ::read(m_fromChild, &word, 1) == 1 && word == 'w';
    }
    // Kills the child where it is, in the middle of its write.
    void kill()
    {
        ::kill(m_pid, SIGKILL);
        finish();
    }
    // Lets the child commit; its exit status (0: committed).
    int commit()
    {
        const char word = 'c';
        if (::write(m_toChild, &word, 1) != 1)
            return -1;
        return finish();
    }

private:
    int finish()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t m_pid = -1;
    int m_fromChild = -1;
    int m_toChild = -1;
};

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

// Writers killed part-way leave their temporary files: the next write of the same file removes
// them, each under its lock, and nothing else, not even a file of a name that is almost theirs or
// a link.
TEST(AtomicFile, TheNextWriteRemovesTheTemporaryFilesOfKilledWriters)
{
    VyrTest::TempDir folder;
    const std::string path = folder.write("config.ini", "old\n");
    {
        ChildWriter killed(path, "half of a new content");
        ASSERT_TRUE(killed.hasWritten());
        killed.kill();
    }
    ASSERT_EQ(entriesIn(folder.path()), 2u);
    // As a killed writer of an earlier run left it.
    folder.write("config.ini.0123abcd.part", "left");

    // Names that are almost those of its temporary files, a folder and a link of such a name.
    const std::vector<std::string> almost = {
        "config.ini.part",           "config.ini.0123ABCD.part",     "config.ini.0123abc.part",
        "config.ini.0123abcde.part", "config.ini.0123abcd.part.bak", "config.ini.0123abcd.partial",
        "config.ini.0123abcd.parts", "config.ini.0123abcd.parx",     "config.ini.0123abcd.Part",
        "config.ini.0123abcg.part",  "xconfig.ini.0123abcd.part",    "onfig.ini.0123abcd.part",
        "layout.ini.0123abcd.part",
    };
    for (const std::string& name : almost)
        folder.write(name, "not a left temporary file");
    std::filesystem::create_directory(folder.file("config.ini.fedcba98.part"));
    const std::string target = folder.write("elsewhere/settings.ini", "the link's target");
    ASSERT_EQ(::symlink(target.c_str(), folder.file("config.ini.89abcdef.part").c_str()), 0);
    std::set<std::string> kept(almost.begin(), almost.end());
    kept.insert({"config.ini", "config.ini.fedcba98.part", "config.ini.89abcdef.part", "elsewhere"});

    std::set<std::string> left = namesIn(folder.path());
    for (const std::string& name : kept)
        left.erase(name);
    ASSERT_EQ(left.size(), 2u);

    // Each is removed while the clean-up holds its lock: a writer that made a file of that name
    // in between and locked it would otherwise lose it to the removal.
    removals() = Removals{true, {}, {}};
    std::string error;
    const bool written = AtomicFile::write(path, "new\n", error);
    const Removals seen = removals();
    removals() = Removals();
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(seen.removed, left);
    EXPECT_EQ(seen.unlocked, std::set<std::string>());
    EXPECT_EQ(VyrTest::readFile(path), "new\n");
    EXPECT_EQ(namesIn(folder.path()), kept);
    EXPECT_EQ(VyrTest::readFile(target), "the link's target");
}

// Another program that starts writing the same file while this one commits removes the
// temporary files no writer holds: the committing writer holds its own until it has its new name,
// so the other's clean-up after the temporary file was closed and before its rename leaves it, and
// both writes succeed, the later rename's content staying.
TEST(AtomicFile, TheTemporaryFileOfAWriterThatCommitsIsKept)
{
    VyrTest::TempDir folder;
    const std::string path = folder.write("config.ini", "old\n");
    bool otherWrote = false;
    std::string otherError;
    // Run once: the other write's own rename runs nothing before it.
    beforeRename() = [&] { otherWrote = AtomicFile::write(path, "the other program's\n", otherError); };
    std::string error;
    const bool written = AtomicFile::write(path, "this program's\n", error);
    beforeRename() = nullptr;
    EXPECT_TRUE(otherWrote) << otherError;
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(VyrTest::readFile(path), "this program's\n");
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

// Two programs saving the same file at once: the temporary file of the one still writing is
// kept by the other's write, and its own write then replaces the file as usual.
TEST(AtomicFile, TheTemporaryFileOfAWriterStillWritingIsKept)
{
    VyrTest::TempDir folder;
    const std::string path = folder.write("config.ini", "old\n");
    ChildWriter running(path, "written by the other program\n");
    ASSERT_TRUE(running.hasWritten());
    ASSERT_EQ(entriesIn(folder.path()), 2u);

    AtomicFile file;
    std::string error;
    ASSERT_TRUE(file.open(path, error)) << error;
    EXPECT_EQ(entriesIn(folder.path()), 3u);
    ASSERT_TRUE(file.write("this program's\n", 15, error)) << error;
    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_EQ(VyrTest::readFile(path), "this program's\n");
    EXPECT_EQ(entriesIn(folder.path()), 2u);

    EXPECT_EQ(running.commit(), 0);
    EXPECT_EQ(VyrTest::readFile(path), "written by the other program\n");
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

} // namespace
