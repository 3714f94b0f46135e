#include "PlySource.h"

#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Ply {

Source::~Source()
{
    if (fd >= 0)
        ::close(fd);
}

bool Source::openFile(const char* path, std::string& error)
{
    // Only a regular file has a size to check the header's counts against; pipes, devices and
    // folders may never end. Its size has no limit: it is read as it goes.
    Util::RegularFile file;
    if (!file.open(path ? path : "", UINT64_MAX, error))
        return false;
    totalSize = file.getSize();
    fd = file.release();
    atEof = false;
    bufferCapacity = defaultCapacity;
    buffer.reset(new char[bufferCapacity]);
    bufferStart = cur = end = buffer.get();
    return true;
}

void Source::openMemory(const void* data, std::size_t size, std::size_t blockSize)
{
    totalSize = size;
    if (blockSize == 0) {
        bufferStart = cur = static_cast<const char*>(data);
        end = cur + size;
        bufferCapacity = defaultCapacity; // the limits of a file apply
        atEof = true;
        return;
    }
    memoryLeft = static_cast<const char*>(data);
    memorySize = size;
    atEof = false;
    bufferCapacity = blockSize;
    buffer.reset(new char[bufferCapacity]);
    bufferStart = cur = end = buffer.get();
}

long Source::readMore(char* into, std::size_t room)
{
    if (fd < 0) {
        std::size_t count = room < memorySize ? room : memorySize;
        std::memcpy(into, memoryLeft, count);
        memoryLeft += count;
        memorySize -= count;
        return static_cast<long>(count);
    }
    for (;;) {
        ssize_t got = ::read(fd, into, room);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR) {
            readErrorText = std::strerror(errno);
            return -1;
        }
    }
}

bool Source::fill(std::size_t need)
{
    if (available() >= need)
        return true;
    if (atEof || need > bufferCapacity)
        return false;

    // Keep the unread bytes at the front, then read as much as fits.
    std::size_t kept = available();
    bufferOffset += static_cast<std::uint64_t>(cur - bufferStart);
    std::memmove(buffer.get(), cur, kept);
    char* write = buffer.get() + kept;
    char* limit = buffer.get() + bufferCapacity;
    bufferStart = cur = buffer.get();
    while (write < limit && static_cast<std::size_t>(write - cur) < need) {
        long got = readMore(write, static_cast<std::size_t>(limit - write));
        if (got <= 0) {
            atEof = true;
            break;
        }
        write += got;
    }
    end = write;
    return available() >= need;
}

} // namespace Ply
