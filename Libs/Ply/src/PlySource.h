// The bytes of a PLY file, read in large blocks into one buffer (or taken from memory as they are).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Ply {

class Source
{
public:
    // Size of the block buffer; a header line or an ASCII token must fit inside it.
    static constexpr std::size_t defaultCapacity = 1 << 20;

    Source() = default;
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Opens a regular file; on failure error holds the reason.
    bool openFile(const char* path, std::string& error);
    // Reads from memory that outlives this source: in place, or (blockSize > 0) copied block by
    // block into a buffer of that size as a file would be, which lets tests cross block borders.
    void openMemory(const void* data, std::size_t size, std::size_t blockSize = 0);

    // Makes at least need bytes (need <= capacity()) available from cur on. False when the data ends
    // (or cannot be read) first; cur and end stay valid and may have moved.
    bool fill(std::size_t need);
    std::size_t available() const { return static_cast<std::size_t>(end - cur); }
    std::size_t capacity() const { return bufferCapacity; }

    // Size of the whole file and the file offset of cur.
    std::uint64_t size() const { return totalSize; }
    std::uint64_t offset() const { return bufferOffset + static_cast<std::uint64_t>(cur - bufferStart); }
    std::uint64_t remaining() const { return totalSize > offset() ? totalSize - offset() : 0; }

    // A failed read of the file (not its end).
    const std::string& readError() const { return readErrorText; }

    const char* cur = nullptr;
    const char* end = nullptr;

private:
    // Reads into the buffer: the count, 0 at the end, -1 on a read error.
    long readMore(char* into, std::size_t room);

    int fd = -1;
    const char* memoryLeft = nullptr;
    std::size_t memorySize = 0;
    std::size_t bufferCapacity = 0;
    bool atEof = true;
    std::unique_ptr<char[]> buffer;
    const char* bufferStart = nullptr;
    std::uint64_t bufferOffset = 0;
    std::uint64_t totalSize = 0;
    std::string readErrorText;
};

} // namespace Ply
