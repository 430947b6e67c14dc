// Re-entrant critical section: the processor's lock and the static locks of the
// shared services. The owning thread may enter again; each Enter needs a Leave.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <mutex>
#endif

class PlatCriticalSection
{
public:
    PlatCriticalSection();
    ~PlatCriticalSection();
    PlatCriticalSection(const PlatCriticalSection&) = delete;
    PlatCriticalSection& operator=(const PlatCriticalSection&) = delete;

    void Enter();
    void Leave();
    bool TryEnter();

private:
#if defined(_WIN32)
    CRITICAL_SECTION cs;
#else
    std::recursive_mutex mutex;
#endif
};

class PlatScopedLock
{
public:
    explicit PlatScopedLock(PlatCriticalSection& cs) : lock(cs) { lock.Enter(); }
    ~PlatScopedLock() { lock.Leave(); }
    PlatScopedLock(const PlatScopedLock&) = delete;
    PlatScopedLock& operator=(const PlatScopedLock&) = delete;

private:
    PlatCriticalSection& lock;
};
