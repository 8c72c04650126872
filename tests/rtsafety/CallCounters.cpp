/*
 * Replaces the global allocation functions, the thread library's lock functions and rand with
 * versions that add to thread-local counters while counting is on, then pass each call on to the C
 * library. operator new and delete are always replaced; the C malloc family is replaced only
 * outside sanitizer builds. rtcount::start looks up the passed-on functions, zeroes the counters
 * and turns counting on, and stop turns it off and returns them. Since the counters and the flag
 * are per thread, only the calling thread's calls between start and stop are counted.
 */
#include "CallCounters.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define VESK_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define VESK_SANITIZED 1
 #endif
#endif
#ifndef VESK_SANITIZED
 #define VESK_SANITIZED 0
#endif

// Plain thread-local integers: reading them allocates nothing and runs no
// initialiser, so they are safe inside the allocation functions themselves.
namespace
{
// Per thread, so allocations or locks made by other threads while one thread counts are never
// seen.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long bytes = 0;
thread_local long locks = 0;
thread_local long randomDraws = 0;

inline void countAllocation (std::size_t size)
{
    if (counting)
    {
        ++allocations;
        // The size asked for, not what the allocator rounds it to; aligned requests add their size
        // before rounding.
        bytes += (long) size;
    }
}

using MutexFunction = int (*) (pthread_mutex_t*);
using RwlockFunction = int (*) (pthread_rwlock_t*);
using RandFunction = int (*)();

// The next definition in the lookup order, the C library's (or a sanitizer's
// wrapper of it). Looked up at the first call, which may come before main;
// looked up again only if two threads race there, with the same result.
template <typename Function>
Function real (std::atomic<Function>& cached, const char* name)
{
    auto f = cached.load (std::memory_order_relaxed);
    if (f == nullptr)
    {
        // RTLD_NEXT skips this program's own definitions, so the lookup cannot return the counting
        // wrapper and recurse into it.
        f = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cached.store (f, std::memory_order_relaxed);
    }
    return f;
}

std::atomic<MutexFunction> realMutexLock, realMutexTrylock;
std::atomic<RwlockFunction> realRdlock, realWrlock;
std::atomic<RandFunction> realRand;

// Looked up before counting starts, since a lookup may allocate.
void lookUpAll()
{
    real (realMutexLock, "pthread_mutex_lock");
    real (realMutexTrylock, "pthread_mutex_trylock");
    real (realRdlock, "pthread_rwlock_rdlock");
    real (realWrlock, "pthread_rwlock_wrlock");
    real (realRand, "rand");
}

#if VESK_SANITIZED
void* rawAllocate (std::size_t size) { return std::malloc (size); }
void* rawAllocateAligned (std::size_t alignment, std::size_t size) { return std::aligned_alloc (alignment, size); }
void rawFree (void* p) { std::free (p); }
#else
// glibc's internal entry points; calling them instead of malloc keeps operator new from entering
// the replaced malloc below and counting the same allocation twice.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);
void* rawAllocate (std::size_t size) { return __libc_malloc (size); }
void* rawAllocateAligned (std::size_t alignment, std::size_t size) { return __libc_memalign (alignment, size); }
void rawFree (void* p) { __libc_free (p); }
#endif

void* allocate (std::size_t size)
{
    countAllocation (size);
    // A zero size becomes 1 so operator new still returns a distinct non-null pointer.
    if (void* p = rawAllocate (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countAllocation (size);
    const auto a = (std::size_t) alignment;
    // aligned_alloc wants a size that is a multiple of the alignment: size 10 at alignment 64
    // gives (10 + 63) / 64 * 64 = 64.
    if (void* p = rawAllocateAligned (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms count the same way but return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { countAllocation (size); return rawAllocate (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { countAllocation (size); return rawAllocate (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every form of delete ignores size and alignment and frees through the same heap that both
// allocation paths use.
void operator delete (void* p) noexcept { rawFree (p); }
void operator delete[] (void* p) noexcept { rawFree (p); }
void operator delete (void* p, std::size_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::size_t) noexcept { rawFree (p); }
void operator delete (void* p, std::align_val_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { rawFree (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { rawFree (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { rawFree (p); }

#if ! VESK_SANITIZED
extern "C"
{
// Defined in the program, these take precedence over the C library's in dynamic linking, so
// allocations made inside the framework and the standard library land here too.
void* malloc (std::size_t size)
{
    countAllocation (size);
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    countAllocation (n * size);
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    // Counted as one allocation whatever the call does, shrinking included.
    countAllocation (size);
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    countAllocation (size);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation (size);
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    // The alignment must be a power of two and a multiple of the pointer size: on 64-bit, 8 and 64
    // pass, 24 and 4 fail. A rejected call is not counted.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    countAllocation (size);
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

void free (void* p)
{
    // Frees are not counted; only acquisitions are.
    __libc_free (p);
}
}
#endif

// The lock functions of the thread library, counted and passed on.
extern "C"
{
// Only acquiring calls are counted, so a lock and unlock pair counts as one.
int pthread_mutex_lock (pthread_mutex_t* m)
{
    if (counting)
        ++locks;
    return real (realMutexLock, "pthread_mutex_lock") (m);
}

int pthread_mutex_trylock (pthread_mutex_t* m)
{
    if (counting)
        ++locks;
    return real (realMutexTrylock, "pthread_mutex_trylock") (m);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    if (counting)
        ++locks;
    return real (realRdlock, "pthread_rwlock_rdlock") (l);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    if (counting)
        ++locks;
    return real (realWrlock, "pthread_rwlock_wrlock") (l);
}

// glibc's generator takes a lock of its own inside the C library, which no
// interposition sees; the draws are counted instead.
int rand()
{
    if (counting)
        ++randomDraws;
    return real (realRand, "rand")();
}
}

namespace rtcount
{
void start()
{
    // Done before counting is turned on, so the allocations or locks that dlsym may make stay out
    // of the counts.
    lookUpAll();
    allocations = bytes = locks = randomDraws = 0;
    counting = true;
}

Counts stop()
{
    // Turned off first, so nothing the copying does is added.
    counting = false;
    Counts c;
    c.allocations = allocations;
    c.bytes = bytes;
    c.locks = locks;
    c.randomDraws = randomDraws;
    return c;
}

bool countsMalloc()
{
    // In sanitizer builds C allocations are not seen, so callers lower what they expect.
    return ! VESK_SANITIZED;
}
} // namespace rtcount
