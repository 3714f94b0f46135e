/*
 * Runs a job on a freshly mapped stack of a requested size and returns to the caller's stack when
 * the job ends. tryRunOnOwnStack maps the memory, publishes a Switch through the thread-local
 * pointer and swaps contexts; enter picks up that Switch on the new stack, runs the job and swaps
 * back. The Switch lives in the suspended caller's frame, so it outlasts the job. Failure is
 * reported only before the job has started, which is why runOnOwnStack can then call it directly
 * without running it twice.
 */
#include "OSGOwnStack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

// The sanitizers follow a switch of stacks only when told; without, they take the job's
// stack for an overflow of the thread's.
#if defined(__SANITIZE_ADDRESS__)
#define OSG_OWN_STACK_ASAN 1
#elif defined(__SANITIZE_THREAD__)
#define OSG_OWN_STACK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSG_OWN_STACK_ASAN 1
#elif __has_feature(thread_sanitizer)
#define OSG_OWN_STACK_TSAN 1
#endif
#endif
#if defined(OSG_OWN_STACK_ASAN)
#include <sanitizer/common_interface_defs.h>
#elif defined(OSG_OWN_STACK_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace OSG
{

namespace
{

struct Switch
{
    const std::function<void()>* job = nullptr;
    ucontext_t                   caller{};
    ucontext_t                   own{};
#if defined(OSG_OWN_STACK_ASAN)
    void*       callerFakeStack = nullptr;
    const void* callerBottom    = nullptr;
    std::size_t callerSize      = 0;
#elif defined(OSG_OWN_STACK_TSAN)
    void* callerFiber = nullptr;
    void* ownFiber    = nullptr;
#endif
};

// makecontext hands the entry function ints only.
thread_local Switch* running = nullptr;

void enter()
{
    Switch* s = running;
#if defined(OSG_OWN_STACK_ASAN)
    __sanitizer_finish_switch_fiber(nullptr, &s->callerBottom, &s->callerSize);
#endif
    (*s->job)();
#if defined(OSG_OWN_STACK_ASAN)
    __sanitizer_start_switch_fiber(nullptr, s->callerBottom, s->callerSize);
#elif defined(OSG_OWN_STACK_TSAN)
    __tsan_switch_to_fiber(s->callerFiber, 0);
#endif
    swapcontext(&s->own, &s->caller);
}

} // namespace

void runOnOwnStack(std::size_t bytes, const std::function<void()>& job)
{
    if(!tryRunOnOwnStack(bytes, job))
        job();
}

bool tryRunOnOwnStack(std::size_t bytes, const std::function<void()>& job)
{
    const std::size_t page  = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages and adds one as a guard: with 4096-byte pages, 10000 bytes become
    // 12288 + 4096 = 16384.
    const std::size_t total = (bytes + page - 1) / page * page + page;
    void* const       base =
        mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if(base == MAP_FAILED)
        return false;
    Switch s;
    s.job = &job;
    // The stack grows downwards, so the lowest page is made inaccessible and an overflow that
    // reaches it faults instead of overwriting other memory.
    if(mprotect(base, page, PROT_NONE) != 0 || getcontext(&s.own) != 0)
    {
        munmap(base, total);
        return false;
    }
    char* const stack      = static_cast<char*>(base) + page;
    s.own.uc_stack.ss_sp   = stack;
    s.own.uc_stack.ss_size = total - page;
    // Without a successor context a return from enter would end the thread, so enter leaves
    // through swapcontext instead.
    s.own.uc_link          = nullptr;
    makecontext(&s.own, &enter, 0);
    // The previous pointer is put back afterwards, so a job may itself run another job on a
    // further stack.
    Switch* const outer = running;
    running             = &s;
#if defined(OSG_OWN_STACK_ASAN)
    __sanitizer_start_switch_fiber(&s.callerFakeStack, stack, total - page);
#elif defined(OSG_OWN_STACK_TSAN)
    s.callerFiber = __tsan_get_current_fiber();
    s.ownFiber    = __tsan_create_fiber(0);
    __tsan_switch_to_fiber(s.ownFiber, 0);
#endif
    swapcontext(&s.caller, &s.own);
#if defined(OSG_OWN_STACK_ASAN)
    __sanitizer_finish_switch_fiber(s.callerFakeStack, nullptr, nullptr);
#elif defined(OSG_OWN_STACK_TSAN)
    __tsan_destroy_fiber(s.ownFiber);
#endif
    running = outer;
    munmap(base, total);
    return true;
}

} // namespace OSG
