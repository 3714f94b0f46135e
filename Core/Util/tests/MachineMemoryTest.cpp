/*
 * Compares machineMemoryBytes() with the physical memory and the address space limit, first as
 * this process finds them, then in forked children that set a limit of their own, so the test
 * program's limit stays untouched.
 */
#include "MachineMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What machineMemoryBytes() says in a child process whose address space is limited to `limit`
// bytes (none when 0), compared there with `expected`: the exit code tells.
bool childSees(std::uint64_t limit, std::uint64_t expected)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (limit != 0) {
            rlimit space{};
            ::getrlimit(RLIMIT_AS, &space);
            // Only the soft limit changes. The hard one comes from getrlimit; left at 0 it would
            // lie below the soft limit and setrlimit would fail.
            space.rlim_cur = limit;
            if (::setrlimit(RLIMIT_AS, &space) != 0)
                ::_exit(2);
        }
        ::_exit(Util::machineMemoryBytes() == expected ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that ended by a signal or could not set its limit counts as a failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(MachineMemory, IsThePhysicalMemoryOrTheAddressSpaceLimitWhenThatIsLess)
{
    const std::uint64_t physical = std::uint64_t(::sysconf(_SC_PHYS_PAGES)) * std::uint64_t(::sysconf(_SC_PAGESIZE));
    rlimit space{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &space), 0);
    EXPECT_EQ(Util::machineMemoryBytes(),
              space.rlim_cur == RLIM_INFINITY ? physical : std::min<std::uint64_t>(physical, space.rlim_cur));

    struct Case
    {
        const char* name;
        std::uint64_t limit, expected;
    } cases[] = {
        {"a limit below the machine's memory", std::uint64_t(3) << 30, std::uint64_t(3) << 30},
        {"a limit above it", 2 * physical, physical},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(childSees(c.limit, c.expected)) << c.name;
}

} // namespace
