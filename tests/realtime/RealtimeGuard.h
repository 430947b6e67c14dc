// Real-time checking with the RTSan runtime linked into this test binary.
//
// Inside a RealtimeScope the runtime treats the thread as an audio thread: any
// call to an allocator (malloc, calloc, realloc, operator new, free ...), to a
// blocking lock (pthread_mutex_lock, condition variables ...), to file or stream
// I/O or to a sleep is a violation. The runtime of this toolchain (LLVM 19)
// prints the violation with its stack and ends the process with exit status 1
// at the first one; it reads no RTSAN_OPTIONS. So every checked run happens in
// a child process (a gtest death test) whose exit status tells the verdict and
// whose stderr carries the report.
//
// Locks the design names can be allowed one by one: AllowLock registers one
// mutex, and only a lock or unlock of exactly that mutex passes unreported (the
// binary is linked with the linker's symbol wrapping of pthread_mutex_lock and
// pthread_mutex_unlock; see Realtime.cmake). Everything else inside the
// allowed call (allocation included) is still checked.
#pragma once
#include <pthread.h>

#include <functional>

extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();

namespace rt
{
class RealtimeScope
{
public:
    RealtimeScope() { __rtsan_realtime_enter(); }
    ~RealtimeScope() { __rtsan_realtime_exit(); }
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;
};

// The mutex that `take` locks first (run outside any RealtimeScope), or null.
// Used to find the mutex behind a lock object whose mutex is private.
pthread_mutex_t* FirstMutexLockedBy(const std::function<void()>& take);

// Every distinct mutex this thread locks while `take` runs (outside any scope),
// up to `capacity`; returns how many were written to `out`.
int MutexesLockedBy(const std::function<void()>& take, pthread_mutex_t** out, int capacity);

// A module loaded with dlopen binds its own pthread_mutex_lock/unlock calls to
// the runtime's interceptors directly, past the linker's wrapping of this
// binary: this points the import slots of every loaded object whose path
// contains `pathPart` at the wrappers, so the allowed locks apply to it too.
// Returns the number of slots redirected.
int RouteModuleLocksThroughGuard(const char* pathPart);

// Lets lock/unlock of this mutex pass inside a RealtimeScope (up to 64 mutexes;
// returns false when the table is full).
bool AllowLock(pthread_mutex_t* m);
void ClearAllowedLocks();

// Points the runtime at an llvm-symbolizer (RTSAN_SYMBOLIZER_PATH) unless one is
// set already; without it reports carry addresses only, no function names.
// Call before the first report. SymbolizerFound: whether reports name functions.
void FindSymbolizer();
bool SymbolizerFound();
}  // namespace rt
