#include "HeldFiles.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Util {

namespace {

bool isSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool holdAsInUse(int fd, const std::string& path)
{
    int locked = -1;
    do
        locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    struct stat opened;
    struct stat named;
    return locked != 0
           || (::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && isSameFile(opened, named));
}

// A holder keeps the lock from the file's creation to its end, so a file whose lock can be taken
// at once was left by a program that is gone (killed, or ended without cleaning up).
void removeUnheldFiles(const std::string& folder, const std::function<bool(const char* name)>& isCandidate)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int folderFd = ::dirfd(dir);
    while (const struct dirent* entry = ::readdir(dir)) {
        if (!isCandidate(entry->d_name))
            continue;
        struct stat named;
        if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
            continue;
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        struct stat now;
        if (::fstat(fd, &opened) == 0 && isSameFile(opened, named) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folderFd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && isSameFile(now, opened))
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace Util
