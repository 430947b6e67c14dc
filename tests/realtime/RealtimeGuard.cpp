#include "RealtimeGuard.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

// The runtime's own switch: between off and on no call is checked (a bypass).
extern "C" void __rtsan_off();
extern "C" void __rtsan_on();

// The linker routes every call of the project's and JUCE's code to these two
// through the wrappers below; the __real_ names reach the runtime's interceptors.
extern "C" int __real_pthread_mutex_lock(pthread_mutex_t* m);
extern "C" int __real_pthread_mutex_unlock(pthread_mutex_t* m);

namespace
{
constexpr int kMaxAllowed = 64;
std::atomic<pthread_mutex_t*> gAllowed[kMaxAllowed];
std::atomic<int> gNumAllowed { 0 };

// Learning: the first mutex locked while set is recorded (never inside a scope).
std::atomic<bool> gLearning { false };
std::atomic<pthread_mutex_t*> gLearned { nullptr };

bool IsAllowed(pthread_mutex_t* m)
{
    const int n = gNumAllowed.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (gAllowed[i].load(std::memory_order_relaxed) == m)
            return true;
    return false;
}
}  // namespace

extern "C" int __wrap_pthread_mutex_lock(pthread_mutex_t* m)
{
    if (gLearning.load(std::memory_order_relaxed) && gLearned.load(std::memory_order_relaxed) == nullptr)
        gLearned.store(m, std::memory_order_relaxed);
    if (IsAllowed(m))
    {
        __rtsan_off();
        const int r = __real_pthread_mutex_lock(m);
        __rtsan_on();
        return r;
    }
    return __real_pthread_mutex_lock(m);
}

extern "C" int __wrap_pthread_mutex_unlock(pthread_mutex_t* m)
{
    if (IsAllowed(m))
    {
        __rtsan_off();
        const int r = __real_pthread_mutex_unlock(m);
        __rtsan_on();
        return r;
    }
    return __real_pthread_mutex_unlock(m);
}

namespace rt
{
pthread_mutex_t* FirstMutexLockedBy(const std::function<void()>& take)
{
    gLearned.store(nullptr);
    gLearning.store(true);
    take();
    gLearning.store(false);
    return gLearned.load();
}

bool AllowLock(pthread_mutex_t* m)
{
    if (m == nullptr)
        return false;
    if (IsAllowed(m))
        return true;
    const int n = gNumAllowed.load();
    if (n >= kMaxAllowed)
        return false;
    gAllowed[n].store(m);
    gNumAllowed.store(n + 1, std::memory_order_release);
    return true;
}

void ClearAllowedLocks() { gNumAllowed.store(0); }

void FindSymbolizer()
{
    const char* set = std::getenv("RTSAN_SYMBOLIZER_PATH");
    if (set != nullptr && access(set, X_OK) == 0)
        return;
    static const char* const kCandidates[] = {
        "/usr/bin/llvm-symbolizer",
        "/usr/lib/llvm-19/bin/llvm-symbolizer",
        "/usr/lib/llvm-16/bin/llvm-symbolizer",
        "/usr/lib/llvm-15/bin/llvm-symbolizer",
        "/usr/lib/llvm-14/bin/llvm-symbolizer",
    };
    for (const char* path : kCandidates)
        if (access(path, X_OK) == 0)
        {
            setenv("RTSAN_SYMBOLIZER_PATH", path, 1);
            return;
        }
}

bool SymbolizerFound()
{
    const char* set = std::getenv("RTSAN_SYMBOLIZER_PATH");
    return set != nullptr && access(set, X_OK) == 0;
}
}  // namespace rt
