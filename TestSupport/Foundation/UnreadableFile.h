#pragma once
// Test helper: a file that cannot be read while the helper lives, also when the tests run as root.
// Its mode becomes 000, and the thread gives up root's override of file permissions
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) from its effective capabilities until the end; it keeps
// them permitted, so it takes them back then. The thread still owns what it made, so it may still
// write in its own folders.

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fcntl.h>
#include <string>

namespace VyrTest {

class UnreadableFile
{
public:
    explicit UnreadableFile(const std::string& path)
        : m_path(path)
    {
        ::chmod(path.c_str(), 0);
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~UnreadableFile()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // Whether opening the file for reading fails now; a test skips its case when it does not.
    bool holds() const
    {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return true;
        ::close(fd);
        return false;
    }

private:
    std::string m_path;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

} // namespace VyrTest
