// Files are read only when they are regular files of bounded size:
// pipes, devices, folders and over-size files are refused at once with a message.
#include "RegularFile.h"

#include "HostileFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using Util::RegularFile;

namespace {

// Each hostile case goes through both entry points, open() on an object and the static read(), and
// each must refuse with the message for that kind.
TEST(RegularFile, HostileNamesAreRefusedAtOnceNamingTheFileAndItsKind)
{
    VyrTest::TempDir folder;
    const std::uint64_t limit = 1 << 20;
    for (const VyrTest::HostileFileCase& c : VyrTest::hostileFileCases()) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file(std::string("hostile ") + c.what);
        // The size passed is one byte past the limit, so a case that depends on size fails by the
        // smallest margin.
        ASSERT_TRUE(VyrTest::makeHostileFile(path, c.kind, limit + 1));
        RegularFile file;
        std::string error;
        EXPECT_FALSE(file.open(path, limit, error));
        EXPECT_FALSE(file.isOpen());
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        std::vector<std::uint8_t> data;
        // Cleared so that the next check cannot pass on the text open() left behind.
        error.clear();
        EXPECT_FALSE(RegularFile::read(path, limit, data, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(data.empty());
    }
}

TEST(RegularFile, ARegularFileIsReadWholeUpToItsLimit)
{
    // The text is 14 characters and a newline, 15 bytes, so a limit of 15 is met exactly and a
    // limit of 14 is missed by one: the limit itself is still allowed.
    VyrTest::TempDir folder;
    const std::string path = folder.file("text.glsl");
    folder.write("text.glsl", "void main() {}\n");

    std::string text, error;
    EXPECT_TRUE(RegularFile::read(path, 15, text, error)) << error;
    EXPECT_EQ(text, "void main() {}\n");
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(RegularFile::read(path, 15, bytes, error)) << error;
    EXPECT_EQ(bytes.size(), 15u);

    EXPECT_FALSE(RegularFile::read(path, 14, text, error));
    EXPECT_NE(error.find("is too large (15 bytes"), std::string::npos) << error;
    // The string still held the 15 bytes of the first read, so this shows that a refused read
    // empties its output rather than leaving old content there.
    EXPECT_TRUE(text.empty());

    EXPECT_FALSE(RegularFile::read(folder.file("missing.glsl"), 15, text, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(RegularFile::read("", 15, text, error));

    RegularFile file;
    ASSERT_TRUE(file.open(path, 15, error));
    EXPECT_EQ(file.getSize(), 15u);
    // release() hands the descriptor to the caller: the object no longer counts as open, and the
    // test has to close the descriptor itself.
    const int fd = file.release();
    EXPECT_GE(fd, 0);
    EXPECT_FALSE(file.isOpen());
    ::close(fd);
}

TEST(RegularFile, ANameIsThereWhenAnythingBearsItADanglingLinkToo)
{
    VyrTest::TempDir folder;
    const std::string file = folder.write("settings.txt", "");
    const std::string dangling = folder.file("dangling");
    // The target "gone" is never created. A check that follows links, as std::filesystem::exists
    // does, would report this name as absent, so the link itself has to be looked at.
    std::filesystem::create_symlink(folder.file("gone"), dangling);
    const struct
    {
        std::string path;
        bool there;
    } cases[] = {{file, true}, {folder.str(), true}, {dangling, true}, {folder.file("missing"), false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(RegularFile::exists(c.path), c.there) << "'" << c.path << "'";
}

TEST(RegularFile, SizesInMessagesAreReadable)
{
    // One byte takes the singular, and 1000 stays in bytes because the units step by 1024. 3 << 19
    // is 1572864 bytes, which is 1.5 times 2^20.
    EXPECT_EQ(RegularFile::formatSize(1), "1 byte");
    EXPECT_EQ(RegularFile::formatSize(1000), "1000 bytes");
    EXPECT_EQ(RegularFile::formatSize(std::uint64_t(3) << 19), "1.5 MiB");
    EXPECT_EQ(RegularFile::formatSize(std::uint64_t(4) << 30), "4.0 GiB");
}

// A file one byte too many must not read "16.0 MiB; files of its kind may have 16.0 MiB": where the
// readable figures would read alike, both are given in bytes, in every unit.
TEST(RegularFile, ATooLargeFileIsToldItsSizeAndTheLimitAsFiguresThatDiffer)
{
    const std::uint64_t MiB = std::uint64_t(1) << 20;
    // The figures are rounded to one decimal, and the cases sit on both sides of that rounding.
    // 52428 bytes over 16 MiB is 16.04999 MiB, which reads 16.0 like the limit, so bytes are
    // given; one byte more is 16.05000 MiB and reads 16.1, so MiB will do. 4 GiB and 1 MiB is
    // 4.001 GiB, again the same as its limit at one decimal.
    const struct
    {
        std::uint64_t limit;
        std::uint64_t size;
        const char* message;
    } cases[] = {
        {RegularFile::MaxSettingsBytes, RegularFile::MaxSettingsBytes + 1,
         "(16777217 bytes; files of its kind may have 16777216 bytes)"},
        {RegularFile::MaxSettingsBytes, RegularFile::MaxSettingsBytes + 52428,
         "(16829644 bytes; files of its kind may have 16777216 bytes)"},
        {RegularFile::MaxSettingsBytes, RegularFile::MaxSettingsBytes + 52429,
         "(16.1 MiB; files of its kind may have 16.0 MiB)"},
        {1024, 1025, "(1025 bytes; files of its kind may have 1024 bytes)"},
        {std::uint64_t(4) << 30, (std::uint64_t(4) << 30) + MiB,
         "(4296015872 bytes; files of its kind may have 4294967296 bytes)"},
        {1000, 1001, "(1001 bytes; files of its kind may have 1000 bytes)"},
        {MiB, 3 * MiB / 2, "(1.5 MiB; files of its kind may have 1.0 MiB)"},
    };
    VyrTest::TempDir folder;
    const std::string path = folder.file("config.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        folder.write("config.ini", "");
        std::filesystem::resize_file(path, c.size); // sparse: takes no room
        RegularFile file;
        std::string error;
        EXPECT_FALSE(file.open(path, c.limit, error));
        // Position 0 means that the message begins with the quoted path; the figures checked next
        // may stand anywhere in it.
        EXPECT_EQ(error.find("'" + path + "' is too large ("), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
