#include "AtomicFile.h"

#include "HeldFiles.h"
#include "RegularFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace Util {

namespace {

std::string systemError()
{
    return std::strerror(errno);
}

// The file a path names in the end: a link's target (when it exists), else the path itself.
std::string finalPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Whether `name` is the name of a temporary file of `base`: `base`, a dot, 8 hexadecimal digits
// and ".part", as createBeside() makes them.
bool isTemporaryOf(const char* name, const std::string& base)
{
    static const char Tail[] = ".part";
    const std::size_t length = std::strlen(name);
    if (length != base.size() + 1 + 8 + sizeof(Tail) - 1 || base.compare(0, base.size(), name, base.size()) != 0)
        return false;
    const char* at = name + base.size();
    if (*at++ != '.')
        return false;
    for (int digit = 0; digit < 8; ++digit, ++at)
        if (!((*at >= '0' && *at <= '9') || (*at >= 'a' && *at <= 'f')))
            return false;
    return std::strcmp(at, Tail) == 0;
}

// A new file beside `target`, locked as in use, made with the permissions a new file gets (the
// process's umask applies) and, when `target` exists, given its permissions.
int createBeside(const std::string& target, std::string& temporary, std::string& error)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof(suffix), ".%08x.part", static_cast<unsigned>(random()));
        temporary = target + suffix;
        int fd = -1;
        do
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            error = "cannot create '" + target + "': " + systemError();
            temporary.clear();
            return -1;
        }
        if (!holdAsInUse(fd, temporary)) {
            ::close(fd);
            continue;
        }
        struct stat info;
        if (::stat(target.c_str(), &info) == 0)
            ::fchmod(fd, info.st_mode & 07777);
        return fd;
    }
    error = "cannot create a temporary file beside '" + target + "'";
    temporary.clear();
    return -1;
}

} // namespace

// A writer holds the lock of its temporary file from its creation to its end (holdAsInUse), so
// the temporary files of `path`'s name that nobody holds were left by writers that are gone.
void AtomicFile::removeLeftTemporaries(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    removeUnheldFiles(folder, [&base](const char* name) { return isTemporaryOf(name, base); });
}

AtomicFile::~AtomicFile()
{
    abort();
}

bool AtomicFile::isReplaceable(const std::string& path, std::string& error)
{
    if (path.empty()) {
        error = "no file name given";
        return false;
    }
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        error = "cannot examine '" + path + "': " + systemError();
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = RegularFile::describeIrregular(path, info.st_mode);
        return false;
    }
    return true;
}

bool AtomicFile::open(const std::string& path, std::string& error)
{
    abort();
    if (!isReplaceable(path, error))
        return false;
    const std::string target = finalPath(path);
    removeLeftTemporaries(target);
    std::string temporary;
    const int fd = createBeside(target, temporary, error);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_targetPath = target;
    m_temporaryPath = temporary;
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size, std::string& error)
{
    if (m_fd < 0) {
        error = "no file is open for writing";
        return false;
    }
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(m_fd, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = "cannot write '" + m_targetPath + "': " + (written < 0 ? systemError() : "nothing was written");
            return false;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFile::commit(std::string& error)
{
    if (m_fd < 0) {
        error = "no file is open for writing";
        return false;
    }
    // On disk before the rename, so that a crash of the system cannot leave the new name on a
    // file whose content never arrived.
    bool done = ::fdatasync(m_fd) == 0;
    if (!done)
        error = "cannot write '" + m_targetPath + "': " + systemError();
    // A copy of the descriptor keeps the file locked as in use until it has its new name: the
    // clean-up of another writer would remove it in between.
    const int lockHolder = ::dup(m_fd);
    const int closed = ::close(m_fd);
    m_fd = lockHolder;
    if (done && closed != 0) {
        error = "cannot write '" + m_targetPath + "': " + systemError();
        done = false;
    }
    if (done && std::rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0) {
        error = "cannot replace '" + m_targetPath + "': " + systemError();
        done = false;
    }
    if (done)
        m_temporaryPath.clear();
    abort();
    return done;
}

void AtomicFile::abort()
{
    // Removed while still locked, so that no clean-up takes it for a left one meanwhile.
    if (!m_temporaryPath.empty())
        ::unlink(m_temporaryPath.c_str());
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_temporaryPath.clear();
    m_targetPath.clear();
}

bool AtomicFile::write(const std::string& path, const std::string& content, std::string& error)
{
    AtomicFile file;
    return file.open(path, error) && file.write(content.data(), content.size(), error) && file.commit(error);
}

} // namespace Util
