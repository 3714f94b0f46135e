// A file opened for reading only when it is a regular file of at most a given size: a named
// pipe, a device or a folder is refused with a message instead of blocking the program or
// being read without end. Every reader of the tree opens its files through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Util {

class RegularFile
{
public:
    // The limit of the program's own settings files (options, response files, input mappings,
    // window layouts, viewer settings): far beyond what they hold, and all that a wrong file can
    // make the program read.
    static constexpr std::uint64_t MaxSettingsBytes = std::uint64_t(16) << 20;

    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens `path` without blocking and checks the opened descriptor: false, with `error`
    // naming the file and the reason, when it cannot be opened, is no regular file or has
    // more than `maxBytes` bytes. A file opened before is closed first.
    bool open(const std::string& path, std::uint64_t maxBytes, std::string& error);
    void close();

    bool isOpen() const { return m_fd >= 0; }
    int getDescriptor() const { return m_fd; }
    std::uint64_t getSize() const { return m_size; }
    const std::string& getPath() const { return m_path; }

    // Hands the descriptor to a caller that closes it (-1 when none is open).
    int release();

    // Reads the whole file as it was opened; false with `error` (and nothing read) when
    // reading fails or the file shrank meanwhile.
    bool readAll(std::vector<std::uint8_t>& data, std::string& error) const;
    bool readAll(std::string& text, std::string& error) const;
    // Reads the first `bytes` bytes (all of a shorter file): a reader tells a file of another
    // kind by them before it reads the whole.
    bool readStart(std::uint64_t bytes, std::vector<std::uint8_t>& data, std::string& error) const;

    // open() and readAll() in one; `data` or `text` is empty after a failure.
    static bool read(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& data,
                     std::string& error);
    static bool read(const std::string& path, std::uint64_t maxBytes, std::string& text, std::string& error);

    // Whether anything bears the name, a dangling link included: tells a file that is missing (a
    // first start has none) from one that is there but was refused.
    static bool exists(const std::string& path);

    // "12 bytes", "3.5 MiB", ...: sizes in messages.
    static std::string formatSize(std::uint64_t bytes);
    // Two sizes a message sets against each other (a size and the limit it passes), as figures
    // that differ where the sizes do: where their readable forms read alike (16.0 MiB against
    // 16.0 MiB for one byte too many), both are given in bytes.
    static void formatSizes(std::uint64_t a, std::uint64_t b, std::string& aText, std::string& bText);
    // "'<path>' is a named pipe, not a regular file" and the like, for a file whose mode
    // (st_mode) is no regular file's.
    static std::string describeIrregular(const std::string& path, unsigned int mode);

private:
    bool readInto(char* data, std::uint64_t size, std::string& error) const;
    template <class Buffer>
    bool readWhole(Buffer& data, std::string& error) const;

    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::string m_path;
};

} // namespace Util
