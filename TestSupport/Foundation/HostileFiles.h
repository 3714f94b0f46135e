// Names that are no readable regular file, as a scene, a model or a user can give them for a
// file to read: a named pipe no one writes to (opening it for reading waits for a writer), a
// link to a device that never ends, a folder, and a file larger than a reader's limit
// (sparse: it takes no disk space). Readers must refuse each with a message, at once. Some tests
// leave them where the program writes its own files at its end, so the link never leads to a
// device of the machine: it leads to a node of the zero device's numbers made beside it
// ("<name>.node"), which only root can make (for others that case is left out, with a line
// saying so). Writers are tested on the stand-ins of UnreplaceableFiles.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Whether device nodes can be made (a zero device for the link).
inline bool canMakeDevices()
{
    return ::geteuid() == 0;
}

inline const std::vector<HostileFileCase>& hostileFileCases()
{
    static const std::vector<HostileFileCase> cases = [] {
        std::vector<HostileFileCase> all = {{HostileFileKind::NamedPipe, "a named pipe", "is a named pipe"}};
        if (canMakeDevices())
            all.push_back({HostileFileKind::EndlessDevice, "a link to a zero device", "is a device"});
        else
            std::cout << "[ SKIPPED  ] a link to a zero device: making a device node needs root\n";
        all.push_back({HostileFileKind::Folder, "a folder", "is a folder"});
        all.push_back({HostileFileKind::OverSize, "a file over the size limit", "is too large"});
        return all;
    }();
    return cases;
}

// Makes `path` a file of that kind; an over-size file gets `overSize` bytes. False when it
// cannot be made.
inline bool makeHostileFile(const std::string& path, HostileFileKind kind, std::uint64_t overSize = 0)
{
    switch (kind) {
    case HostileFileKind::NamedPipe:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case HostileFileKind::EndlessDevice: {
        // The link names the node relative to its own folder.
        const std::string node = path + ".node";
        const size_t slash = node.find_last_of('/');
        return canMakeDevices() && ::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0
               && ::symlink(node.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), path.c_str()) == 0;
    }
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
