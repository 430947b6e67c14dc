// The detector itself: inside a real-time scope an allocation and a lock end the
// process with the runtime's report; the same calls outside the scope, and a lock
// allowed by name inside it, pass. Without these the clean runs prove nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "RealtimeGuard.h"

namespace
{
// Keeps the compiler from eliding an allocation whose result is never used.
void* volatile gSink = nullptr;

void Malloc()
{
    gSink = std::malloc(64);
    std::free(gSink);
}

void NewVector()
{
    auto* v = new std::vector<float>(100);
    gSink = v;
    delete v;
}

pthread_mutex_t gMutex = PTHREAD_MUTEX_INITIALIZER;

void LockMutex()
{
    pthread_mutex_lock(&gMutex);
    pthread_mutex_unlock(&gMutex);
}

std::recursive_mutex gRecursive;

void LockRecursive() { std::lock_guard<std::recursive_mutex> hold(gRecursive); }

template <typename F>
void InScope(F f)
{
    {
        rt::RealtimeScope scope;
        f();
    }
    std::_Exit(0);
}
}  // namespace

TEST(RealtimeDetector, ViolationsInsideTheScopeEndTheProcessWithAReport)
{
    struct Case
    {
        const char* what;
        void (*call)();
        const char* report;
    };
    const Case cases[] = {
        { "malloc", Malloc, "unsafe function `malloc`" },
        { "operator new", NewVector, "unsafe function `malloc`" },
        { "pthread_mutex_lock", LockMutex, "unsafe function `pthread_mutex_lock`" },
        { "std::recursive_mutex", LockRecursive, "unsafe function `pthread_mutex_lock`" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(InScope(c.call), ::testing::ExitedWithCode(1), c.report);
    }
}

TEST(RealtimeDetector, TheSameCallsOutsideTheScopePass)
{
    Malloc();
    NewVector();
    LockMutex();
    LockRecursive();
    EXPECT_EXIT(
        {
            Malloc();
            LockMutex();
            {
                rt::RealtimeScope scope;
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RealtimeDetector, AnAllowedLockPassesAndEverythingElseIsStillReported)
{
    // The first mutex a std::recursive_mutex lock takes is its own.
    pthread_mutex_t* own = rt::FirstMutexLockedBy([] { LockRecursive(); });
    ASSERT_NE(own, nullptr);
    EXPECT_EXIT(
        {
            rt::AllowLock(own);
            InScope(LockRecursive);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            rt::AllowLock(own);
            InScope(LockMutex);
        },
        ::testing::ExitedWithCode(1), "unsafe function `pthread_mutex_lock`");
    EXPECT_EXIT(
        {
            rt::AllowLock(own);
            InScope([] {
                std::lock_guard<std::recursive_mutex> hold(gRecursive);
                Malloc();  // allocation under the allowed lock
            });
        },
        ::testing::ExitedWithCode(1), "unsafe function `malloc`");
}
