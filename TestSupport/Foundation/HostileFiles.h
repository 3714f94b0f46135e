// Names that are no readable regular file, as a scene, a model or a user can give them for a
// file to read: a named pipe no one writes to (opening it for reading waits for a writer), a
// link to a device that never ends, a folder, and a file larger than a reader's limit
// (sparse: it takes no disk space). Readers must refuse each with a message, at once. For readers
// only: the link leads to a real device of the machine, so no test aims a write at these (writers
// are tested on the stand-ins of UnreplaceableFiles.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VyrTest {

enum class HostileFileKind
{
    NamedPipe,
    EndlessDevice,
    Folder,
    OverSize
};

struct HostileFileCase
{
    HostileFileKind kind;
    const char* what;
    const char* message; // in the refusal
};

inline const std::vector<HostileFileCase>& hostileFileCases()
{
    static const std::vector<HostileFileCase> cases = {
        {HostileFileKind::NamedPipe, "a named pipe", "is a named pipe"},
        {HostileFileKind::EndlessDevice, "a link to the zero device", "is a device"},
        {HostileFileKind::Folder, "a folder", "is a folder"},
        {HostileFileKind::OverSize, "a file over the size limit", "is too large"},
    };
    return cases;
}

// Makes `path` a file of that kind; an over-size file gets `overSize` bytes. False when it
// cannot be made.
inline bool makeHostileFile(const std::string& path, HostileFileKind kind, std::uint64_t overSize = 0)
{
    switch (kind) {
    case HostileFileKind::NamedPipe:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case HostileFileKind::EndlessDevice:
        return ::symlink("/dev/zero", path.c_str()) == 0;
    case HostileFileKind::Folder:
        return ::mkdir(path.c_str(), 0700) == 0;
    case HostileFileKind::OverSize: {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const bool made = ::ftruncate(fd, static_cast<off_t>(overSize)) == 0;
        ::close(fd);
        return made;
    }
    }
    return false;
}

} // namespace VyrTest
