#include "RefusedFiles.h"

#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Util {

namespace {

// Far more kept files than a user collects: one comes of each start that met a refused file and
// then wrote it anew, and the file written is read at the next start.
constexpr unsigned MaxKeptNames = 1000;

std::string keptName(const std::string& target, unsigned number)
{
    return target + ".refused" + (number == 1 ? std::string() : "." + std::to_string(number));
}

// Gives `target` a second name beside it that no other file bears. A link keeps the old name on the
// file until the written one takes it over; a file system without links moves the file instead.
bool keepAside(const std::string& target, std::string& kept, std::string& error)
{
    struct stat original;
    if (::stat(target.c_str(), &original) != 0) {
        error = "cannot examine '" + target + "': " + std::strerror(errno);
        return false;
    }
    for (unsigned number = 1; number <= MaxKeptNames; ++number) {
        kept = keptName(target, number);
        if (::link(target.c_str(), kept.c_str()) == 0)
            return true;
        if (errno == EEXIST) {
            // Kept by an earlier write whose commit then failed.
            struct stat there;
            if (::lstat(kept.c_str(), &there) == 0 && there.st_dev == original.st_dev
                && there.st_ino == original.st_ino)
                return true;
            continue;
        }
        if (::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        error = "'" + target + "' was refused when it was read and cannot be kept as '" + kept
                + "': " + std::strerror(errno) + "; it is left as it is";
        return false;
    }
    error = "'" + target + "' was refused when it was read and cannot be kept: " + keptName(target, 1) + " to "
            + keptName(target, MaxKeptNames) + " are taken; it is left as it is";
    return false;
}

} // namespace

bool RefusedFiles::Identity::operator==(const Identity& other) const
{
    return device == other.device && inode == other.inode && size == other.size && modified == other.modified;
}

bool RefusedFiles::identify(const std::string& path, Identity& identity)
{
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::int64_t>(info.st_size);
    identity.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

void RefusedFiles::add(const std::string& path)
{
    Identity identity;
    if (identify(path, identity) && !contains(path))
        m_files.push_back(identity);
}

void RefusedFiles::remove(const std::string& path)
{
    Identity identity;
    if (!identify(path, identity))
        return;
    m_files.erase(std::remove_if(m_files.begin(), m_files.end(),
                                 [&](const Identity& file) {
                                     return file.device == identity.device && file.inode == identity.inode;
                                 }),
                  m_files.end());
}

bool RefusedFiles::contains(const std::string& path) const
{
    Identity identity;
    return identify(path, identity) && std::find(m_files.begin(), m_files.end(), identity) != m_files.end();
}

bool RefusedFiles::commit(AtomicFile& file, std::string& warning, std::string& error) const
{
    warning.clear();
    const std::string target = file.isOpen() ? file.getTargetPath() : std::string();
    if (!target.empty() && contains(target)) {
        std::string kept;
        if (!keepAside(target, kept, error)) {
            file.abort();
            return false;
        }
        warning = "'" + target + "' was refused when it was read; it is kept as '" + kept + "' and written anew";
        // A file refused because it could not be read must not come back unreadable.
        struct stat info;
        if (::stat(kept.c_str(), &info) == 0)
            ::fchmod(file.getDescriptor(), (info.st_mode & 07777) | S_IRUSR | S_IWUSR);
    }
    return file.commit(error);
}

bool RefusedFiles::write(const std::string& path, const std::string& content, std::string& warning,
                         std::string& error) const
{
    warning.clear();
    AtomicFile file;
    return file.open(path, error) && file.write(content.data(), content.size(), error) && commit(file, warning, error);
}

} // namespace Util
