// A stand-in for a plug-in's module, loaded by the probe's test: each entry point makes the calls
// the probe must see, from a function only the module's own symbol table names.
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <shared_mutex>

namespace
{
std::mutex mutex;
std::shared_mutex sharedMutex;
pthread_mutex_t plainMutex = PTHREAD_MUTEX_INITIALIZER;
// Written so the compiler cannot drop an allocation it can see freed again, and after the free,
// so the free is not the function's last act: a function the host calls directly that ends in a
// jump to free leaves no frame of the module on the stack.
void* volatile kept = nullptr;

__attribute__((noinline)) void newAndDelete()
{
    auto* value = new int(7);
    kept = value;
    delete value;
    kept = nullptr;
}

__attribute__((noinline)) void mallocAndFree()
{
    kept = std::malloc(24);
    std::free(kept);
    kept = nullptr;
}

__attribute__((noinline)) void lockMutex()
{
    const std::lock_guard<std::mutex> lock(mutex);
}

__attribute__((noinline)) void readLock()
{
    const std::shared_lock<std::shared_mutex> lock(sharedMutex);
}

// Ends in a jump to the C library, as the framework's CriticalSection::enter does, so it leaves
// no frame of its own.
__attribute__((noinline)) int lockByJump()
{
    return pthread_mutex_trylock(&plainMutex);
}
} // namespace

extern "C" __attribute__((visibility("default"))) void fixture_new_delete()
{
    newAndDelete();
}

extern "C" __attribute__((visibility("default"))) void fixture_malloc_free()
{
    mallocAndFree();
}

extern "C" __attribute__((visibility("default"))) void fixture_lock()
{
    lockMutex();
}

extern "C" __attribute__((visibility("default"))) void fixture_read_lock()
{
    readLock();
}

extern "C" __attribute__((visibility("default"))) void fixture_lock_by_jump()
{
    if (lockByJump() == 0)
        pthread_mutex_unlock(&plainMutex);
}
