#pragma once
// A stack of its own for work run on the calling thread, and how deep the work went on it: for
// benchmarks that measure the stack a driver's compiler takes. The stack is a MAP_NORESERVE mapping
// with a guard page at its low end (an overflow faults instead of writing elsewhere), entered with
// swapcontext; what the work touched is read with mincore().

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Bench {

class JobStack
{
public:
    // False (errno says why) when the mapping cannot be had.
    bool map(size_t bytes)
    {
        void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                       -1, 0);
        if (m == MAP_FAILED)
            return false;
        base_ = static_cast<char*>(m);
        bytes_ = bytes;
        mprotect(base_, page_, PROT_NONE);
        // A huge page would make one touched byte count as 2 MiB.
        madvise(base_, bytes_, MADV_NOHUGEPAGE);
        return true;
    }

    // Runs `job` on this stack and returns when it returns.
    void run(void (*job)())
    {
        getcontext(&job_);
        job_.uc_stack.ss_sp = base_;
        job_.uc_stack.ss_size = bytes_;
        job_.uc_link = &caller_;
        makecontext(&job_, job, 0);
        swapcontext(&caller_, &job_);
    }

    // Bytes between the top of the stack and the lowest page touched since the last drop.
    size_t touched() const
    {
        const size_t pages = bytes_ / page_;
        resident_.assign(pages, 0);
        if (mincore(base_, bytes_, resident_.data()) != 0)
            return 0;
        for (size_t i = 1; i < pages; ++i)
            if (resident_[i] & 1)
                return (pages - i) * page_;
        return 0;
    }

    // Drops every page, so the next run's peak is measured anew.
    void drop() { madvise(base_ + page_, bytes_ - page_, MADV_DONTNEED); }

    // Called on this stack: drops the pages below the caller's frame (and a margin for the calls
    // it makes on), so the next peak within the same run is measured anew.
    __attribute__((noinline)) void dropBelowHere()
    {
        char here;
        const uintptr_t low = reinterpret_cast<uintptr_t>(base_) + page_;
        const uintptr_t high = (reinterpret_cast<uintptr_t>(&here) - 65536) & ~uintptr_t(page_ - 1);
        if (high > low)
            madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED);
    }

private:
    const size_t page_ = size_t(sysconf(_SC_PAGESIZE));
    char* base_ = nullptr;
    size_t bytes_ = 0;
    ucontext_t caller_{}, job_{};
    mutable std::vector<unsigned char> resident_;
};

} // namespace Bench
