/*
 * Defines the C allocation functions as wrappers that forward to glibc's __libc_ entry points and
 * keep a running total of usable block sizes. An allocation raises held and lifts peak when it
 * passes it, and free lowers held again. reset copies held into base and peak, so peakSinceReset
 * is the difference of those two. Under the address or thread sanitizer the wrappers are left out
 * and available returns false.
 */
#include "MallocPeak.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

namespace MallocPeak
{
bool available()
{
    return false;
}
void        reset() {}
std::size_t peakSinceReset()
{
    return 0;
}
} // namespace MallocPeak

#else

#include <cerrno>
#include <malloc.h>

extern "C"
{
    void* __libc_malloc(size_t size);
    void* __libc_calloc(size_t count, size_t size);
    void* __libc_realloc(void* pointer, size_t size);
    void* __libc_memalign(size_t alignment, size_t size);
    void  __libc_free(void* pointer);
}

namespace
{
std::atomic<long long> held{0};
std::atomic<long long> peak{0};
std::atomic<long long> base{0};

void* counted(void* pointer)
{
    if(pointer != nullptr)
    {
        // A failed exchange reloads top, so the loop also ends when another thread has stored a
        // higher peak.
        const long long now = held += static_cast<long long>(malloc_usable_size(pointer));
        long long       top = peak.load();
        while(now > top && !peak.compare_exchange_weak(top, now))
        {}
    }
    return pointer;
}

void uncount(void* pointer)
{
    if(pointer != nullptr)
        held -= static_cast<long long>(malloc_usable_size(pointer));
}
} // namespace

extern "C"
{
    void* malloc(size_t size)
    {
        return counted(__libc_malloc(size));
    }
    void* calloc(size_t count, size_t size)
    {
        return counted(__libc_calloc(count, size));
    }
    void* realloc(void* pointer, size_t size)
    {
        // The old size is read first, because the block may be gone after the call.
        const long long before = pointer != nullptr ? static_cast<long long>(malloc_usable_size(pointer)) : 0;
        void*           moved  = __libc_realloc(pointer, size);
        if(moved == nullptr && size != 0)
            return nullptr; // the old block stays
        // A null result for size 0 also gets here: the old bytes go and counted adds nothing.
        held -= before;
        return counted(moved);
    }
    void* memalign(size_t alignment, size_t size)
    {
        return counted(__libc_memalign(alignment, size));
    }
    void* aligned_alloc(size_t alignment, size_t size)
    {
        return counted(__libc_memalign(alignment, size));
    }
    int posix_memalign(void** out, size_t alignment, size_t size)
    {
        void* pointer = counted(__libc_memalign(alignment, size));
        if(pointer == nullptr)
            return ENOMEM;
        *out = pointer;
        return 0;
    }
    void free(void* pointer)
    {
        // The size can be read only while the block still exists.
        uncount(pointer);
        __libc_free(pointer);
    }
}

namespace MallocPeak
{
bool available()
{
    return true;
}
void reset()
{
    base = held.load();
    peak = base.load();
}
std::size_t peakSinceReset()
{
    return static_cast<std::size_t>(peak.load() - base.load());
}
} // namespace MallocPeak

#endif
