// The C library's allocation and lock entry points, defined in this program so that every module
// it loads (whose calls to them go through its procedure linkage table) reaches these first. Each
// tells the probe and forwards to the C library's own. The build exports these symbols from the
// executable; without that a module would bind to the C library directly.
#include "RealtimeProbe.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

namespace
{
using rt_probe::Call;

struct Real
{
    void* (*malloc)(size_t) = nullptr;
    void* (*calloc)(size_t, size_t) = nullptr;
    void* (*realloc)(void*, size_t) = nullptr;
    void (*free)(void*) = nullptr;
    void* (*alignedAlloc)(size_t, size_t) = nullptr;
    int (*posixMemalign)(void**, size_t, size_t) = nullptr;
    void* (*memalign)(size_t, size_t) = nullptr;
    int (*mutexLock)(pthread_mutex_t*) = nullptr;
    int (*mutexTrylock)(pthread_mutex_t*) = nullptr;
    int (*rwlockRead)(pthread_rwlock_t*) = nullptr;
    int (*rwlockWrite)(pthread_rwlock_t*) = nullptr;
};
Real real;
bool resolving = false;

// dlsym may allocate (calloc for its error buffer) before the real allocator is known. Those few
// blocks come from here, behind a size header for realloc, and are never given back.
constexpr size_t bootstrapAlignment = 16;
alignas(bootstrapAlignment) char bootstrap[32768];
size_t bootstrapUsed = 0;

void* bootstrapAllocate(size_t size)
{
    const size_t rounded = (size + bootstrapAlignment - 1) / bootstrapAlignment * bootstrapAlignment;
    if (rounded + bootstrapAlignment > sizeof(bootstrap) - bootstrapUsed)
        return nullptr;
    char* block = bootstrap + bootstrapUsed;
    std::memcpy(block, &size, sizeof(size));
    bootstrapUsed += rounded + bootstrapAlignment;
    return block + bootstrapAlignment; // zeroed: nothing is ever handed out twice
}

bool fromBootstrap(const void* p)
{
    const auto* at = static_cast<const char*>(p);
    return at >= bootstrap && at < bootstrap + sizeof(bootstrap);
}

size_t bootstrapSize(const void* p)
{
    size_t size = 0;
    std::memcpy(&size, static_cast<const char*>(p) - bootstrapAlignment, sizeof(size));
    return size;
}

template <typename Function> void next(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Called by whichever entry point runs first, while the program is still starting on one thread.
// Returns false while the lookups are under way: the caller then serves itself.
bool ready()
{
    if (real.mutexLock != nullptr)
        return true;
    if (resolving)
        return false;
    resolving = true;
    next(real.calloc, "calloc");
    next(real.realloc, "realloc");
    next(real.free, "free");
    next(real.alignedAlloc, "aligned_alloc");
    next(real.posixMemalign, "posix_memalign");
    next(real.memalign, "memalign");
    next(real.mutexTrylock, "pthread_mutex_trylock");
    next(real.rwlockRead, "pthread_rwlock_rdlock");
    next(real.rwlockWrite, "pthread_rwlock_wrlock");
    next(real.malloc, "malloc");
    next(real.mutexLock, "pthread_mutex_lock");
    resolving = false;
    return true;
}
} // namespace

extern "C" void* malloc(size_t size) noexcept
{
    if (!ready())
        return bootstrapAllocate(size);
    rt_probe::note(Call::malloc);
    return real.malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) noexcept
{
    if (!ready())
        return size == 0 || count <= ~size_t(0) / size ? bootstrapAllocate(count * size) : nullptr;
    rt_probe::note(Call::calloc);
    return real.calloc(count, size);
}

extern "C" void* realloc(void* p, size_t size) noexcept
{
    if (!ready())
        return nullptr;
    rt_probe::note(Call::realloc);
    if (p != nullptr && fromBootstrap(p))
    {
        void* moved = real.malloc(size);
        if (moved != nullptr)
            std::memcpy(moved, p, std::min(size, bootstrapSize(p)));
        return moved;
    }
    return real.realloc(p, size);
}

extern "C" void free(void* p) noexcept
{
    if (p == nullptr || fromBootstrap(p) || !ready())
        return;
    rt_probe::note(Call::free);
    real.free(p);
}

extern "C" void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    if (!ready())
        return nullptr;
    rt_probe::note(Call::alignedAlloc);
    return real.alignedAlloc(alignment, size);
}

extern "C" int posix_memalign(void** p, size_t alignment, size_t size) noexcept
{
    if (!ready())
        return ENOMEM;
    rt_probe::note(Call::posixMemalign);
    return real.posixMemalign(p, alignment, size);
}

extern "C" void* memalign(size_t alignment, size_t size) noexcept
{
    if (!ready())
        return nullptr;
    rt_probe::note(Call::memalign);
    return real.memalign(alignment, size);
}

// While the lookups run the program has one thread, so there is nothing to lock against.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    if (!ready())
        return 0;
    rt_probe::note(Call::mutexLock);
    return real.mutexLock(mutex);
}

extern "C" int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
{
    if (!ready())
        return 0;
    rt_probe::note(Call::mutexTrylock);
    return real.mutexTrylock(mutex);
}

extern "C" int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
{
    if (!ready())
        return 0;
    rt_probe::note(Call::rwlockRead);
    return real.rwlockRead(lock);
}

extern "C" int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
{
    if (!ready())
        return 0;
    rt_probe::note(Call::rwlockWrite);
    return real.rwlockWrite(lock);
}
