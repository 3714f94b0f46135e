// Names a write must leave as they are, for the tests of writers: a named pipe (a plain write would
// wait for a reader), a folder, a socket, and, when the test runs as root, a character device and a
// link to it. Each is made inside the test's own folder, never a real device of the machine: a
// writer that failed to refuse one would then replace only the test's stand-in. (HostileFiles.h
// links to the zero device for the tests of readers; no write is ever aimed at those.)
#pragma once

#include "TempDir.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace VyrTest {

enum class UnreplaceableKind
{
    NamedPipe,
    Folder,
    Socket,
    Device,
    LinkToDevice
};

struct UnreplaceableCase
{
    UnreplaceableKind kind;
    const char* what;    // also the name the stand-in is made under, unless another is given
    const char* message; // in the refusal
};

inline const std::vector<UnreplaceableCase>& unreplaceableCases()
{
    static const std::vector<UnreplaceableCase> cases = {
        {UnreplaceableKind::NamedPipe, "a named pipe", "is a named pipe"},
        {UnreplaceableKind::Folder, "a folder", "is a folder"},
        {UnreplaceableKind::Socket, "a socket", "is a socket"},
        {UnreplaceableKind::Device, "a device", "is a device"},
        {UnreplaceableKind::LinkToDevice, "a link to a device", "is a device"},
    };
    return cases;
}

enum class Made
{
    Yes,
    Skipped, // this kind cannot be made here; the reason is printed
    Failed
};

namespace detail {

inline bool makeSocket(const std::string& path)
{
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // The name stays in the folder after the socket is closed.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

// A node of the null device's numbers: harmless whatever a faulty writer does through it.
inline Made makeDevice(const std::string& path, const char* what)
{
    if (::geteuid() != 0) {
        std::cout << "[ SKIPPED  ] " << what << ": making a device node needs root\n";
        return Made::Skipped;
    }
    if (::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        return Made::Yes;
    std::cout << "[ SKIPPED  ] " << what << ": cannot make a device node here (" << std::strerror(errno) << ")\n";
    return Made::Skipped;
}

} // namespace detail

// Makes the case's stand-in in `folder` under `name` (the case's own when empty); `path` is its path.
inline Made makeUnreplaceable(const TempDir& folder, const UnreplaceableCase& c, std::string& path,
                              const std::string& name = std::string())
{
    path = folder.file(name.empty() ? std::string(c.what) : name);
    switch (c.kind) {
    case UnreplaceableKind::NamedPipe:
        return ::mkfifo(path.c_str(), 0600) == 0 ? Made::Yes : Made::Failed;
    case UnreplaceableKind::Folder:
        return ::mkdir(path.c_str(), 0700) == 0 ? Made::Yes : Made::Failed;
    case UnreplaceableKind::Socket:
        return detail::makeSocket(path) ? Made::Yes : Made::Failed;
    case UnreplaceableKind::Device:
        return detail::makeDevice(path, c.what);
    case UnreplaceableKind::LinkToDevice: {
        const std::string device = path + " (node)";
        const Made made = detail::makeDevice(device, c.what);
        if (made != Made::Yes)
            return made;
        return ::symlink(device.c_str(), path.c_str()) == 0 ? Made::Yes : Made::Failed;
    }
    }
    return Made::Failed;
}

} // namespace VyrTest
