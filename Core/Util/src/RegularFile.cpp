/*
 * Opens, checks and reads regular files of limited size. open() examines the name and then the
 * descriptor, and keeps descriptor, size and path only when both checks pass. The reading methods
 * rely on that stored size: it sets how much they allocate and how much readInto() must deliver.
 * Failures come back as false with a message, and the object closes its descriptor unless
 * release() has handed it over.
 */
#include "RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Util {

namespace {

std::string kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "no regular file";
}

std::string sizeAgainstLimit(std::uint64_t size, std::uint64_t limit)
{
    std::string sizeText;
    std::string limitText;
    RegularFile::formatSizes(size, limit, sizeText, limitText);
    return sizeText + "; files of its kind may have " + limitText;
}

// Refuses what is no regular file or too large, naming the file and the reason.
bool checkStat(const struct stat& info, const std::string& path, std::uint64_t maxBytes, std::string& error)
{
    if (!S_ISREG(info.st_mode)) {
        error = RegularFile::describeIrregular(path, info.st_mode);
        return false;
    }
    // st_size is signed; a negative value counts as 0 instead of turning into a huge unsigned
    // size.
    const std::uint64_t size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    if (size > maxBytes) {
        error = "'" + path + "' is too large (" + sizeAgainstLimit(size, maxBytes) + ")";
        return false;
    }
    return true;
}

} // namespace

RegularFile::~RegularFile()
{
    close();
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(other.m_fd)
    , m_size(other.m_size)
    , m_path(std::move(other.m_path))
{
    // Ownership moves with the descriptor; left in place, both destructors would close the same
    // number.
    other.m_fd = -1;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    // Without this test, moving an object onto itself would close its own file.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_size = other.m_size;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

bool RegularFile::open(const std::string& path, std::uint64_t maxBytes, std::string& error)
{
    close();
    if (path.empty()) {
        error = "no file name given";
        return false;
    }
    // A look before opening spares devices the opening itself; the descriptor is checked
    // again, since the name may point elsewhere by then.
    struct stat info;
    // A failing stat is passed over here, so that the open below reports the reason.
    if (::stat(path.c_str(), &info) == 0 && !checkStat(info, path, maxBytes, error))
        return false;
    // Without O_NONBLOCK, opening a named pipe waits for a writer.
    int fd = -1;
    // A signal can interrupt the open before it is done; only that case is tried again.
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (::fstat(fd, &info) != 0) {
        error = "cannot examine '" + path + "': " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // This check decides: it concerns the file actually opened, whatever the name has come to mean
    // since the first look.
    if (!checkStat(info, path, maxBytes, error)) {
        ::close(fd);
        return false;
    }
    // Reading a regular file never blocks; code that takes the descriptor over expects
    // ordinary reads.
    const int flags = ::fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is removed, the other status flags stay. If the flags cannot be read, the
    // descriptor is used as it is.
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    // The size is fixed here, from the same fstat that passed the limit check, so later reads stay
    // within maxBytes even if the file grows.
    m_size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    m_path = path;
    return true;
}

void RegularFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_path.clear();
}

int RegularFile::release()
{
    // Size and path remain after the hand-over, but the reading methods then report that no file
    // is open, and the destructor has nothing to close.
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool RegularFile::readInto(char* data, std::uint64_t size, std::string& error) const
{
    std::uint64_t done = 0;
    while (done < size) {
        // pread takes an explicit offset and leaves the descriptor's own position alone, so reads
        // can be repeated in any order. It may return less than asked: after 4096 of 10000 bytes,
        // the next round asks for 5904 at offset 4096.
        const ssize_t got = ::pread(m_fd, data + done, static_cast<size_t>(size - done), static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = "reading '" + m_path + "' failed: " + std::strerror(errno);
            return false;
        }
        // End of file before the expected size means the file was cut after it was opened. Bytes
        // appended since then are not read.
        if (got == 0) {
            error = "'" + m_path + "' became shorter while it was read";
            return false;
        }
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

// One body serves both the byte vector and the string; it needs only clear(), resize(), empty()
// and indexing.
template <class Buffer>
bool RegularFile::readWhole(Buffer& data, std::string& error) const
{
    data.clear();
    if (m_fd < 0) {
        error = "no file is open";
        return false;
    }
    // A size within the caller's limit can still exceed the memory available, so a failed
    // allocation becomes an ordinary error message.
    try {
        data.resize(static_cast<size_t>(m_size));
    } catch (const std::exception&) {
        error = "'" + m_path + "' does not fit into memory (" + formatSize(m_size) + ")";
        return false;
    }
    // An empty buffer has no first element to point at; with size 0 readInto() does not touch the
    // pointer.
    char* at = data.empty() ? nullptr : reinterpret_cast<char*>(&data[0]);
    if (readInto(at, m_size, error))
        return true;
    data.clear();
    return false;
}

bool RegularFile::readAll(std::vector<std::uint8_t>& data, std::string& error) const
{
    return readWhole(data, error);
}

bool RegularFile::readAll(std::string& text, std::string& error) const
{
    return readWhole(text, error);
}

bool RegularFile::readStart(std::uint64_t bytes, std::vector<std::uint8_t>& data, std::string& error) const
{
    data.clear();
    if (m_fd < 0) {
        error = "no file is open";
        return false;
    }
    // Asking for 16 bytes of a 10-byte file reads 10, so callers must check data.size() before
    // they look at a signature.
    data.resize(static_cast<size_t>(bytes < m_size ? bytes : m_size));
    if (readInto(reinterpret_cast<char*>(data.data()), data.size(), error))
        return true;
    data.clear();
    return false;
}

bool RegularFile::read(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& data,
                       std::string& error)
{
    data.clear();
    RegularFile file;
    // readAll() runs only after a successful open, and the local object closes the file on return.
    return file.open(path, maxBytes, error) && file.readAll(data, error);
}

bool RegularFile::read(const std::string& path, std::uint64_t maxBytes, std::string& text, std::string& error)
{
    text.clear();
    RegularFile file;
    return file.open(path, maxBytes, error) && file.readAll(text, error);
}

bool RegularFile::exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

std::string RegularFile::describeIrregular(const std::string& path, unsigned int mode)
{
    return "'" + path + "' is " + kindOf(mode) + ", not a regular file";
}

void RegularFile::formatSizes(std::uint64_t a, std::uint64_t b, std::string& aText, std::string& bText)
{
    aText = formatSize(a);
    bText = formatSize(b);
    if (a != b && aText == bText) {
        aText = std::to_string(a) + " bytes";
        bText = std::to_string(b) + " bytes";
    }
}

std::string RegularFile::formatSize(std::uint64_t bytes)
{
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    // 3670016 bytes give 3584 KiB, then 3.5 MiB. The bound of 5 keeps the index on the last unit.
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f %s", value, units[unit]);
    return text;
}

} // namespace Util
